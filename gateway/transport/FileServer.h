// korzgw's file server: a loopback listener whose connections each run a
// FileSession, served from korzgw's poll loop with non-blocking sockets.
// A connection that is never served, or whose peer stops reading its
// answers, is closed; no connection holds more than a bounded backlog.
#ifndef KORZGW_FILESERVER_H
#define KORZGW_FILESERVER_H

#include "transport/FileSession.h"
#include "transport/GatewayLimits.h"
#include "transport/Listener.h"
#include "transport/SendBuffer.h"

#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class FileServer
{
  public:
    // The message sessions of an address: how many terminals are logged on
    // from it, and when a login record last came from it (0: never).
    struct PeerSessions {
        int loggedOn = 0;
        int64_t lastLogin = 0;
    };
    using SessionsOf = std::function<PeerSessions(const std::string &peer)>;

    FileServer(FileCatalog &catalog, FileSession::AccessOf access, FileSession::Log log,
               GatewayLimits limits = GatewayLimits(), MonotonicClock clock = monotonicMs,
               SessionsOf sessionsOf = SessionsOf());
    ~FileServer();
    FileServer(const FileServer &) = delete;
    FileServer &operator=(const FileServer &) = delete;

    bool start(const std::string &host, int port, std::string &error);
    void stop();
    // Serves on a listener bound already.
    void start(Listener &bound) { listener_.adopt(bound); }
    int port() const { return listener_.port(); }

    // Transfers of the code wait until release(), which serves those that
    // waited and returns how many did.
    void hold(const std::string &code) { catalog_.hold(code); }
    size_t release(const std::string &code);
    // From now on the answers of a pass of korzgw's loop wait for
    // sendHeld(), which the loop calls once the pass's day is on disk (a
    // file may show what the pass changed).
    void holdAnswers() { holdAnswers_ = true; }
    void sendHeld();
    // Answers wait for sendHeld().
    bool holdsAnswers() const;
    // Connections whose transfer waits for a release.
    size_t waiting() const;
    size_t connections() const { return connections_.size(); }
    // Answers made and not sent yet, over all connections.
    size_t unsent() const;
    // Bytes held for the connections: their unread input, uploads under way
    // and unsent answers.
    size_t buffered() const;

    void collectPollFds(std::vector<pollfd> &fds) const;
    void handleReady(const std::vector<pollfd> &fds);
    // Closes the connections whose peer stopped reading, and those that
    // started no transfer within the idle time, counted from their accept or
    // the last login record from their address, whichever came later (the
    // client's file channel is quiet until its user has logged in).
    void tick();

    Listener &listener() { return listener_; }

  private:
    struct Connection {
        std::unique_ptr<FileSession> session;
        SendBuffer out;
        std::string peer;
        // Since when it has waited to be served.
        int64_t idleSince = 0;
    };
    void accept(int fd, const std::string &peer);
    // False when the connection is to be closed.
    bool readFrom(int fd, Connection &c);
    bool flush(int fd, Connection &c);
    bool wantsInput(const Connection &c) const;
    void close(int fd, const std::string &why);

    FileCatalog &catalog_;
    FileSession::AccessOf access_;
    FileSession::Log log_;
    GatewayLimits limits_;
    MonotonicClock clock_;
    SessionsOf sessionsOf_;
    Listener listener_;
    std::map<int, Connection> connections_;
    bool holdAnswers_ = false;
};

} // namespace korzgw

#endif
