/*
 * Builds every session-level message with the builders and checks its layout: the header fields in
 * order, the body fields, SendingTime taken from the manual clock, a BodyLength that matches the
 * bytes it counts, and a valid checksum. The `Built` helpers cut a message at fixed offsets around
 * SendingTime and the trailing checksum field, and `build` runs one builder into a buffer
 * prefilled with '#'. A second test checks where `fixBuildSessMsg` and `fixBuildLogout` refuse a
 * text or a buffer that is too small.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FixTestSupport.h"
#include "fix/fixbuild.h"
#include "fix/fixcheck.h"

namespace
{

// Slices a built message at offsets fixed by its layout: a 17-character SendingTime value and a
// trailing "10=nnn" plus SOH, which is 7 bytes.
struct Built {
    std::string msg;
    // "|" for SOH: the header up to MsgSeqNum and the body after SendingTime
    // (OrigSendingTime included when present).
    std::string head() const
    {
        // Keeps everything up to and including the SOH before "52=", i.e. BeginString through
        // MsgSeqNum.
        return bar(msg.substr(0, msg.find("\x01"
                                          "52=") +
                                     1));
    }
    std::string body() const
    {
        // The body starts 22 bytes past the SOH before "52=": 1 for that SOH, 3 for "52=", 17 for
        // the time and 1 for the closing SOH.
        size_t b = msg.find("\x01"
                            "52=") +
                   22;
        return bar(msg.substr(b, msg.size() - 7 - b));
    }
    int bodyLength() const
    {
        // atoi reads the digits after "9=" and stops at the SOH that follows them.
        return atoi(msg.c_str() +
                    msg.find("\x01"
                             "9=") +
                    3);
    }
    int countedLength() const
    {
        // start is the first byte after the BodyLength field's SOH, and the counted span runs up
        // to the checksum field. This span is what BodyLength must equal.
        size_t start = msg.find('\x01', msg.find("\x01"
                                                 "9=") +
                                            1) +
                       1;
        return (int)(msg.size() - 7 - start);
    }
};

// The buffer is filled with '#' first, so the check on buf[n] sees a NUL that the builder wrote
// rather than one left in memory. When n is not positive, buf[0] is checked instead.
Built build(const std::function<int(char *)> &fn)
{
    char buf[FIX_MAX_MSG];
    memset(buf, '#', sizeof buf);
    int n = fn(buf);
    EXPECT_GT(n, 0);
    EXPECT_EQ('\0', buf[n > 0 ? n : 0]);
    return Built{n > 0 ? std::string(buf, n) : std::string()};
}

} // namespace

TEST(FixBuild, SessionMessages)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s, "KORZ01", "GW01", 12);
    const std::string now = kFixTestNowText;
    // head is the expected header after BodyLength. The gap-fill row shows that
    // fixBuildSequenceReset writes its own sequence number (34=5, not the session's 12) and adds
    // 43=Y with OrigSendingTime.
    struct Case {
        const char *name;
        std::function<int(char *)> fn;
        std::string head, body;
    } cases[] = {
        {"logon with reset", [&](char *b) { return fixBuildLogon(&s, b, 6, '0', 1); },
         "35=A|49=KORZ01|56=GW01|34=12|", "108=6|98=0|141=Y|"},
        {"logon", [&](char *b) { return fixBuildLogon(&s, b, 30, '2', 0); },
         "35=A|49=KORZ01|56=GW01|34=12|", "108=30|98=2|"},
        {"logout", [&](char *b) { return fixBuildLogout(&s, b, nullptr); },
         "35=5|49=KORZ01|56=GW01|34=12|", ""},
        {"logout with text", [&](char *b) { return fixBuildLogout(&s, b, "AP FixDisconnect"); },
         "35=5|49=KORZ01|56=GW01|34=12|", "58=AP FixDisconnect|"},
        {"heartbeat", [&](char *b) { return fixBuildHeartbeat(&s, b, nullptr); },
         "35=0|49=KORZ01|56=GW01|34=12|", ""},
        {"heartbeat answer", [&](char *b) { return fixBuildHeartbeat(&s, b, "77"); },
         "35=0|49=KORZ01|56=GW01|34=12|", "112=77|"},
        {"test request", [&](char *b) { return fixBuildTestRequest(&s, b); },
         "35=1|49=KORZ01|56=GW01|34=12|", "112=12|"},
        {"resend request", [&](char *b) { return fixBuildResendRequest(&s, b, 5, 0); },
         "35=2|49=KORZ01|56=GW01|34=12|", "7=5|16=0|"},
        {"reject plain", [&](char *b) { return fixBuildReject(&s, b, 5, 0, 9, nullptr, 0); },
         "35=3|49=KORZ01|56=GW01|34=12|", "45=9|"},
        {"reject with tag", [&](char *b) { return fixBuildReject(&s, b, 5, 371, 9, nullptr, 0); },
         "35=3|49=KORZ01|56=GW01|34=12|", "45=9|371=371|"},
        {"reject full", [&](char *b) { return fixBuildReject(&s, b, 5, 44, 9, "bad", 1); },
         "35=3|49=KORZ01|56=GW01|34=12|", "45=9|373=5|58=bad|371=44|"},
        {"gap fill", [&](char *b) { return fixBuildSequenceReset(&s, b, 5, 1, 9); },
         "35=4|49=KORZ01|56=GW01|34=5|43=Y|", "122=" + now + "|36=9|123=Y|"},
        {"reset", [&](char *b) { return fixBuildSequenceReset(&s, b, 5, 0, 9); },
         "35=4|49=KORZ01|56=GW01|34=5|", "36=9|"},
    };
    for (const Case &c : cases) {
        Built m = build(c.fn);
        EXPECT_EQ("8=FIX.4.3|9=" + std::to_string(m.bodyLength()) + "|" + c.head, m.head())
            << c.name;
        EXPECT_EQ(c.body, m.body()) << c.name;
        EXPECT_NE(std::string::npos, m.msg.find("\x01"
                                                "52=" +
                                                now + "\x01"))
            << c.name;
        EXPECT_EQ(m.countedLength(), m.bodyLength()) << c.name;
        EXPECT_EQ(1, fixCheckSumOk(m.msg.data(), (int)m.msg.size())) << c.name;
    }
    EXPECT_EQ(12, s.Seq); // fixSendMsg moves it, not the builders
}

TEST(FixBuild, LengthLimits)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    char buf[FIX_MAX_MSG];
    std::string text(2100, 't');
    // A 2100-byte text does not fit in FIX_MAX_MSG together with the header, so the call is
    // refused with -2005.
    EXPECT_EQ(-2005, fixBuildSessMsg(&s, buf, sizeof buf, "5", text.c_str()));
    // A text longer than what is left is cut to the 2048 bytes; the message is then too long.
    EXPECT_EQ(-2005, fixBuildLogout(&s, buf, text.c_str()));
    int n = fixBuildLogout(&s, buf, nullptr);
    ASSERT_GT(n, 0);
    // Size n leaves no room for the NUL after n bytes, so the call is refused and nothing in area
    // changes. A size of n+1 is enough.
    std::string area(n + 8, '#');
    EXPECT_EQ(-2005, fixBuildSessMsg(&s, &area[0], n, "5", ""));
    EXPECT_EQ(std::string(n + 8, '#'), area);
    EXPECT_EQ(n, fixBuildSessMsg(&s, &area[0], n + 1, "5", ""));
}
