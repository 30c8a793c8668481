// The file channel's reader on a socket pair: the test writes the server's
// bytes and closes its end, so a reader that wanted more gets -2011 instead
// of waiting.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "FixTestSupport.h"
#include "fix/filechan.h"

namespace
{

const std::string kGood = fixFrame(soh("35=UF04|52=20260310-01:30:05|80002=0104|"));

class Framing : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
        h.sock = fds[0];
        snprintf(h.host, sizeof h.host, "127.0.0.1");
        h.port = 11288;
        // Each case starts from an empty read buffer, so nothing a previous case left behind can
        // come before the new frame.
        fileBufReset(&h);
    }
    void TearDown() override
    {
        close(fds[0]);
        // serve() sets fds[1] to -1 once it has closed it, so TearDown never closes that
        // descriptor twice.
        if (fds[1] >= 0)
            close(fds[1]);
    }
    void serve(const std::string &bytes, bool thenClose = true)
    {
        ASSERT_EQ((ssize_t)bytes.size(), write(fds[1], bytes.data(), bytes.size()));
        // Passing thenClose as false keeps the server end open, so a later serve() call can finish
        // a split frame.
        if (thenClose) {
            close(fds[1]);
            fds[1] = -1;
        }
    }
    // As fileCliRecv calls it: again while it answers 0 (garbage skipped,
    // or nothing whole yet) and the socket or the buffer holds more.
    std::string next(int size = FILE_MAX_MSG)
    {
        char out[FILE_MAX_MSG + 1];
        // The loop is capped at 5000 tries, each polling for at most 1 ms, so a read that never
        // completes stops after about five seconds.
        for (int i = 0; i < 5000; ++i) {
            rc = fileReadMsg(&h, out, size);
            if (rc != 0)
                break;
            // The test polls the socket only when the buffer holds no message. A pending message
            // is returned by the next call at once.
            if (!filePending(&h)) {
                pollfd p = {h.sock, POLLIN, 0};
                poll(&p, 1, 1);
            }
        }
        // Any result of 0 or below gives an empty string, so callers check rc for the error code.
        return rc > 0 ? std::string(out, rc) : std::string();
    }
    fileCliHdl h{};
    int fds[2] = {-1, -1};
    int rc = 0;
};

TEST_F(Framing, AcceptedFramesComeWholeAndZeroTerminated)
{
    struct Case {
        const char *what;
        std::string frame;
    } cases[] = {
        {"plain", kGood},
        {"checksum without digits", soh("8=FIX.4.3|9=8|35=UF04|10=|")},
        {"15 characters after =FIX", soh("8=FIX.4.3abcdefghijk|9=8|35=UF04|10=1|")},
        {"body bytes are not examined",
         soh("8=FIX.4.3|9=11|35=UF13|") + std::string("\0\x01\x02", 3) + soh("10=000|")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one open socket pair, so the buffer is reset and the frame is sent
        // without closing the server end.
        fileBufReset(&h);
        serve(c.frame, false);
        char out[FILE_MAX_MSG];
        int n = fileReadMsg(&h, out, sizeof out);
        ASSERT_EQ((int)c.frame.size(), n);
        EXPECT_EQ(c.frame, std::string(out, n));
        // The output buffer is only FILE_MAX_MSG bytes long, yet the reader must still write the
        // terminator just past the frame.
        EXPECT_EQ('\0', out[n]);
        EXPECT_EQ(0, filePending(&h));
    }
}

// Every bad frame is skipped and the good one behind it returned.
TEST_F(Framing, GarbledFramesAreSkippedUpToTheNextHeader)
{
    struct Case {
        const char *what;
        std::string bad;
    } cases[] = {
        {"noise before the header", "xyz\x01 abc"},
        {"zero bytes before the header", std::string("\0\0\0", 3)},
        {"body not beginning with 35=", soh("8=FIX.4.3|9=8|36=UF04|10=000|")},
        {"four checksum digits", soh("8=FIX.4.3|9=8|35=UF04|10=0000|")},
        {"body length 0", soh("8=FIX.4.3|9=0|10=000|")},
        {"no 9= after the version", soh("8=FIX.4.3|35=UF04|9=8|10=000|")},
        {"16 characters after =FIX", soh("8=FIX.4.3abcdefghijkl|9=8|35=UF04|10=000|")},
        {"eleven length digits", soh("8=FIX.4.3|9=00000000008|35=UF04|10=000|")},
        {"not FIX", soh("8=FIZ.4.3|9=8|35=UF04|10=000|")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Calling TearDown and then SetUp gives each case a new socket pair, because serve()
        // closed the previous server end.
        TearDown();
        SetUp();
        serve(c.bad + kGood);
        EXPECT_EQ(kGood, next());
    }
}

TEST_F(Framing, TwoMessagesInOneReadLeaveTheSecondPending)
{
    std::string second = fixFrame(soh("35=UF02|52=20260310-01:30:06|80005=0000|"));
    serve(kGood + second);
    EXPECT_EQ(kGood, next());
    EXPECT_EQ(1, filePending(&h));
    EXPECT_EQ(second, next());
    EXPECT_EQ(0, filePending(&h));
}

TEST_F(Framing, HeaderSplitAcrossReadsBehindZeroBytesIsFound)
{
    // The first read ends inside "8=FIX"; the reader must keep those bytes.
    serve(std::string("\0noise\0"
                      "8=F",
                      10),
          false);
    std::thread late([this] {
        // The 30 ms pause lets next() read the first part on its own before the rest arrives.
        usleep(30000);
        serve(kGood.substr(3));
    });
    EXPECT_EQ(kGood, next());
    late.join();
}

TEST_F(Framing, FrameSplitInsideItsBodyIsCompleted)
{
    serve(kGood.substr(0, 20), false);
    std::thread late([this] {
        usleep(30000);
        serve(kGood.substr(20));
    });
    EXPECT_EQ(kGood, next());
    late.join();
}

TEST_F(Framing, FailuresGiveTheirCodes)
{
    serve(kGood);
    // The 40-byte output is shorter than kGood, so this read fails with -2005 instead of returning
    // the frame.
    next(40);
    EXPECT_EQ(-2005, rc) << "message longer than the output";
    fileBufReset(&h);
    next();
    EXPECT_EQ(-2011, rc) << "server closed in the middle of a message";

    char out[16];
    fileCliHdl bad{};
    // Closing a duplicate leaves a descriptor number that is no longer open, while fds[0] itself
    // stays open for TearDown.
    bad.sock = dup(fds[0]);
    close(bad.sock); // a socket that is no longer open
    EXPECT_EQ(-2004, fileReadMsg(&bad, out, sizeof out));
}

} // namespace
