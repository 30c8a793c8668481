/*
 * Runs the file channel's listener and its connections from the caller's poll loop.
 * collectPollFds() and handleReady() have to be called in pairs: the first lists the listener and
 * every connection, asking for POLLOUT only while a connection still has unsent answers, and the
 * second accepts, reads, feeds the bytes to that connection's FileSession and sends what it
 * answered. Each connection owns its session and its outgoing buffer, and all sessions share one
 * catalog. hold() and release() go through that catalog, and release() also wakes the sessions
 * whose transfer was waiting for that code.
 */
#include "FileServer.h"

#include "GatewayIo.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

FileServer::FileServer(FileCatalog &catalog, FileSession::UserOf userOf, FileSession::Log log)
    : catalog_(catalog), userOf_(std::move(userOf)), log_(std::move(log))
{
}

FileServer::~FileServer()
{
    stop();
}

bool FileServer::start(const std::string &host, int port, std::string &error)
{
    listenFd_ = listenTcp(host, port, port_, error);
    return listenFd_ >= 0;
}

void FileServer::stop()
{
    for (auto &c : connections_)
        ::close(c.first);
    connections_.clear();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

size_t FileServer::release(const std::string &code)
{
    // The catalog is released first so that each session's resume() finds the code free. A session
    // counts as served only if it was waiting before and no longer waits afterwards, so sessions
    // held on other codes are not counted.
    catalog_.release(code);
    size_t served = 0;
    for (auto &c : connections_) {
        const bool waited = c.second.session->waiting();
        c.second.session->resume(c.second.out);
        served += waited && !c.second.session->waiting();
    }
    return served;
}

size_t FileServer::waiting() const
{
    size_t n = 0;
    for (const auto &c : connections_)
        n += c.second.session->waiting();
    return n;
}

// A connection asks for POLLOUT only while out holds bytes that flush() could not send, which
// keeps poll from waking for every writable socket.
void FileServer::collectPollFds(std::vector<pollfd> &fds) const
{
    if (listenFd_ >= 0)
        fds.push_back({listenFd_, POLLIN, 0});
    for (const auto &c : connections_) {
        short events = POLLIN;
        if (!c.second.out.empty())
            events |= POLLOUT;
        fds.push_back({c.first, events, 0});
    }
}

void FileServer::handleReady(const std::vector<pollfd> &fds)
{
    std::vector<int> closed;
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        if (p.fd == listenFd_) {
            accept();
            continue;
        }
        auto it = connections_.find(p.fd);
        if (it == connections_.end())
            continue;
        bool open = true;
        // Hangups and errors are sent to readFrom() as well, where recv() returns 0 or fails and
        // the connection is closed. flush() runs even when only POLLOUT was reported, to send what
        // is left from an earlier pass.
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            open = readFrom(p.fd, it->second);
        if (open)
            open = flush(p.fd, it->second);
        if (!open)
            closed.push_back(p.fd);
    }
    // Connections are erased and their sockets closed only after every ready entry has been
    // handled.
    for (int fd : closed) {
        connections_.erase(fd);
        ::close(fd);
    }
}

void FileServer::accept()
{
    // One connection is taken per ready listener. If more are pending, the listener stays readable
    // and the next poll accepts them.
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    Connection c;
    c.session.reset(new FileSession(catalog_, userOf_, log_));
    connections_[fd] = std::move(c);
    log_("file channel: connection accepted");
}

bool FileServer::readFrom(int fd, Connection &c)
{
    char buf[8192];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // A read that would block or was interrupted keeps the connection open. Any other error closes
    // it.
    if (n < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) {
        log_("file channel: connection closed");
        return false;
    }
    c.session->receive(buf, static_cast<size_t>(n), c.out);
    return true;
}

bool FileServer::flush(int fd, Connection &c)
{
    while (!c.out.empty()) {
        ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A full socket buffer leaves the rest in out, and collectPollFds() then asks for
            // POLLOUT. Any other send error closes the connection.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        c.out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

} // namespace korzgw
