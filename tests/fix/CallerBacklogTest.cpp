// What the session holds for a caller that takes nothing: the memory it
// uses at the held bound stays near the bound, not near twice it.
#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "FixTestSupport.h"
#include "fix/fixbatch.h"
#include "fix/fixthread.h"

namespace
{

// Bytes the process has taken from malloc now, mapped blocks included.
size_t heapInUse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct HeldBound {
    explicit HeldBound(size_t bytes) { fixSetCallerHeldMax(bytes); }
    ~HeldBound() { fixSetCallerHeldMax(0); }
};

} // namespace

TEST(CallerBacklog, MemoryAtTheHeldBoundStaysNearTheBound)
{
    const size_t kBound = 8u << 20;
    HeldBound bound(kBound);
    fixs_t s;
    fixTestSession(&s, "GW01", "KORZ01");
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&s.sendMu, &attr);
    pthread_mutexattr_destroy(&attr);
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    // The caller's end is never read: nearly all of it waits in the session.
    s.sessApfd = sv[0];
    const std::string msg =
        fixFrame(soh("35=U02|49=GW01|56=KORZ01|34=2|52=" + std::string(kFixTestNowText) +
                     "|80003=" + std::string(1500, 'p') + "|"));
    const size_t before = heapInUse();
    size_t peak = 0;
    // Turns of up to 512 messages, as the session thread takes them, until
    // the backlog passes the bound (where the session would end).
    while (fixBatchCallerBacklog(&s) <= kBound) {
        ASSERT_EQ(0, fixBatchBegin(&s));
        for (int k = 0; k < 512; ++k)
            ASSERT_EQ(0, fixBatchForward(&s, msg.data(), (int)msg.size()));
        ASSERT_EQ(0, fixBatchEnd(&s, -1));
        size_t now = heapInUse();
        peak = now > peak ? now : peak;
    }
    // The bound, one turn beyond it and the frames' list, not a buffer
    // that doubled past it.
    EXPECT_LT(peak - before, kBound + (3u << 20));
    fixBatchFree(&s);
    close(sv[0]);
    close(sv[1]);
    pthread_mutex_destroy(&s.sendMu);
}
