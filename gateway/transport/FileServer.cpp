/*
 * Runs the file channel's connections inside korzgw's poll loop. collectPollFds asks for input
 * only while a connection's unsent answers and its session's backlog stay under the high-water
 * mark, and asks for output while answers wait. handleReady reads, flushes and closes, and tick
 * closes stalled or idle connections. Each connection pairs a FileSession, which turns input into
 * answers appended to its SendBuffer, with its peer address and the time it began waiting. Closes
 * found during a walk over the poll results or connections_ are gathered and done afterwards,
 * since close() erases from connections_.
 */
#include "transport/FileServer.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

FileServer::FileServer(FileCatalog &catalog, FileSession::AccessOf access, FileSession::Log log,
                       GatewayLimits limits, MonotonicClock clock, SessionsOf sessionsOf)
    : catalog_(catalog), access_(std::move(access)), log_(std::move(log)), limits_(limits),
      clock_(std::move(clock)), sessionsOf_(std::move(sessionsOf)),
      listener_(limits.acceptRestMs, log_)
{
}

FileServer::~FileServer()
{
    stop();
}

bool FileServer::start(const std::string &host, int port, std::string &error)
{
    return listener_.listen(host, port, error);
}

void FileServer::stop()
{
    // These sockets are closed without the log line that close() writes.
    for (auto &c : connections_)
        ::close(c.first);
    connections_.clear();
    listener_.close();
}

size_t FileServer::release(const std::string &code)
{
    catalog_.release(code);
    const int64_t now = clock_();
    size_t served = 0;
    for (auto &c : connections_) {
        const bool waited = c.second.session->waiting();
        // The release may let a held transfer go on, so every session is resumed into its buffer.
        // A connection is counted when it waited before and no longer waits.
        c.second.out.touch(now);
        c.second.session->resume(c.second.out.bytes());
        served += waited && !c.second.session->waiting();
    }
    return served;
}

void FileServer::sendHeld()
{
    std::vector<int> closed;
    for (auto &c : connections_) {
        // The answers held since holdAnswers() are let go and sent at once. A connection whose
        // send fails is closed with no reason logged.
        c.second.out.release();
        if (!flush(c.first, c.second))
            closed.push_back(c.first);
    }
    for (int fd : closed)
        close(fd, std::string());
}

bool FileServer::holdsAnswers() const
{
    if (!holdAnswers_)
        return false;
    for (const auto &c : connections_)
        if (c.second.out.waitsRelease())
            return true;
    return false;
}

size_t FileServer::waiting() const
{
    size_t n = 0;
    for (const auto &c : connections_)
        n += c.second.session->waiting();
    return n;
}

size_t FileServer::unsent() const
{
    size_t n = 0;
    for (const auto &c : connections_)
        n += c.second.out.size();
    return n;
}

size_t FileServer::buffered() const
{
    size_t n = 0;
    // Counts the bytes the session holds as well as its unsent answers.
    for (const auto &c : connections_)
        n += c.second.out.size() + c.second.session->held();
    return n;
}

bool FileServer::wantsInput(const Connection &c) const
{
    // A peer that sends faster than it reads waits in its own socket.
    return c.out.size() < limits_.highWater && c.session->backlog() < limits_.highWater;
}

void FileServer::collectPollFds(std::vector<pollfd> &fds) const
{
    listener_.collect(fds, clock_());
    for (const auto &c : connections_) {
        short events = wantsInput(c.second) ? POLLIN : 0;
        // Answers to make wait for room in the socket as well.
        if (c.second.out.sendable() || c.second.session->ready())
            events |= POLLOUT;
        fds.push_back({c.first, events, 0});
    }
}

void FileServer::handleReady(const std::vector<pollfd> &fds)
{
    const int64_t now = clock_();
    std::vector<int> closed;
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        // The listener decides what to accept. Each new socket goes through accept() and its
        // admission check.
        if (p.fd == listener_.fd()) {
            listener_.acceptReady(now,
                                  [this](int fd, const std::string &peer) { accept(fd, peer); });
            continue;
        }
        auto it = connections_.find(p.fd);
        if (it == connections_.end())
            continue;
        bool open = true;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            // A peer that is gone while its input waits has nothing more to
            // say; reading it here would only find the end.
            open = wantsInput(it->second) ? readFrom(p.fd, it->second)
                                          : !(p.revents & (POLLHUP | POLLERR));
        }
        if (open)
            open = flush(p.fd, it->second);
        // A session that has finished, for example after an over-long frame or a change of sender,
        // is closed after this flush.
        if (open && it->second.session->finished())
            open = false;
        if (!open)
            closed.push_back(p.fd);
    }
    for (int fd : closed)
        close(fd, std::string());
}

void FileServer::tick()
{
    const int64_t now = clock_();
    std::vector<std::pair<int, std::string>> closing;
    for (auto &c : connections_) {
        Connection &conn = c.second;
        if (conn.out.stalled(now, limits_.stallTimeoutMs)) {
            closing.emplace_back(c.first, "its peer reads nothing");
            continue;
        }
        if (conn.session->served())
            continue;
        // Without sessionsOf_, only the accept time counts. With a 30 s limit, a connection
        // accepted at 1 s, from an address whose last login came at 20 s, is still open at 45 s
        // and is closed from 50 s.
        const int64_t login = sessionsOf_ ? sessionsOf_(conn.peer).lastLogin : 0;
        if (now - std::max(conn.idleSince, login) >= limits_.logonTimeoutMs)
            closing.emplace_back(c.first, "nothing served within " +
                                              std::to_string(limits_.logonTimeoutMs / 1000) + " s");
    }
    for (const auto &c : closing)
        close(c.first, c.second);
}

void FileServer::accept(int fd, const std::string &peer)
{
    // Only this peer's connections that are not yet served count against what its logged-on
    // terminals allow.
    int waiting = 0;
    for (const auto &c : connections_)
        waiting += c.second.peer == peer && !c.second.session->served();
    const int terminals = sessionsOf_ ? sessionsOf_(peer).loggedOn : 0;
    if (!GatewayLimits::admitsWaiting(waiting, terminals)) {
        log_("file channel: " + GatewayLimits::waitingRefused(peer, waiting));
        ::close(fd);
        return;
    }
    Connection c;
    // A connection accepted while answers are held starts held as well, so its answers also wait
    // for sendHeld().
    if (holdAnswers_)
        c.out.hold();
    c.session.reset(new FileSession(catalog_, access_, log_, peer, limits_));
    c.peer = peer;
    c.idleSince = clock_();
    connections_[fd] = std::move(c);
    log_("file channel: connection accepted" + (peer.empty() ? std::string() : " from " + peer));
}

void FileServer::close(int fd, const std::string &why)
{
    // An empty reason closes the connection without a log line.
    if (!why.empty())
        log_("file channel: connection closed: " + why);
    connections_.erase(fd);
    ::close(fd);
}

bool FileServer::readFrom(int fd, Connection &c)
{
    char buf[GatewayLimits::kReadChunk];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // EINTR and EAGAIN leave the connection open for the next poll. Any other error closes it.
    if (n < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) {
        log_("file channel: connection closed");
        return false;
    }
    c.out.touch(clock_());
    // The session appends its answers straight into the send buffer.
    c.session->receive(buf, static_cast<size_t>(n), c.out.bytes());
    return true;
}

bool FileServer::flush(int fd, Connection &c)
{
    const int64_t now = clock_();
    if (!c.out.flush(fd, now))
        return false;
    // Room again: the answers that waited for it, until the socket is full
    // and the high-water mark reached, so that a peer that reads nothing is
    // seen waiting.
    while (c.out.size() < limits_.highWater && c.session->ready()) {
        c.out.touch(now);
        c.session->pump(c.out.bytes());
        if (!c.out.flush(fd, now))
            return false;
    }
    return true;
}

} // namespace korzgw
