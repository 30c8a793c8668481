// Whole sessions against a scripted gateway on loopback: logon outcomes, the
// header checks, the administrative messages, timers under the manual clock,
// resends from the slide file and a same-day reconnect, and a session thread
// that meets an exception.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "FixPeer.h"
#include "fix/fixapi.h"
#include "fix/fixcheck.h"
#include "fix/fixengine.h"
#include "ut/uclock.h"

namespace
{

// A client application message as the codec builds it (the session restamps
// its header).
std::string clientMsg(const std::string &type, const std::string &body)
{
    return fixFrame(
        soh("35=" + type + "|49=KORZ01|56=GW01|34=0|52=" + kFixTestNowText + "|" + body));
}

// The session thread sets the state right after its write.
bool waitState(FixPeer &p, char state)
{
    for (int i = 0; i < 500 && p.s()->state != state; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return p.s()->state == state;
}

int sendClient(FixPeer &p, const std::string &m)
{
    return FixSend(p.s(), (int)m.size(), m.data());
}

// An event callback that fails on the code that arg points to.
void throwOnCode(int code, void *arg)
{
    if (code == *(const int *)arg)
        throw std::runtime_error("the caller's callback failed");
}

} // namespace

TEST(FixSession, LogonOutcomes)
{
    struct Row {
        const char *name;
        std::function<std::string(FixPeer &)> answer;
        int rc;
    } rows[] = {
        {"accepted", [](FixPeer &p) { return p.logonAnswer(); }, 0},
        {"reject heartbeat",
         [](FixPeer &p) { return p.msg("3", "45=1|58=Invalid logon message, refTag(108)|"); },
         -2026},
        {"reject target", [](FixPeer &p) { return p.msg("3", "45=1|58=Wrong TargetCompID(56)|"); },
         -2027},
        {"reject sender",
         [](FixPeer &p) { return p.msg("3", "45=1|58=Access denied: invalid SenderCompID(49)|"); },
         -2029},
        {"reject encryption",
         [](FixPeer &p) { return p.msg("3", "45=1|58=Access denied: invalid EncryptMethod(98)|"); },
         -2030},
        {"other reject", [](FixPeer &p) { return p.msg("3", "45=1|58=no|"); }, -2015},
        {"heartbeat", [](FixPeer &p) { return p.msg("0", ""); }, -2015},
        {"no HeartBtInt", [](FixPeer &p) { return p.logonAnswer("98=0|"); }, -2001},
        {"other EncryptMethod", [](FixPeer &p) { return p.logonAnswer("98=2|108=30|"); }, -2001},
        {"other sender",
         [](FixPeer &) {
             return fixFrame(soh(std::string("35=A|49=GW02|56=KORZ01|34=1|52=") + kFixTestNowText +
                                 "|98=0|108=30|"));
         },
         -2018},
        {"no answer", [](FixPeer &) { return std::string(); }, -2007},
        // The rest of the answer never comes: the open gives up at its own
        // time, as when nothing came.
        {"half an answer", [](FixPeer &p) { return p.logonAnswer().substr(0, 30); }, -2007},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FixPeer p;
        EXPECT_EQ(r.rc, p.connect(r.answer(p)));
        EXPECT_EQ("A", fixField(p.logon(), 35));
        EXPECT_EQ("1", fixField(p.logon(), 34));
        EXPECT_EQ("30", fixField(p.logon(), 108));
        EXPECT_EQ(r.rc == 0 ? FIX_ST_LOGON : FIX_ST_UNCONNECTED, p.s()->state);
        if (r.rc == 0) {
            EXPECT_EQ(0, p.disconnect());
        }
        // Nothing of a failed open stays open: the next open succeeds.
        if (r.rc != 0) {
            p.reset();
            EXPECT_EQ(0, p.connect(p.logonAnswer()));
            EXPECT_EQ(0, p.disconnect());
        }
    }
}

TEST(FixSession, ResetFlagInTheAnswerRestartsBothNumbers)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    ASSERT_EQ(0, sendClient(p, clientMsg("U02", "80002=X|")) < 0);
    EXPECT_EQ("2", fixField(p.read(), 34));
    ASSERT_EQ(0, p.disconnect());
    p.reset();
    ASSERT_EQ(0, p.connect(p.msg("A", "98=0|108=30|141=Y|", 1)));
    EXPECT_EQ(1, p.s()->Seq);
    EXPECT_EQ(2, p.s()->RSeq);
    EXPECT_EQ(0, p.disconnect());
}

TEST(FixSession, MessagesBothWaysAndAdministrativeAnswers)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));

    std::string in = p.msg("U01", "80001=ABC|");
    p.send(in);
    EXPECT_EQ(in, p.recv());

    std::string out = clientMsg("U02", "80002=X|");
    EXPECT_EQ((int)out.size(), sendClient(p, out));
    std::string got = p.read();
    EXPECT_EQ("U02", fixField(got, 35));
    EXPECT_EQ("2", fixField(got, 34));
    EXPECT_EQ("KORZ01", fixField(got, 49));
    EXPECT_EQ("X", fixField(got, 80002));

    // A malformed message never reaches the channel.
    std::string bad = out;
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';
    EXPECT_EQ(-2016, sendClient(p, bad));
    // Nor one the session could not send: it restamps and sends at most 2047
    // bytes (the restamp keeps this one's length: 34=2 for 34=0).
    for (size_t bytes : {2048u, 2047u}) {
        std::string m;
        for (size_t pad = bytes - 120; m.size() != bytes && pad < bytes; ++pad)
            m = clientMsg("U02", "80002=X|58=" + std::string(pad, 'x') + "|");
        ASSERT_EQ(bytes, m.size());
        EXPECT_EQ(bytes == 2048 ? -2005 : 2047, sendClient(p, m));
    }
    got = p.read();
    EXPECT_EQ(2047u, got.size());
    EXPECT_EQ("3", fixField(got, 34));

    p.send(p.msg("1", "112=ABC|"));
    got = p.read();
    EXPECT_EQ("0", fixField(got, 35));
    EXPECT_EQ("ABC", fixField(got, 112));

    p.send(p.msg("1", ""));
    got = p.read();
    EXPECT_EQ("3", fixField(got, 35));
    EXPECT_EQ("112", fixField(got, 371));
    got = p.read();
    EXPECT_EQ("0", fixField(got, 35));
    EXPECT_EQ("0", fixField(got, 112));

    // A gap fill moves the expected number; a lower one is refused.
    p.send(p.msg("4", "123=Y|36=20|", 5));
    p.send(p.msg("1", "112=B|", 20));
    EXPECT_EQ("B", fixField(p.readType("0"), 112));
    EXPECT_EQ(21, p.s()->RSeq);
    p.send(p.msg("4", "123=Y|36=5|", 21));
    got = p.readType("3");
    EXPECT_EQ("5", fixField(got, 373));
    EXPECT_EQ("36", fixField(got, 371));
    EXPECT_EQ("attempt to lower sequnce number, invalid value NewSeqNum=<5>", fixField(got, 58));

    // A second Logon in session is garbled.
    p.send(p.msg("A", "98=0|108=30|", 22));
    EXPECT_EQ("Garbled Logon", fixField(p.readType("3"), 58));

    // The gateway's Logout is answered and ends the session.
    p.send(p.msg("5", "", 23));
    EXPECT_EQ("5", fixField(p.read(), 35));
    EXPECT_EQ(-2006, p.waitEnd());
    EXPECT_TRUE(waitState(p, FIX_ST_UNCONNECTED));
    EXPECT_EQ(-2024, sendClient(p, out));
    EXPECT_EQ(0, p.disconnect());
}

TEST(FixSession, HeaderChecksAnsweredOnTheWire)
{
    auto raw = [](const std::string &fields) { return fixFrame(soh(fields)); };
    std::string t = kFixTestNowText;
    struct Row {
        const char *name;
        std::string msg;
        const char *reason; // "" no Reject
        const char *refTag;
        bool logout;
    } rows[] = {
        {"no MsgSeqNum", raw("35=0|49=GW01|56=KORZ01|52=" + t + "|"), "1", "34", true},
        {"no TargetCompID", raw("35=0|49=GW01|34=2|52=" + t + "|"), "1", "56", true},
        {"other TargetCompID", raw("35=0|49=GW01|56=XX|34=2|52=" + t + "|"), "9", "56", true},
        {"no SenderCompID", raw("35=0|56=KORZ01|34=2|52=" + t + "|"), "1", "49", true},
        {"other SenderCompID", raw("35=0|49=GW09|56=KORZ01|34=2|52=" + t + "|"), "9", "49", true},
        {"no SendingTime", raw("35=0|49=GW01|56=KORZ01|34=2|"), "1", "52", true},
        {"bad SendingTime", raw("35=0|49=GW01|56=KORZ01|34=2|52=2026-03-10|"), "10", "52", true},
        {"unknown MsgType", raw("35=ZZ|49=GW01|56=KORZ01|34=2|52=" + t + "|"), "11", "35", false},
        {"PossDup without OrigSendingTime", raw("35=U01|49=GW01|56=KORZ01|34=2|43=Y|52=" + t + "|"),
         "1", "122", false},
        {"OrigSendingTime after SendingTime",
         raw("35=U01|49=GW01|56=KORZ01|34=2|43=Y|52=" + t + "|122=20260310-02:00:00|"), "10", "52",
         true},
        {"wrong CheckSum", "", "", "", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FixPeer p;
        ASSERT_EQ(0, p.connect(p.logonAnswer()));
        std::string m = r.msg;
        if (m.empty()) {
            m = p.msg("0", "", 2);
            m[m.size() - 2] = m[m.size() - 2] == '0' ? '1' : '0';
        }
        p.send(m);
        if (*r.reason) {
            std::string rej = p.read();
            EXPECT_EQ("3", fixField(rej, 35));
            EXPECT_EQ(r.reason, fixField(rej, 373));
            EXPECT_EQ(r.refTag, fixField(rej, 371));
        }
        if (r.logout) {
            std::string lo = p.read();
            EXPECT_EQ("5", fixField(lo, 35));
            p.send(p.msg("5", "", 3));
            EXPECT_EQ(-2006, p.waitEnd());
            continue;
        }
        // The session goes on; a dropped message leaves the number expected.
        p.send(p.msg("1", "112=NEXT|", *r.reason ? 3 : 2));
        EXPECT_EQ("NEXT", fixField(p.readType("0"), 112));
        EXPECT_EQ(*r.reason ? 4 : 3, p.s()->RSeq);
        EXPECT_EQ(0, p.disconnect());
    }
}

TEST(FixSession, SilentGatewayGetsTestRequestThenLogout)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer(), 30));
    uClockAdvance(34000);
    std::string tr = p.readType("1");
    ASSERT_EQ("1", fixField(tr, 35));
    EXPECT_TRUE(waitState(p, FIX_ST_TESTREQUEST));
    // An answer in time brings the state back.
    p.send(p.msg("0", "112=" + fixField(tr, 112) + "|"));
    EXPECT_TRUE(waitState(p, FIX_ST_LOGON));

    uClockAdvance(34000);
    EXPECT_EQ("1", fixField(p.readType("1"), 35));

    uClockAdvance(34000);
    std::string rej = p.readType("3");
    EXPECT_EQ("TIMEOUT", fixField(rej, 58));
    EXPECT_EQ("HeartBeat Timeout", fixField(p.read(), 58));
    // No Logout answer: the session ends at the SessLogoutTimeout.
    uClockAdvance(11000);
    EXPECT_EQ(-2006, p.waitEnd());
}

TEST(FixSession, OwnHeartbeatsWhenIdle)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer(), 30));
    uClockAdvance(28000);
    std::string hb = p.read();
    EXPECT_EQ("0", fixField(hb, 35));
    EXPECT_FALSE(fixHas(hb, 112));
    EXPECT_EQ(0, p.disconnect());
}

TEST(FixSession, ResendRequestAnsweredFromTheSlideFile)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    for (const char *v : {"A", "B"}) {
        std::string m = clientMsg("U02", std::string("80002=") + v + "|");
        ASSERT_LT(0, sendClient(p, m));
        p.read();
    }
    p.send(p.msg("2", "7=1|16=0|"));
    std::string gap = p.read();
    EXPECT_EQ("4", fixField(gap, 35));
    EXPECT_EQ("1", fixField(gap, 34));
    EXPECT_EQ("Y", fixField(gap, 123));
    EXPECT_EQ("2", fixField(gap, 36));
    for (const char *v : {"A", "B"}) {
        std::string again = p.read();
        EXPECT_EQ("U02", fixField(again, 35));
        EXPECT_EQ(v, fixField(again, 80002));
        EXPECT_EQ(*v == 'A' ? "2" : "3", fixField(again, 34));
        EXPECT_EQ("Y", fixField(again, 43));
        EXPECT_TRUE(fixHas(again, 122));
    }
    std::string reset = p.read();
    EXPECT_EQ("4", fixField(reset, 35));
    EXPECT_EQ("4", fixField(reset, 34));
    EXPECT_EQ("5", fixField(reset, 36));
    EXPECT_FALSE(fixHas(reset, 123));
    ASSERT_LT(0, sendClient(p, clientMsg("U02", "80002=C|")));
    EXPECT_EQ("5", fixField(p.read(), 34));

    // The day's numbers survive the disconnect: TestRequest 6, Logout 7.
    ASSERT_EQ(0, p.disconnect());
    p.reset();
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    EXPECT_EQ("8", fixField(p.logon(), 34));
    // The new session resends what the old one sent today.
    p.send(p.msg("2", "7=5|16=5|"));
    std::string again = p.read();
    EXPECT_EQ("C", fixField(again, 80002));
    EXPECT_EQ("5", fixField(again, 34));
    EXPECT_EQ(0, p.disconnect());
}

// A resend's messages in brief: "4 2>3 gap" for a gap fill, "4 4>5" for a
// reset, "U02 3 X again" for a message sent again.
std::string briefly(const std::string &m)
{
    std::string t = fixField(m, 35), out = t + " " + fixField(m, 34);
    if (t == "4")
        return out + ">" + fixField(m, 36) + (fixField(m, 123) == "Y" ? " gap" : "");
    return out + " " + fixField(m, 80002) + (fixField(m, 43) == "Y" ? " again" : "");
}

TEST(FixSession, ResendSendsAgainOnlyWhatMayGoOutAgain)
{
    struct Row {
        const char *name;
        const char *settings;                   // the session's CLIENT section
        std::function<void(FixPeer &)> session; // connected, the resend asked for 2 to 0
        std::vector<std::string> resend;
    } rows[] = {
        {"a message that carried a password is gap-filled",
         "",
         [](FixPeer &p) {
             ASSERT_LT(0, sendClient(p, clientMsg("U01", "80006=dealer1|80007=Zq7Secr|")));
             ASSERT_LT(0, sendClient(p, clientMsg("U02", "80002=X|")));
             p.read();
             p.read();
         },
         {"4 2>3 gap", "U02 3 X again", "4 4>5"}},
        {"with resending off, what went out before this logon is gap-filled",
         "Resend=N\r\n",
         [](FixPeer &p) {
             ASSERT_LT(0, sendClient(p, clientMsg("U02", "80002=A|")));
             p.read();
             ASSERT_EQ(0, p.disconnect()); // TestRequest 3, Logout 4
             uClockAdvance(60000);
             p.reset();
             ASSERT_EQ(0, p.connect(p.logonAnswer())); // Logon 5
             ASSERT_LT(0, sendClient(p, clientMsg("U02", "80002=B|")));
             p.read();
         },
         {"4 2>3 gap", "4 3>6 gap", "U02 6 B again", "4 7>8"}},
        {"numbers reset at a logon: only the new connection's messages",
         "",
         [](FixPeer &p) {
             for (const char *v : {"A", "B"})
                 ASSERT_LT(0, sendClient(p, clientMsg("U02", std::string("80002=") + v + "|")));
             p.read();
             p.read();
             ASSERT_EQ(0, p.disconnect());
             p.reset();
             ASSERT_EQ(0, p.connect(p.msg("A", "98=0|108=30|141=Y|", 1)));
             for (const char *v : {"C", "D", "E"})
                 ASSERT_LT(0, sendClient(p, clientMsg("U02", std::string("80002=") + v + "|")));
             for (int i = 0; i < 3; ++i)
                 p.read();
         },
         {"U02 2 D again", "U02 3 E again", "4 4>5"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FixPeer p;
        std::ofstream(p.base() + "/GW01.ini") << "[CLIENT]\r\n" << r.settings;
        ASSERT_EQ(0, p.connect(p.logonAnswer()));
        r.session(p);
        p.send(p.msg("2", "7=2|16=0|"));
        std::vector<std::string> got;
        for (size_t i = 0; i < r.resend.size(); ++i)
            got.push_back(briefly(p.read()));
        EXPECT_EQ(r.resend, got);
        EXPECT_EQ(0, p.disconnect());
    }
}

// Moves the clock on a second at a time until the session's end reaches the
// caller's channel: its code, or 0 when it did not end.
int advanceUntilEnd(FixPeer &p, int seconds)
{
    char buf[FIX_MAX_MSG + 1];
    for (int i = 0; i < seconds; ++i) {
        uClockAdvance(1000);
        int rc = FixRecv(p.s(), buf, sizeof buf);
        if (rc < 0)
            return rc;
    }
    return 0;
}

// Half a message and then silence: the session never waits for the rest
// without end.
TEST(FixSession, AFrameLeftHalfDoesNotHoldTheSession)
{
    struct Row {
        const char *name;
        const char *settings;
        std::function<void(FixPeer &)> then;
    } rows[] = {
        {"the rest does not come within ConnTimeout", "",
         [](FixPeer &p) { EXPECT_EQ(-2006, advanceUntilEnd(p, 8)); }},
        {"a disconnect stops the session", "ConnTimeout=60\r\nApLogoutTimeout=60\r\n",
         [](FixPeer &p) {
             EXPECT_EQ(0, FixDisconnect(p.s()));
             EXPECT_EQ("AP FixDisconnect", fixField(p.readType("5"), 58));
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        FixPeer p;
        std::ofstream(p.base() + "/GW01.ini") << "[CLIENT]\r\n" << r.settings;
        ASSERT_EQ(0, p.connect(p.logonAnswer()));
        std::string m = p.msg("1", "112=HALF|");
        p.send(m.substr(0, m.size() / 2));
        r.then(p);
        EXPECT_TRUE(waitState(p, FIX_ST_UNCONNECTED));
    }
}

TEST(FixSession, TimersRunWhileAFrameIsPending)
{
    FixPeer p;
    std::ofstream(p.base() + "/GW01.ini") << "[CLIENT]\r\nConnTimeout=60\r\n";
    ASSERT_EQ(0, p.connect(p.logonAnswer("98=0|108=5|"), 5));
    std::string m = p.msg("1", "112=LATE|");
    p.send(m.substr(0, 25));
    uClockAdvance(4000);
    std::string hb = p.read();
    EXPECT_EQ("0", fixField(hb, 35));
    EXPECT_FALSE(fixHas(hb, 112));
    uClockAdvance(2000);
    EXPECT_EQ("1", fixField(p.readType("1"), 35));
    // The frame's rest completes it: the TestRequest is answered.
    p.send(m.substr(25));
    EXPECT_EQ("LATE", fixField(p.readType("0"), 112));
    EXPECT_EQ(0, p.disconnect());
}

TEST(FixSession, MidnightRules)
{
    FixPeer p;
    ASSERT_EQ(0, FixInitClient("KORZ01", "GW01", p.base().c_str(), 43, nullptr, p.s()));
    uClockSetManual(uttest::taipeiMs(2026, 3, 10, 23, 55, 0));
    EXPECT_EQ(-2002, FixConnect(p.s(), "127.0.0.1", p.gw().port(), 30));
    uClockSetManual(uttest::taipeiMs(2026, 3, 11, 0, 5, 0));
    EXPECT_EQ(-2002, FixConnect(p.s(), "127.0.0.1", p.gw().port(), 30));
    uClockSetManual(kFixTestNowMs);
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    uClockAdvance(uttest::taipeiMs(2026, 3, 10, 23, 55, 1) - kFixTestNowMs);
    EXPECT_EQ("1", fixField(p.readType("1"), 35));
    EXPECT_EQ("FIX Service Stop", fixField(p.readType("5"), 58));
    EXPECT_EQ(-2002, sendClient(p, clientMsg("U02", "80002=X|")));
    uClockAdvance(2000);
    p.send(p.msg("0", ""));
    p.send(p.msg("5", ""));
    EXPECT_EQ(-2006, p.waitEnd());
    // One Logout only, however many turns ran.
    EXPECT_EQ("", p.readType("5"));
}

TEST(FixSession, GarbledBytesBeforeAMessageAreSkipped)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    p.send("noise8=FIX.4.3\x01"
           "9=zz\x01" +
           p.msg("1", "112=AFTER|"));
    EXPECT_EQ("AFTER", fixField(p.readType("0"), 112));
    EXPECT_EQ(0, p.disconnect());
}

// A gateway that sends frames the reader cannot parse: each is skipped at
// once, so the clock does not run on while they are read, the heartbeats
// go on, what follows still arrives, and a disconnect does not wait for it.
TEST(FixSession, GarbledFramesHoldUpNeitherTimersNorDisconnect)
{
    const std::string kinds[] = {
        std::string("8=FIX") + std::string(7, '\0'),
        soh("8=FIX.4.3|9=12345678901|"),
        soh("8=FIX.4.3|9=5|49=GW|"),
    };
    std::string garbage;
    for (int i = 0; i < 2000; ++i)
        garbage += kinds[i % 3];
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer(), 30));
    int64_t start = uNowMs();
    std::string record = p.msg("U01", "80001=BEHIND|");
    p.send(garbage + record);
    EXPECT_EQ(record, p.recv());
    EXPECT_LT(uNowMs() - start, 1000);
    // Nor do they hold up the timers: the own Heartbeat is due first, before
    // the gateway's silence asks a TestRequest.
    p.send(garbage);
    uClockAdvance(28000);
    std::string hb = p.read();
    EXPECT_EQ("0", fixField(hb, 35));
    EXPECT_FALSE(fixHas(hb, 112));

    p.send(garbage);
    start = uNowMs();
    EXPECT_EQ(0, p.disconnect());
    // Before the wait for the session thread's end (12 s) ran out.
    EXPECT_LT(uNowMs() - start, 12000);
}

TEST(FixSession, CallerInternalRejectAndMalformedFrames)
{
    FixPeer p;
    ASSERT_EQ(0, p.connect(p.logonAnswer()));
    std::string internal =
        fixFrame(soh("35=!1|49=KORZ01|56=GW01|34=17|52=" + std::string(kFixTestNowText) +
                     "|10009=11|58=bad quote|"));
    ASSERT_LT(0, sendClient(p, internal));
    std::string rej = p.read();
    EXPECT_EQ("3", fixField(rej, 35));
    EXPECT_EQ("17", fixField(rej, 45));
    EXPECT_EQ("bad quote", fixField(rej, 58));
    // A frame longer than the channel allows ends the session.
    std::string big(2049, 'x');
    int32_t len = (int32_t)big.size();
    std::string frame((const char *)&len, 4);
    frame += big;
    ASSERT_EQ((ssize_t)frame.size(), ::send(p.s()->apfd, frame.data(), frame.size(), MSG_NOSIGNAL));
    EXPECT_EQ(-2006, p.waitEnd());
}

// Whatever throws in the session thread, a callback of the caller here: the
// line is logged, the session ends as on an error and the caller gets the
// session's end codes; the process goes on.
TEST(FixSession, AnExceptionEndsTheSessionNotTheProcess)
{
    // 0 after a message was handed on, 1 at the session's end.
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        FixPeer p;
        ASSERT_EQ(0, p.connect(p.logonAnswer(), 30, throwOnCode, &code));
        p.send(p.msg("U01", "80001=A|"));
        EXPECT_EQ("A", fixField(p.recv(), 80001));
        if (code == 1)
            p.send(p.msg("5", ""));
        EXPECT_EQ(-2006, p.waitEnd());
        EXPECT_EQ(-2024, sendClient(p, clientMsg("U02", "80002=B|")));
        EXPECT_EQ(0, FixDisconnect(p.s()));
        EXPECT_NE(std::string::npos, p.logText().find("the caller's callback failed"));
    }
}
