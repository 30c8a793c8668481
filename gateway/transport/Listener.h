// A listening TCP socket of korzgw. Connections never take the last few
// descriptors: the connections korzgw serves still need some for its files
// (downloads, stored profiles, the session store). Out of descriptors, a
// connection that waits is accepted on a spare descriptor kept for this and
// closed at once: the peer hears so at once, and the listener neither spins
// on it nor leaves it in the queue before those that come once descriptors
// are free again; the log says so at most once a second. Out of memory for
// a connection, accepting rests for a while instead.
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
    // The shortest time between two log lines of a listener short of
    // descriptors.
    static constexpr int64_t kShortLogMs = 1000;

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
    // Accepts what waits on the spare descriptor and closes it: 1 when one
    // was, 0 when none waits, -1 when none could be accepted.
    int shedOne(int64_t now);
    // Logs the line unless a line of being short came within the last second.
    void noteShort(int64_t now, const std::string &line);

    int64_t restMs_;
    Log log_;
    AcceptFn accept_;
    int fd_ = -1;
    int port_ = 0;
    // Held open for shed() (-1 when it could not be opened).
    int spare_ = -1;
    int64_t restUntil_ = 0;
    // Connections closed at once since the last log line, and when the
    // next line may come.
    int shed_ = 0;
    int64_t nextShortLog_ = 0;
};

} // namespace korzgw

#endif
