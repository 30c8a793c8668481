// One page of the trading quota window without widgets: the quota files
// into grid rows, the editing rules, the change files, the result files,
// import, export and print, for the traders' page and the dealers' page.
#include "admin/engine/QuotaPage.h"
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "QuotaTestLines.h"

#include <gtest/gtest.h>
#include <map>

using namespace korz;
using namespace korztest;

namespace
{

// Converts a UTF-8 literal to Big5 so that expected texts compare byte for byte with what the page
// builds and logs.
std::string b5q(const char *utf8)
{
    return big5(utf8);
}

class QuotaPageRules : public ::testing::Test
{
  protected:
    QuotaPageRules()
    {
        // The dealer page finds a code's name here by the part before "=". In the result test,
        // trader result codes 01 and 03 pick the messages keyed 90010001 and 90010003.
        env.ap->BrokerList = {"0002=" + b5q("大華證券"), "0003=" + b5q("永昌票券")};
        env.ap->ErrMsgList = {"90010001=" + b5q("無此交易員"), "90010003=" + b5q("額度低於已使用"),
                              "90020001=" + b5q("無此券商")};
    }
    // Writes the lines with CRLF endings into the download directory, where Load and ShowResult
    // read their files, and returns the full path.
    std::string file(const std::string &name, const std::vector<std::string> &lines) const
    {
        const std::string path = env.ap->GetDownLoadDir() + name;
        QueryEnvironment::write(path, crlfLines(lines));
        return path;
    }
    // A page loaded with these lines.
    QuotaPage &loaded(const QuotaPageProfile &profile, const std::vector<std::string> &lines)
    {
        // Each call makes a new page, so nothing from an earlier load carries over. The returned
        // reference stays valid only until the next call replaces the page.
        page = std::make_unique<QuotaPage>(profile);
        // EXPECT rather than ASSERT, so a failed load still returns the page for the checks that
        // follow.
        EXPECT_TRUE(page->Load(file("quota", lines)));
        return *page;
    }

    QueryEnvironment env;
    LogRecorder log;
    // Held by the fixture so the page outlives each call to loaded within one test.
    std::unique_ptr<QuotaPage> page;
};

// Amy's FRA quota of 50 000 with remainder 12 345 shows as 5.0 and (1.2). Her bond forward quota
// and remainder of 56 789 both show as 5.7.
const std::string kAmy =
    traderLine("0001", "00001", "amy", "Amy", {50000, 56789, 0}, {12345, 56789, 0});
// Only Bob's fourth quota is set: 500 000, which shows as 50.0 in column 9.
const std::string kBob = traderLine("0001", "00002", "bob", "Bob", {0, 0, 0, 500000});

} // namespace

TEST(QuotaAmounts, ShownIn100MillionAndWrittenInTwelveDigits)
{
    // Amounts are in units of 10 000 and are shown in units of 100 million, so the value is
    // divided by 10 000 and rounded half up to one decimal. For example, 56 789 gives 5.6789 and
    // shows as 5.7, 500 gives 0.1, and 400 gives 0.0. Zero shows as a bare 0, and text containing
    // a letter comes back unchanged.
    const std::map<std::string, std::string> shown = {
        {"000000056789", "5.7"},         {"000000000000", "0"},
        {"000000050000", "5.0"},         {"000000000500", "0.1"},
        {"000000000400", "0.0"},         {"000012345678", "1234.6"},
        {"999999999999", "100000000.0"}, {"00000000000x", "00000000000x"},
    };
    for (const auto &c : shown)
        EXPECT_EQ(FormatQuota(c.first), c.second) << c.first;
    // The way back drops commas and multiplies by 10 000, so 7.5 becomes 75 000 in twelve digits.
    // Empty text counts as zero. 100 000 000 would need thirteen digits, so it gives an empty
    // string, as do a negative and a non-number.
    const std::map<std::string, std::string> written = {
        {"5.0", "000000050000"},
        {"7.5", "000000075000"},
        {"1,234.5", "000012345000"},
        {"0", "000000000000"},
        {"", "000000000000"},
        {"99999999.9", "999999999000"},
        {"100000000", ""},
        {"-1.0", ""},
        {"x", ""},
    };
    for (const auto &c : written)
        EXPECT_EQ(QuotaFileValue(c.first), c.second) << c.first;
}

TEST_F(QuotaPageRules, FileLinesBecomeGridRows)
{
    struct Case {
        const char *what;
        const QuotaPageProfile &profile;
        std::vector<std::string> lines;
        int rows;                         // the grid's rows, titles included
        int row;                          // the row looked at
        std::map<int, std::string> cells; // by column
    };
    // Dealer columns start at 1, so the third pair sits in columns 5 and 6. The remainder of 1 000
    // on the first pair shows as (0.1).
    const std::string dealer2 = dealerLine("0002", {56789, 0, 10000}, {1000, 0, 0});
    const std::string dealer3 = dealerLine("0003", {10000});
    // Trader columns are firm, ID padded to 8, name padded to 10, then nine quota and remainder
    // pairs from column 3, with the remainder in parentheses; column 20 is therefore the last
    // remainder. Two title rows come first, so the first data row is 2 and the row count is lines
    // plus two.
    const Case cases[] = {
        {"a trader",
         TraderQuotaPage(),
         {kAmy},
         3,
         2,
         {{0, "0001"},
          {1, "amy     "},
          {2, "Amy       "},
          {3, "5.0"},
          {4, "(1.2)"},
          {5, "5.7"},
          {6, "(5.7)"},
          {7, "0"},
          {8, "(0)"},
          {20, "(0)"}}},
        {"traders sorted", TraderQuotaPage(), {kBob, kAmy}, 4, 3, {{1, "bob     "}, {9, "50.0"}}},
        {"a dealer with his name",
         DealerQuotaPage(),
         {dealer3, dealer2},
         4,
         2,
         {{0, "0002 " + b5q("大華證券")},
          {1, "5.7"},
          {2, "(0.1)"},
          {3, "0"},
          {5, "1.0"},
          {6, "(0)"}}},
        {"no lines: one empty row", TraderQuotaPage(), {}, 3, 2, {{0, ""}, {3, ""}, {4, ""}}},
        {"a line of 245 bytes is left out",
         TraderQuotaPage(),
         {kAmy.substr(1), kBob},
         3,
         2,
         {{1, "bob     "}}},
    };
    // Amy's row comes before Bob's whatever the file order, dealers sort by code, and a file
    // without lines still gets one empty data row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuotaPage &p = loaded(c.profile, c.lines);
        EXPECT_EQ(p.rowCount(), c.rows);
        for (const auto &cell : c.cells)
            EXPECT_EQ(p.cell(cell.first, c.row), cell.second) << "column " << cell.first;
        // Loading alone never marks the page changed.
        EXPECT_FALSE(p.changed());
    }
    // Removing one byte from Amy's 246-byte line is enough to skip it. It is logged once at level
    // 1 and is the only message at that level.
    EXPECT_TRUE(log.contains(b5q("額度檔資料格式不符，略過[245]")));
    EXPECT_EQ(log.count(1), 1);

    // For a file that does not exist, Load fails and the path is logged at level 0. The grid still
    // keeps its two title rows and its empty row.
    QuotaPage missing(DealerQuotaPage());
    const std::string path = env.ap->GetDownLoadDir() + "025";
    EXPECT_FALSE(missing.Load(path));
    EXPECT_TRUE(log.has(path + b5q(" 檔案不存在！"), 0));
    EXPECT_EQ(missing.rowCount(), 3);
}

TEST_F(QuotaPageRules, EditsAreComparedWithTheLoadedQuota)
{
    struct Edit {
        const char *what;
        const QuotaPageProfile &profile;
        int col;
        std::string typed;
        bool changed;      // AfterEdit's answer
        std::string shown; // the cell afterwards
        bool red;
        // A changed trader row cuts its entry to the 27-byte key (firm 4, number 5, ID 8, name
        // 10), and a changed dealer row cuts its entry to the 4-byte code. An untouched trader
        // entry keeps all 246 bytes.
        size_t lineLength; // of the working list's entry
    };
    // A change is judged against the loaded amount, not the text. So 12 shows as 12.0, 5 equals
    // the loaded 5.0 and stays as typed, and zero or nothing on a zero quota is no change. An
    // emptied dealer quota becomes 0 and counts as a change. A remainder column takes no edit and
    // returns to its loaded text.
    const Edit edits[] = {
        {"FRA 5.0 to 7.5", TraderQuotaPage(), 3, "7.5", true, "7.5", true, 27},
        {"a whole number", TraderQuotaPage(), 3, "12", true, "12.0", true, 27},
        {"zero typed on a zero quota", TraderQuotaPage(), 7, "0", false, "0", false, 246},
        {"nothing on a zero quota", TraderQuotaPage(), 7, "", false, "", false, 246},
        {"the loaded value typed again", TraderQuotaPage(), 3, "5", false, "5", false, 246},
        {"a quota emptied", DealerQuotaPage(), 1, "", true, "0", true, 4},
        {"a remainder cannot change", TraderQuotaPage(), 4, "3", false, "(1.2)", false, 246},
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        // The trader profile's line length is 246; the dealer cases load one dealer with a 50 000
        // quota.
        QuotaPage &p =
            loaded(e.profile, {e.profile.lineLength == 246 ? kAmy : dealerLine("0002", {50000})});
        EXPECT_EQ(p.AfterEdit(e.col, 2, e.typed), e.changed);
        EXPECT_EQ(p.cell(e.col, 2), e.shown);
        EXPECT_EQ(p.red(e.col, 2), e.red);
        EXPECT_EQ(p.lines()[0].size(), e.lineLength);
        EXPECT_EQ(p.changed(), e.changed);
    }

    // Back to the loaded value: the red cell and the mark stay.
    QuotaPage &p = loaded(TraderQuotaPage(), {kAmy});
    ASSERT_TRUE(p.AfterEdit(3, 2, "7.5"));
    EXPECT_FALSE(p.AfterEdit(3, 2, "5.0"));
    EXPECT_TRUE(p.red(3, 2));
    EXPECT_EQ(p.lines()[0], kAmy.substr(0, 27));
    EXPECT_TRUE(p.changed());

    // What the editors refuse to end an edit with.
    const struct {
        const QuotaPageProfile &profile;
        const char *text;
        bool valid;
    } checks[] = {
        {TraderQuotaPage(), "", false},          {DealerQuotaPage(), "", true},
        {TraderQuotaPage(), "999999.9", true},   {TraderQuotaPage(), "1000000", false},
        {DealerQuotaPage(), "99999999.9", true}, {DealerQuotaPage(), "123456789", false},
        {DealerQuotaPage(), "-1", false},
    };
    for (const auto &c : checks)
        EXPECT_EQ(QuotaPage(c.profile).ValidEdit(c.text), c.valid) << c.text;
}

TEST_F(QuotaPageRules, ChangeFilesHoldTheMarkedLinesWithTheirQuotas)
{
    QuotaPage &traders = loaded(TraderQuotaPage(), {kAmy, kBob});
    // Row 3 is Bob's, because Amy sorts first.
    ASSERT_TRUE(traders.AfterEdit(3, 3, "5.0")); // Bob's FRA quota from 0
    std::vector<std::string> out;
    std::string refused;
    ASSERT_TRUE(traders.ChangeLines(out, refused));
    ASSERT_EQ(out.size(), 1u);
    // The line is the 27-byte key plus nine twelve-digit quotas, 27 + 9 × 12 = 135, with no
    // remainders. Bob's untouched fourth quota keeps its loaded 500 000.
    EXPECT_EQ(out[0], "000100002bob     Bob       "
                      "000000050000"
                      "000000000000"
                      "000000000000"
                      "000000500000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000");
    EXPECT_EQ(out[0].size(), 135u);

    // Amy's bond forward quota of 56 789 shows as 5.7: declaring her FRA
    // quota leaves it as it was, to the unit.
    ASSERT_TRUE(traders.AfterEdit(3, 2, "7.5"));
    // The output is refilled rather than appended: two lines, in row order.
    ASSERT_TRUE(traders.ChangeLines(out, refused));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "000100001amy     Amy       "
                      "000000075000"
                      "000000056789"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000");

    QuotaPage &dealers = loaded(DealerQuotaPage(), {dealerLine("0002", {50000, 1})});
    // Column 17 is the ninth dealer quota, 1 + 2 × 8, and 99 999 999.9 is written as 999 999 999
    // 000.
    ASSERT_TRUE(dealers.AfterEdit(17, 2, "99999999.9"));
    ASSERT_TRUE(dealers.ChangeLines(out, refused));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "0002"
                      "000000050000"
                      "000000000001"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "000000000000"
                      "999999999000");
    // The dealer line is the 4-byte code plus 9 × 12 = 112 bytes.
    EXPECT_EQ(out[0].size(), 112u);

    // A value no twelve digits hold is refused, never cut.
    ASSERT_TRUE(dealers.Recheck(1, 2, "100000000"));
    EXPECT_FALSE(dealers.ChangeLines(out, refused));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(refused, "0002 [100000000]");
}

TEST_F(QuotaPageRules, ResultFilesShowAcceptedLinesAndListTheRejectedOnes)
{
    QuotaPage &traders = loaded(TraderQuotaPage(), {kAmy, kBob});
    ASSERT_TRUE(traders.AfterEdit(3, 2, "7.5"));
    ASSERT_TRUE(traders.AfterEdit(3, 3, "1.0"));
    // Amy's accepted line carries the host's remainder of 37 345, which her row must then show as
    // (3.7).
    const std::string amyAccepted =
        traderLine("0001", "00001", "amy", "Amy", {75000, 56789}, {37345, 56789}, " 00");
    const std::string bobRejected = traderLine("0001", "00002", "bob", "Bob", {10000}, {}, " 03");
    // A trader with no row on the page, rejected with result 01.
    const std::string stranger = traderLine("0001", "00009", "eve", "Eve", {1}, {}, " 01");
    QuotaPage::Result r;
    // The message lists rejected lines in file order, so the stranger comes before Bob. errors()
    // is ordered by trader number, 00002 before 00009.
    ASSERT_TRUE(traders.ShowResult(file("021", {amyAccepted, stranger, bobRejected}), r));
    EXPECT_EQ(r.message, b5q("交易員額度設定錯誤資料:\r\n") + b5q("交易員：") + "Eve       " + " " +
                             b5q("無此交易員") + "\r\n" + b5q("交易員：") + "Bob       " + " " +
                             b5q("額度低於已使用") + "\r\n");
    EXPECT_EQ(traders.errors(), (std::vector<std::string>{"00002=" + b5q("額度低於已使用"),
                                                          "00009=" + b5q("無此交易員")}));
    // The row to point at is Bob's, the only rejected trader who has a row.
    EXPECT_EQ(r.errorRow, 3);
    EXPECT_EQ(r.errorText, b5q("額度低於已使用"));
    // Amy's row shows the host's line in black; Bob's keeps his red cell.
    EXPECT_EQ(traders.cell(4, 2), "(3.7)");
    // An accepted line redraws its row from the host's amounts and clears red, while Bob's
    // rejected row keeps its red cell.
    EXPECT_FALSE(traders.red(3, 2));
    EXPECT_TRUE(traders.red(3, 3));
    EXPECT_EQ(traders.ErrorTextOfRow(3), b5q("額度低於已使用"));
    EXPECT_EQ(traders.ErrorTextOfRow(2), "");
    // The marks and the flag stay for the next declaration.
    EXPECT_EQ(traders.lines()[0].size(), 27u);
    EXPECT_TRUE(traders.changed());

    QuotaPage &dealers = loaded(DealerQuotaPage(), {dealerLine("0002", {1})});
    ASSERT_TRUE(dealers.ShowResult(file("024", {dealerLine("0002", {2}, {}, " 00")}), r));
    EXPECT_EQ(
        r.message,
        b5q("券商交易額度設定錯誤:\r\n 請於修正資料後，重新上傳申報！\r\n或使用查詢恢復原資料"));
    // With its one line accepted, the dealer page reports no error row and no errors, while the
    // message is the page's fixed dealer text.
    EXPECT_EQ(r.errorRow, -1);
    EXPECT_TRUE(dealers.errors().empty());

    // A missing result file makes ShowResult return false and logs its path at level 2.
    EXPECT_FALSE(dealers.ShowResult(env.ap->GetDownLoadDir() + "none", r));
    EXPECT_TRUE(log.has(b5q("檔案不存在 ->") + env.ap->GetDownLoadDir() + "none", 2));
}

TEST_F(QuotaPageRules, ImportedQuotasAreChangesAndExportedLinesAreTheDownloadedOnes)
{
    QuotaPage &p = loaded(TraderQuotaPage(), {kBob, kAmy});
    // The export holds the lines as downloaded, remainders included.
    EXPECT_EQ(p.ExportLines(), (std::vector<std::string>{kAmy, kBob}));
    // Importing the page's own export matches every loaded amount, so nothing becomes a change.
    for (const std::string &line : p.ExportLines())
        EXPECT_FALSE(p.ImportLine(line));
    EXPECT_FALSE(p.changed());

    struct Line {
        const char *what;
        std::string line;
        bool fits;
        bool changes;
    };
    std::string letters = kAmy;
    // Each pair is 24 bytes after the 27-byte key, so offset 75 is the third quota. A letter there
    // means the quota is no longer twelve digits.
    letters.replace(27 + 24 * 2, 12, "00000000001x");
    // Only a 246-byte line whose quotas are all digits fits. A fitting line changes the page only
    // when a row has the same firm and ID and one of its amounts differs.
    const Line lines[] = {
        {"245 bytes", kAmy.substr(0, 245), false, false},
        {"247 bytes", traderLine("0001", "00001", "amy", "Amy", {80000}) + "0", false, false},
        {"a quota that is not twelve digits", letters, false, false},
        {"an ID without a row", traderLine("0001", "00001", "zed", "Amy", {90000}), true, false},
        {"another firm", traderLine("0009", "00001", "amy", "Amy", {90000}), true, false},
        // Found by firm and ID; the mark keeps the row's own trader number.
        {"Amy's FRA quota", traderLine("0001", "00077", "amy", "Someone", {90000, 56789}), true,
         true},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(p.ImportLineFits(l.line), l.fits);
        EXPECT_EQ(p.ImportLine(l.line), l.changes);
    }
    // The imported 90 000 shows as 9.0 and turns red, the unchanged 56 789 does not, and the
    // remainder stays at the loaded (1.2).
    EXPECT_EQ(p.cell(3, 2), "9.0");
    EXPECT_TRUE(p.red(3, 2));
    EXPECT_FALSE(p.red(5, 2)); // the same as loaded
    EXPECT_EQ(p.cell(4, 2), "(1.2)");
    // The mark is the row's own 27-byte key with number 00001, not the imported 00077. Bob's entry
    // stays whole.
    EXPECT_EQ(p.lines()[0], kAmy.substr(0, 27));
    EXPECT_EQ(p.lines()[1], kBob);
    EXPECT_TRUE(p.changed());

    QuotaPage &dealers =
        loaded(DealerQuotaPage(), {dealerLine("0002", {1}), dealerLine("0003", {1})});
    // The import sets 0003's first quota to 20 000, shown as 2.0, and cuts that entry to its code.
    // The other entry keeps its 223 bytes.
    EXPECT_TRUE(dealers.ImportLine(dealerLine("0003", {20000}, {5})));
    EXPECT_EQ(dealers.cell(1, 3), "2.0");
    EXPECT_EQ(dealers.lines()[1], "0003");
    EXPECT_EQ(dealers.lines()[0].size(), 223u);
}

TEST_F(QuotaPageRules, PrintLinesOfBothPages)
{
    const std::string blank105(105, ' ');
    const std::string pair30 = "     30.0(30.0)   ";
    std::string pairs6;
    for (int i = 0; i < 6; ++i)
        pairs6 += pair30;
    // The header lines come first, then two lines per row: code with ID, then the name and nine
    // 18-character quota(remainder) fields. For example, 500 000 with remainder 450 000 prints as
    // 50.0(45.0), and 50 000 with remainder 0 prints as 5.0(0).
    const std::vector<std::string> traderExpected = {
        std::string(73, ' ') + b5q("交易員交易額度設定與餘額"),
        std::string(120, ' '),
        blank105 + b5q("交易商: 大華證券") + " " + b5q("  交易員: 管理員 列表日期:2026/03/02"),
        std::string(14, ' ') + b5q("遠期利率") + std::string(10, ' ') + b5q("債券遠期") +
            std::string(10, ' ') + b5q("債券選擇權") + std::string(8, ' ') + b5q(" 利率交換"),
        std::string(14, ' ') + b5q("額度(餘額)") + std::string(8, ' ') + b5q("額度(餘額)") +
            std::string(8, ' ') + b5q("額度(餘額)") + std::string(9, ' ') + b5q("1Y額度(餘額)") +
            std::string(6, ' ') + "       2Y               3Y                4Y        " +
            "        5Y                5Y+       ",
        std::string(170, '='),
        "0001 amy     ",
        "Amy          " + std::string("     50.0(45.0)   ") + "     20.0(20.0)   " +
            "      5.0(0)      " + pairs6,
        std::string(170, '-'),
    };
    QuotaPage &traders =
        loaded(TraderQuotaPage(),
               {traderLine("0001", "00001", "amy", "Amy",
                           {500000, 200000, 50000, 300000, 300000, 300000, 300000, 300000, 300000},
                           {450000, 200000, 0, 300000, 300000, 300000, 300000, 300000, 300000})});
    EXPECT_EQ(traders.PrintLines(b5q("大華證券"), b5q("管理員"), "2026/03/02"), traderExpected);

    std::string zeros9;
    for (int i = 0; i < 9; ++i)
        zeros9 += "        0(0)      ";
    // The dealer row prints the code, then the name from the broker list padded to 15 bytes,
    // followed by nine 0(0) fields.
    const std::vector<std::string> dealerExpected = {
        std::string(75, ' ') + b5q("交易券商額度設定與餘額"),
        std::string(120, ' '),
        blank105 + b5q("交易商: 大華證券") + std::string(9, ' ') + " " +
            b5q("交易員: 管理員 列表日期:2026/03/02"),
        std::string(23, ' ') + b5q("遠期利率  ") + std::string(7, ' ') + b5q("債券遠期  ") +
            std::string(5, ' ') + b5q("債券選擇權") + std::string(8, ' ') + b5q(" 利率交換"),
        std::string(23, ' ') + b5q("額度(餘額)") + std::string(7, ' ') + b5q("額度(餘額)") +
            std::string(5, ' ') + b5q("額度(餘額)") + std::string(9, ' ') + b5q("1Y額度(餘額)") +
            std::string(9, ' ') + "2Y        " + std::string(8, ' ') + "3Y        " +
            std::string(8, ' ') + "4Y        " + std::string(8, ' ') + "5Y        " +
            std::string(8, ' ') + "5Y+       ",
        std::string(170, '='),
        "0002 ",
        b5q("大華證券") + std::string(7, ' ') + zeros9,
        std::string(170, '-'),
        // A file without lines prints its one empty row.
    };
    QuotaPage &dealers = loaded(DealerQuotaPage(), {dealerLine("0002", {})});
    EXPECT_EQ(dealers.PrintLines(b5q("大華證券"), b5q("管理員"), "2026/03/02"), dealerExpected);

    QuotaPage &empty = loaded(DealerQuotaPage(), {});
    const std::vector<std::string> printed =
        empty.PrintLines(b5q("大華證券"), b5q("管理員"), "2026/03/02");
    // Six header lines, the empty row's two lines and the separator make nine. The empty row keeps
    // the code width and the field widths in blanks.
    ASSERT_EQ(printed.size(), 9u);
    EXPECT_EQ(printed[6], "     ");
    EXPECT_EQ(printed[7], std::string(15, ' ') + std::string(9 * 18, ' '));
}
