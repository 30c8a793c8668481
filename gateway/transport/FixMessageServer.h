// korzgw's message server: QuickFIX/C++ sessions, one per terminal, that
// accept the client's FIX 4.3 logon on a loopback listener of our own (so the
// listener binds to the given address), convert application messages to
// records and back, and put the exchange logic behind them. Everything but
// the writing of queued messages to the sockets runs on the thread that calls
// handleReady(), tick() and deliver(); sender threads write, each
// connection's messages in the order they were made, so that no terminal
// that reads slowly or not at all holds back the exchange or another one.
// A record sent to many terminals at once is converted to FIX once; each
// session's copy gets only its own header around the same body.
//
// Sequence numbers and sent messages are kept in the store folder for the
// session day (local midnight to local midnight, like the client's day
// files), across logons and restarts: a logon above the expected number is
// answered with a resend request, one below it with a Logout that says so.
// Held (korzgw's loop), nothing leaves and nothing changes in the sessions'
// files until the loop has the pass's day on disk (HeldMessageStore).
#ifndef KORZGW_FIXMESSAGESERVER_H
#define KORZGW_FIXMESSAGESERVER_H

#include "exchange/ExchangeLogic.h"
#include "stores/GatewayLog.h"
#include "stores/RecordConverter.h"
#include "transport/GatewayLimits.h"

#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class Listener;

struct MessageServerSettings {
    std::string host = "127.0.0.1";
    int port = 21188;
    // Folder of QuickFIX's session store.
    std::string storeDir;
    // A listener bound already, listened on instead of host and port.
    Listener *bound = nullptr;
    // The gateway's own identifier, as the client names its target.
    std::string compID = "korzMsgSvr";
    GatewayLimits limits;
    // Threads that write the connections' messages to their sockets.
    int senderThreads = 4;
    // Every message, and every change of the sessions' stores, waits until
    // sendHeld(): korzgw's loop sends a pass's messages once the day store
    // has the pass on disk.
    bool holdMessages = false;
};

class FixMessageServer
{
  public:
    FixMessageServer(ExchangeLogic &logic, const RecordConverter &converter, GatewayLog &log,
                     MonotonicClock clock = monotonicMs);
    ~FixMessageServer();
    FixMessageServer(const FixMessageServer &) = delete;
    FixMessageServer &operator=(const FixMessageServer &) = delete;

    // Makes a session per terminal of the logic's data and starts listening.
    bool start(const MessageServerSettings &settings, std::string &error);
    // Logs every session out and closes every connection.
    void stop();
    int port() const;

    void collectPollFds(std::vector<pollfd> &fds) const;
    // Serves the descriptors that poll() reported ready.
    void handleReady(const std::vector<pollfd> &fds);
    // Heartbeats, test requests and time-outs of the connections.
    void tick();
    // Sends each record to its terminal; false when one could not be sent.
    // Records of the same bytes are converted to FIX once.
    bool deliver(const std::vector<Envelope> &envelopes);
    // With holdMessages: the sessions' stores take what waits, then the
    // waiting messages leave, each connection's in their order. False when
    // a store could not take it (failure says what failed, in which file
    // and why): then nothing leaves, for the store would not know it.
    bool sendHeld(std::string &failure);
    // Messages wait for sendHeld().
    bool holdsMessages() const;
    // Records converted to FIX so far.
    size_t conversions() const;

    // Whether the terminal's session is logged on, and from which address.
    bool loggedOnFrom(const std::string &terminal, std::string &peer) const;
    // How many terminals' sessions are logged on from the address.
    int sessionsFrom(const std::string &peer) const;
    // When (the server's clock) a login record last came from the address;
    // 0 when none has.
    int64_t lastLoginFrom(const std::string &peer) const;
    // Empties the stored sequence numbers and messages of the terminal (all
    // terminals when empty); a connected one is logged out first. The
    // number of sessions emptied, or -1 for an unknown terminal.
    int resetStore(const std::string &terminal);
    // The terminal's next application message is lost as if on the way;
    // the one after it shows the gap. False for an unknown terminal.
    bool dropNext(const std::string &terminal);
    size_t connections() const;
    // Bytes held for the connections: input without a whole message yet,
    // and messages not written.
    size_t buffered() const;
    Listener &listener();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korzgw

#endif
