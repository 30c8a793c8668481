// A listening TCP socket of korzgw. Accepting rests for a while when the
// process runs out of descriptors: the waiting connection keeps the socket
// readable, and accepting again at once would only spin. Connections never
// take the last few descriptors: the connections korzgw serves still need
// some for its files (downloads, stored profiles, the session store).
#ifndef KORZGW_LISTENER_H
#define KORZGW_LISTENER_H

#include <cstdint>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

class Listener
{
  public:
    // accept4() on the listening socket: the new socket, or -1 with errno;
    // peer receives the peer's address.
    using AcceptFn = std::function<int(int listenFd, std::string &peer)>;
    using Log = std::function<void(const std::string &)>;

    // Descriptors left free for korzgw's own files whatever the connections.
    static constexpr int kSpareDescriptors = 4;

    explicit Listener(int64_t restMs = 250, Log log = {});
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // host:port (port 0: any free port); false with a reason.
    bool listen(const std::string &host, int port, std::string &error);
    // Listens on the socket another listener bound, which is left without
    // one (korzgw binds its ports before it touches its store).
    void adopt(Listener &bound);
    void close();
    int port() const { return port_; }
    int fd() const { return fd_; }
    bool resting(int64_t now) const { return now < restUntil_; }

    // Adds the socket unless accepting rests.
    void collect(std::vector<pollfd> &fds, int64_t now) const;
    // Accepts every waiting connection (non-blocking, close-on-exec sockets).
    void acceptReady(int64_t now, const std::function<void(int fd, const std::string &peer)> &take);

    void setAcceptFn(AcceptFn accept) { accept_ = std::move(accept); }

  private:
    int64_t restMs_;
    Log log_;
    AcceptFn accept_;
    int fd_ = -1;
    int port_ = 0;
    int64_t restUntil_ = 0;
    // Out of descriptors since the last connection accepted (logged once).
    bool short_ = false;
};

} // namespace korzgw

#endif
