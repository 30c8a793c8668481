#pragma once
// korzgw's store fault points (libfiu; gateway/stores/GatewayIo.h names
// them), switched from a test: in this very process (a test of the stores),
// or in a running korzgw started with --fault-control BASE, through the
// named pipes BASE-PID.in and .out that fiu-ctrl speaks to, in its own
// words ("enable name=POINT,failnum=N,onetime"), each command answered with
// its result. Every wait is bounded: a korzgw that died answers nothing.
#include <fiu-control.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

// libfiu's header declares it only for a build with the points compiled in.
extern "C" int fiu_init(unsigned int flags);

namespace korztest
{

// The point fails once, in this process, with the failure.
inline bool failOnceHere(const std::string &point, int failure)
{
    return fiu_init(0) == 0 && fiu_enable(point.c_str(), failure, nullptr, FIU_ONETIME) == 0;
}

// A running korzgw's fault points.
class FaultControl
{
  public:
    // base: what korzgw was given as --fault-control; pid: its process.
    void attach(const std::string &base, int pid) { pipes_ = base + "-" + std::to_string(pid); }
    // The point fails the next time korzgw comes to it, with the failure
    // as the system's error (a point of store/die/ ends korzgw there).
    bool failOnce(const std::string &point, int failure = 1)
    {
        return command("enable name=" + point + ",failnum=" + std::to_string(failure) + ",onetime");
    }
    bool disable(const std::string &point) { return command("disable name=" + point); }

  private:
    // One command and its answer ("0": done), within a second.
    bool command(const std::string &line) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Its reader opens the pipe again after each command.
        int in = -1;
        while ((in = ::open((pipes_ + ".in").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               errno == ENXIO && std::chrono::steady_clock::now() < until)
            ::poll(nullptr, 0, 1);
        if (in < 0)
            return false;
        const std::string text = line + "\n";
        const bool sent = ::write(in, text.data(), text.size()) == ssize_t(text.size());
        ::close(in);
        const int out =
            sent ? ::open((pipes_ + ".out").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (out < 0)
            return false;
        std::string answer;
        while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[64];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n > 0)
                answer.append(buf, size_t(n));
        }
        ::close(out);
        return answer.compare(0, 2, "0\n") == 0;
    }

    std::string pipes_;
};

} // namespace korztest
