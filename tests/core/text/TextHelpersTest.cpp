/*
 * Checks the text helpers used on fixed-width host fields: padding and cutting, fixed-point
 * formatting, reading the function code, small searches, splitting, freeing pointer lists and
 * reading a file's lines. Lengths are counted in bytes, so a Big5 character may be cut in half.
 * Two tests touch process state: one swaps the log sink and one fixes the client clock, and each
 * puts it back before it ends.
 */
#include "core/text/TextHelpers.h"

#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "TestFiles.h"

using namespace korz;

// Both functions keep the first len bytes of a longer text, so PadLeft cuts on the right too; a
// length of zero or less gives an empty text.
TEST(TextHelpers, PadLeftAndPadRightPadOrCutOnTheRight)
{
    const std::string zhong = big5("中文"); // A4 A4 A4 E5
    struct Case {
        std::string s;
        int len;
        char fill;
        std::string left, right;
    } cases[] = {
        {"56789", 3, '0', "567", "567"},
        {"7", 4, '0', "0007", "7000"},
        {"AB", 5, ' ', "   AB", "AB   "},
        {"ABC", 3, ' ', "ABC", "ABC"},
        {"ABC", 0, ' ', "", ""},
        {"ABC", -2, ' ', "", ""},
        {"", 2, '*', "**", "**"},
        // Cutting by bytes may split a double-byte character.
        {zhong, 3, ' ', zhong.substr(0, 3), zhong.substr(0, 3)},
        {zhong, 6, ' ', "  " + zhong, zhong + "  "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PadLeft(c.s, c.len, c.fill), c.left) << c.s << " " << c.len;
        EXPECT_EQ(PadRight(c.s, c.len, c.fill), c.right) << c.s << " " << c.len;
    }
}

// The text is split at its first dot; the integer part is zero-padded on the left and cut to
// intLen bytes from its start, the fraction padded or cut on the right, and the dot always kept:
// "56789.6" with 3 and 2 gives "567" and "60". A minus sign counts as a digit, and a negative
// length gives an empty text.
TEST(TextHelpers, FormatDecimal)
{
    struct Case {
        std::string s;
        int intLen, fracLen;
        std::string want;
    } cases[] = {
        {"1.5", 3, 4, "001.5000"}, {"56789.6", 3, 2, "567.60"}, {"1.23456", 2, 3, "01.234"},
        {"-1.5", 3, 1, "0-1.5"},   {"42", 4, 2, "0042.00"},     {"42", 2, 0, "42."},
        {".5", 1, 1, "0.5"},       {"", 2, 2, "00.00"},         {"1.2.3", 2, 3, "01.2.3"},
        {"1.5", -1, 2, ""},        {"1.5", 2, -1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDecimal(c.s, c.intLen, c.fracLen), c.want)
            << c.s << " " << c.intLen << " " << c.fracLen;
}

// A record under 22 bytes gives "0000" and logs its length at level 1; a full one gives its first
// four bytes and logs nothing.
TEST(TextHelpers, GetFunCodeLogsShortRecords)
{
    std::vector<std::pair<std::string, int>> lines;
    // setLogSink returns the sink it replaces, restored before the checks so lines holds only what
    // GetFunCode logged.
    LogSink old = setLogSink([&](const std::string &t, int l) { lines.emplace_back(t, l); });
    EXPECT_EQ(GetFunCode("0201" + std::string(18, 'x')), "0201");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(GetFunCode("0201" + std::string(17, 'x')), "0000");
    EXPECT_EQ(GetFunCode(""), "0000");
    setLogSink(old);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("GetFunCode < 22[21]"), 1));
    EXPECT_EQ(lines[1].first, "GetFunCode < 22[0]");
}

TEST(TextHelpers, SmallTextFunctions)
{
    EXPECT_EQ(NowHHMMSS(QTime(9, 5, 7)), "090507");
    EXPECT_EQ(NowHHMMSS(QTime(23, 59, 59)), "235959");
    {
        // The client's clock, with its offset to the host, not the PC's.
        ScopedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0, 0)));
        // The offset of 3,723,000 ms is 1 h 2 min 3 s, so 08:00:00 reads as 09:02:03.
        Clock::setOffsetMs(3723000);
        EXPECT_EQ(NowHHMMSS(), "090203");
    }

    EXPECT_TRUE(IsAllDigits("0123456789"));
    // An empty text counts as all digits.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits("-1"));
    EXPECT_FALSE(IsAllDigits(" 1"));

    // A count past the length gives the whole text; zero or less gives none.
    EXPECT_EQ(RightStr("abcdef", 2), "ef");
    EXPECT_EQ(RightStr("abc", 3), "abc");
    EXPECT_EQ(RightStr("abc", 9), "abc");
    EXPECT_EQ(RightStr("abc", 0), "");
    EXPECT_EQ(RightStr("abc", -1), "");

    // PosFrom searches from a one-based start and returns a one-based position, or 0 when nothing
    // is found; a start of 0 searches from the first byte, and an empty search text is never
    // found.
    struct PosCase {
        int start;
        std::string s, sub;
        int want;
    } pos[] = {
        {1, "a,b,c", ",", 2}, {2, "a,b,c", ",", 2}, {3, "a,b,c", ",", 4}, {5, "a,b,c", ",", 0},
        {9, "a,b,c", ",", 0}, {0, "a,b,c", "a", 1}, {1, "abc", "", 0},    {1, "abcbc", "bc", 2},
    };
    for (const PosCase &c : pos)
        EXPECT_EQ(PosFrom(c.start, c.s, c.sub), c.want) << c.start << " " << c.s << " " << c.sub;

    // IndexOfText gives the first item containing the text anywhere in it, and -1 for an empty
    // text or a null list.
    std::vector<std::string> list{"FRA 3M", "IRS 2Y", "FRA 6M"};
    EXPECT_EQ(IndexOfText(list, "FRA"), 0);
    EXPECT_EQ(IndexOfText(list, "2Y"), 1);
    EXPECT_EQ(IndexOfText(list, "BOND"), -1);
    EXPECT_EQ(IndexOfText(list, ""), -1);
    EXPECT_EQ(IndexOfText(nullptr, "FRA"), -1);

    // TextBetween always overwrites out, with an empty text when either mark is missing or the
    // closing one comes first.
    std::string out = "old";
    TextBetween("(", ")", big5("報價") + "(12)", out);
    EXPECT_EQ(out, "12");
    TextBetween("(", ")", "no brackets", out);
    EXPECT_EQ(out, "");
    TextBetween("(", ")", ")x(", out);
    EXPECT_EQ(out, "");
    TextBetween("<<", ">>", "a<<bc>>d", out);
    EXPECT_EQ(out, "bc");
}

// SplitStr trims each item, keeps empty items between delimiters or at the end, and sets count to
// the last index; an empty text gives one empty item.
TEST(TextHelpers, SplitStrTrimsAndCountsTheLastIndex)
{
    struct Case {
        std::string s, delim;
        int capacity;
        std::vector<std::string> items;
    } cases[] = {
        {"a, b ,c", ",", 51, {"a", "b", "c"}},
        {" a , b ", ",", 51, {"a", "b"}},
        {"abc", ",", 51, {"abc"}},
        {"", ",", 51, {""}},
        {"a,b,", ",", 51, {"a", "b", ""}},
        {"a,,b", ",", 51, {"a", "", "b"}},
        {"a::b :: c", "::", 51, {"a", "b", "c"}},
        {"\ta b\t", "", 51, {"a b"}},    // an empty delimiter is never found
        {"a,b,c,d", ",", 2, {"a", "b"}}, // the split stops at the capacity
    };
    for (const Case &c : cases) {
        int count = -1;
        // The stale item and the count of -1 show that both are replaced, not appended to.
        std::vector<std::string> items{"stale"};
        SplitStr(c.s, count, c.delim, items, c.capacity);
        EXPECT_EQ(items, c.items) << c.s;
        EXPECT_EQ(count, static_cast<int>(c.items.size()) - 1) << c.s;
    }
}

// SplitFields keeps spaces, drops a trailing empty field but keeps a leading one, and sets count
// to the number of fields, zero for an empty text.
TEST(TextHelpers, SplitFieldsKeepsFieldsUntrimmed)
{
    struct Case {
        std::string s, delim;
        int capacity;
        std::vector<std::string> items;
    } cases[] = {
        {"a,,b", ",", 501, {"a", "", "b"}},    {"a,", ",", 501, {"a"}},
        {",a", ",", 501, {"", "a"}},           {"", ",", 501, {}},
        {" a | b ", "|", 501, {" a ", " b "}}, {"abc", "", 501, {"abc"}},
        {"1,2,3,4", ",", 3, {"1", "2", "3"}},  {"a||b", "||", 501, {"a", "b"}},
    };
    for (const Case &c : cases) {
        int count = -1;
        std::vector<std::string> items;
        SplitFields(c.s, count, c.delim, items, c.capacity);
        EXPECT_EQ(items, c.items) << c.s;
        EXPECT_EQ(count, static_cast<int>(c.items.size())) << c.s;
    }
}

namespace
{
// Appends its id on destruction so the test sees the order of deletion.
struct Counted {
    std::vector<int> *order;
    int id;
    ~Counted() { order->push_back(id); }
};
} // namespace

TEST(TextHelpers, FreeListItemsDeletesLastFirst)
{
    std::vector<int> order;
    std::vector<Counted *> list{new Counted{&order, 1}, new Counted{&order, 2},
                                new Counted{&order, 3}};
    EXPECT_TRUE(FreeListItems(&list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    // A null list is refused with false.
    EXPECT_FALSE(FreeListItems<std::vector<Counted *>>(nullptr));
}

// A file's lines as the windows read them: CR, LF and CR LF each end one,
// also where the file is read in more than one block (64 KiB each) and a
// line or a CR LF straddles two of them.
TEST(TextHelpers, ReadTextLinesAcrossTheReadingBlocks)
{
    // 65,535 bytes leave the next byte at the last place of the first 64 KiB read, so a CR there
    // and the byte after it land in different reads.
    const std::string block(64 * 1024 - 1, 'x');
    const struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\n\nb\rc\r\nd", {"a", "", "b", "c", "d"}},
        {block + "\r\nnext\r\n", {block, "next"}},      // CR last of a block, LF first
        {block + "\r\rnext", {block, "", "next"}},      // CR, then CR beginning a block
        {block + "y\r\n\r\nz", {block + "y", "", "z"}}, // CR LF beginning a block
        {block + block + block + "tail", {block + block + block + "tail"}}, // over three blocks
    };
    QTemporaryDir tmp;
    const std::string path = tmp.path().toStdString() + "/lines";
    for (const Case &c : cases) {
        korztest::writeFileBytes(path, c.bytes);
        // A leftover line shows that the lines read replace what the vector held.
        std::vector<std::string> lines = {"left over"};
        ASSERT_TRUE(readTextLines(path, lines));
        EXPECT_EQ(lines, c.lines) << c.bytes.size() << " bytes";
    }
    std::vector<std::string> none;
    // A missing file gives false.
    EXPECT_FALSE(readTextLines(path + ".none", none));
}
