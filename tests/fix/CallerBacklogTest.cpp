// What the session holds for a caller that takes nothing: its peak resident
// memory up to the held bound stays near the bound, not near twice it, and
// goes back once the caller has taken it all.
#include <gtest/gtest.h>

#include <malloc.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "FixTestSupport.h"
#include "fix/fixbatch.h"
#include "fix/fixthread.h"

// AddressSanitizer's shadow memory and its quarantine of freed blocks are
// resident too, so the process's peak says nothing of the session there.
#if defined(__SANITIZE_ADDRESS__)
#define KORZ_RSS_MEANINGLESS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORZ_RSS_MEANINGLESS 1
#endif
#endif

namespace
{

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
size_t statusBytes(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, strlen(key), key) == 0 && line[strlen(key)] == ':')
            return (size_t)atol(line.c_str() + strlen(key) + 1) * 1024;
    return 0;
}

// The process's peak resident memory starts again from what it has now.
bool resetPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.close();
    return !out.fail();
}

struct HeldBound {
    explicit HeldBound(size_t bytes) { fixSetCallerHeldMax(bytes); }
    ~HeldBound() { fixSetCallerHeldMax(0); }
};

} // namespace

TEST(CallerBacklog, MemoryAtTheHeldBoundStaysNearTheBoundAndGoesBackOnceTaken)
{
#ifdef KORZ_RSS_MEANINGLESS
    GTEST_SKIP() << "resident memory is not the session's under AddressSanitizer";
#endif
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
    if (!resetPeak())
        GTEST_SKIP() << "the peak resident memory cannot be reset here";
    const size_t before = statusBytes("VmRSS");
    // Turns of up to 512 messages, as the session thread takes them, until
    // the backlog passes the bound (where the session would end).
    while (fixBatchCallerBacklog(&s) <= kBound) {
        ASSERT_EQ(0, fixBatchBegin(&s));
        for (int k = 0; k < 512; ++k)
            ASSERT_EQ(0, fixBatchForward(&s, msg.data(), (int)msg.size()));
        ASSERT_EQ(0, fixBatchEnd(&s, -1));
    }
    const size_t peak = statusBytes("VmHWM");
    // The bound, one turn beyond it and the frames' list, not a buffer
    // that doubled past it.
    EXPECT_LT(peak - before, kBound + (3u << 20));
    // The caller catches up: the room reserved for its backlog is given
    // back, not kept for a backlog that may never come again.
    char chunk[1 << 16];
    while (fixBatchCallerBacklog(&s) > 0) {
        ASSERT_EQ(0, fixBatchFlushCaller(&s));
        while (recv(sv[1], chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
        }
    }
    malloc_trim(0);
    EXPECT_LT(statusBytes("VmRSS"), before + (2u << 20));
    fixBatchFree(&s);
    close(sv[0]);
    close(sv[1]);
    pthread_mutex_destroy(&s.sendMu);
}
