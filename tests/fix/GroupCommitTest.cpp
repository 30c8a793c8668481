// Group commit of the session against a scripted gateway: one save of the
// sequence numbers serves every message that is ready, no message leaves and
// none is handed to the caller before the number that counts it is on disk,
// and a session killed after a batch comes back with the numbers the gateway
// saw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "FixPeer.h"
#include "fix/fixaction.h"
#include "fix/fixapi.h"
#include "fix/fixengine.h"
#include "fix/fixsess.h"
#include "fix/fixslide2.h"

namespace
{

std::string numberedClientMsg(int n)
{
    return fixFrame(soh("35=U02|49=KORZ01|56=GW01|34=0|52=" + std::string(kFixTestNowText) +
                        "|80002=" + std::to_string(n) + "|"));
}

int sendThroughSession(fixs_t *s, const std::string &m)
{
    return FixSend(s, (int)m.size(), m.data());
}

// The session's record as the store file holds it now.
struct Stored {
    int Seq = -1, RSeq = -1;
};

Stored stored(const std::string &base, off_t pairOff)
{
    Stored out;
    int fd = open((base + "/sess/2026-03-10/KORZ01.dat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    off_t slot;
    omSession_t rec;
    if (getSessRecOff(fd, 'r', pairOff, "GW01", &slot, &rec) == 1) {
        out.Seq = rec.Seq;
        out.RSeq = rec.RSeq;
    }
    close(fd);
    return out;
}

// The stamp of the last record the session wrote: one more per save.
int32_t saves(fixs_t *s)
{
    fixSendLock lock(s);
    return s->recStamp;
}

void signalByte(int fd, char c)
{
    if (write(fd, &c, 1) != 1)
        _exit(9);
}

char awaitByte(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, ms) != 1 || read(fd, &c, 1) != 1)
        return 0;
    return c;
}

} // namespace

TEST(GroupCommit, OneSaveServesEveryMessageThatIsReady)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    const off_t pair = p.s()->datOffset;
    const int kOut = 40, kIn = 30;

    // Out: what the caller hands over while the session thread is busy goes
    // out together, after one save.
    int32_t before;
    {
        fixSendLock busy(p.s());
        for (int i = 1; i <= kOut; ++i)
            ASSERT_LT(0, sendThroughSession(p.s(), numberedClientMsg(i)));
        before = p.s()->recStamp;
    }
    for (int i = 1; i <= kOut; ++i) {
        std::string m = p.read();
        ASSERT_EQ(std::to_string(i), fixField(m, 80002));
        int seq = std::stoi(fixField(m, 34));
        EXPECT_EQ(i + 1, seq);
        // On disk before it left.
        EXPECT_LT(seq, stored(p.base(), pair).Seq);
    }
    EXPECT_EQ(before + 1, saves(p.s()));

    // In: what the gateway sent while the session thread was busy is handed
    // on together, after one save.
    {
        fixSendLock busy(p.s());
        std::string all;
        for (int i = 1; i <= kIn; ++i)
            all += p.msg("U01", "80001=" + std::to_string(i) + "|");
        p.send(all);
        before = p.s()->recStamp;
    }
    for (int i = 1; i <= kIn; ++i) {
        std::string m = p.recv();
        ASSERT_EQ(std::to_string(i), fixField(m, 80001)) << bar(m);
        int seq = std::stoi(fixField(m, 34));
        // On disk before it was handed on.
        EXPECT_LT(seq, stored(p.base(), pair).RSeq);
    }
    EXPECT_EQ(before + 1, saves(p.s()));
    EXPECT_EQ(0, p.disconnect());
}

// The process dies after its batches went out and came in: the store holds
// exactly the numbers the gateway saw, so the next logon neither uses a
// number again nor skips one.
TEST(GroupCommit, AKilledSessionComesBackWithTheNumbersTheGatewaySaw)
{
    FixPeer p;
    const int kOut = 25, kIn = 15;
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    pid_t child = fork();
    ASSERT_LE(0, child);
    if (child == 0) {
        fixs_t *s = p.s();
        if (FixInitClient("KORZ01", "GW01", p.base().c_str(), 43, nullptr, s) != 0)
            _exit(1);
        fixSetOption(s, FIX_OPT_LOGONWAIT, nullptr, 5);
        if (FixConnect(s, "127.0.0.1", p.gw().port(), 30) != 0)
            _exit(2);
        for (int i = 1; i <= kOut; ++i)
            if (sendThroughSession(s, numberedClientMsg(i)) < 0)
                _exit(3);
        char buf[FIX_MAX_MSG + 1];
        for (int got = 0, tries = 0; got < kIn; ++tries) {
            int rc = FixRecv(s, buf, sizeof buf);
            if (rc < 0 || tries > 500)
                _exit(4);
            got += rc > 0;
        }
        signalByte(ready[1], 'R');
        for (;;)
            pause();
    }
    ASSERT_TRUE(p.gw().acceptOne());
    EXPECT_EQ("1", fixField(p.gw().readMessage(), 34));
    p.send(p.logonAnswer());
    for (int i = 1; i <= kOut; ++i)
        EXPECT_EQ(std::to_string(i + 1), fixField(p.read(), 34));
    std::string in;
    for (int i = 1; i <= kIn; ++i)
        in += p.msg("U01", "80001=" + std::to_string(i) + "|");
    p.send(in);
    char said = awaitByte(ready[0], 10000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ('R', said) << "the session ended early: " << WEXITSTATUS(status);

    // Logon 1 and kOut messages went out; the logon answer and kIn came in.
    const int nextOut = kOut + 2, nextIn = kIn + 2;
    Stored left = stored(p.base(), 0);
    EXPECT_EQ(nextOut, left.Seq);
    EXPECT_EQ(nextIn, left.RSeq);

    p.reset();
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    EXPECT_EQ(std::to_string(nextOut), fixField(p.logon(), 34));
    ASSERT_LT(0, sendThroughSession(p.s(), numberedClientMsg(99)));
    EXPECT_EQ(std::to_string(nextOut + 1), fixField(p.read(), 34));
    EXPECT_EQ(0, p.disconnect());
}

// A crash between a batch's journal and its save: the journal holds numbers
// beyond the record. The next session goes on behind them and a resend
// delivers the journalled messages, which the caller was told were taken.
TEST(GroupCommit, ABatchJournalledButNotSavedIsNeitherReusedNorLost)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    ASSERT_LT(0, sendThroughSession(p.s(), numberedClientMsg(1)));
    p.read();
    const off_t pair = p.s()->datOffset;
    ASSERT_EQ(0, p.disconnect());
    const int saved = stored(p.base(), pair).Seq;
    ASSERT_LT(1, saved);

    fixs_t j;
    fixTestSession(&j);
    snprintf(j.baseDir, sizeof j.baseDir, "%s", p.base().c_str());
    slInit(&j, &j.slide);
    for (int i = 0; i < 3; ++i) {
        std::string m =
            fixFrame(soh("35=U02|49=KORZ01|56=GW01|34=" + std::to_string(saved + i) +
                         "|52=" + kFixTestNowText + "|80002=J" + std::to_string(i + 1) + "|"));
        ASSERT_EQ(0, slAppend(&j, &j.slide, '<', m.data(), (int)m.size()));
    }
    slClose(&j.slide);

    p.reset();
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    EXPECT_EQ(std::to_string(saved + 3), fixField(p.logon(), 34));
    p.send(p.msg("2", "7=" + std::to_string(saved) + "|16=0|"));
    for (int i = 0; i < 3; ++i) {
        std::string again = p.read();
        EXPECT_EQ("J" + std::to_string(i + 1), fixField(again, 80002)) << bar(again);
        EXPECT_EQ(std::to_string(saved + i), fixField(again, 34));
        EXPECT_EQ("Y", fixField(again, 43));
    }
    EXPECT_EQ(0, p.disconnect());
}

// What the caller handed over before it disconnects goes out before the
// Logout, however far the session thread had come with it.
TEST(GroupCommit, WhatTheCallerHandedOverLeavesBeforeTheLogout)
{
    const int kRounds = 20, kOut = 5;
    for (int round = 0; round < kRounds; ++round) {
        FixPeer p;
        ASSERT_EQ(0, p.connect(p.logonAnswer()));
        std::vector<std::string> types;
        std::thread gateway([&] {
            for (int i = 0; i < kOut + 3; ++i) {
                std::string m = p.read();
                if (m.empty())
                    return;
                types.push_back(fixField(m, 35) + fixField(m, 80002));
                if (fixField(m, 35) == "5") {
                    p.send(p.msg("5", ""));
                    return;
                }
            }
        });
        for (int i = 1; i <= kOut; ++i)
            ASSERT_LT(0, sendThroughSession(p.s(), numberedClientMsg(i)));
        EXPECT_EQ(0, FixDisconnect(p.s()));
        gateway.join();
        std::vector<std::string> expected;
        for (int i = 1; i <= kOut; ++i)
            expected.push_back("U02" + std::to_string(i));
        expected.push_back("1"); // the TestRequest before the Logout
        expected.push_back("5");
        ASSERT_EQ(expected, types) << "round " << round;
    }
}
