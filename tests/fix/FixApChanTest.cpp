// The AP channel's frames on both ends, and FixSend's checks of a message.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FixTestSupport.h"
#include "fix/fixapchan.h"

namespace
{

// A connected Unix stream socket pair. The destructor closes only ends that are still
// non-negative, so a test that closes an end itself sets it to -1 first.
struct Pair {
    int fd[2] = {-1, -1};
    Pair() { socketpair(AF_UNIX, SOCK_STREAM, 0, fd); }
    ~Pair()
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
};

// Writes a 4-byte length word in host order and then the bytes, without going through fixApSend,
// so a test can send a length that disagrees with its payload or is zero or negative. An ASSERT
// failing here only returns from this helper.
void rawFrame(int fd, int32_t len, const std::string &bytes)
{
    ASSERT_EQ(write(fd, &len, 4), 4);
    if (!bytes.empty()) {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
}

} // namespace

TEST(FixApChan, SessionEndFramesAndOutOfStepLengths)
{
    fixs_t s;
    fixTestSession(&s);
    // One byte more than the largest frame, so the largest frame still has room for the
    // terminating byte that EXPECT_STREQ relies on.
    char buf[FIX_AP_MAX_FRAME + 1];
    Pair p;
    std::string max(FIX_AP_MAX_FRAME, 'x');
    ASSERT_EQ(fixApSend(p.fd[0], max.data(), (int)max.size()), FIX_AP_MAX_FRAME);
    EXPECT_EQ(fixApRecv(&s, p.fd[1], buf), FIX_AP_MAX_FRAME);
    rawFrame(p.fd[0], 4, std::string("abc\0", 4)); // a trailing NUL is dropped
    EXPECT_EQ(fixApRecv(&s, p.fd[1], buf), 3);
    EXPECT_STREQ(buf, "abc");
    rawFrame(p.fd[0], 0, ""); // stop word
    // A zero length word gives -2006, the same code that a closed writer gives at the end of this
    // test.
    EXPECT_EQ(fixApRecv(&s, p.fd[1], buf), -2006);
    rawFrame(p.fd[0], FIX_AP_MAX_FRAME + 1, std::string(FIX_AP_MAX_FRAME + 1, 'y'));
    EXPECT_EQ(fixApRecv(&s, p.fd[1], buf), -2005);
    // A new pair is needed because the refused frame's payload is still sitting in p's stream.
    Pair q;
    rawFrame(q.fd[0], -7, "");
    EXPECT_EQ(fixApRecv(&s, q.fd[1], buf), -2005);
    close(q.fd[0]);
    q.fd[0] = -1;
    EXPECT_EQ(fixApRecv(&s, q.fd[1], buf), -2006);
}

TEST(FixApChan, CallerEndKeepsFramesInStep)
{
    ManualClock clk;
    fixs_t s;
    fixTestSession(&s);
    Pair p;
    // fixReadAP reads s.apfd rather than a descriptor argument; it is reset to -1 at the end
    // because the Pair closes that descriptor.
    s.apfd = p.fd[1];
    char buf[16];
    EXPECT_EQ(fixReadAP(&s, buf, sizeof buf), 0); // nothing there
    ASSERT_EQ(fixApSend(p.fd[0], "0123456789abcdefghij", 20), 20);
    ASSERT_EQ(fixApSend(p.fd[0], "short", 5), 5);
    // A 20-byte frame into a 10-byte buffer is refused, and the whole frame is consumed, so the
    // next call starts at the "short" frame's length word.
    EXPECT_EQ(fixReadAP(&s, buf, 10), -2005);
    EXPECT_EQ(fixReadAP(&s, buf, sizeof buf), 5); // the next frame, not the dropped bytes
    EXPECT_STREQ(buf, "short");
    close(p.fd[0]);
    p.fd[0] = -1;
    EXPECT_EQ(fixReadAP(&s, buf, sizeof buf), -2006);
    s.apfd = -1;
}

TEST(FixApChan, OutgoingMessageChecks)
{
    fixs_t s;
    fixTestSession(&s);
    std::string good = fixFrame(soh("35=U1|80001=x|"));
    EXPECT_EQ(fixCheckOutMsg(&s, good.data(), (int)good.size()), 0);
    std::string longer = good;
    // p is the first digit of BodyLength: three bytes past the SOH that starts "9=".
    size_t p = longer.find("\x01"
                           "9=") +
               3;
    longer[p] = (char)(longer[p] + 1); // BodyLength one too high
    std::string badSum = good;
    // Flips the second-to-last byte, the last checksum digit (the final byte is SOH), between '0'
    // and '1', so the digit changes whatever its value.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    // In order: a message that starts with BodyLength, a message with MsgType before BodyLength, a
    // message with no BodyLength field, a BodyLength that is too high, and a wrong checksum. Every
    // one must be refused with -2016.
    const std::string bad[] = {
        "9=5|" + good,
        soh("8=FIX.4.3|35=U1|9=5|") + good.substr(good.find("35=")),
        soh("8=FIX.4.3|35=U1|10=000|"),
        longer,
        badSum,
    };
    for (const std::string &m : bad) {
        SCOPED_TRACE(bar(m));
        EXPECT_EQ(fixCheckOutMsg(&s, m.data(), (int)m.size()), -2016);
    }
}
