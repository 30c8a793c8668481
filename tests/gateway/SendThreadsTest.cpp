// korzgw's sender threads end within a bound whatever fails, and a message
// whose wake-up was lost still leaves: a stop must never wait on a thread
// that was not told (libfiu's random read and write failures made korzgw's
// stop hang for good).
#include "transport/SendThreads.h"
#include "SystemCalls.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using korzgw::SendQueue;
using korzgw::SendThreads;

namespace
{

// One end of a connection, the other end read by the test.
struct Connection {
    int ends[2] = {-1, -1};
    Connection() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends); }
    ~Connection()
    {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    // What arrives within the time.
    std::string received(int ms) const
    {
        pollfd p{ends[1], POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return std::string();
        char buf[256];
        const ssize_t n = ::read(ends[1], buf, sizeof buf);
        return n > 0 ? std::string(buf, size_t(n)) : std::string();
    }
};

TEST(SendThreadsTest, AStopEndsAndAMessageLeavesWhenWakeUpsFail)
{
    korztest::Watchdog watchdog("SendThreadsTest: a stop whose wake-ups fail", 10);
    // A thread waits for a full socket to take more, then every wake-up
    // fails: a message queued on another connection, and the stop.
    Connection full, idle;
    ASSERT_GE(full.ends[0], 0);
    ASSERT_GE(idle.ends[0], 0);
    auto blocked = std::make_shared<SendQueue>(full.ends[0]);
    auto queue = std::make_shared<SendQueue>(idle.ends[0]);
    std::unique_ptr<SendThreads> threads(new SendThreads(2));
    bool wake = false;
    blocked->push(std::string(4 * 1024 * 1024, 'x'), wake);
    threads->post(blocked);
    threads->kick();
    korztest::FailingWakeUps failing;
    queue->push("hello", wake);
    ASSERT_TRUE(wake);
    threads->post(queue);
    threads->kick();
    EXPECT_EQ(idle.received(2000), "hello");
    threads.reset();
}

} // namespace
