#include <gtest/gtest.h>

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "UtTestSupport.h"
#include "ut/sema.h"
#include "ut/uclock.h"

using namespace uttest;

namespace
{

TEST(Sema, FileNameOfTheSemaphore)
{
    char out[300];
    ASSERT_EQ(semaFileName("C:\\base\\sess\\S1.T1.semaSess", out, sizeof out), 0);
    EXPECT_STREQ(out, "C%$base$sess$S1.T1.semaSess_S");
    ASSERT_EQ(semaFileName("/home/u/sess/S1.T1.semaSess", out, sizeof out), 0);
    EXPECT_STREQ(out, "$home$u$sess$S1.T1.semaSess_S");

    // Long base folders still give a valid, distinct file name.
    std::string a = "/" + std::string(300, 'a') + "/sess/S1.T1.semaSess";
    std::string b = "/" + std::string(300, 'b') + "/sess/S1.T1.semaSess";
    char outB[300];
    ASSERT_EQ(semaFileName(a.c_str(), out, sizeof out), 0);
    ASSERT_EQ(semaFileName(b.c_str(), outB, sizeof outB), 0);
    EXPECT_LE(strlen(out), (size_t)NAME_MAX);
    EXPECT_STRNE(out, outB);
    EXPECT_EQ(semaFileName("x", out, 2), -1);
}

class SemaTest : public ::testing::Test
{
  protected:
    void SetUp() override { semaSetDir(dir.path().c_str()); }
    void TearDown() override { semaSetDir(nullptr); }
    TempDir dir;
    const char *name = "/base/sess/S1.T1.semaSess";
};

TEST_F(SemaTest, SecondHandleWaitsUntilUnlock)
{
    sema_t *a = semaOpen(name);
    sema_t *b = semaOpen(name);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(semaUnlock(a), -1); // not held
    ASSERT_EQ(semaLock(a), 0);
    std::atomic<bool> got{false};
    std::thread t([&] {
        EXPECT_EQ(semaLock(b), 0);
        got = true;
        semaUnlock(b);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    EXPECT_EQ(semaUnlock(a), 0);
    t.join();
    EXPECT_TRUE(got);
    semaClose(a);
    semaClose(b);
}

// Forks a process that takes the lock and reports on fd "ready" once it holds
// it; it then holds it until killed (hold) or gives it back and ends.
pid_t lockerProcess(const char *name, int readyFd, bool hold)
{
    pid_t pid = fork();
    if (pid == 0) {
        sema_t *s = semaOpen(name);
        if (!s || semaLock(s) != 0)
            _exit(2);
        char c = 'L';
        if (write(readyFd, &c, 1) != 1)
            _exit(3);
        if (hold)
            for (;;)
                pause();
        semaUnlock(s);
        _exit(0);
    }
    return pid;
}

bool readyWithin(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, ms) != 1)
        return false;
    char c;
    return read(fd, &c, 1) == 1 && c == 'L';
}

TEST_F(SemaTest, HolderThatDiesReleasesTheNextProcess)
{
    int first[2], second[2];
    ASSERT_EQ(pipe(first), 0);
    ASSERT_EQ(pipe(second), 0);
    pid_t holder = lockerProcess(name, first[1], true);
    ASSERT_TRUE(readyWithin(first[0], 5000));
    pid_t waiter = lockerProcess(name, second[1], false);
    EXPECT_FALSE(readyWithin(second[0], 200)); // kept waiting
    kill(holder, SIGKILL);                     // a crash, no unlock
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(readyWithin(second[0], 5000));
    int status = -1;
    waitpid(waiter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {first[0], first[1], second[0], second[1]})
        close(fd);
}

// A holder keeps the lock for a whole session: the wait for it ends at its
// bound on the library's clock (no real seconds here), names the holder's
// process, and ends at once when the waits are stopped. A lock let go within
// the bound is taken.
TEST_F(SemaTest, TheWaitEndsAtItsBoundNamingTheHolderOrAtOnceWhenStopped)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = lockerProcess(name, ready[1], true);
    ASSERT_TRUE(readyWithin(ready[0], 5000));
    sema_t *s = semaOpen(name);
    ASSERT_NE(s, nullptr);

    uClockSetManual(1700000000000);
    const int64_t start = uNowMs();
    EXPECT_EQ(semaLock(s), SEMA_HELD);
    EXPECT_GE(uNowMs() - start, SEMA_WAIT_MS);
    EXPECT_LT(uNowMs() - start, SEMA_WAIT_MS + 100);
    EXPECT_EQ(semaHolder(s), holder);
    EXPECT_NE(std::string(semaPath(s)).find("$base$sess$S1.T1.semaSess_S"), std::string::npos);
    EXPECT_EQ(semaUnlock(s), -1); // not had

    uStopWaits(1);
    uStopWaits(1);
    const int64_t stopped = uNowMs();
    EXPECT_EQ(semaLock(s), SEMA_STOPPED);
    EXPECT_EQ(uNowMs(), stopped);
    uStopWaits(0);
    EXPECT_EQ(semaLock(s), SEMA_STOPPED) << "one stop is still on";
    uStopWaits(0);
    uStopWaits(0); // an end without its start changes nothing
    uClockSetSystem();

    // Let go while the next one waits: it is had, and names its new holder.
    std::thread letGo([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(holder, SIGKILL);
    });
    EXPECT_EQ(semaLock(s), 0);
    letGo.join();
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(semaHolder(s), getpid());
    EXPECT_EQ(semaUnlock(s), 0);
    EXPECT_EQ(semaHolder(s), 0) << "a holder that let go is named no more";
    semaClose(s);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(SemaTest, LockFolderOfAnotherUserIsRefused)
{
    std::string other = dir / "other";
    if (getuid() == 0) {
        ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
        ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
    } else {
        other = "/"; // root's
    }
    semaSetDir(other.c_str());
    EXPECT_EQ(semaOpen(name), nullptr);
}

} // namespace
