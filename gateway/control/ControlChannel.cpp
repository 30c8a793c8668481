/*
 * Feeds control lines from standard input and from loopback socket clients into ControlCommands,
 * inside korzgw's poll loop. Each pass, collect adds the channel's descriptors, handle acts on
 * poll's results, and tick runs lines that were held back and closes stalled or idle clients.
 * Answers pile up in stdinAnswers_ and in each client's held SendBuffer. They leave only in
 * sendHeld, which also closes and erases the clients marked closing. A client is read only while
 * its unsent answers are below maxControlUnsent. clients_ is keyed by socket descriptor, and the
 * channel closes those sockets itself.
 */
#include "control/ControlChannel.h"

#include <cerrno>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace korzgw
{

// With kNoInput, stdinOpen_ starts false, so input_ is never polled or read.
ControlChannel::ControlChannel(ControlCommands &commands, Listener::Log log, int input,
                               GatewayLimits limits, MonotonicClock clock)
    : commands_(commands), log_(std::move(log)), limits_(limits), clock_(std::move(clock)),
      listener_(limits.acceptRestMs, log_), input_(input), stdinOpen_(input >= 0),
      stdinLines_(limits.maxControlLine)
{
}

ControlChannel::~ControlChannel()
{
    for (auto &c : clients_)
        ::close(c.first);
}

const char *const ControlChannel::kAddress = "127.0.0.1";
const int ControlChannel::kNoInput;

bool ControlChannel::listen(int port, std::string &error)
{
    return listener_.listen(kAddress, port, error);
}

void ControlChannel::collect(std::vector<pollfd> &fds) const
{
    // Standard input stays out of poll once it has ended or sent a line that was too long.
    if (stdinOpen_)
        fds.push_back({input_, POLLIN, 0});
    listener_.collect(fds, clock_());
    for (const auto &c : clients_) {
        // A client whose lines wait for their answers to leave waits in its
        // own socket.
        short events = canRun(c.second) && !c.second.lines.unread() ? POLLIN : 0;
        if (c.second.out.sendable())
            events |= POLLOUT;
        fds.push_back({c.first, events, 0});
    }
}

void ControlChannel::handle(const std::vector<pollfd> &fds)
{
    for (const pollfd &p : fds) {
        if (!p.revents)
            continue;
        if (p.fd == input_ && stdinOpen_) {
            readStdin();
            continue;
        }
        if (p.fd == listener_.fd()) {
            listener_.acceptReady(clock_(),
                                  [this](int fd, const std::string &peer) { accept(fd, peer); });
            continue;
        }
        auto it = clients_.find(p.fd);
        // Closing clients are neither read nor written here; sendHeld gives them their last flush.
        if (it == clients_.end() || it->second.closing)
            continue;
        Client &c = it->second;
        // Writing comes before reading, so answers that drain below the bound in this pass let the
        // read run in the same pass.
        if ((p.revents & POLLOUT) && !c.out.flush(p.fd, clock_()))
            c.closing = true;
        if (!c.closing && (p.revents & (POLLIN | POLLHUP | POLLERR)) && canRun(c) &&
            !c.lines.unread())
            readFrom(p.fd, c);
    }
}

void ControlChannel::accept(int fd, const std::string &peer)
{
    // Counts this address's open connections that have not yet sent a whole line. Past the limit,
    // the new socket is logged and closed at once.
    int waiting = 0;
    for (const auto &c : clients_)
        waiting += c.second.peer == peer && !c.second.closing && !c.second.sentLine;
    if (!GatewayLimits::admitsWaiting(waiting, 0)) {
        log_("control: " + GatewayLimits::waitingRefused(peer, waiting));
        ::close(fd);
        return;
    }
    auto it = clients_.emplace(fd, Client(limits_.maxControlLine)).first;
    it->second.peer = peer;
    // hold keeps answers back until sendHeld releases them. lastLineAt starts the idle clock at
    // the accept.
    it->second.out.hold();
    it->second.lastLineAt = clock_();
}

void ControlChannel::readStdin()
{
    char buf[GatewayLimits::kReadChunk];
    const ssize_t n = ::read(input_, buf, sizeof buf);
    // Interrupted or would-block reads leave standard input open for the next pass.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // The end of standard input leaves korzgw running (it may run with its
    // input closed).
    if (n <= 0) {
        stdinOpen_ = false;
        return;
    }
    stdinLines_.append(buf, static_cast<size_t>(n));
    std::string line;
    // Blank lines get no answer. The other lines run at once, and their answers wait in order for
    // sendHeld.
    while (stdinLines_.next(line))
        if (line.find_first_not_of(" \r\t") != std::string::npos)
            stdinAnswers_.push_back(commands_.execute(line) + "\n");
    // The whole lines before the long one have already been answered; standard input is then
    // ignored for the rest of the run.
    if (stdinLines_.overLong()) {
        log_("control: standard input closed: a line of more than " +
             std::to_string(limits_.maxControlLine) + " bytes");
        stdinOpen_ = false;
    }
}

void ControlChannel::readFrom(int fd, Client &c)
{
    char buf[GatewayLimits::kReadChunk];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    // A client that is gone still gets the answers of its last lines.
    if (n <= 0) {
        c.closing = true;
        return;
    }
    c.lines.append(buf, static_cast<size_t>(n));
    run(c);
}

void ControlChannel::run(Client &c)
{
    std::string line;
    // Stops as soon as the answers reach the bound. The remaining whole lines stay in c.lines for
    // tick. A blank line still counts as a sent line: it stops the client counting as waiting in
    // accept, and it resets the idle clock.
    while (canRun(c) && c.lines.next(line)) {
        c.sentLine = true;
        c.lastLineAt = clock_();
        if (line.find_first_not_of(" \r\t") == std::string::npos)
            continue;
        c.out.append(commands_.execute(line) + "\n", clock_());
    }
    // The whole lines ahead of the over-long one have already run when the connection is marked
    // closing.
    if (c.lines.overLong())
        close(c, "a line of more than " + std::to_string(limits_.maxControlLine) + " bytes");
}

void ControlChannel::tick()
{
    const int64_t now = clock_();
    for (auto &c : clients_) {
        if (c.second.closing)
            continue;
        // The stall check comes first, then held lines, then idle time. With logonTimeoutMs of
        // 30000, a quiet client with nothing unsent whose last line came at 1000 is closed by the
        // first tick at or after 31000.
        if (c.second.out.stalled(now, limits_.stallTimeoutMs))
            close(c.second, "it read nothing of its answers for " +
                                std::to_string(limits_.stallTimeoutMs / 1000) + " s");
        else if (c.second.lines.unread())
            run(c.second);
        // Quiet with nothing of its own waiting: it has an end as well.
        else if (c.second.out.size() == 0 && now - c.second.lastLineAt >= limits_.logonTimeoutMs)
            close(c.second,
                  "no whole line within " + std::to_string(limits_.logonTimeoutMs / 1000) + " s");
    }
}

bool ControlChannel::ready() const
{
    // True when some client has whole lines waiting and room for their answers.
    for (const auto &c : clients_)
        if (canRun(c.second) && c.second.lines.unread())
            return true;
    return false;
}

void ControlChannel::close(Client &c, const std::string &why)
{
    log_("control: connection" + (c.peer.empty() ? std::string() : " from " + c.peer) +
         " closed: " + why);
    c.closing = true;
}

bool ControlChannel::holdsAnswers() const
{
    // Standard input's answers are never held in a SendBuffer, so they are checked on their own
    // here.
    if (!stdinAnswers_.empty())
        return true;
    for (const auto &c : clients_)
        if (c.second.out.waitsRelease())
            return true;
    return false;
}

size_t ControlChannel::unsent() const
{
    size_t n = 0;
    for (const auto &c : clients_)
        n += c.second.out.size();
    return n;
}

size_t ControlChannel::buffered() const
{
    // Counts standard input's unread bytes, but not its answers that wait for sendHeld.
    size_t n = stdinLines_.pending();
    for (const auto &c : clients_)
        n += c.second.lines.pending() + c.second.out.size();
    return n;
}

void ControlChannel::sendHeld()
{
    // Standard input's answers go out in the order their lines came, each one flushed.
    for (const std::string &answer : stdinAnswers_)
        std::cout << answer << std::flush;
    stdinAnswers_.clear();
    const int64_t now = clock_();
    for (auto it = clients_.begin(); it != clients_.end();) {
        Client &c = it->second;
        // Every client is released and flushed before any closing. A failed flush marks the client
        // closing. So does an answer backlog still at or above maxControlUnsent after the flush.
        c.out.release();
        if (!c.out.flush(it->first, now))
            c.closing = true;
        else if (!c.closing && c.out.size() >= limits_.maxControlUnsent)
            close(c, "more than " + std::to_string(limits_.maxControlUnsent) +
                         " bytes of its answers unread");
        // Closed after their last answers had their chance.
        if (!c.closing) {
            ++it;
            continue;
        }
        ::close(it->first);
        // erase returns the next element, which keeps the loop valid while it removes clients.
        it = clients_.erase(it);
    }
}

} // namespace korzgw
