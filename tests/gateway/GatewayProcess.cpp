/*
 * Runs korzgw as a child process and talks to it over two pipes. start forks and execs the binary
 * with its standard input and output on those pipes, then waits for the ready line. command writes
 * one line and reads one answer through readLine, which keeps any bytes past the first newline in
 * buffer_ for the next call. stop, exited and kill set pid_ to -1 once the child is reaped, so the
 * destructor kills and reaps only a process still held. The port getters parse the stored ready
 * line.
 */
#include "GatewayProcess.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korztest
{

GatewayProcess::~GatewayProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        ::close(in_);
    if (out_ >= 0)
        ::close(out_);
}

bool GatewayProcess::start(std::vector<std::string> args)
{
    // Tests run side by side: korzgw binds any free port unless the test
    // names one, and says which in its ready line.
    for (const char *option : {"--port", "--file-port"})
        if (std::find(args.begin(), args.end(), option) == args.end()) {
            args.push_back(option);
            args.push_back("0");
        }
    // A korzgw started again talks on pipes of its own.
    for (int *fd : {&in_, &out_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // Output left from an earlier run is dropped so that readLine cannot return its lines.
    buffer_.clear();
    int toChild[2], fromChild[2];
    // Both pipes are close-on-exec: the child's dup2 copies onto 0 and 1 stay open across exec,
    // while every other end closes there.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return false;
    }
    const std::string program = KORZ_BIN_DIR "/korzgw";
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that crashes takes its korzgw along; else korzgw keeps the
        // test's output open and ctest waits for its time-out.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (fileLimit_ > 0) {
            // The soft limit is fileLimit_ and the hard limit is hardFileLimit_ or, when that is
            // 0, the same value: setFileLimit(64) gives 64 and 64.
            rlimit files{static_cast<rlim_t>(fileLimit_),
                         static_cast<rlim_t>(hardFileLimit_ > 0 ? hardFileLimit_ : fileLimit_)};
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        if (!errorFile_.empty()) {
            const int err = ::open(errorFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0)
                ::dup2(err, 2);
        }
        // Exit code 126 means chdir failed and 127 means execv failed; either way the pipe closes
        // and the parent reports no ready line.
        if (!workingDir_.empty() && ::chdir(workingDir_.c_str()) != 0)
            ::_exit(126);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The parent closes the child's pipe ends first, so reading out_ returns end of file once
    // korzgw exits instead of blocking.
    in_ = toChild[1];
    out_ = fromChild[0];
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    // Waits up to 10 s for a first line beginning with the 13 characters "korzgw ready ".
    if (!readLine(ready_, 10000) || ready_.compare(0, 13, "korzgw ready ") != 0) {
        error_ = "no ready line from korzgw: [" + ready_ + "]";
        return false;
    }
    return true;
}

bool GatewayProcess::readLine(std::string &line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Returns the first complete line without its newline: with a buffer of "a\nb" it yields "a"
    // and keeps "b" for the next call.
    for (;;) {
        size_t eol = buffer_.find('\n');
        if (eol != std::string::npos) {
            line = buffer_.substr(0, eol);
            buffer_.erase(0, eol + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        pollfd p{out_, POLLIN, 0};
        // A poll that times out or is interrupted loops back, so the deadline is checked again.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        // End of file or a read error ends the wait with false, even with time left.
        if (n <= 0)
            return false;
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

std::string GatewayProcess::command(const std::string &line)
{
    std::string text = line + "\n";
    if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return "(write failed)";
    std::string answer;
    return readLine(answer, 5000) ? answer : "(no answer)";
}

int GatewayProcess::stop()
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    return exited(5000);
}

int GatewayProcess::exited(int timeoutMs)
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    // When the child has not ended, pid_ stays set, so kill or the destructor can still end it.
    if (!ended(timeoutMs, status))
        return -1;
    pid_ = -1;
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GatewayProcess::ended(int timeoutMs, int &status)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The process's descriptor becomes readable the moment it ends: the wait
    // lasts as long as korzgw takes, not a pause more.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // Used only without a process descriptor, where the pauses grow 1, 2, 4 and so on up to 50 ms.
    int pauseMs = 1;
    bool reaped = false;
    for (;;) {
        // Checked first in each round, so a child that has already ended is reaped without any
        // wait.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        } else {
            // A kernel without process descriptors: short pauses, growing.
            ::poll(nullptr, 0, static_cast<int>(std::min<long long>(pauseMs, left)));
            pauseMs = std::min(pauseMs * 2, 50);
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return reaped;
}

void GatewayProcess::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int GatewayProcess::readyPort(const std::string &key) const
{
    const std::string field = " " + key + "=";
    const size_t p = ready_.find(field);
    // With the ready line "korzgw ready port=4100 file-port=4101" and the key "port", the search
    // finds " port=" and atoi gives 4100. The leading space keeps "port" from matching inside
    // "file-port".
    return p == std::string::npos ? 0 : std::atoi(ready_.c_str() + p + field.size());
}

int GatewayProcess::port() const
{
    return readyPort("port");
}

int GatewayProcess::filePort() const
{
    return readyPort("file-port");
}

int GatewayProcess::controlPort() const
{
    return readyPort("control-port");
}

} // namespace korztest
