/*
 * Client side of korzgw's control socket. connect opens a blocking IPv4 TCP connection. command
 * writes one line and waits up to a deadline for the first complete answer line. Bytes received
 * past that line's newline stay in buffer_ and serve the next command. Before sending, a
 * connection the peer has closed is opened again to the same host and port, but only when nothing
 * is left in buffer_.
 */
#include "control/ControlClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

ControlClient::~ControlClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ControlClient::connect(const std::string &host, int port, std::string &error)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Only a dotted IPv4 address is accepted; a host name fails here, as does a port outside
    // 1..65535.
    if (port < 1 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address and port: " + host + ":" + std::to_string(port);
        return false;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        error = "cannot connect to korzgw's control at " + host + ":" + std::to_string(port) +
                ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // The old connection is replaced only after the new one connects. A failed connect leaves the
    // old one as it was.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    host_ = host;
    port_ = port;
    // Anything left in the buffer belongs to the old connection.
    buffer_.clear();
    return true;
}

bool ControlClient::ended() const
{
    pollfd p{fd_, POLLIN, 0};
    // A zero-timeout poll: with nothing to read, the connection counts as alive.
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char c;
    // Peeking leaves any real data unread. A result of 0 means an orderly close, and a hard error
    // counts as ended too.
    const ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool ControlClient::command(const std::string &line, std::string &answer, std::string &error,
                            int timeoutMs)
{
    answer.clear();
    if (fd_ < 0) {
        error = "not connected";
        return false;
    }
    // A line break would slip a second command in.
    if (line.find_first_of("\r\n") != std::string::npos) {
        error = "a command is one line";
        return false;
    }
    // korzgw ends a connection that stays quiet past its idle time; every
    // answer was read, so nothing was lost with it: a new one takes the
    // command.
    if (buffer_.empty() && ended() && !connect(host_, port_, error))
        return false;
    const std::string out = line + "\n";
    size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::string("lost korzgw's control: ") + std::strerror(errno);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    // One deadline covers the whole wait, so a series of partial reads cannot stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t eol;
    while ((eol = buffer_.find('\n')) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd_, POLLIN, 0};
        // Once the deadline has passed, ready is 0 and the wait ends with the timeout error. The
        // message shows whole seconds, so 10000 ms reads "10 s".
        int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            error = "no answer from korzgw within " + std::to_string(timeoutMs / 1000) + " s";
            return false;
        }
        char buf[4096];
        // A poll failure other than EINTR makes n -1 and ends with the closed-connection error.
        ssize_t n = ready > 0 ? ::recv(fd_, buf, sizeof buf, 0) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "korzgw closed its control connection";
            return false;
        }
        buffer_.append(buf, static_cast<size_t>(n));
    }
    answer = buffer_.substr(0, eol);
    buffer_.erase(0, eol + 1);
    // A carriage return before the newline is dropped from the answer.
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
    return true;
}

} // namespace korzgw
