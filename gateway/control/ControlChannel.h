// Where korzgw's control commands come in: standard input and the control
// socket, lines in, one answer line out for each. The answers of a pass of
// korzgw's loop wait for sendHeld(), which the loop calls once the pass's day
// is on disk (an answer may tell a deal number).
#ifndef KORZGW_CONTROLCHANNEL_H
#define KORZGW_CONTROLCHANNEL_H

#include "control/ControlCommands.h"
#include "transport/Listener.h"

#include <map>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class ControlChannel
{
  public:
    ControlChannel(ControlCommands &commands, Listener::Log log);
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
    // The answers that wait go out.
    void sendHeld();
    bool holdsAnswers() const { return !held_.empty(); }

  private:
    void readFrom(int fd, std::string &buffer, bool isStdin);

    ControlCommands &commands_;
    Listener listener_;
    bool stdinOpen_ = true;
    std::string stdinBuffer_;
    std::map<int, std::string> clients_;
    std::vector<int> closed_;
    // Answers by descriptor (0: standard output), in their order.
    std::vector<std::pair<int, std::string>> held_;
};

} // namespace korzgw

#endif
