/*
 * Tests the message codec and the checks shared with it. A test fills a message's header and body
 * with the Msg helper, packs it with a session into a framed wire message, and compares the result
 * as text, with '|' written for SOH. readAll runs the other way: it parses a text, using an
 * optional list of length/data tag pairs, and collects every field that FixMsgGet hands out. The
 * checks cover packing order, number widths, body limits, refusals, binary data fields, error
 * codes, and the helpers for time, message type, value and CheckSum.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FixTestSupport.h"
#include "fix/fixcheck.h"
#include "fix/fixmsg.h"

namespace
{

// Owns one fixmsg_t for the length of a test: allocated on construction and freed when the Msg
// leaves scope, including when a test returns early at a failed ASSERT.
struct Msg {
    fixmsg_t m;
    Msg() { EXPECT_EQ(0, FixAllocMsg(&m)); }
    ~Msg() { FixFreeMsg(&m); }
    // Sets a header field. The value's length is passed explicitly, so values holding SOH or NUL
    // bytes are stored whole.
    void hdr(int tag, const std::string &v)
    {
        ASSERT_EQ(0, FixHdrSet(&m, tag, (int)v.size(), v.data()));
    }
    // Appends a body field. A failed add stops only this helper, and the test then goes on with
    // the message as it was before the call.
    void add(int tag, const std::string &v)
    {
        ASSERT_EQ(0, FixBdyAdd(&m, tag, (int)v.size(), v.data()));
    }
};

// One field as FixMsgGet returned it. binary is the flag it reports: 1 for the data tag of a
// declared length/data pair, 0 for a plain field.
struct Field {
    int tag;
    std::string value;
    int binary;
};

// Parses text with pairs as the length/data list (nullptr for none), then calls FixMsgGet until it
// returns 0 at the end or a negative code. Each positive return is the value's byte count. The
// last return goes to rc, so a caller sees 0 after a clean read and the error code otherwise.
// Values longer than the 256-byte buffer end the loop with an error.
std::vector<Field> readAll(const std::string &text, const char *pairs, int *rc = nullptr)
{
    fixmsg_t m;
    FixAllocMsg(&m);
    std::vector<Field> out;
    EXPECT_EQ(0, FixParseMsg(&m, pairs, (int)text.size(), text.data()));
    char buf[256];
    int tag = 0, bin = 0, n;
    while ((n = FixMsgGet(&m, &tag, sizeof buf, buf, &bin)) > 0)
        out.push_back({tag, std::string(buf, n), bin});
    if (rc)
        *rc = n;
    FixFreeMsg(&m);
    return out;
}

} // namespace

// The packer writes 35, then the session's 49, 56, 34 and 52, then the other header fields, then
// the body. 8, 9 and 10 frame the message.
TEST(FixMsg, PackWritesHeaderOrderLengthAndChecksumAndParsesBack)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    Msg msg;
    msg.hdr(35, "D");
    msg.hdr(115, "ONBEHALF");
    msg.hdr(128, "DELIVER");                      // bucket 1, written before bucket 115
    // The return of 1 instead of 0 marks a tag the packer supplies itself. The packed text carries
    // the session's 34=7, not 99.
    EXPECT_EQ(1, FixHdrSet(&msg.m, 34, 2, "99")); // the packer's own fields are ignored
    msg.add(11, "ORD1");
    msg.add(55, "FRA3X6");

    char buf[512];
    int n = FixPackMsg(&s, &msg.m, sizeof buf, buf);
    ASSERT_GT(n, 0);
    std::string body = soh("35=D|49=KORZ01|56=GW01|34=7|52=") + kFixTestNowText +
                       soh("|128=DELIVER|115=ONBEHALF|11=ORD1|55=FRA3X6|");
    EXPECT_EQ(bar(fixFrame(body)), bar(std::string(buf, n)));
    // 9=92 counts the bytes from "35=D|" through the SOH after "55=FRA3X6": 5+10+8+5+21+12+13+8+10
    // = 92. 10=175 is the byte sum up to that point, modulo 256.
    EXPECT_EQ("8=FIX.4.3|9=92|35=D|49=KORZ01|56=GW01|34=7|52=20260310-01:30:05|128=DELIVER|"
              "115=ONBEHALF|11=ORD1|55=FRA3X6|10=175|",
              bar(std::string(buf, n)));
    EXPECT_EQ(1, fixCheckSumOk(buf, n));
    EXPECT_EQ(n, FixPackMsg(&s, &msg.m, sizeof buf, buf)); // packing leaves the object as it was

    // The 12 fields in order are 8, 9, 35, 49, 56, 34, 52, 128, 115, 11, 55 and 10, which is why
    // 55 sits at index 10 and the CheckSum at 11.
    std::vector<Field> f = readAll(std::string(buf, n), nullptr);
    ASSERT_EQ(12u, f.size());
    EXPECT_EQ(8, f[0].tag);
    EXPECT_EQ("FIX.4.3", f[0].value);
    EXPECT_EQ(35, f[2].tag);
    EXPECT_EQ("D", f[2].value);
    EXPECT_EQ(55, f[10].tag);
    EXPECT_EQ("FRA3X6", f[10].value);
    EXPECT_EQ(10, f[11].tag);
}

TEST(FixMsg, TagsAndNumbersOfEveryWidthAreWrittenInDecimal)
{
    ManualClock clock;
    // Values at each change of digit count, up to INT_MAX. They are used both as tags and as
    // sequence numbers.
    const int numbers[] = {0,   1,    9,     10,    99,     100,        101,
                           999, 1000, 80001, 99999, 100000, 1234567890, 2147483647};
    Msg msg;
    msg.hdr(35, "0");
    std::string body;
    for (int n : numbers) {
        msg.add(n, "v");
        body += std::to_string(n) + "=v|";
    }
    // A negative tag is also accepted into the body, and is written with its minus sign.
    msg.add(-42, "v");
    body += "-42=v|";
    EXPECT_EQ(body, bar(std::string(msg.m.body, msg.m.bodyLen)));
    for (int seq : numbers) {
        fixs_t s;
        // The fourth argument becomes the session's outgoing number, which the packer writes as
        // 34.
        fixTestSession(&s, "KORZ01", "GW01", seq);
        char buf[512];
        int n = FixPackMsg(&s, &msg.m, sizeof buf, buf);
        ASSERT_GT(n, 0);
        std::string head = soh("35=0|49=KORZ01|56=GW01|34=") + std::to_string(seq) + soh("|52=") +
                           kFixTestNowText + soh("|");
        EXPECT_EQ(bar(fixFrame(head + soh(body))), bar(std::string(buf, n))) << seq;
    }
}

TEST(FixMsg, PackRefusals)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    char buf[512];
    {
        // Without a MsgType (35) the packer refuses, even though the body is not empty.
        Msg noType;
        noType.add(11, "X");
        EXPECT_EQ(-1, FixPackMsg(&s, &noType.m, sizeof buf, buf));
    }
    Msg m;
    m.hdr(35, "D");
    EXPECT_EQ(-1, FixPackMsg(&s, &m.m, sizeof buf, buf)); // empty body
    m.add(11, "X");
    // A session with an empty SenderCompID cannot stamp 49, so packing is refused.
    fixs_t unset;
    fixTestSession(&unset, "", "GW01");
    EXPECT_EQ(-1, FixPackMsg(&unset, &m.m, sizeof buf, buf));

    int full = FixPackMsg(&s, &m.m, sizeof buf, buf);
    ASSERT_GT(full, 0);
    // One byte short, either for the body or for the CheckSum: nothing past the size.
    for (int size : {full - 1, full - 7, 20}) {
        // The area is 16 bytes longer than the message and filled with '#'. A write past size
        // would change a '#' in the tail checked below. full-7 leaves room for everything but the
        // 7-byte "10=NNN|" trailer, and 20 cuts into the header.
        std::string area(full + 16, '#');
        EXPECT_EQ(-1, FixPackMsg(&s, &m.m, size, &area[0])) << size;
        EXPECT_EQ(std::string(full + 16 - size, '#'), area.substr(size)) << size;
    }
}

TEST(FixMsg, BodyLimitAndTextCleaning)
{
    Msg m;
    std::string big(2048 - 4, 'x'); // "11=" + value + SOH fills the body exactly
    m.add(11, big);
    // 2048 is the body's limit. The next add is refused and leaves bodyLen as it was, so a refused
    // field adds no partial bytes.
    EXPECT_EQ(2048, m.m.bodyLen);
    EXPECT_EQ(-1, FixBdyAdd(&m.m, 1, 1, "y"));
    EXPECT_EQ(2048, m.m.bodyLen);
    EXPECT_EQ(-1, FixBdyAdd(&m.m, 11, 0, "y"));

    Msg t;
    // In a stored value SOH becomes 0x02, newline 0x03 and NUL 0x04, so the value cannot end its
    // field early. The stored field is 3+7+1 = 11 bytes.
    const char text[] = {'a', '\x01', 'b', '\n', 'c', '\0', 'd'};
    t.add(58, std::string(text, sizeof text));
    EXPECT_EQ(std::string("58=a\x02"
                          "b\x03"
                          "c\x04"
                          "d\x01",
                          11),
              std::string(t.m.body, t.m.bodyLen));
    EXPECT_EQ('\x01', text[1]); // the caller's value is untouched
}

// SignatureLength (93) and Signature (89) are set as header fields, but the packer places them
// after the body, right before 10=.
TEST(FixMsg, SignatureGoesToTheTrailer)
{
    ManualClock clock;
    fixs_t s;
    fixTestSession(&s);
    char buf[512];
    Msg m;
    m.hdr(35, "D");
    m.hdr(93, "4");
    m.hdr(89, "SIGN");
    m.add(11, "X");
    int n = FixPackMsg(&s, &m.m, sizeof buf, buf);
    ASSERT_GT(n, 0);
    std::string out(buf, n);
    EXPECT_NE(std::string::npos, out.find(soh("|11=X|93=4|89=SIGN|10=")));

    // Each case is refused: a length that does not match the 4-byte "SIGN", a length that is not a
    // number, a length with no signature, and an 11-digit length.
    struct Case {
        const char *len;
        const char *sig;
    } bad[] = {{"5", "SIGN"}, {"x4", "SIGN"}, {"4", nullptr}, {"12345678901", "SIGN"}};
    for (const Case &c : bad) {
        Msg b;
        b.hdr(35, "D");
        b.hdr(93, c.len);
        if (c.sig)
            b.hdr(89, c.sig);
        b.add(11, "X");
        EXPECT_EQ(-1, FixPackMsg(&s, &b.m, sizeof buf, buf)) << c.len;
    }
}

TEST(FixMsg, BinaryDataFieldsAreReadByTheirAnnouncedLength)
{
    // The pair list makes 95 the length of 96. 96 is then read as exactly 5 bytes, SOH included,
    // and flagged binary. The following 58 is plain.
    std::string text = soh("35=D|95=5|96=") +
                       std::string("ab\x01"
                                   "cd",
                                   5) +
                       soh("|58=ok|");
    std::vector<Field> f = readAll(text, "(95,96)");
    ASSERT_EQ(4u, f.size());
    EXPECT_EQ(95, f[1].tag);
    EXPECT_EQ("5", f[1].value);
    EXPECT_EQ(96, f[2].tag);
    EXPECT_EQ(1, f[2].binary);
    EXPECT_EQ(std::string("ab\x01"
                          "cd",
                          5),
              f[2].value);
    EXPECT_EQ(0, f[3].binary);

    int rc = 0;
    // After the 5 announced bytes the next byte must be SOH. Here it is 'f', so FixMsgGet returns
    // -5.
    readAll(soh("95=5|96=abcdef|"), "(95,96)", &rc); // longer than announced
    EXPECT_EQ(-5, rc);
    // 9 bytes are announced, but fewer remain in the message, which gives the same -5.
    readAll(soh("95=9|96=abc|"), "(95,96)", &rc); // runs past the message
    EXPECT_EQ(-5, rc);

    // A length tag is the pair's text: 31 and 159 (95 give or take 64) are
    // plain fields, "095" is a length tag only where the list writes it so.
    const std::string odd = soh("31=3|159=3|96=a|095=3|96=") + std::string("b\x01c", 3) + soh("|");
    // The first 96 follows 159, not a listed length tag, so it is read plainly up to its SOH. The
    // second 96 follows "095", listed here, so it takes 3 bytes.
    f = readAll(odd, "(95,96)(095,96)");
    ASSERT_EQ(5u, f.size());
    EXPECT_EQ(0, f[2].binary);
    EXPECT_EQ("a", f[2].value);
    EXPECT_EQ(1, f[4].binary);
    EXPECT_EQ(std::string("b\x01c", 3), f[4].value);
    // With "095" absent from the list, 96=b is an ordinary field and the read ends cleanly.
    readAll(soh("095=3|96=b|"), "(95,96)", &rc);
    EXPECT_EQ(0, rc);
}

TEST(FixMsg, ParseAndGetRefusals)
{
    // Each list code names its fault: no opening '(' gives -4, an empty length tag -5, no comma
    // -6, an empty data tag -7 and an unclosed pair -8. An empty list is accepted.
    struct ListCase {
        const char *list;
        int rc;
    } lists[] = {
        {"(95,96)", 0}, {"", 0},         {"(95,96)(212,213)", 0}, {"95,96)", -4},
        {"(,96)", -5},  {"(95 96)", -6}, {"(95,)", -7},           {"(95,96)(1,2", -8},
    };
    fixmsg_t m;
    FixAllocMsg(&m);
    for (const ListCase &c : lists)
        EXPECT_EQ(c.rc, FixParseMsg(&m, c.list, 4, "35=D")) << c.list;
    std::string longList(1024, '(');
    // A 1024-byte list gives -3, a 2049-byte message -2 (one over the 2048 limit), and an empty
    // message -1.
    EXPECT_EQ(-3, FixParseMsg(&m, longList.c_str(), 4, "35=D"));
    std::string longMsg(2049, 'x');
    EXPECT_EQ(-2, FixParseMsg(&m, nullptr, (int)longMsg.size(), longMsg.data()));
    EXPECT_EQ(-1, FixParseMsg(&m, nullptr, 0, "x"));
    FixFreeMsg(&m);

    // FixMsgGet codes: an empty tag gives -4, a tag with a non-digit -3, an empty value -8, and a
    // field with no '=' or no closing SOH -2. An 11-digit tag gives -3, while the 10-digit
    // 9999999999, past the int range, gives -4.
    struct GetCase {
        const char *text;
        int rc;
    } gets[] = {
        {"35=D|=x|", -4},           {"35=D|3a=x|", -3},
        {"35=D|58=|", -8},          {"35=D|58", -2},
        {"35=D|58=abc", -2},        {"35=D|12345678901=x|", -3},
        {"35=D|9999999999=x|", -4},
    };
    for (const GetCase &c : gets) {
        int rc = 0;
        readAll(soh(c.text), nullptr, &rc);
        EXPECT_EQ(c.rc, rc) << c.text;
    }
    int rc = 0;
    // A length tag whose value is not a number gives -6 when its data field is reached.
    readAll(soh("95=x|96=abc|"), "(95,96)", &rc);
    EXPECT_EQ(-6, rc);

    fixmsg_t small;
    FixAllocMsg(&small);
    // The 11 bytes are exactly "58=abcdefg" and its SOH. The 7-byte value cannot fit the 4-byte
    // buffer, so the read returns -5.
    FixParseMsg(&small, nullptr, 11, "58=abcdefg\x01");
    char buf[4];
    int tag, bin;
    EXPECT_EQ(-5, FixMsgGet(&small, &tag, sizeof buf, buf, &bin));
    FixFreeMsg(&small);
}

TEST(FixCheck, SharedChecks)
{
    // A valid time is YYYYMMDD-HH:MM:SS. The check stops at a SOH, so a time still inside a
    // message is accepted. Milliseconds, a one-digit second, a space, 30 February, hour 24, a
    // non-digit and null are all refused with -1.
    EXPECT_GE(fixValidDateTime("20260310-01:30:05"), 0);
    EXPECT_GE(fixValidDateTime("20260310-01:30:05\x01"
                               "10="),
              0);
    for (const char *bad : {"20260310-01:30:05.123", "20260310-01:30:5", "20260310 01:30:05",
                            "20260230-01:30:05", "20260310-24:00:00", "2026031x-01:30:05"})
        EXPECT_EQ(-1, fixValidDateTime(bad)) << bad;
    EXPECT_EQ(-1, fixValidDateTime(nullptr));

    // Per type: whether it is valid for FIX 4.3 and for 4.2, and whether it is administrative or
    // user-defined. "z" and "AI" are valid for 4.3 only. "Ua" is user-defined but not a standard
    // type. "5" followed by SOH is read as "5". Empty and three-byte types match nothing.
    struct TypeCase {
        const char *t;
        int valid43, valid42, admin, user;
    } types[] = {
        {"0", 1, 1, 1, 0},
        {"A", 1, 1, 1, 0},
        {"D", 1, 1, 0, 0},
        {"z", 1, 0, 0, 0},
        {"m", 1, 1, 0, 0},
        {"AI", 1, 0, 0, 0},
        {"AJ", 0, 0, 0, 0},
        {"Ua", 0, 0, 0, 1},
        {"5\x01"
         "x",
         1, 1, 1, 0},
        {"", 0, 0, 0, 0},
        {"AB1", 0, 0, 0, 0},
    };
    for (const TypeCase &c : types) {
        EXPECT_EQ(c.valid43, isValidMsgType(43, c.t)) << c.t;
        EXPECT_EQ(c.valid42, isValidMsgType(42, c.t)) << c.t;
        EXPECT_EQ(c.admin, isAdminMsgType(c.t)) << c.t;
        EXPECT_EQ(c.user, isUserMsgType(c.t)) << c.t;
    }
    // fixAtoi takes an optional sign and leading digits and stops at the first other byte. With no
    // leading digit it returns 0.
    EXPECT_EQ(-12, fixAtoi("-12x"));
    EXPECT_EQ(0, fixAtoi("x1"));
    // fixCmpValue compares up to each side's SOH or end, so "AB" equals "AB" followed by SOH. A
    // longer or shorter value on either side differs.
    EXPECT_EQ(0, fixCmpValue("AB", "AB\x01"
                                   "C"));
    EXPECT_NE(0, fixCmpValue("AB", "ABC\x01"));
    EXPECT_NE(0, fixCmpValue("ABC", "AB\x01"));
    char v[8];
    // fixGetValue copies up to a SOH or the given count, whichever comes first, and ends the copy
    // with NUL. "abcdef" with 2 gives "ab".
    EXPECT_STREQ("abc", fixGetValue(v,
                                    "abc\x01"
                                    "def",
                                    7));
    EXPECT_STREQ("ab", fixGetValue(v, "abcdef", 2));
    std::string m = fixFrame(soh("35=0|"));
    EXPECT_EQ(1, fixCheckSumOk(m.data(), (int)m.size()));
    // Flipping the low bit of the last CheckSum digit makes the stored sum differ from the
    // computed one.
    m[m.size() - 2] ^= 1;
    EXPECT_EQ(0, fixCheckSumOk(m.data(), (int)m.size()));
}

// Sums worked out by hand: the bytes up to the CheckSum field, modulo 256,
// written with three digits.
TEST(FixCheck, ChecksumsWorkedOutByHand)
{
    // Each row gives a message without its trailer, its byte sum modulo 256, and the 7-byte
    // CheckSum field fixPutCheckSum writes for that sum, zero-padded to three digits.
    struct {
        const char *msg;
        int sum;
        const char *field;
    } rows[] = {
        {"8=FIX.4.3|9=12|35=1|112=10|", 4, "10=004|"},
        {"8=FIX.4.3|9=12|35=1|112=16|", 10, "10=010|"},
        {"8=FIX.4.3|9=49|35=0|49=KORZ01|56=GW01|34=2|52=20260310-01:30:05|", 168, "10=168|"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.msg);
        std::string m = soh(r.msg);
        EXPECT_EQ(r.sum, fixCheckSum(m.data(), (int)m.size()));
        char field[8];
        fixPutCheckSum(field, fixCheckSum(m.data(), (int)m.size()));
        EXPECT_EQ(r.field, bar(std::string(field, 7)));
        std::string whole = m + soh(r.field);
        EXPECT_EQ(1, fixCheckSumOk(whole.data(), (int)whole.size()));
        // Raising the last digit by one leaves a well-formed trailer that no longer matches the
        // sum.
        whole[whole.size() - 2] = char(whole[whole.size() - 2] + 1);
        EXPECT_EQ(0, fixCheckSumOk(whole.data(), (int)whole.size()));
    }
}

// The type checks read a value up to its end and never past it: each value
// here is the last byte before a page that may not be read.
TEST(FixCheck, TypeChecksStopAtTheValuesEnd)
{
    // Maps two pages and makes the second unreadable. The byte at area + page - 1 is the last
    // readable one, so any read past it faults the test process.
    const long page = sysconf(_SC_PAGESIZE);
    char *area =
        (char *)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(MAP_FAILED, (void *)area);
    ASSERT_EQ(0, mprotect(area + page, page, PROT_NONE));
    char *last = area + page - 1;
    for (char end : {'\0', '\x01'}) {
        *last = end;
        // With the terminator itself as the whole value, every check sees an empty type and
        // returns 0 without reading on.
        EXPECT_EQ(0, isAdminMsgType(last));
        EXPECT_EQ(0, isValidMsgType(43, last));
        EXPECT_EQ(0, isUserMsgType(last));
    }
    munmap(area, 2 * page);
}
