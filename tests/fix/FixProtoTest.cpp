// Header checks, logon acceptance and the context-only session actions.
#include <gtest/gtest.h>

#include "FixTestSupport.h"
#include "fix/fixproto.h"
#include "ut/hash.h"

namespace
{

// Builds a gateway message addressed to KORZ01 with 34 ahead of 49 and the manual clock's
// SendingTime. extra is appended to the body.
std::string hdr(const char *type, int seq, const char *extra = "")
{
    return fixFrame(soh(std::string("35=") + type + "|34=" + std::to_string(seq) +
                        "|49=GW01|56=KORZ01|52=" + kFixTestNowText + "|" + extra));
}

// Hash and compare callbacks for the known-company table, keyed by NUL-terminated names.
unsigned int compHash(const void *k)
{
    return hsStrHash(k);
}

int compCmp(const void *k, const void *sym)
{
    return strcmp((const char *)k, (const char *)sym);
}

// The expected fixCheckHeader outcome. reason 0 means no Reject. advance says whether the expected
// incoming number moves on, and logout whether the session ends.
struct Row {
    const char *name;
    std::string msg;
    int pass, drop, reason, refTag, advance, logout;
    const char *text;
};

} // namespace

// Each row breaks one rule. A missing 34 is the only reject that does not advance the expected
// number, a bad CheckSum is dropped silently, and an unknown MsgType is rejected without a Logout.
TEST(FixProto, HeaderChecksInTheirOrder)
{
    ManualClock clk;
    fixs_t s;
    fixTestSession(&s);
    s.state = FIX_ST_LOGON;
    std::string badSum = hdr("0", 5);
    // Swaps the last CheckSum digit between '0' and '1', so it always differs from the original.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    const Row rows[] = {
        {"ok", hdr("0", 5), 1, 0, 0, 0, 0, 0, ""},
        {"user type", hdr("U7", 5), 1, 0, 0, 0, 0, 0, ""},
        {"no seq", fixFrame(soh("35=0|49=GW01|56=KORZ01|52=20260310-01:30:05|")), 0, 0, 1, 34, 0, 1,
         "missing MsgSeqNum(34) tag"},
        {"checksum", badSum, 0, 1, 0, 0, 0, 0, ""},
        {"no target", fixFrame(soh("35=0|34=5|49=GW01|52=20260310-01:30:05|")), 0, 0, 1, 56, 1, 1,
         "missing TargetCompID(56) tag"},
        {"wrong target", fixFrame(soh("35=0|34=5|49=GW01|56=OTHER|52=20260310-01:30:05|")), 0, 0, 9,
         56, 1, 1, "Wrong TargetCompID(56) [OTHER]"},
        {"no sender", fixFrame(soh("35=0|34=5|56=KORZ01|52=20260310-01:30:05|")), 0, 0, 1, 49, 1, 1,
         "missing SenderCompID(49) tag"},
        {"wrong sender", fixFrame(soh("35=0|34=5|49=X|56=KORZ01|52=20260310-01:30:05|")), 0, 0, 9,
         49, 1, 1, "Invalid SenderCompID(49) [X]"},
        {"no time", fixFrame(soh("35=0|34=5|49=GW01|56=KORZ01|")), 0, 0, 1, 52, 1, 1,
         "SendingTime(52) is missing"},
        {"bad time", fixFrame(soh("35=0|34=5|49=GW01|56=KORZ01|52=20260230-01:30:05|")), 0, 0, 10,
         52, 1, 1, "Wrong SendingTime(52) [20260230-01:30:05]"},
        {"no type", fixFrame(soh("34=5|49=GW01|56=KORZ01|52=20260310-01:30:05|")), 0, 0, 1, 35, 1,
         1, "MsgType(35) is missing"},
        {"bad type", hdr("zz", 5), 0, 0, 11, 35, 1, 0, "Invalid MsgType"},
        {"unknown company", hdr("U1", 5, "115=NOPE|"), 0, 0, 9, 115, 1, 0, "CompID problem"},
        {"known company", hdr("U1", 5, "128=BANKA|"), 1, 0, 0, 0, 0, 0, ""},
    };
    heap_t *hp = nullptr;
    // BANKA becomes the only known company, so 128=BANKA passes and 115=NOPE is rejected with
    // refTag 115.
    s.compTab = hsMakeTab(&hp, 31, compHash, compCmp);
    ASSERT_NE(s.compTab, nullptr);
    char *sym = (char *)hsNewSym(s.compTab, 17);
    strcpy(sym, "BANKA");
    hsAddSym(s.compTab, sym);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        fixHdrCheck_t c;
        fixCheckHeader(&s, r.msg.c_str(), (int)r.msg.size(), &c);
        EXPECT_EQ(c.pass, r.pass);
        EXPECT_EQ(c.drop, r.drop);
        EXPECT_EQ(c.reject, r.reason != 0);
        EXPECT_EQ(c.reason, r.reason);
        EXPECT_EQ(c.refTag, r.refTag);
        EXPECT_EQ(c.advance, r.advance);
        EXPECT_EQ(c.logout, r.logout);
        EXPECT_STREQ(c.text, r.text);
    }
    // Frees the heap that hsMakeTab set up in hp. The table lived on it, which is why compTab is
    // cleared next, before the session is used again.
    hpFree(hp);

    // While our Logon is outstanding the sender is not checked yet.
    s.compTab = nullptr;
    // In FIX_ST_CONNECTED the sender ANY is let through.
    s.state = FIX_ST_CONNECTED;
    std::string m = fixFrame(soh("35=A|34=1|49=ANY|56=KORZ01|52=20260310-01:30:05|108=30|"));
    fixHdrCheck_t c;
    fixCheckHeader(&s, m.c_str(), (int)m.size(), &c);
    EXPECT_EQ(c.pass, 1);
    // A session of another version is refused whatever comes in.
    s.fixVer = 41;
    std::string ok = hdr("0", 5);
    fixCheckHeader(&s, ok.c_str(), (int)ok.size(), &c);
    EXPECT_EQ(c.pass, 0);
    EXPECT_EQ(c.logout, 1);
    EXPECT_STREQ(c.text, "incorrect BeginString(8) [FIX.4.1]");
}

// The remote deadline is now plus the HeartBtInt plus a margin: 30 gives now+33 and 6 gives now+7,
// while 0 gives FIX_HB_NEVER.
TEST(FixProto, LogonAnswerAcceptance)
{
    ManualClock clk;
    const int64_t now = kFixTestNowMs / 1000;
    // Refusals are -2001 with the offending tag: ResetSeqNumFlag with a MsgSeqNum other than 1, a
    // flag other than Y, EncryptMethod 2, a negative or missing HeartBtInt, and a missing sender.
    // A different sender gives -2018 with no tag.
    struct {
        const char *body;
        int rc, refTag, reset;
        int64_t remote;
    } rows[] = {
        {"35=A|34=1|49=GW01|56=KORZ01|98=0|108=30|", 0, 0, 0, now + 33},
        {"35=A|34=1|49=GW01|56=KORZ01|108=6|", 0, 0, 0, now + 7},
        {"35=A|34=1|49=GW01|56=KORZ01|108=0|", 0, 0, 0, FIX_HB_NEVER},
        {"35=A|34=1|49=GW01|56=KORZ01|108=30|141=Y|", 0, 0, 1, now + 33},
        {"35=A|34=4|49=GW01|56=KORZ01|108=30|141=Y|", -2001, 34, 0, 0},
        {"35=A|34=1|49=GW01|56=KORZ01|108=30|141=X|", -2001, 141, 0, 0},
        {"35=A|34=1|49=GW01|56=KORZ01|98=2|108=30|", -2001, 98, 0, 0},
        {"35=A|34=1|49=GW01|56=KORZ01|108=-1|", -2001, 108, 0, 0},
        {"35=A|34=1|49=GW01|56=KORZ01|", -2001, 108, 0, 0},
        {"35=A|34=1|56=KORZ01|108=30|", -2001, 49, 0, 0},
        {"35=A|34=1|49=GW02|56=KORZ01|108=30|", -2018, 0, 0, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.body);
        fixs_t s;
        fixTestSession(&s);
        s.state = FIX_ST_CONNECTED;
        std::string m = fixFrame(soh(r.body));
        int refTag = 0, reset = -1;
        EXPECT_EQ(CLIacceptLogon(&s, 0, m.c_str(), &refTag, &reset), r.rc);
        EXPECT_EQ(refTag, r.refTag);
        if (r.rc == 0) {
            EXPECT_EQ(reset, r.reset);
            EXPECT_EQ(s.remoteHBDeadline, r.remote);
        }
    }
    fixs_t s;
    fixTestSession(&s);
    // The second argument to fixFrame sets the BeginString, so this Logon claims FIX.4.1 against
    // the session's 4.3.
    std::string m = fixFrame(soh("35=A|34=1|49=GW01|56=KORZ01|108=30|"), "8=FIX.4.1");
    s.state = FIX_ST_CONNECTED;
    int refTag = 0, reset = 0;
    EXPECT_EQ(COMacceptLogon(&s, m.c_str(), &refTag, &reset), -2001);
    EXPECT_EQ(refTag, 8);
    // Once logged on, another Logon and another confirmLogon both give -2015. confirmLogon
    // succeeds only from FIX_ST_CONNECTED and moves the state to Logon.
    s.state = FIX_ST_LOGON;
    EXPECT_EQ(COMacceptLogon(&s, m.c_str(), &refTag, &reset), -2015);
    EXPECT_EQ(confirmLogon(&s), -2015);
    s.state = FIX_ST_CONNECTED;
    EXPECT_EQ(confirmLogon(&s), 0);
    EXPECT_STREQ(fixStateName(s.state), "Logon");
    EXPECT_STREQ(fixStateName('x'), "Unknown");
}

TEST(FixProto, LogonAnswerOtherThanLogon)
{
    // A Reject answer is mapped by its Text to a specific code. Any other Text, or any other type
    // even with a matching Text, gives -2015.
    EXPECT_EQ(fixLogonAnswerCode(hdr("3", 1, "58=Invalid logon message, refTag(108)|").c_str()),
              -2026);
    EXPECT_EQ(fixLogonAnswerCode(hdr("3", 1, "58=Wrong TargetCompID(56) [X]|").c_str()), -2027);
    EXPECT_EQ(
        fixLogonAnswerCode(hdr("3", 1, "58=Access denied: invalid SenderCompID(49)|").c_str()),
        -2029);
    EXPECT_EQ(
        fixLogonAnswerCode(hdr("3", 1, "58=Access denied: invalid EncryptMethod(98)|").c_str()),
        -2030);
    EXPECT_EQ(fixLogonAnswerCode(hdr("3", 1, "58=other|").c_str()), -2015);
    EXPECT_EQ(fixLogonAnswerCode(hdr("5", 1, "58=Wrong TargetCompID(56)|").c_str()), -2015);
}

TEST(FixProto, SequenceResetMovesTheExpectedNumber)
{
    // With 123=Y, a NewSeqNum at or above RSeq moves RSeq. A lower one gives -2018 with RSeq
    // unchanged. 36=0 and a missing 36 give -2001. A reset received in FIX_ST_INCOM_GAPFILL also
    // returns the state to FIX_ST_LOGON.
    struct {
        const char *extra;
        int rseq;
        char state;
        int rc, newSeq, rseqAfter;
        char stateAfter;
    } rows[] = {
        {"123=Y|36=20|", 10, FIX_ST_LOGON, 0, 20, 20, FIX_ST_LOGON},
        {"123=Y|36=10|", 10, FIX_ST_LOGON, 0, 10, 10, FIX_ST_LOGON},
        {"36=10|", 10, FIX_ST_INCOM_GAPFILL, 0, 10, 10, FIX_ST_LOGON},
        {"36=20|", 10, FIX_ST_INCOM_GAPFILL, 0, 20, 20, FIX_ST_LOGON},
        {"123=Y|36=5|", 10, FIX_ST_LOGON, -2018, 5, 10, FIX_ST_LOGON},
        {"36=0|", 10, FIX_ST_LOGON, -2001, 0, 10, FIX_ST_LOGON},
        {"123=Y|", 10, FIX_ST_LOGON, -2001, -1, 10, FIX_ST_LOGON},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.extra);
        fixs_t s;
        fixTestSession(&s);
        s.RSeq = r.rseq;
        s.state = r.state;
        std::string m = hdr("4", 9, r.extra);
        int n = -1;
        EXPECT_EQ(fixApplySequenceReset(&s, 0, m.c_str(), &n), r.rc);
        EXPECT_EQ(n, r.newSeq);
        EXPECT_EQ(s.RSeq, r.rseqAfter);
        EXPECT_EQ(s.state, r.stateAfter);
    }
}

// One call moves the remote deadline, the own next heartbeat and the TestRequest deadline
// together: 30 gives now+33 for each. 0 sets the first two to FIX_HB_NEVER, and a negative
// interval is refused.
TEST(FixProto, HeartbeatChangeMovesBothTimers)
{
    ManualClock clk;
    const int64_t now = kFixTestNowMs / 1000;
    fixs_t s;
    fixTestSession(&s);
    s.state = FIX_ST_TESTREQUEST;
    EXPECT_EQ(CLIAlterHB(&s, 30), 0);
    EXPECT_EQ(s.remoteHBDeadline, now + 33);
    EXPECT_EQ(s.nextHBTime, now + 33);
    EXPECT_EQ(s.testReqDeadline, now + 33);
    EXPECT_EQ(CLIAlterHB(&s, 0), 0);
    EXPECT_EQ(s.remoteHBDeadline, FIX_HB_NEVER);
    EXPECT_EQ(s.nextHBTime, FIX_HB_NEVER);
    EXPECT_EQ(CLIAlterHB(&s, -1), -1);
}
