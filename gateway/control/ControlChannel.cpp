#include "control/ControlChannel.h"

#include "transport/GatewayLimits.h"

#include <cerrno>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

ControlChannel::ControlChannel(ControlCommands &commands, Listener::Log log)
    : commands_(commands), listener_(250, std::move(log))
{
}

ControlChannel::~ControlChannel()
{
    for (auto &c : clients_)
        ::close(c.first);
}

const char *const ControlChannel::kAddress = "127.0.0.1";

bool ControlChannel::listen(int port, std::string &error)
{
    return listener_.listen(kAddress, port, error);
}

void ControlChannel::collect(std::vector<pollfd> &fds) const
{
    if (stdinOpen_)
        fds.push_back({0, POLLIN, 0});
    listener_.collect(fds, monotonicMs());
    for (const auto &c : clients_)
        fds.push_back({c.first, POLLIN, 0});
}

void ControlChannel::handle(const std::vector<pollfd> &fds)
{
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        if (p.fd == 0 && stdinOpen_)
            readFrom(0, stdinBuffer_, true);
        else if (p.fd == listener_.fd())
            listener_.acceptReady(monotonicMs(), [this](int fd, const std::string &) {
                clients_[fd] = std::string();
            });
        else if (clients_.count(p.fd))
            readFrom(p.fd, clients_[p.fd], false);
    }
}

void ControlChannel::sendHeld()
{
    for (const auto &a : held_) {
        if (a.first == 0) {
            std::cout << a.second << std::flush;
        } else if (clients_.count(a.first)) {
            // A control client that does not read its answers loses them.
            ssize_t w =
                ::send(a.first, a.second.data(), a.second.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            (void)w;
        }
    }
    held_.clear();
    // Closed after their last answers.
    for (int fd : closed_) {
        clients_.erase(fd);
        ::close(fd);
    }
    closed_.clear();
}

void ControlChannel::readFrom(int fd, std::string &buffer, bool isStdin)
{
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // The end of standard input leaves korzgw running (it may run
        // with its input closed); a control client is simply gone.
        if (isStdin)
            stdinOpen_ = false;
        else
            closed_.push_back(fd);
        return;
    }
    buffer.append(buf, static_cast<size_t>(n));
    size_t eol;
    while ((eol = buffer.find('\n')) != std::string::npos) {
        std::string line = buffer.substr(0, eol);
        buffer.erase(0, eol + 1);
        if (line.find_first_not_of(" \r\t") == std::string::npos)
            continue;
        held_.push_back({isStdin ? 0 : fd, commands_.execute(line) + "\n"});
    }
}

} // namespace korzgw
