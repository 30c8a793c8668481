// Slide files: the record form, the backward and forward scans over small
// fixtures and over the journal that slAppend writes, torn records.
#include <string.h>
#include <sys/stat.h>

#include <vector>

#include <gtest/gtest.h>

#include "../ut/UtTestSupport.h"
#include "FixTestSupport.h"
#include "TestFiles.h"
#include "fix/fixslide2.h"

namespace
{

// A message of type 35 with MsgSeqNum 34 and a body padded to about size bytes.
std::string msg(const char *type, int seq, size_t size = 0)
{
    // Pads with a "58=" field of x's plus SOH, so a body of 60 bytes with size 100 gets 40 x's and
    // ends at 104 bytes.
    std::string body = std::string("35=") + type + "\x01" + "49=KORZ01\x01" + "56=GW01\x01" +
                       "34=" + std::to_string(seq) + "\x01" + "52=20260310-01:30:05\x01";
    if (body.size() < size)
        body += "58=" + std::string(size - body.size(), 'x') + "\x01";
    return fixFrame(body);
}

std::string rec(char dir, const std::string &m)
{
    // One record line: the direction ('<' sent, '>' received), SOH, the framed message and a line
    // feed.
    return std::string(1, dir) + "\x01" + m + "\n";
}

class Slide : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        uttest::useTaipeiTime();
        fixTestSession(&f, "KORZ01", "GW01");
        // A 200-character base, which must still fit baseDir.
        base = tmp.path() + "/" + std::string(200 - tmp.path().size() - 1, 's');
        ASSERT_LT(base.size(), sizeof f.baseDir);
        strcpy(f.baseDir, base.c_str());
        ASSERT_EQ(0, slInit(&f, &f.slide));
    }
    void TearDown() override { slClose(&f.slide); }

    std::string path() const { return base + "/slide/2026-03-10/GW01.sl"; }
    void writeFixture(const std::string &bytes)
    {
        // Writing through slide.fd bypasses slAppend's checks, so fixtures may hold torn or
        // foreign lines.
        ASSERT_EQ(0, slOpen(&f.slide, &f));
        ASSERT_EQ((ssize_t)bytes.size(), write(f.slide.fd, bytes.data(), bytes.size()));
    }
    // Every sent application record from first on, by slRewind and slFindSeq.
    std::vector<int> resend(int first)
    {
        std::vector<int> seqs;
        // {-1} tells a failed rewind apart from an empty resend. The scan ends when slFindSeq
        // returns 0, and the saved position is put back with slRestore.
        if (slRewind(&f, &f.slide, first) != 0)
            return {-1};
        slScan_t scan = {};
        char *m = nullptr;
        int seq;
        while ((seq = slFindSeq(&f, &f.slide, &scan, first, &m)) > 0) {
            EXPECT_EQ(0, strncmp(m, "8=FIX.4.3\x01", 10));
            seqs.push_back(seq);
        }
        EXPECT_EQ(0, seq);
        EXPECT_EQ(0, slRestore(&f, &f.slide));
        return seqs;
    }

    uttest::TempDir tmp;
    std::string base;
    fixs_t f;
    ManualClock clock;
};

TEST_F(Slide, EmptyFileFailsBothScans)
{
    int32_t s = -1, r = -1;
    EXPECT_EQ(-2019, slLastSeq(&f, &f.slide, &s, &r));
    // An empty file fails both scans with -2019, yet the open has already made the file (0600) and
    // the day folder (0700).
    EXPECT_EQ(-2019, slRewind(&f, &f.slide, 1));
    struct stat st;
    ASSERT_EQ(0, stat(path().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    ASSERT_EQ(0, stat((base + "/slide/2026-03-10").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(Slide, ScansOverAFewLineFixture)
{
    struct Case {
        const char *name;
        std::string bytes;
        int lastSent, lastRecv;
        std::vector<int> from5;
    } cases[] = {
        {"mixed",
         rec('<', msg("UQ1", 3)) + rec('>', msg("UQ2", 38)) + rec('<', msg("0", 4)) +
             rec('<', msg("UQ1", 5)) + rec('>', msg("A", 39)) + rec('<', msg("UQ1", 6)) +
             rec('<', msg("UQ3", 12)) + rec('>', msg("UQ2", 40)),
         12,
         40,
         {5, 6, 12}},
        {"only sent", rec('<', msg("UQ1", 3)) + rec('<', msg("UQ1", 7)), 7, 0, {7}},
        // A line whose CheckSum field is not followed by a line feed, and a
        // record cut short by a crash with more records appended after it.
        {"torn",
         rec('<', msg("UQ1", 5)) + "<\x01" + msg("UQ1", 6) + "X" +
             rec('<', msg("UQ1", 7)).substr(0, 40) + rec('<', msg("UQ1", 8)) +
             rec('>', msg("UQ2", 9)).substr(0, 30),
         8,
         0,
         {5, 8}},
        // Numbers that go back mark a sequence reset: a resend covers only
        // what was sent since.
        {"reset",
         rec('<', msg("UQ1", 5)) + rec('<', msg("UQ1", 6)) + rec('<', msg("A", 1)) +
             rec('<', msg("UQ1", 2)) + rec('>', msg("UQ2", 3)) + rec('<', msg("UQ1", 7)),
         7,
         3,
         {7}},
        {"garbage before",
         "junk\n\x01"
         "8=\n" +
             rec('>', msg("UQ2", 2)) + rec('<', msg("4", 5)),
         5,
         2,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case begins from a missing file that writeFixture makes again.
        slClose(&f.slide);
        unlink(path().c_str());
        writeFixture(c.bytes);
        int32_t s = -1, r = -1;
        ASSERT_EQ(0, slLastSeq(&f, &f.slide, &s, &r));
        EXPECT_EQ(c.lastSent, s);
        EXPECT_EQ(c.lastRecv, r);
        EXPECT_EQ(c.from5, resend(5));
    }
}

TEST_F(Slide, ForwardScanFindsTheNextCompleteRecord)
{
    std::string one = rec('<', msg("UQ1", 3));
    std::string bytes = "xx" + one.substr(0, one.size() - 1) + "Y" + one;
    char *r = slForwardScan(bytes.data(), (int)bytes.size());
    ASSERT_NE(nullptr, r);
    // The broken first copy is skipped. r points at the complete record 2 + one.size() bytes in,
    // and std::string(r) stops before the line feed, which slForwardScan has overwritten with a
    // NUL.
    EXPECT_EQ(bytes.data() + 2 + one.size(), r);
    EXPECT_EQ(one.substr(0, one.size() - 1), std::string(r));
    // The first one.size() bytes hold only "xx" and the broken copy, so there is no complete
    // record to find.
    EXPECT_EQ(nullptr, slForwardScan(bytes.data(), (int)one.size()));
}

TEST_F(Slide, WriterJournalReadsBackAcrossPieces)
{
    // Sizes vary so records cross the 8192-byte pieces of the backward scan.
    int sent = 0;
    for (int i = 1; i <= 400; ++i) {
        // Each multiple of 7 is a Heartbeat. The body sizes run from 40 to 1939, so i = 1 gives 77
        // and i = 52 gives 64. Every fifth step adds received number 1000 + i, so the last
        // received is 1400.
        std::string out = msg(i % 7 == 0 ? "0" : "UQ1", i, 40 + (i * 37) % 1900);
        ASSERT_EQ(0, slAppend(&f, &f.slide, '<', out.data(), (int)out.size())) << i;
        sent = i;
        std::string in = msg("UQ2", 1000 + i);
        if (i % 5 == 0) {
            ASSERT_EQ(0, slAppend(&f, &f.slide, '>', in.data(), (int)in.size()));
        }
    }
    int32_t s, r;
    ASSERT_EQ(0, slLastSeq(&f, &f.slide, &s, &r));
    EXPECT_EQ(sent, s);
    EXPECT_EQ(1400, r);

    std::vector<int> want;
    // 380 to 400 without the Heartbeats 385, 392 and 399.
    for (int i = 380; i <= 400; ++i)
        if (i % 7 != 0)
            want.push_back(i);
    ASSERT_EQ(0, slRewind(&f, &f.slide, 380));
    slScan_t scan = {};
    char *m = nullptr;
    std::vector<int> got;
    int seq;
    while ((seq = slFindSeq(&f, &f.slide, &scan, 380, &m)) > 0) {
        got.push_back(seq);
        // Appending during a resend does not move the scan.
        std::string late = msg("UQ1", 401);
        if (seq == 390) {
            // 401 is appended once the scan reaches 390, and the same scan still returns it after
            // 400.
            ASSERT_EQ(0, slAppend(&f, &f.slide, '<', late.data(), (int)late.size()));
        }
    }
    want.push_back(401);
    EXPECT_EQ(want, got);
    ASSERT_EQ(0, slRestore(&f, &f.slide));

    // Refused records leave the file as it was.
    std::string before = uttest::readFile(path());
    std::string big = msg("UQ1", 402, 9000);
    // A 9000-byte body gives -2005. An unknown direction, a message one byte short and a flipped
    // last CheckSum digit each give -2008. File bytes compared before and after show none of them
    // wrote anything.
    EXPECT_EQ(-2005, slAppend(&f, &f.slide, '<', big.data(), (int)big.size()));
    std::string ok = msg("UQ1", 402);
    EXPECT_EQ(-2008, slAppend(&f, &f.slide, '!', ok.data(), (int)ok.size()));
    EXPECT_EQ(-2008, slAppend(&f, &f.slide, '<', ok.data(), (int)ok.size() - 1));
    std::string badSum = ok;
    badSum[badSum.size() - 2] ^= 1;
    EXPECT_EQ(-2008, slAppend(&f, &f.slide, '<', badSum.data(), (int)badSum.size()));
    EXPECT_EQ(before, uttest::readFile(path()));
}

TEST_F(Slide, NewDayOpensANewFile)
{
    std::string m = msg("UQ1", 9);
    ASSERT_EQ(0, slAppend(&f, &f.slide, '<', m.data(), (int)m.size()));
    uClockAdvance(24 * 3600 * 1000LL);
    // While today's folder cannot be made the open fails, and tries again later.
    std::string day2 = base + "/slide/2026-03-11";
    // A plain file where the new day's folder belongs makes the open and the append fail with
    // -2007.
    korztest::writeFileBytes(day2, "not a folder");
    EXPECT_EQ(-2007, slOpen(&f.slide, &f));
    EXPECT_EQ(-2007, slAppend(&f, &f.slide, '<', m.data(), (int)m.size()));
    unlink(day2.c_str());
    int32_t s, r;
    // Removing the blocker lets the next call open the new day's file, which is empty. Yesterday's
    // file keeps only its one record.
    EXPECT_EQ(-2019, slLastSeq(&f, &f.slide, &s, &r)); // today's file is empty
    ASSERT_EQ(0, slAppend(&f, &f.slide, '<', m.data(), (int)m.size()));
    EXPECT_EQ(rec('<', m), uttest::readFile(base + "/slide/2026-03-11/GW01.sl"));
    EXPECT_EQ(rec('<', m), uttest::readFile(path()));
}

} // namespace
