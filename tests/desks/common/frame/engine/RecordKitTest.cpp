/*
 * Tests the fixed-width record helpers. RecordWriter fills a blank record field by field and
 * refuses values that do not fit, and RecordReader never reads past the end. fitBig5 cuts only
 * between characters, and recordHeader builds the code, form id, time and 0000.
 */
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/Big5Text.h"

#include <functional>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

TEST(RecordKit, WritingRefusesWhatDoesNotFitItsField)
{
    // Fields give a 1-based start and a length: a covers places 1-3 and b covers places 4-5 of a
    // five-place blank record.
    const RecordField a{"a", 1, 3}, b{"b", 4, 2};
    struct Case {
        const char *name;
        std::function<bool(RecordWriter &)> write;
        bool ok;
        const char *record;
    } cases[] = {
        {"text padded", [&](RecordWriter &w) { return w.text(a, "x"); }, true, "x    "},
        {"text too long", [&](RecordWriter &w) { return w.text(a, "wxyz"); }, false, "     "},
        {"digits padded", [&](RecordWriter &w) { return w.digits(a, 7); }, true, "007  "},
        {"digits too wide", [&](RecordWriter &w) { return w.digits(a, 1000); }, false, "     "},
        {"digits negative", [&](RecordWriter &w) { return w.digits(a, -1); }, false, "     "},
        {"signed minus", [&](RecordWriter &w) { return w.signedDigits(a, -2); }, true, "-02  "},
        {"signed plus", [&](RecordWriter &w) { return w.signedDigits(a, 9); }, true, "009  "},
        {"signed too low", [&](RecordWriter &w) { return w.signedDigits(a, -100); }, false,
         "     "},
        {"next field untouched",
         [&](RecordWriter &w) { return w.text(a, "abc") && w.text(b, "de"); }, true, "abcde"},
    };
    // Text is space-padded on the right and digits are zero-padded on the left. A minus takes a
    // place, so -100 needs four. A refused write leaves its field blank, turns ok() false and
    // fills refused().
    for (const Case &c : cases) {
        RecordWriter w(5);
        EXPECT_EQ(c.write(w), c.ok) << c.name;
        EXPECT_EQ(w.ok(), c.ok) << c.name;
        EXPECT_EQ(w.record(), c.record) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(w.refused().empty()) << c.name;
        }
    }
}

TEST(RecordKit, RatesInTheFormOfTheRecords)
{
    const RecordField r{"rate", 1, 8};
    // Rates take three whole digits, a point and four decimals, rounded: 12.34567 becomes
    // 012.3457.
    const std::pair<double, const char *> cases[] = {
        {1.65, "001.6500"}, {0, "000.0000"}, {999.9999, "999.9999"}, {12.34567, "012.3457"}};
    for (const auto &[v, text] : cases) {
        RecordWriter w(8);
        EXPECT_TRUE(w.rate(r, v)) << v;
        EXPECT_EQ(w.record(), text);
    }
    for (double bad : {-0.5, 1000.0, 123456.0}) {
        RecordWriter w(8);
        EXPECT_FALSE(w.rate(r, bad)) << bad;
    }
}

TEST(RecordKit, Big5IsCutOnlyAtACharacterBoundary)
{
    const std::string name = big5("台灣第一銀行"); // 12 bytes
    // Each character is two bytes, so within 5 bytes only two fit whole and the spare byte becomes
    // a space.
    EXPECT_EQ(fitBig5(name, 12), name);
    EXPECT_EQ(fitBig5(name, 5), big5("台灣") + " ");
    EXPECT_EQ(fitBig5("AB" + name, 5), "AB" + big5("台") + " ");
    EXPECT_EQ(fitBig5("abc", 5), "abc  ");
    EXPECT_EQ(big5Prefix(big5("台") + "x", 1), 0);
}

TEST(RecordKit, ReadingNeverPassesTheEnd)
{
    const std::string rec = "1020000000011015000000000050";
    RecordReader r(rec);
    const RecordField ref{"ref", 23, 5}, qty{"qty", 28, 3}, far{"far", 40, 2};
    std::string t;
    long long n = 0;
    // Of the 28 bytes, ref at 23-27 reads 00005. qty would need bytes 28-30 and far starts past
    // the end, so neither can be read.
    EXPECT_TRUE(r.number(ref, n));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(r.has(qty));
    EXPECT_FALSE(r.text(qty, t));
    EXPECT_FALSE(r.number(far, n));
    EXPECT_TRUE(r.text(HeaderField::ErrorCode, t));
    EXPECT_EQ(t, "0000");
}

TEST(RecordKit, HeaderOfARequest)
{
    EXPECT_EQ(formIdOfKey("0012"), "00000012");
    EXPECT_EQ(recordHeader("1001", "0012", "093000"), "1001000000120930000000");
}

} // namespace
