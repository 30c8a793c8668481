// A connection's send queue keeps the order of its messages when the socket
// takes only part of a write and the producer queues more meanwhile: the
// unsent rest leaves first, then what came during the write.
#include "transport/SendQueue.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace korzgw;

namespace
{

// A socket that takes what the test lets it take, writing it to `wire`; a
// hook runs inside the write, where a producer may queue more.
class ScriptedSocketQueue : public SendQueue
{
  public:
    ScriptedSocketQueue() : SendQueue(-1) {}
    std::string wire;
    size_t takes = 0; // bytes the socket takes at the next write, then none
    std::function<void()> duringWrite;

  protected:
    ssize_t write(const msghdr &message) override
    {
        if (duringWrite) {
            auto hook = std::move(duringWrite);
            duringWrite = nullptr;
            hook();
        }
        if (takes == 0) {
            errno = EAGAIN;
            return -1;
        }
        size_t taken = 0;
        for (size_t i = 0; i < message.msg_iovlen && taken < takes; ++i) {
            const iovec &v = message.msg_iov[i];
            const size_t n = std::min(v.iov_len, takes - taken);
            wire.append(static_cast<const char *>(v.iov_base), n);
            taken += n;
        }
        takes -= taken;
        return static_cast<ssize_t>(taken);
    }
};

TEST(SendQueueTest, MessagesQueuedDuringABlockedWriteLeaveAfterTheUnsentRest)
{
    // The rest goes out by the sender thread once the socket is writable,
    // or by the close of the connection.
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "drain");
        ScriptedSocketQueue q;
        bool wake = false;
        q.push("first-message|", wake);
        EXPECT_TRUE(wake);
        q.takes = 5;
        q.duringWrite = [&q] {
            bool again = false;
            q.push("second|", again);
            q.push("third|", again);
        };
        EXPECT_EQ(q.drain(), SendQueue::Drain::Blocked);
        EXPECT_EQ(q.wire, "first");
        EXPECT_EQ(q.waiting(), std::string("-message|second|third|").size());

        q.takes = 1000;
        if (byClose)
            q.close();
        else
            EXPECT_EQ(q.drain(), SendQueue::Drain::Done);
        EXPECT_EQ(q.wire, "first-message|second|third|");
        EXPECT_EQ(q.written(), q.wire.size());
    }
}

} // namespace
