/*
 * Tests the comparison, style detection, index sorting and CSV helpers that the sort grid builds
 * on, without any widget. The local sorted() runs a sort pass: StableSortIndexes orders indexes
 * through CompareSortTexts, with the original index as tie-breaker, and the texts are then
 * gathered in that order. Table cases pin each TSortStyle's ordering. Further tests check
 * CompareNumericExtended pairs, DetectSortStyleOf, that StableSortIndexes yields a permutation
 * even under inconsistent comparisons, and CSV quoting and file writing.
 */
#include "components/sortgrid/SortGridCompare.h"
#include "components/sortgrid/SortGridCsv.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// Sorts the texts ascending by one style the way a sort pass does.
std::vector<std::string> sorted(std::vector<std::string> texts, TSortStyle style,
                                bool caseSensitive = false)
{
    auto idx = StableSortIndexes(int(texts.size()), [&](int a, int b) {
        int c = CompareSortTexts(texts[a], texts[b], style, caseSensitive, {});
        // On equal texts, returns -1 when a comes first and otherwise a > b as 0 or 1. This keeps
        // equal texts in their input order.
        return c != 0 ? c : (a < b ? -1 : a > b);
    });
    std::vector<std::string> out;
    for (int i : idx)
        out.push_back(texts[i]);
    return out;
}

using V = std::vector<std::string>;

} // namespace

TEST(SortGridCompare, StyleOrders)
{
    struct Case {
        TSortStyle style;
        bool caseSensitive;
        V in;
        V out;
    };
    // In ssNormal, bytes are compared, so "10" < "100" < "9". ssNumeric reads values, so "2e1"
    // (20) falls between 10 and 100. When a pair is not numeric it falls back to bytes, which puts
    // "10" before "a". ssNumericExtended compares digit runs as numbers, so A12-3 comes before
    // A12-10.
    const Case cases[] = {
        {ssNormal, false, {"10", "9", "100"}, {"10", "100", "9"}},
        {ssNumeric, false, {"10", "9", "100", "-1.5", "2e1"}, {"-1.5", "9", "10", "2e1", "100"}},
        // Not a number: byte comparison for that pair.
        {ssNumeric, false, {"b", "10", "a"}, {"10", "a", "b"}},
        {ssNumericExtended, false, {"A12-10", "A12-3", "A12-1"}, {"A12-1", "A12-3", "A12-10"}},
        // Empty texts come first and stay in their order.
        {ssNumericExtended, false, {"x2", "", "x10", ""}, {"", "", "x2", "x10"}},
        {ssDateTime,
         false,
         {"2026/12/01", "2025/1/31 10:00", "2026-02-03", "2025/01/31 09:59:59"},
         {"2025/01/31 09:59:59", "2025/1/31 10:00", "2026-02-03", "2026/12/01"}},
        {ssTime,
         false,
         {"10:00", "9:30", "23:59:59", "09:30:01"},
         {"9:30", "09:30:01", "10:00", "23:59:59"}},
        // Case-insensitive: abc and ABC are equal and keep their order.
        {ssNormal, false, {"abc", "b", "ABC"}, {"abc", "ABC", "b"}},
        {ssNormal, false, {"ABC", "abc"}, {"ABC", "abc"}},
        {ssNormal, true, {"abc", "ABC"}, {"ABC", "abc"}},
        // Big5 bytes above 0x80 after ASCII.
        {ssNormal, false, {big5("中"), "z"}, {"z", big5("中")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(c.in, c.style, c.caseSensitive), c.out) << "style " << c.style;
}

TEST(SortGridCompare, ExtendedNumericPairs)
{
    EXPECT_EQ(CompareNumericExtended("A12-3", "A12-10"), -1);
    EXPECT_EQ(CompareNumericExtended("A12-10", "A12-3"), 1);
    // A trailing number against none compares equal. An empty text comes before any non-empty one
    // and equals another empty one.
    EXPECT_EQ(CompareNumericExtended("A1", "A"), 0);
    EXPECT_EQ(CompareNumericExtended("", ""), 0);
    EXPECT_EQ(CompareNumericExtended("", "A"), -1);
    EXPECT_EQ(CompareNumericExtended("A", ""), 1);
}

TEST(SortGridCompare, DetectStyle)
{
    // Detection needs every text to fit. One empty text turns the result into ssNormal, an
    // impossible day of the month does the same, and time-only texts count as date-times. An empty
    // list fits numbers trivially.
    EXPECT_EQ(DetectSortStyleOf({"1", "2.5", "-3"}), ssNumeric);
    EXPECT_EQ(DetectSortStyleOf({"1", "", "3"}), ssNormal);
    EXPECT_EQ(DetectSortStyleOf({"2026/01/02", "2026/01/03 10:00"}), ssDateTime);
    EXPECT_EQ(DetectSortStyleOf({"10:00", "2026/01/03"}), ssDateTime);
    EXPECT_EQ(DetectSortStyleOf({"10:00", "11:30:01"}), ssDateTime); // times are date-times too
    EXPECT_EQ(DetectSortStyleOf({"2026/02/30"}), ssNormal);
    EXPECT_EQ(DetectSortStyleOf({}), ssNumeric);
}

TEST(SortGridCompare, MergeSortSurvivesAnyAnswers)
{
    // The fixed seed makes the random -1/0/1 answers repeat from run to run. The sizes cover
    // empty, single, pair and larger inputs.
    std::mt19937 rng(7);
    for (int n : {0, 1, 2, 17, 300}) {
        // The answers contradict each other, yet the result must still hold each index from 0 to
        // n-1 exactly once.
        auto idx = StableSortIndexes(n, [&](int, int) { return int(rng() % 3) - 1; });
        std::vector<int> seen = idx;
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(int(seen.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(seen[i], i);
    }
    // All equal: the order stays.
    auto same = StableSortIndexes(5, [](int, int) { return 0; });
    EXPECT_EQ(same, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SortGridCsv, QuotingAndBig5Bytes)
{
    const std::string text = SortGridCsvText({
        {big5("名稱"), "a,b", "\"x\""},
        {"", "line\r\nbreak", big5("利率")},
    });
    // The expectation shows that a comma, a quote or a CR LF puts a field in quotes with inner
    // quotes doubled, that rows end in CR LF, and that Big5 bytes pass through unchanged.
    const std::string expected =
        big5("名稱") + ",\"a,b\",\"\"\"x\"\"\"\r\n" + ",\"line\r\nbreak\"," + big5("利率") + "\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(SortGridCsvField("plain"), "plain");
}

// An export is written by name, whatever stands there: a FIFO never holds the
// window, a link is replaced, never written through.
TEST(SortGridCsv, AnExportNeverWaitsNorWritesThroughALink)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("list.csv")).toStdString();
    const std::string text = SortGridCsvText({{"a", "b"}});
    // The expected bytes go through the same configured encoding that SaveCsvFile uses, so the
    // test holds for any encoding setting.
    const std::string written = EncodeCsv(text, ConfiguredCsvEncoding());
    korz::ScriptedMessageBoxes boxes;
    for (const bool linked : {false, true}) {
        // The FIFO or link left by the previous pass is removed. The ".real" file holding "kept"
        // is the link's target and must stay untouched.
        std::remove(path.c_str());
        korztest::writeFileBytes(path + ".real", "kept");
        ASSERT_EQ(linked ? ::symlink((path + ".real").c_str(), path.c_str())
                         : ::mkfifo(path.c_str(), 0644),
                  0);
        {
            // The save runs inside a watchdog scope labelled for each case, so a save that waited
            // on the FIFO would be caught.
            korztest::Watchdog watchdog(linked ? "an export at a link" : "an export at a FIFO", 10);
            SaveCsvFile(QString::fromStdString(path), text);
        }
        EXPECT_EQ(korztest::readFileBytes(path), written) << linked;
        EXPECT_EQ(korztest::readFileBytes(path + ".real"), "kept");
    }
    EXPECT_EQ(boxes.count(), 0);
}
