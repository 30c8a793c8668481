#pragma once
// A terminal that speaks FIX to korzgw's message port over a plain socket,
// without the library (which flushes its store for every record): it sends
// what it is given as fast as its socket takes it, numbered in order, and
// counts what comes back by message type, so that a bench can flood korzgw
// with requests from a few of them in one thread.
#include "FixFrame.h"
#include "LoopbackConnect.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace korzbench
{

class RawTerminal
{
  public:
    explicit RawTerminal(std::string id) : id_(std::move(id)) {}
    ~RawTerminal()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;

    bool connect(int port)
    {
        fd_ = loopbackConnect(port);
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return fd_ >= 0;
    }
    // The Logon with which it begins (a heartbeat of 30 s, as the library's).
    void logon()
    {
        send("A", "98=0\x01"
                  "108=30\x01");
    }
    // A message of the type, its body fields already joined (tag=value and
    // SOH each), next in the terminal's numbers.
    void send(const std::string &msgType, const std::string &body)
    {
        out_ += fixFrame("35=" + msgType +
                         "\x01"
                         "49=" +
                         id_ +
                         "\x01"
                         "56=korzMsgSvr\x01"
                         "34=" +
                         std::to_string(++seq_) +
                         "\x01"
                         "52=" +
                         sendingTime() + "\x01" + body);
    }

    int fd() const { return fd_; }
    short events() const { return short(POLLIN | (out_.size() > sent_ ? POLLOUT : 0)); }
    // Writes what the socket takes and reads what waits; false once korzgw
    // has closed the connection.
    bool turn()
    {
        while (sent_ < out_.size()) {
            const ssize_t n =
                ::send(fd_, out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    break;
                return false;
            }
            sent_ += size_t(n);
        }
        if (sent_ == out_.size()) {
            out_.clear();
            sent_ = 0;
        }
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0)
                return false;
            if (n < 0)
                return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
            in_.append(buf, size_t(n));
            take();
        }
    }
    // How many messages of the type came, and the last one.
    int received(const std::string &msgType) const
    {
        const auto it = counts_.find(msgType);
        return it == counts_.end() ? 0 : it->second;
    }
    std::string last(const std::string &msgType) const
    {
        const auto it = last_.find(msgType);
        return it == last_.end() ? std::string() : it->second;
    }

  private:
    static std::string sendingTime()
    {
        const time_t now = ::time(nullptr);
        struct tm utc;
        ::gmtime_r(&now, &utc);
        char buf[32];
        ::strftime(buf, sizeof buf, "%Y%m%d-%H:%M:%S", &utc);
        return buf;
    }
    // Counts every whole message read, by its type.
    void take()
    {
        size_t at = 0;
        for (;;) {
            const size_t sum = in_.find("\x01"
                                        "10=",
                                        at);
            const size_t end = sum == std::string::npos ? sum : in_.find('\x01', sum + 4);
            if (end == std::string::npos)
                break;
            const std::string message = in_.substr(at, end + 1 - at);
            const size_t type = message.find("\x01"
                                             "35=");
            if (type != std::string::npos) {
                const std::string t =
                    message.substr(type + 4, message.find('\x01', type + 4) - type - 4);
                ++counts_[t];
                last_[t] = message;
            }
            at = end + 1;
        }
        in_.erase(0, at);
    }

    std::string id_;
    int fd_ = -1;
    int seq_ = 0;
    std::string out_, in_;
    size_t sent_ = 0;
    std::map<std::string, int> counts_;
    std::map<std::string, std::string> last_;
};

} // namespace korzbench
