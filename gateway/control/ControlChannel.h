// Where korzgw's control commands come in: standard input and the control
// socket, lines in, one answer line out for each. The answers of a pass of
// korzgw's loop wait for sendHeld(), which the loop calls once the pass's day
// is on disk (an answer may tell a deal number).
//
// No control client holds korzgw's one loop, its memory or its descriptors:
// a line longer than the bound, answers left unread past their bound,
// answers that wait without a byte taken for the stall time, or no whole
// line within the idle time (since its accept or its last line) close the
// connection, with a log line; an address has few connections that have
// sent no line yet. Its commands are run only while its answers are below
// their bound.
#ifndef KORZGW_CONTROLCHANNEL_H
#define KORZGW_CONTROLCHANNEL_H

#include "control/ControlCommands.h"
#include "control/ControlLines.h"
#include "transport/GatewayLimits.h"
#include "transport/Listener.h"
#include "transport/SendBuffer.h"

#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class ControlChannel
{
  public:
    // input: where the channel's own lines come from besides the socket,
    // korzgw's standard input (0), or kNoInput: a channel inside another
    // program (a test) never takes that program's input.
    static const int kNoInput = -1;
    ControlChannel(ControlCommands &commands, Listener::Log log, int input,
                   GatewayLimits limits = GatewayLimits(), MonotonicClock clock = monotonicMs);
    ~ControlChannel();
    ControlChannel(const ControlChannel &) = delete;
    ControlChannel &operator=(const ControlChannel &) = delete;

    // The control takes no password and can stop korzgw and deal for any
    // firm: it listens on this machine's loopback address only.
    static const char *const kAddress;

    bool listen(int port, std::string &error);
    // Listens on a listener bound already.
    void listen(Listener &bound) { listener_.adopt(bound); }
    int port() const { return listener_.port(); }

    void collect(std::vector<pollfd> &fds) const;
    void handle(const std::vector<pollfd> &fds);
    // Each pass: the lines that waited for their answers to leave are run,
    // and connections whose answers wait without a byte taken for the stall
    // time, or that sent no whole line within the idle time, are closed.
    void tick();
    // The answers that wait go out.
    void sendHeld();
    bool holdsAnswers() const;
    // Lines wait that tick() would run now.
    bool ready() const;

    size_t connections() const { return clients_.size(); }
    // Answers made and not sent yet, over all clients.
    size_t unsent() const;
    // Bytes held for the clients: lines not yet run and answers not sent.
    size_t buffered() const;

  private:
    struct Client {
        explicit Client(size_t maxLine) : lines(maxLine) {}
        ControlLines lines;
        SendBuffer out;
        std::string peer;
        // Closed once the pass's answers had their chance to leave.
        bool closing = false;
        // Whether it has sent a whole line, and when the last one (or its
        // accept) was.
        bool sentLine = false;
        int64_t lastLineAt = 0;
    };
    void accept(int fd, const std::string &peer);
    void readStdin();
    void readFrom(int fd, Client &c);
    // Runs the client's whole lines while its answers are below the bound.
    void run(Client &c);
    bool canRun(const Client &c) const
    {
        return !c.closing && c.out.size() < limits_.maxControlUnsent;
    }
    // Logged; closed at the end of the pass.
    void close(Client &c, const std::string &why);

    ControlCommands &commands_;
    Listener::Log log_;
    GatewayLimits limits_;
    MonotonicClock clock_;
    Listener listener_;
    int input_;
    bool stdinOpen_;
    ControlLines stdinLines_;
    // Answers to standard input, in their order.
    std::vector<std::string> stdinAnswers_;
    std::map<int, Client> clients_;
};

} // namespace korzgw

#endif
