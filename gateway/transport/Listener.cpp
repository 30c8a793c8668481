#include "transport/Listener.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace korzgw
{

namespace
{

// The kernel cuts a listen backlog to its own largest (net.core.somaxconn):
// asking for more gets that, so that a burst of connects waits in the queue
// instead of retrying its SYN a second later.
const int kBacklog = std::numeric_limits<int>::max();

// A non-blocking TCP listener on host:port (port 0: any free port); the
// socket, or -1 with a reason. boundPort receives the port it listens on.
int listenTcp(const std::string &host, int port, int &boundPort, std::string &error)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        error =
            "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    return fd;
}

int acceptPeer(int listenFd, std::string &peer)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int fd = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&addr), &len,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        char text[INET_ADDRSTRLEN] = "";
        if (addr.sin_family == AF_INET)
            ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        peer = text;
    }
    return fd;
}

// A descriptor held for nothing but to be given up (a copy of the
// listening socket: no file is opened for it).
int openSpare(int like)
{
    return ::fcntl(like, F_DUPFD_CLOEXEC, 0);
}

bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Holds descriptors while a connection is accepted, so that the connection
// cannot take the last of them.
class Spare
{
  public:
    explicit Spare(int like)
    {
        fds_.fill(-1);
        for (int &fd : fds_) {
            fd = ::fcntl(like, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                error_ = errno;
                break;
            }
        }
    }
    ~Spare()
    {
        for (int fd : fds_) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Spare(const Spare &) = delete;
    Spare &operator=(const Spare &) = delete;
    // 0 when every descriptor is held, else why one was not.
    int error() const { return error_; }

  private:
    std::array<int, Listener::kSpareDescriptors> fds_;
    int error_ = 0;
};

} // namespace

Listener::Listener(int64_t restMs, Log log)
    : restMs_(restMs), log_(std::move(log)), accept_(acceptPeer)
{
}

Listener::~Listener()
{
    close();
}

bool Listener::listen(const std::string &host, int port, std::string &error)
{
    close();
    fd_ = listenTcp(host, port, port_, error);
    if (fd_ >= 0)
        spare_ = openSpare(fd_);
    return fd_ >= 0;
}

void Listener::adopt(Listener &bound)
{
    close();
    fd_ = bound.fd_;
    port_ = bound.port_;
    std::swap(spare_, bound.spare_);
    bound.fd_ = -1;
}

void Listener::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (spare_ >= 0)
        ::close(spare_);
    spare_ = -1;
}

void Listener::collect(std::vector<pollfd> &fds, int64_t now) const
{
    if (fd_ >= 0 && !resting(now))
        fds.push_back({fd_, POLLIN, 0});
}

void Listener::acceptReady(int64_t now,
                           const std::function<void(int fd, const std::string &peer)> &take)
{
    if (fd_ < 0 || resting(now))
        return;
    for (;;) {
        std::string peer;
        int fd = -1;
        int error = 0;
        {
            Spare spare(fd_);
            error = spare.error();
            if (!error) {
                fd = accept_(fd_, peer);
                error = errno;
            }
        }
        if (fd >= 0) {
            take(fd, peer);
            continue;
        }
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EMFILE || error == ENFILE) {
            // Out of descriptors: what waits is closed at once, so that
            // the listener does not spin on it and the peer hears at once.
            const int shed = shedOne(now);
            if (shed > 0)
                continue;
            if (shed == 0)
                return;
        }
        if (outOfResources(error)) {
            restUntil_ = now + restMs_;
            noteShort(now, "cannot accept a connection (" + std::string(std::strerror(error)) +
                               "); accepting rests " + std::to_string(restMs_) + " ms at a time");
        }
        return;
    }
}

int Listener::shedOne(int64_t now)
{
    // The spare descriptor makes room for the accept.
    if (spare_ >= 0)
        ::close(spare_);
    spare_ = -1;
    std::string peer;
    int fd = -1;
    int error = 0;
    do {
        fd = accept_(fd_, peer);
        error = errno;
    } while (fd < 0 && (error == EINTR || error == ECONNABORTED));
    if (fd >= 0)
        ::close(fd);
    spare_ = openSpare(fd_);
    if (fd < 0)
        return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
    ++shed_;
    noteShort(now, "out of descriptors: " + std::to_string(shed_) + " connection" +
                       (shed_ == 1 ? "" : "s") + " closed at once (the last from " + peer + ")");
    return 1;
}

void Listener::noteShort(int64_t now, const std::string &line)
{
    if (!log_ || now < nextShortLog_)
        return;
    log_(line);
    shed_ = 0;
    nextShortLog_ = now + kShortLogMs;
}

} // namespace korzgw
