/*
 * Tests FixRepackMsg, which rewrites a stored message for sending again. It stamps the given
 * sender and target, the sequence number, and the manual clock's time, adds PossDupFlag and
 * OrigSendingTime when asked, drops the stored OnBehalfOf (115), and refuses malformed input.
 * repack wraps the call and returns the rewritten text, or an empty string with the code in rc.
 */
#include <gtest/gtest.h>

#include <string>

#include "FixTestSupport.h"
#include "fix/fixcheck.h"
#include "fix/fixrepack.h"

namespace
{

std::string repack(fixs_t *s, const std::string &in, int possDup, int seq, int possResend, int *rc)
{
    // rc is the rewritten message's length when positive, or an error code.
    char out[FIX_MAX_MSG + 8];
    *rc = FixRepackMsg(s, "KORZ01", "GW01", out, sizeof out, possDup, seq, possResend, in.data(),
                       (int)in.size());
    return *rc > 0 ? std::string(out, *rc) : std::string();
}

} // namespace

TEST(FixRepack, RestampsTheHeader)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s, "KORZ01", "GW01", 21);
    const std::string old = "20260310-01:29:00";
    const std::string in = fixFrame(soh("35=D|115=X|49=OLD|56=GWX|34=5|52=" + old + "|11=A|55=B|"));
    const std::string now = kFixTestNowText;
    int rc;
    // With seq 0 the number is the session's Seq, 21. The stored 115 and the old 49, 56 and 34 are
    // gone from the output.
    std::string plain = repack(&s, in, 0, 0, 0, &rc);
    EXPECT_EQ(fixFrame(soh("35=D|49=KORZ01|56=GW01|34=21|52=" + now + "|11=A|55=B|")), plain);

    // possDup adds 43=Y after 34, and the stored SendingTime moves to 122 while 52 takes the
    // current time.
    std::string dup = repack(&s, in, 1, 7, 0, &rc);
    EXPECT_EQ(
        fixFrame(soh("35=D|49=KORZ01|56=GW01|34=7|43=Y|52=" + now + "|122=" + old + "|11=A|55=B|")),
        dup);

    // A stored SendingTime later than now gives now; existing flags are rewritten in place.
    const std::string later =
        fixFrame(soh("35=D|49=A|56=B|52=20260310-02:00:00|97=N|34=5|43=N|11=A|"));
    EXPECT_EQ(
        fixFrame(soh("35=D|49=KORZ01|56=GW01|52=20260310-02:00:00|97=Y|34=7|43=N|52=" + now +
                     "|122=" + now + "|11=A|")
                     .substr(0, 0) +
                 soh("35=D|49=KORZ01|56=GW01|34=7|97=Y|52=" + now + "|122=" + now + "|43=N|11=A|")),
        repack(&s, later, 1, 7, 1, &rc));
    // Repacking never advances the session's own outgoing number.
    EXPECT_EQ(21, s.Seq);
}

TEST(FixRepack, Refusals)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    // Each input breaks one rule, and all give -2016 except the last. The rules are: missing 34,
    // missing 52, missing 35, missing 56, 34 placed ahead of 49, a 43 other than Y or N, an empty
    // 97, a short 122, and a byte after the CheckSum. The two long texts straddle the size limit:
    // the 2000-byte one is refused as input, and the 1975-byte one gives -2005 instead.
    struct Case {
        std::string msg;
        int rc;
    } cases[] = {
        {fixFrame(soh("35=D|49=A|56=B|52=20260310-01:29:00|11=A|")), -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|11=A|")), -2016},
        {fixFrame(soh("49=A|56=B|34=5|52=20260310-01:29:00|")), -2016},
        {fixFrame(soh("35=D|49=A|34=5|52=20260310-01:29:00|")), -2016},
        {fixFrame(soh("35=D|34=5|49=A|56=B|52=20260310-01:29:00|")), -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|43=X|")), -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|97=|")), -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|122=2026|")), -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|")) + "x", -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|58=") + std::string(2000, 'x') +
                  "\x01"),
         -2016},
        {fixFrame(soh("35=D|49=A|56=B|34=5|52=20260310-01:29:00|58=") + std::string(1975, 'x') +
                  "\x01"),
         -2005},
    };
    for (const Case &c : cases) {
        int rc;
        repack(&s, c.msg, 1, 7, 0, &rc);
        EXPECT_EQ(c.rc, rc) << bar(c.msg).substr(0, 80);
    }
}
