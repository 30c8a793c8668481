// Small messages leave at once on every connection of the library: both ends
// of the session's channel to its caller, the socket to the gateway and the
// file channel's socket. Without it a message written while the one before is
// unacknowledged waits for the peer's delayed acknowledgement (up to 200 ms)
// or for the peer's next send.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <string>

#include "FixPeer.h"
#include "dllkorzclir.h"
#include "fix/filechan.h"
#include "fix/fixapchan.h"
#include "fix/fixapi.h"

namespace
{

int noDelayOf(int fd)
{
    int on = -1;
    socklen_t len = sizeof on;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &len) != 0)
        return -1;
    return on;
}

// Bytes written to fd that have not left it yet.
int unsentOf(int fd)
{
    int n = -1;
    ioctl(fd, SIOCOUTQNSD, &n);
    return n;
}

std::string callerMessage(int n)
{
    return fixFrame(soh("35=UF21|49=KORZ01|56=GW01|34=0|52=" + std::string(kFixTestNowText) +
                        "|80001=" + std::to_string(n) + "|"));
}

// The caller's next message through the channel, read as FixRecv delivers it.
std::string callerRead(fixs_t *s)
{
    char buf[FIX_MAX_MSG + 1];
    for (int i = 0; i < 100; ++i) {
        int rc = FixRecv(s, buf, sizeof buf);
        if (rc != 0)
            return rc > 0 ? std::string(buf, (size_t)rc) : "rc=" + std::to_string(rc);
    }
    return "";
}

} // namespace

TEST(NoDelay, EveryConnectionOfTheLibrarySetsIt)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    EXPECT_EQ(1, noDelayOf(p.s()->sock)) << "gateway socket";
    EXPECT_EQ(1, noDelayOf(p.s()->apfd)) << "caller's end";
    EXPECT_EQ(1, noDelayOf(p.s()->sessApfd)) << "session's end";

    ScriptedGateway files;
    fileCliHdl *h =
        fileCliFixConn("KORZ03", "korzFileSvr", p.base().c_str(), "127.0.0.1", files.port(), 6,
                       (std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini").c_str());
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(1, noDelayOf(h->sock)) << "file channel";
    EXPECT_EQ(0, fileCliFixDisconn(h));
    EXPECT_EQ(0, p.disconnect());
}

// Caller and session take turns as a dealer's client does (a request, a
// record, a request...), which makes each end hold back its acknowledgements
// to ride on its next message. Two messages then written in a row by either
// end both leave at once: the second is readable before the reader sends.
TEST(NoDelay, AMessageWrittenBehindAnotherLeavesAtOnce)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    fixs_t *s = p.s();
    for (int turn = 0; turn < 6; ++turn) {
        const std::string record = p.msg("U01", "80001=" + std::to_string(turn) + "|");
        ASSERT_EQ((int)record.size(), fixApSend(s->sessApfd, record.data(), (int)record.size()));
        ASSERT_EQ(record, callerRead(s));
        const std::string request = callerMessage(turn);
        ASSERT_EQ((int)request.size(), FixSend(s, (int)request.size(), request.data()));
        ASSERT_EQ("UF21", fixField(p.read(), 35));
    }

    // The session hands over two records while the caller is busy sending.
    const std::string first = p.msg("U01", "80001=A|"), second = p.msg("U01", "80001=B|");
    ASSERT_EQ((int)first.size(), fixApSend(s->sessApfd, first.data(), (int)first.size()));
    ASSERT_EQ((int)second.size(), fixApSend(s->sessApfd, second.data(), (int)second.size()));
    EXPECT_EQ(0, unsentOf(s->sessApfd)) << "the second record waits in the session's end";
    EXPECT_EQ(first, callerRead(s));
    EXPECT_EQ(second, callerRead(s));

    // Two requests of the caller in a row.
    const std::string a = callerMessage(100), b = callerMessage(101);
    ASSERT_EQ((int)a.size(), FixSend(s, (int)a.size(), a.data()));
    ASSERT_EQ((int)b.size(), FixSend(s, (int)b.size(), b.data()));
    EXPECT_EQ(0, unsentOf(s->apfd)) << "the second request waits in the caller's end";
    EXPECT_EQ("100", fixField(p.read(), 80001));
    EXPECT_EQ("101", fixField(p.read(), 80001));
    EXPECT_EQ(0, p.disconnect());
}
