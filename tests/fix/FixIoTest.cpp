/*
 * Drives the session I/O layer over Unix socket pairs. It covers one message packed, sent, read
 * and parsed field by field, and the stream framer under many chunkings of good, garbled and
 * oversized input. It also checks how far one read call goes through garbage that keeps arriving,
 * and when a wait's deadline or stop request ends it. Further checks cover how sending moves the
 * sequence number, the raw read and write loops and their refusal near midnight, and the log line
 * produced for each combination of logging options. `Link::feed` makes chunk boundaries
 * deterministic by waiting until the reader has drained the socket. `GarbageInHand` preloads the
 * socket with garbage.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "FixTestSupport.h"
#include "fix/fixcheck.h"
#include "fix/fixio.h"
#include "fix/fixmsg.h"
#include "fix/fixmsglog.h"

namespace
{

// A connected socket pair: the test writes to peer, the session reads sock.
struct Link {
    // sv[0] is the peer the test writes to; sv[1] is the session's socket.
    int sv[2] = {-1, -1};
    Link() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv)); }
    ~Link()
    {
        closeWriter();
        if (sv[1] >= 0)
            close(sv[1]);
    }
    int peer() const { return sv[0]; }
    int sock() const { return sv[1]; }
    void closeWriter()
    {
        if (sv[0] >= 0)
            close(sv[0]);
        sv[0] = -1;
    }
    // Each chunk is written once the reader took everything before it, so
    // every chunk arrives in a read of its own.
    std::thread feed(std::vector<std::string> chunks)
    {
        // The thread captures this, so the Link must outlive the join. Before each chunk it spins
        // on FIONREAD until the reader has drained the socket, so a chunk never joins the previous
        // one in one read. Closing the writer afterwards gives the reader end of stream.
        return std::thread([this, chunks] {
            for (const std::string &c : chunks) {
                int left = 1;
                while (left > 0) {
                    ioctl(sv[1], FIONREAD, &left);
                    if (left > 0)
                        std::this_thread::yield();
                }
                // A failing ASSERT here only ends the thread's function.
                ASSERT_EQ((ssize_t)c.size(), write(sv[0], c.data(), c.size()));
            }
            closeWriter();
        });
    }
};

std::string hb(int seq)
{
    return fixFrame(
        soh("35=0|49=GW01|56=KORZ01|34=" + std::to_string(seq) + "|52=20260310-01:30:05|"));
}

// fixReadMsg with the open's wait of 5 seconds of the library's clock.
int readMsg(fixs_t *s, char *buf, int size)
{
    return fixReadMsg(s, buf, size, uNowMs() + 5000);
}

// BodyLength and checksum digits change the framed size, so fill lengths are tried downward from
// total-30 until fixFrame's output is exactly total bytes. If no length hits, it returns empty,
// which the callers assert against.
std::string sized(int total) // a complete message of exactly total bytes
{
    std::string head = soh("35=U1|58=");
    for (int fill = total - 30; fill > 0; --fill) {
        std::string m = fixFrame(head + std::string(fill, 'x') + "\x01");
        if ((int)m.size() == total)
            return m;
    }
    return std::string();
}

} // namespace

TEST(FixIo, PackSendReadParseWholeRoad)
{
    ManualClock clock;
    fixs_t tx, rx;
    fixTestSession(&tx);
    fixTestSession(&rx, "GW01", "KORZ01");
    Link link;
    rx.sock = link.sock();

    fixmsg_t m;
    FixAllocMsg(&m);
    // Field 96's value holds an SOH, so it can only be read as 3 bytes through the length in 95
    // and the "(95,96)" pair list passed to the parser.
    FixHdrSet(&m, 35, 1, "S");
    FixBdyAdd(&m, 117, 2, "Q1");
    FixBdyAdd(&m, 95, 1, "3");
    FixBdyAdd(&m, 96, 3, "a\x01z");
    char out[FIX_MAX_MSG];
    int n = FixPackMsg(&tx, &m, sizeof out, out);
    FixFreeMsg(&m);
    ASSERT_GT(n, 0);
    ASSERT_EQ(0, fixSendMsg(&tx, link.peer(), out, n));
    // Packing used sequence 7 (34=7 below), and sending moved Seq on to 8.
    EXPECT_EQ(8, tx.Seq);

    char in[FIX_MAX_MSG];
    ASSERT_EQ(n, readMsg(&rx, in, sizeof in));
    EXPECT_EQ(std::string(out, n), std::string(in, n));
    // The read terminates the message with a NUL. Nothing is left pending because the read held
    // exactly one message.
    EXPECT_EQ('\0', in[n]);
    EXPECT_EQ(0, rx.rbuf.pending);
    EXPECT_EQ(1, fixCheckSumOk(in, n));

    FixAllocMsg(&m);
    ASSERT_EQ(0, FixParseMsg(&m, "(95,96)", n, in));
    char v[64];
    int tag, bin, len;
    std::vector<std::string> seen;
    while ((len = FixMsgGet(&m, &tag, sizeof v, v, &bin)) > 0)
        seen.push_back(std::to_string(tag) + "=" + std::string(v, len));
    FixFreeMsg(&m);
    // The 11 fields are 8, 9, 35, 49, 56, 34, 52, 117, 95, 96 and 10, in the order they were
    // packed.
    ASSERT_EQ(11u, seen.size());
    EXPECT_EQ("49=KORZ01", seen[3]);
    EXPECT_EQ("34=7", seen[5]);
    EXPECT_EQ("117=Q1", seen[7]);
    EXPECT_EQ(std::string("96=a\x01z"), seen[9]);

    link.closeWriter();
    EXPECT_EQ(-2011, readMsg(&rx, in, sizeof in));
}

TEST(FixIo, StreamCases)
{
    const std::string a = hb(1), b = hb(2);
    const std::string big = sized(2047), tooBig = sized(2048);
    ASSERT_FALSE(big.empty());
    ASSERT_FALSE(tooBig.empty());
    std::string many;
    // 200 garbled headers, each with an 11-digit BodyLength, arrive in the same read as a.
    for (int i = 0; i < 200; ++i)
        many += soh("8=FIX.4.3|9=12345678901|");
    struct Case {
        const char *name;
        std::vector<std::string> chunks;
        std::vector<std::string> want;
        int lastRc;
    } cases[] = {
        {"garbage before 8=FIX", {"xx8=FI junk" + a}, {a}, -2011},
        {"split reads", {a.substr(0, 3), a.substr(3, 14), a.substr(17)}, {a}, -2011},
        {"header split after garbage", {"junk8=F", a.substr(3) + b}, {a, b}, -2011},
        {"two messages in one read", {a + b}, {a, b}, -2011},
        {"BodyLength 0", {soh("8=FIX.4.3|9=0|35=0|10=000|") + a}, {a}, -2011},
        {"body not starting with 35=", {fixFrame(soh("49=GW01|35=0|")) + b}, {b}, -2011},
        {"checksum of four digits", {a.substr(0, a.size() - 1) + "0\x01" + b}, {b}, -2011},
        {"BodyLength not a number", {soh("8=FIX.4.3|9=1x|") + b}, {b}, -2011},
        {"BeginString too long", {"8=FIX.4.3.4.5.6.7.8.9.0" + b.substr(9)}, {}, -2011},
        {"2047 bytes fit", {big}, {big}, -2011},
        {"2048 bytes refused", {tooBig}, {}, -2005},
        {"only garbage", {"no header here at all", "8=FI", "X"}, {}, -2011},
        {"many garbled frames in one read", {many + a}, {a}, -2011},
    };
    // Each case gets a fresh clock, session and link. Reading stops at the first non-positive
    // code, which is -2011 after the writer closes, or -2005 for the 2048-byte message. The
    // over-long BeginString case is one message with no later frame, so nothing is expected.
    for (const Case &c : cases) {
        ManualClock clock;
        fixs_t s;
        fixTestSession(&s, "GW01", "KORZ01");
        Link link;
        s.sock = link.sock();
        std::thread writer = link.feed(c.chunks);
        char buf[FIX_MAX_MSG];
        std::vector<std::string> got;
        int n;
        while ((n = readMsg(&s, buf, sizeof buf)) > 0) {
            got.push_back(std::string(buf, n));
            // After the first of two expected messages, the second is already in the session's
            // buffer.
            if (got.size() == 1 && c.want.size() == 2) {
                EXPECT_EQ(1, s.rbuf.pending) << c.name;
            }
        }
        // The writer is joined first so its thread has finished with the link before the checks.
        writer.join();
        EXPECT_EQ(c.want, got) << c.name;
        EXPECT_EQ(c.lastRc, n) << c.name;
    }
}

// Garbage enough for several reads, all of it waiting in the socket, as
// when it keeps coming.
struct GarbageInHand {
    Link link;
    const std::string garbled = soh("8=FIX.4.3|9=5|49=GW|");
    std::string wire;
    explicit GarbageInHand(fixs_t *s, const std::string &behind = std::string())
    {
        // 1 MiB buffers let the whole wire, more than four read buffers, be written here without a
        // reader thread.
        int big = 1 << 20;
        setsockopt(link.peer(), SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        setsockopt(link.sock(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        s->sock = link.sock();
        // The garbled frame's BodyLength 5 does not fit its fields. It is repeated until the wire
        // holds at least four read buffers' worth.
        while (wire.size() < 4 * FIX_RBUF_SIZE)
            wire += garbled;
        wire += behind;
        EXPECT_EQ((ssize_t)wire.size(), write(link.peer(), wire.data(), wire.size()));
    }
    // Bytes the reader has not read off the socket yet.
    int unread() const
    {
        int n = 0;
        ioctl(link.sock(), FIONREAD, &n);
        return n;
    }
};

// Garbage that keeps coming: a call takes one read's worth, skips a run of
// garbled frames and gives the session thread's turn back with the rest in
// hand (pending, the socket not yet emptied); the message behind them all
// still comes, the bytes in hand read on without a wait.
TEST(FixIo, AGarbledRunGivesTheTurnBackWhateverTheSocketHolds)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s, "GW01", "KORZ01");
    const std::string a = hb(1);
    GarbageInHand in(&s, a);
    const std::string &wire = in.wire;
    const std::string &garbled = in.garbled;
    char buf[FIX_MAX_MSG];
    // The first call returns 0 with bytes pending and more than two buffers still unread, which
    // shows it made only one read.
    EXPECT_EQ(0, fixTryReadMsg(&s, buf, sizeof buf));
    EXPECT_EQ(1, s.rbuf.pending);
    EXPECT_GT(in.unread(), 2 * FIX_RBUF_SIZE) << "one call, one read";
    int n = 0, calls = 1;
    while ((n = fixTryReadMsg(&s, buf, sizeof buf)) == 0 && calls < 100000)
        ++calls;
    ASSERT_EQ((int)a.size(), n);
    EXPECT_EQ(a, std::string(buf, a.size()));
    // This lower bound holds if each call skips no more than 64 garbled frames.
    EXPECT_GE(calls, (int)(wire.size() / garbled.size() / 64)) << "a call skips at most a run";
}

// A wait's end is looked at on every pass, not only when the socket runs
// dry: with garbage still coming, the stop request and the wait's own time
// end it after one read.
TEST(FixIo, AWaitEndsWhileGarbageKeepsComing)
{
    struct Row {
        const char *name;
        bool stop;
        int64_t untilMs; // from now
        int rc;
    } rows[] = {
        {"a stop request", true, 60000, -2004},
        {"its own time passed", false, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ManualClock clock;
        fixs_t s;
        fixTestSession(&s, "GW01", "KORZ01");
        GarbageInHand in(&s);
        // A stop request gives -2004, and a deadline of now gives 0. In both rows more than two
        // buffers stay unread, so the wait ended after one read.
        s.stopReq = r.stop;
        char buf[FIX_MAX_MSG];
        EXPECT_EQ(r.rc, fixReadMsg(&s, buf, sizeof buf, uNowMs() + r.untilMs));
        EXPECT_GT(in.unread(), 2 * FIX_RBUF_SIZE);
    }
}

TEST(FixIo, SendCountsSequenceAndRefusesBadLengths)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    s.reqHeartBtInt = 30;
    Link link;
    std::string reset = fixFrame(soh("35=4|49=KORZ01|56=GW01|34=7|52=20260310-01:30:05|36=10|"));
    ASSERT_EQ(0, fixSendMsg(&s, link.peer(), reset.data(), (int)reset.size()));
    // A Sequence Reset with NewSeqNo 10 sets Seq to 10 rather than advancing it from 7.
    EXPECT_EQ(10, s.Seq);
    // nextHBTime is in seconds: now plus the 30-second interval minus 3.
    EXPECT_EQ(kFixTestNowMs / 1000 + 30 - 3, s.nextHBTime);
    std::string zero = fixFrame(soh("35=4|34=10|36=0|"));
    // NewSeqNo 0 does not reset anything; Seq goes up by one, from 10 to 11.
    ASSERT_EQ(0, fixSendMsg(&s, link.peer(), zero.data(), (int)zero.size()));
    EXPECT_EQ(11, s.Seq);
    std::string m = hb(11);
    ASSERT_EQ(0, fixResendMsg(&s, link.peer(), m.data(), (int)m.size()));
    EXPECT_EQ(11, s.Seq);

    // fixSendMsg refuses lengths 0 and 2048 with -2007, and fixResendMsg refuses 0 with -2000.
    // None of these changes Seq.
    EXPECT_EQ(-2007, fixSendMsg(&s, link.peer(), m.data(), 0));
    std::string longMsg(2048, 'x');
    EXPECT_EQ(-2007, fixSendMsg(&s, link.peer(), longMsg.data(), 2048));
    EXPECT_EQ(-2000, fixResendMsg(&s, link.peer(), m.data(), 0));
    EXPECT_EQ(11, s.Seq);
}

TEST(FixIo, WritesFailOnClosedPeerAndNearMidnight)
{
    Link link;
    // Closing the session end makes writes to the peer fail.
    close(link.sv[1]);
    link.sv[1] = -1;
    {
        ManualClock clock;
        fixs_t s;
        fixTestSession(&s);
        std::string m = hb(7);
        EXPECT_EQ(-2004, fixSendMsg(&s, link.peer(), m.data(), (int)m.size()));
        // The failed send still moved Seq from 7 to 8.
        EXPECT_EQ(8, s.Seq);
    }
    // 23:58:00 in Taipei.
    TaipeiTime tz;
    ManualClock late(1773158280000LL);
    Link open;
    fixs_t s;
    fixTestSession(&s);
    s.sock = open.sock();
    char buf[64];
    // Near midnight the raw write, the raw read and fixReadMsg all return -2002.
    EXPECT_EQ(-2002, fixwriten(open.peer(), "x", 1));
    EXPECT_EQ(-2002, fixreadn(open.sock(), buf, 1));
    EXPECT_EQ(-2002, readMsg(&s, buf, sizeof buf));
}

TEST(FixIo, RawLoops)
{
    ManualClock clock;
    Link link;
    char buf[8];
    // A length of 0 gives -1 for both loops.
    EXPECT_EQ(-1, fixreadn(link.sock(), buf, 0));
    EXPECT_EQ(-1, fixwriten(link.peer(), "x", 0));
    EXPECT_EQ(5, fixWrite(link.peer(), "hello", 5));
    EXPECT_EQ(5, fixRead(link.sock(), buf, 5));
    EXPECT_EQ("hello", std::string(buf, 5));
    // With nothing written and the writer still open, fixreadn returns -999.
    EXPECT_EQ(-999, fixreadn(link.sock(), buf, 1)); // nothing comes
    link.closeWriter();
    EXPECT_EQ(-2011, fixRead(link.sock(), buf, 1));
}

namespace
{

// This vector is global because the callback is a plain function. Each case clears it.
std::vector<std::string> captured;

// Formats the log call into a 4096-byte line; longer text is cut by vsnprintf.
void capture(FILE *, void *, const char *fmt, va_list ap)
{
    char line[4096];
    vsnprintf(line, sizeof line, fmt, ap);
    captured.push_back(line);
}

} // namespace

TEST(FixIo, MessageLogLines)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    log_t lg;
    logInit(&lg);
    logSetTimeMode(&lg, 9);
    logSetCallback(&lg, capture);
    s.log = &lg;
    const std::string beat = hb(4);
    const std::string answer =
        fixFrame(soh("35=0|49=GW01|56=KORZ01|34=5|52=20260310-01:30:05|112=9|"));
    const std::string order = fixFrame(
        soh("35=D|49=GW01|56=KORZ01|34=6|52=20260310-01:30:05|122=20260310-01:30:04|11=A|55=B|"));
    // In these cases, direction 2 logs as ">", 1 as "<", 10 as "<R" and 7 as "?". A plain
    // heartbeat is shortened under LogHBT 1, dropped under 2 and logged in full under 0. A
    // heartbeat with 112 is logged in full. LogBody N cuts the line where 11=A begins.
    // LogSendAPMsg N drops the order but not the heartbeat.
    struct Case {
        int logHbt;
        char body, apMsg;
        int dir;
        std::string msg;
        std::string want; // empty: no line
    } cases[] = {
        {1, 'Y', 'Y', 2, beat, "> recv HBT(GW01, 4, KORZ01)\n"},
        {2, 'Y', 'Y', 2, beat, ""},
        {0, 'Y', 'Y', 1, beat, "< recv " + beat + "\n"},
        {1, 'Y', 'Y', 10, answer, "<R recv " + answer + "\n"},
        {1, 'N', 'Y', 7, order, "? recv " + order.substr(0, order.find("11=A")) + "\n"},
        {1, 'Y', 'N', 2, order, ""},
        {1, 'Y', 'N', 2, answer, "> recv " + answer + "\n"},
    };
    for (const Case &c : cases) {
        captured.clear();
        s.LogHBT = (unsigned char)c.logHbt;
        s.LogBody = c.body;
        s.LogSendAPMsg = c.apMsg;
        fixLogMsg(&s, c.dir, "recv", c.msg.data(), (int)c.msg.size());
        std::vector<std::string> want;
        if (!c.want.empty())
            want.push_back("[MSG] " + c.want);
        EXPECT_EQ(want, captured) << bar(c.msg);
    }
    char out[16];
    // With 13 bytes of room, the result is the first 12 bytes of the message plus a NUL.
    EXPECT_STREQ("8=FIX.4.3\x01"
                 "9=",
                 fixStripBody(order.data(), (int)order.size(), out, 13));
}
