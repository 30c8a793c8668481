// Session store: the day's offset and data files, alternating slots, torn
// writes, repair of locked records and the lock between processes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../ut/UtTestSupport.h"
#include "FixTestSupport.h"
#include "fix/fixsess.h"
#include "ut/sema.h"

namespace
{

// dayDir builds its folder from this date, so a test that moves the clock a day ahead spells out
// the next folder itself.
const char *kDay = "2026-03-10"; // local date of kFixTestNowMs in Taipei

class SessStore : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        uttest::useTaipeiTime();
        // Keeping the semaphore folder under the temporary directory confines the lock files of
        // the forked processes in the last test to this test.
        semaSetDir((tmp.path() + "/locks").c_str());
        mkdir((tmp.path() + "/locks").c_str(), 0700);
        // A long base folder: no path limit below PATH_MAX.
        base = tmp.path() + "/" + std::string(200 - tmp.path().size() - 1, 'b');
    }
    void TearDown() override { semaSetDir(nullptr); }

    // One folder per local day. The sender ID names both the offset file and the data file, so
    // every target shares them.
    std::string dayDir() const { return base + "/sess/" + kDay; }
    std::string offPath() const { return dayDir() + "/KORZ01.off"; }
    std::string datPath() const { return dayDir() + "/KORZ01.dat"; }

    // A context as the open leaves it: files open, not connected.
    void open(fixs_t *f, const char *target = "GW01")
    {
        fixTestSession(f, "KORZ01", target);
        // sessOpenSess later sets datOffset to the byte position of this target's pair, for
        // example 0 for the first target.
        f->datOffset = -1;
        ASSERT_EQ(0, sessOpenFiles(base.c_str(), f->senderID, &f->sessOffHdl, &f->sessDatHdl));
    }
    void close(fixs_t *f) { sessCloseFiles(&f->sessOffHdl, &f->sessDatHdl); }

    // Reads slot which (0 or 1) of pair number pair straight from the data file. Pair 2, slot 1
    // starts at 2*OM_PAIR_SIZE + OM_REC_SIZE.
    omSession_t slot(int pair, int which)
    {
        omSession_t r;
        std::string d = uttest::readFile(datPath());
        size_t at = (size_t)pair * OM_PAIR_SIZE + (size_t)which * OM_REC_SIZE;
        EXPECT_GE(d.size(), at + sizeof r);
        memcpy(&r, d.data() + at, sizeof r);
        return r;
    }
    void patch(const std::string &path, off_t at, const void *bytes, size_t n)
    {
        // Without O_CREAT or O_TRUNC the file must exist, and only the n bytes at at change. This
        // stands in for torn writes and for edits made by another program.
        int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ((ssize_t)n, pwrite(fd, bytes, n, at));
        ::close(fd);
    }

    uttest::TempDir tmp;
    std::string base;
    ManualClock clock;
};

TEST_F(SessStore, FirstOpenCreatesTheDayFilesAndReopenResumes)
{
    ASSERT_EQ(200u, base.size());
    fixs_t f;
    open(&f);
    ASSERT_EQ(0, sessOpenSess(&f, 0));
    EXPECT_EQ(1, f.Seq);
    EXPECT_EQ(1, f.RSeq);
    EXPECT_EQ(0, f.datOffset);
    EXPECT_STREQ("2026/03/10", f.recDate);

    struct stat st;
    ASSERT_EQ(0, stat(dayDir().c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ASSERT_EQ(0, stat(offPath().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // One 32-byte offset record per target; the torn-insertion test expects 64 bytes after a
    // second target.
    EXPECT_EQ(32, st.st_size);

    std::string off = uttest::readFile(offPath());
    omSessOff_t o;
    memcpy(&o, off.data(), sizeof o);
    EXPECT_EQ(OM_KIND_DATA, o.kind);
    EXPECT_STREQ("GW01", o.SessID);
    // A whole record has tail equal to stamp; the torn-slot test breaks exactly this on purpose.
    EXPECT_EQ(o.stamp, o.tail);
    EXPECT_EQ(0, o.datOff);

    ASSERT_EQ((size_t)OM_PAIR_SIZE, uttest::readFile(datPath()).size());
    omSession_t first = slot(0, 0);
    EXPECT_EQ(1, first.Seq);
    EXPECT_EQ(1, first.RSeq);
    EXPECT_EQ('N', first.State);
    EXPECT_EQ('N', first.Locked);
    EXPECT_EQ('A', first.kind);
    EXPECT_EQ(first.stamp, first.tail);
    // The first open writes only slot 0, so slot 1 is still zeros.
    EXPECT_EQ(std::string(OM_REC_SIZE, '\0'), uttest::readFile(datPath()).substr(OM_REC_SIZE));

    // Saves alternate between the slots.
    f.Seq = 5;
    f.RSeq = 9;
    // The open's record sits in slot 0, so the first save goes to slot 1. Each save then
    // overwrites the older slot, which leaves the newest complete save intact if a write is cut
    // short.
    ASSERT_EQ(0, sessSaveSess(&f));
    EXPECT_EQ(5, slot(0, 1).Seq);
    EXPECT_EQ(1, slot(0, 0).Seq);
    f.Seq = 6;
    ASSERT_EQ(0, sessSaveSess(&f));
    EXPECT_EQ(6, slot(0, 0).Seq);
    EXPECT_EQ(5, slot(0, 1).Seq);
    f.Seq = 7;
    ASSERT_EQ(0, sessSaveSess(&f));
    EXPECT_EQ(7, slot(0, 1).Seq);
    close(&f);

    // Same day, same sender and target: the numbers come back; another target
    // gets its own record in the same files.
    fixs_t again, other;
    open(&again);
    ASSERT_EQ(0, sessOpenSess(&again, 0));
    EXPECT_EQ(7, again.Seq);
    EXPECT_EQ(9, again.RSeq);
    open(&other, "GW02");
    ASSERT_EQ(0, sessOpenSess(&other, 0));
    EXPECT_EQ(1, other.Seq);
    // A second target gets the next pair, right after GW01's.
    EXPECT_EQ(OM_PAIR_SIZE, other.datOffset);
    again.Seq = 8;
    ASSERT_EQ(0, sessSaveSess(&again));
    close(&again);
    close(&other);
    fixs_t third;
    open(&third);
    ASSERT_EQ(0, sessOpenSess(&third, 0));
    EXPECT_EQ(8, third.Seq);
    close(&third);

    // The next day starts at 1 in a folder of its own.
    uClockAdvance(24 * 3600 * 1000LL);
    // 24 h after 2026-03-10 the local date is 2026-03-11, so a fresh folder and fresh numbers.
    fixs_t next;
    open(&next);
    ASSERT_EQ(0, sessOpenSess(&next, 0));
    EXPECT_EQ(1, next.Seq);
    EXPECT_EQ(0, stat((base + "/sess/2026-03-11/KORZ01.dat").c_str(), &st));
    close(&next);
}

TEST_F(SessStore, TornSlotYieldsThePreviousSave)
{
    // The save that wrote Seq 30 was cut short, in either slot.
    for (int saves : {2, 3}) {
        SCOPED_TRACE(saves);
        std::string target = "T" + std::to_string(saves);
        fixs_t f;
        open(&f, target.c_str());
        ASSERT_EQ(0, sessOpenSess(&f, 0));
        for (int i = 1; i < saves; ++i) {
            f.Seq = 10 * i;
            f.RSeq = 100 * i;
            ASSERT_EQ(0, sessSaveSess(&f));
        }
        f.Seq = 30;
        ASSERT_EQ(0, sessSaveSess(&f));
        // Counting the open's write in slot 0: with saves 2, Seq 10 lands in slot 1 and Seq 30 in
        // slot 0. With saves 3, 10 lands in 1, 20 in 0 and 30 in 1. So the torn slot is 0 and then
        // 1.
        int torn = saves % 2 == 0 ? 0 : 1;
        int32_t oldTail = 1;
        // Writes 4 bytes at offset 160 of the slot holding Seq 30; the reopen must then fall back
        // to the other slot.
        patch(datPath(), f.datOffset + torn * OM_REC_SIZE + 160, &oldTail, 4);
        close(&f);

        fixs_t back;
        open(&back, target.c_str());
        ASSERT_EQ(0, sessOpenSess(&back, 0));
        // The previous save is Seq 10/RSeq 100 for saves 2, and 20/200 for saves 3.
        EXPECT_EQ(10 * (saves - 1), back.Seq);
        EXPECT_EQ(100 * (saves - 1), back.RSeq);
        // The next save goes into the torn slot and wins.
        back.Seq = 31;
        ASSERT_EQ(0, sessSaveSess(&back));
        // datOffset / OM_PAIR_SIZE turns the byte position back into a pair index for slot.
        EXPECT_EQ(31, slot(back.datOffset / OM_PAIR_SIZE, torn).Seq);
        close(&back);
        fixs_t last;
        open(&last, target.c_str());
        ASSERT_EQ(0, sessOpenSess(&last, 0));
        EXPECT_EQ(31, last.Seq);
        close(&last);
    }
}

TEST_F(SessStore, TornInsertionAtTheEndIsOverwritten)
{
    fixs_t f;
    open(&f);
    ASSERT_EQ(0, sessOpenSess(&f, 0));
    f.Seq = 12;
    ASSERT_EQ(0, sessSaveSess(&f));
    close(&f);

    // A crash while GW02 was inserted: 20 bytes of its offset record.
    omSessOff_t torn;
    memset(&torn, 0, sizeof torn);
    torn.stamp = 99;
    torn.kind = OM_KIND_NODATA;
    strcpy(torn.SessID, "GW02");
    // The offset file held one 32-byte record, so 20 bytes at 32 leave a partial second record.
    // The file size of 64 below shows GW02's insertion reused that place instead of appending
    // after it.
    patch(offPath(), 32, &torn, 20);

    fixs_t again;
    open(&again);
    ASSERT_EQ(0, sessOpenSess(&again, 0));
    EXPECT_EQ(12, again.Seq);
    close(&again);

    fixs_t other;
    open(&other, "GW02");
    ASSERT_EQ(0, sessOpenSess(&other, 0));
    EXPECT_EQ(1, other.Seq);
    EXPECT_EQ(64u, uttest::readFile(offPath()).size());
    close(&other);

    // A crash after the offset record of GW03 but inside its data pair.
    fixs_t third;
    open(&third, "GW03");
    off_t pos;
    // Only GW03's offset record is written; the 200 junk bytes at the start of pair 2 play a pair
    // that was partly written. Pairs 0 and 1 belong to GW01 and GW02. A file of exactly three
    // pairs shows the junk was overwritten, not left behind a new pair.
    ASSERT_EQ(0, insertInitOmSessOff(&third, third.sessOffHdl, "GW03", &pos));
    std::string junk(200, 'x');
    patch(datPath(), 2 * OM_PAIR_SIZE, junk.data(), junk.size());
    ASSERT_EQ(0, sessOpenSess(&third, 0));
    EXPECT_EQ(1, third.Seq);
    EXPECT_EQ(2 * OM_PAIR_SIZE, third.datOffset);
    EXPECT_EQ((size_t)3 * OM_PAIR_SIZE, uttest::readFile(datPath()).size());
    close(&third);
}

TEST_F(SessStore, LockedOrOccupiedRecordIsRepairedByOperationA)
{
    struct Case {
        const char *name;
        // In a record, byte 96 holds Locked and byte 84 holds State.
        size_t field; // offset of Locked or State
        char value;
        char stateAfter;
    } cases[] = {{"locked", 96, 'Y', 'N'}, {"occupied", 84, 'L', 'A'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixs_t f;
        open(&f, c.name);
        ASSERT_EQ(0, sessOpenSess(&f, 0));
        patch(datPath(), f.datOffset + c.field, &c.value, 1);
        close(&f);

        fixs_t g;
        open(&g, c.name);
        // The open refuses such a record with -2003. SessLockHandler with 'A' and no session ID
        // makes it usable again: Locked goes back to 'N', and State becomes 'N' or 'A' per case,
        // with stamp matching tail.
        EXPECT_EQ(-2003, sessOpenSess(&g, 0));
        ASSERT_EQ(0, SessLockHandler(g.sessOffHdl, g.sessDatHdl, nullptr, nullptr, 'A'));
        ASSERT_EQ(0, sessOpenSess(&g, 0));
        omSession_t r = slot(g.datOffset / OM_PAIR_SIZE, 0);
        EXPECT_EQ('N', r.Locked);
        EXPECT_EQ(c.stateAfter, r.State);
        EXPECT_EQ(r.stamp, r.tail);
        close(&g);
    }
}

TEST_F(SessStore, LockOperationsAndCloseOfAnOccupiedSession)
{
    fixs_t f;
    open(&f);
    ASSERT_EQ(0, sessOpenSess(&f, 0));
    // An unknown operation gives -1. 'L' sets Locked to 'Y' in slot 0 and 'U' sets it back to 'N'.
    EXPECT_EQ(-1, SessLockHandler(f.sessOffHdl, f.sessDatHdl, "GW01", nullptr, 'X'));
    ASSERT_EQ(0, SessLockHandler(f.sessOffHdl, f.sessDatHdl, "GW01", f.sessSema, 'L'));
    EXPECT_EQ('Y', slot(0, 0).Locked);
    ASSERT_EQ(0, SessLockHandler(f.sessOffHdl, f.sessDatHdl, "GW01", nullptr, 'U'));
    EXPECT_EQ('N', slot(0, 0).Locked);

    // Closing writes only a record that another program marked 'L'.
    f.Seq = 4;
    std::string before = uttest::readFile(datPath());
    ASSERT_EQ(0, sessCloseSess(&f, 0));
    EXPECT_EQ(before, uttest::readFile(datPath()));
    char busy = 'L';
    // State 'L' is written by hand into slot 0, standing in for another program. The following
    // close writes Seq 4 into slot 1 with State 'A' and the manual clock's time in Taipei.
    patch(datPath(), 84, &busy, 1);
    ASSERT_EQ(0, sessCloseSess(&f, 1));
    omSession_t r = slot(0, 1);
    EXPECT_EQ('A', r.State);
    EXPECT_EQ(4, r.Seq);
    EXPECT_STREQ("2026/03/10 09:30:05", r.saveTime);
    close(&f);
    // Closing again, with the handles already closed by close(&f), still returns 0.
    EXPECT_EQ(0, sessCloseSess(&f, 0)); // files already closed
}

// Writes one byte to fd; waits up to ms for one byte from fd.
void say(int fd, char c)
{
    ASSERT_EQ(1, write(fd, &c, 1));
}
// Returns -1 on a timeout, an error or end of file; otherwise the byte's char value, so a Seq such
// as 40 or 50 can pass as one byte.
int hear(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, ms) != 1 || read(fd, &c, 1) != 1)
        return -1;
    return c;
}

TEST_F(SessStore, SecondProcessWaitsForTheSessionLock)
{
    // The waiter must get the lock in both rounds: once when the holder unlocks, and once when the
    // holder dies from SIGKILL without unlocking.
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder ends");
        int toHolder[2], fromKids[2];
        ASSERT_EQ(0, pipe(toHolder));
        ASSERT_EQ(0, pipe(fromKids));
        int seq = killed ? 50 : 40;
        pid_t holder = fork();
        if (holder == 0) {
            fixs_t f;
            open(&f);
            sema_t *s = nullptr;
            // Children leave with _exit so they do not run the test process's exit handlers or
            // gtest's teardown.
            if (sessInit(base.c_str(), "KORZ01", "GW01", &s) != 0 || semaLock(s) != 0)
                _exit(1);
            f.sessSema = s;
            f.connected = 1;
            sessOpenSess(&f, 0);
            f.Seq = seq;
            sessSaveSess(&f);
            // 'H' means the lock is held and Seq is saved. The waiter is forked only after the
            // parent hears it.
            say(fromKids[1], 'H');
            char c;
            if (read(toHolder[0], &c, 1) == 1)
                semaUnlock(s);
            _exit(0);
        }
        ASSERT_EQ('H', hear(fromKids[0], 5000));
        pid_t waiter = fork();
        if (waiter == 0) {
            // The wait's bound in real time: the holder lets go within it.
            const int64_t now = uNowMs();
            // While blocking, the lock wait runs on the system clock. Afterwards the manual clock
            // is set back to the same instant, so the session date stays 2026-03-10.
            uClockSetSystem();
            sema_t *s = nullptr;
            if (sessInit(base.c_str(), "KORZ01", "GW01", &s) != 0 || semaLock(s) != 0)
                _exit(1);
            uClockSetManual(now);
            fixs_t f;
            open(&f);
            f.sessSema = s;
            f.connected = 1;
            // Sends the Seq it resumed from as one byte, or '?' if the open failed.
            char got = sessOpenSess(&f, 0) == 0 ? (char)f.Seq : '?';
            say(fromKids[1], got);
            _exit(0);
        }
        // 200 ms of silence shows the waiter is still blocked on the lock.
        EXPECT_EQ(-1, hear(fromKids[0], 200)); // still waiting
        if (killed)
            kill(holder, SIGKILL);
        else
            say(toHolder[1], 'x');
        EXPECT_EQ(seq, hear(fromKids[0], 5000));
        int status;
        waitpid(holder, &status, 0);
        waitpid(waiter, &status, 0);
        // status holds only the waiter's result, because the second waitpid overwrites it. A
        // killed holder has no normal exit to check.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (int fd : {toHolder[0], toHolder[1], fromKids[0], fromKids[1]})
            ::close(fd);
    }
}

} // namespace
