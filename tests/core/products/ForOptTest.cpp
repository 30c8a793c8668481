/*
 * Tests TFor and TOpt. It covers bond lists filtered through a product list file, 0553 and 0573
 * quote-book broadcasts, fixed-width best-quote and depth lines, price checks that overwrite the
 * caller's value with the best opposite quote on refusal, and the TOpt strike table loaded from a
 * file and replaced by 0585 broadcasts. A TOpt quote only lands when its strike index exists in
 * that table, so the quote-book test calls loadTradeBonds first. FormatStrike and MatchMask are
 * checked on their own at the end.
 */
#include "CoreTestSupport.h"
#include "core/products/TFor.h"
#include "core/products/TOpt.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{
// Bond list line: ID (7), name (16, Big5), when-issued flag.
std::string bondLine(const std::string &id, const std::string &name, char wi)
{
    std::string n = name;
    // resize pads or cuts the name to 16 bytes, which puts the when-issued flag at byte 24.
    n.resize(16, ' ');
    return id + n + wi;
}
} // namespace

TEST(TFor, BondListSkipsBondsTheBondFileLacks)
{
    korztest::TempFiles files;
    const std::string bonds =
        files.write("BondList", {bondLine("A95101 ", big5("九五央債甲一"), 'N'),
                                 bondLine("A96102 ", "B2", 'Y')});
    // Lines starting with "1" name products and the "0" line carries the unit value. Z99999 is
    // missing from the bond file and "1A9" matches no bond, so both are skipped. Products keep the
    // list file's order, which puts A96102 first.
    const std::string list =
        files.write("bf_list", {"1A96102 ", "1Z99999 ", "1A95101 ", "0 5000", "1A9"});
    TFor f;
    korztest::LogRecorder log;
    f.LoadBondList(bonds, list);
    EXPECT_EQ(f.ProductCodes, (std::vector<std::string>{"A96102 ", "A95101 "}));
    // Keys are the codes with their trailing blank trimmed.
    EXPECT_EQ(f.ProductKeys, (std::vector<std::string>{"A96102", "A95101"}));
    EXPECT_EQ(f.ProductNames, (std::vector<std::string>{"B2", big5("九五央債甲一")}));
    EXPECT_EQ(f.UnitValue, 5000);
    EXPECT_TRUE(log.has("For Unit=5000", 0));
    f.LoadBondList(bonds, files.path("none")); // either missing: nothing changes
    EXPECT_EQ(f.ProductCodes.size(), 2u);
}

TEST(TFor, BroadcastsBestAndDepthLines)
{
    TFor f;
    f.ProductCodes = {"A95101 ", "A96102 "};
    // Both are 20-byte entries. A best line is the 7-byte bond code followed by eight 20-byte
    // fields, the buy and sell of sets 01 to 04, giving 7 + 160 = 167 bytes.
    const std::string b = bookEntry("Q0001", "1.2000"), s = bookEntry("Q0002", "1.1000");
    // 24-30 bond, 31-32 set, 33 side, 34 count, from 35.
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 02B1" + b));
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 04S2" + s + b));
    f.UpdateQuoteBook(broadcastRecord("0553", "XA96102 01S0"));
    // GetBestQuotes clears its output first, so this placeholder disappears.
    std::vector<std::string> lines{"dropped"};
    f.GetBestQuotes(&lines);
    ASSERT_EQ(lines.size(), 1u); // A96102 has only an empty side
    EXPECT_EQ(lines[0],
              "A95101 " + kBlank20 + kBlank20 + b + kBlank20 + kBlank20 + kBlank20 + kBlank20 + s);
    EXPECT_EQ(lines[0].size(), 167u);

    f.GetQuoteDepth(0, &lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "A95101 " + std::string(140, ' ') + b);
    EXPECT_EQ(lines[5], "A95101 " + std::string(160, ' '));
    f.GetQuoteDepth(1, &lines);
    EXPECT_EQ(lines.size(), 6u);
    // Index 1 is A96102, which still gets six lines. Index 5 is past the product list and gives
    // none.
    f.GetQuoteDepth(5, &lines);
    EXPECT_TRUE(lines.empty());

    korztest::LogRecorder log;
    // Both malformed records are logged at level 1, and the set-02 buy side keeps b.
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 02B2" + b)); // over-counted
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 02B"));      // no count
    EXPECT_EQ(log.count(1), 2);
    EXPECT_EQ(f.FindNode("A95101 ", "02", "", "")->BuyList, (std::vector<std::string>{b}));
}

TEST(TFor, YieldChecksRunTheOtherWay)
{
    TFor f;
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 01S1" + bookEntry("Q0001", "1.5000")));
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 01B1" + bookEntry("Q0002", "1.6000")));
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 02S1" + bookEntry("Q0003", "none")));
    f.UpdateQuoteBook(broadcastRecord("0553", "XA95101 02B1" + bookEntry("Q0004", "none")));
    korztest::LogRecorder log;
    double y = 1.5;
    // A buy yield passes when it is at least the best sell, so 1.5 against 1.5 passes. On refusal
    // y becomes the best sell.
    EXPECT_TRUE(f.IsValidBuyPrice("A95101 01", y)); // equal is allowed
    y = 1.4;
    EXPECT_FALSE(f.IsValidBuyPrice("A95101 01", y)); // buy yield below best sell
    EXPECT_DOUBLE_EQ(y, 1.5);
    y = 1.7;
    // A sell yield must not exceed the best buy, which is 1.6 here, and a refused y takes that
    // value.
    EXPECT_FALSE(f.IsValidSellPrice("A95101 01", y)); // sell yield above best buy
    EXPECT_DOUBLE_EQ(y, 1.6);
    y = 1.0;
    // With non-numeric best entries in set 02, the buy check passes and the sell check fails, and
    // y is left untouched.
    EXPECT_TRUE(f.IsValidBuyPrice("A95101 02", y));   // unreadable best sell
    EXPECT_FALSE(f.IsValidSellPrice("A95101 02", y)); // unreadable best buy
    EXPECT_DOUBLE_EQ(y, 1.0);
    EXPECT_TRUE(log.has("Is Valid Buy Price Result := False", 0));
    EXPECT_TRUE(log.has("IsValid Sell Price Result := False", 0));
}

namespace
{
void loadTradeBonds(TOpt &o, korztest::TempFiles &files)
{
    // 1-7 bond, 8 flag, 9-10 count, strikes of 8 bytes.
    o.LoadTradeBonds(
        files.write("OptTradeBond.txt", {"A95101 Y03  100.00  101.50    0.00", "A96102 N01  003.90",
                                         "A97103 Y05  1.00", "A98104 Nxx"}));
}
} // namespace

TEST(TOpt, TradeBondsStrikesAndTheirBroadcast)
{
    korztest::TempFiles files;
    TOpt o;
    korztest::LogRecorder log;
    loadTradeBonds(o, files);
    EXPECT_EQ(log.count(1), 2); // over-counted and no-number lines skipped
    ASSERT_EQ(o.TradeBonds.size(), 2u);
    EXPECT_EQ(o.TradeBonds["A95101 "].Strikes,
              (std::vector<std::string>{"100.00", "101.50", "0.00"}));
    EXPECT_TRUE(o.TradeBonds["A95101 "].Flag);

    // The strike index is a 1-based decimal string, so "2" picks 101.50. GetStrikeRateText passes
    // the strike through FormatStrike-style output, which turns "003.90" into "3.90".
    EXPECT_EQ(o.GetStrikeRate("A95101 ", "2"), "101.50");
    EXPECT_EQ(o.GetStrikeRateText("A96102 ", "1"), "3.90");
    // Index 0, a non-number and index 4 of three strikes all give an empty string. Only the
    // non-number is logged, with the bond and index.
    EXPECT_EQ(o.GetStrikeRate("A95101 ", "0"), "");
    EXPECT_EQ(o.GetStrikeRate("A95101 ", "x"), "");
    EXPECT_EQ(o.GetStrikeRate("A95101 ", "4"), "");
    EXPECT_TRUE(log.has("GetStrikeRate Error BondId=A95101  K-Index =x", 0));
    EXPECT_EQ(o.GetStrikeRate("Z", "1"), "");
    EXPECT_TRUE(log.has(big5("找不到 opt 的 BondID=") + "Z", 0));

    std::vector<std::string> lines;
    // SetStrikeList returns 100.00 and 101.50 here, without the 0.00 strike that GetStrikeList
    // keeps.
    o.SetStrikeList("A95101", lines); // six bytes: padded to the stored ID
    EXPECT_EQ(lines, (std::vector<std::string>{"100.00", "101.50"}));
    o.GetStrikeList("A95101", lines);
    EXPECT_EQ(lines.size(), 3u);
    // An 8-byte ID is refused: the output is emptied and a level-1 line is logged.
    o.SetStrikeList("A95101 X", lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(log.has(big5("Set Strike List BondList Length 不是7"), 1));

    // 0585: 23-29 bond, 30 flag, 31-32 count (2 when no number), 6-byte strikes.
    o.UpdateTradeBond(broadcastRecord("0585", "A99105 Yxx"
                                              "099.50"
                                              "100.00"));
    // A 0585 record for an unknown bond adds it to the table and logs that at level 0.
    EXPECT_TRUE(log.has(big5("Opt C85 更新的債券不存在，新增 ") + "A99105 ", 0));
    EXPECT_EQ(o.TradeBonds["A99105 "].Strikes, (std::vector<std::string>{"099.50", "100.00"}));
    // A known bond has its strikes and flag replaced outright.
    o.UpdateTradeBond(broadcastRecord("0585", "A95101 N01"
                                              "098.00"));
    EXPECT_EQ(o.TradeBonds["A95101 "].Strikes, (std::vector<std::string>{"098.00"}));
    EXPECT_FALSE(o.TradeBonds["A95101 "].Flag);
    // The count is taken relative to this point because earlier steps have already logged level-1
    // lines.
    const int before = log.count(1);
    o.UpdateTradeBond(broadcastRecord("0585", "A95101 N03"
                                              "098.00")); // over-counted
    o.UpdateTradeBond(broadcastRecord("0585", "A95101 N"));
    EXPECT_EQ(log.count(1), before + 2);
    EXPECT_EQ(o.TradeBonds["A95101 "].Strikes, (std::vector<std::string>{"098.00"}));
    // Bonds come out in ascending ID order, including the one added by broadcast.
    o.GetBondList(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"A95101 ", "A96102 ", "A99105 "}));

    // A missing file keeps the three bonds and logs one level-1 line naming the path.
    o.LoadTradeBonds(files.path("none"));
    EXPECT_TRUE(log.has(big5("檔案不存在？BuildTradeBond -> ") + files.path("none"), 1));
    EXPECT_EQ(o.TradeBonds.size(), 3u);
}

TEST(TOpt, BondListSkipsUnknownBondsAndGoesOn)
{
    korztest::TempFiles files;
    const std::string bonds = files.write("bondlist", {bondLine("A95101 ", big5("央債"), 'Y')});
    // Lines starting with "2" give week codes "01" and "04". Z99999 is unknown and skipped, and
    // the load still goes on to A95101.
    const std::string list =
        files.write("bo_list", {"1Z99999 ", "1A95101 ", "201", "204", "0 100000000"});
    TOpt o;
    korztest::LogRecorder log;
    o.LoadBondList(bonds, list);
    EXPECT_EQ(o.ProductCodes, (std::vector<std::string>{"A95101 "}));
    EXPECT_EQ(o.ProductNames, (std::vector<std::string>{big5("央債")}));
    // WhenIssued comes from the flag byte of the listed bond in the bond file.
    EXPECT_EQ(o.WhenIssued, "Y");
    EXPECT_EQ(o.WeekList, (std::vector<std::string>{"01", "04"}));
    EXPECT_EQ(o.UnitValue, 100000000);
    EXPECT_TRUE(log.has("OPt Unit=100000000", 0));
    EXPECT_TRUE(log.has("Opt WhenIssue=Y", 0));
    std::vector<std::string> weeks;
    o.GetWeekList(weeks);
    // Each week code is followed by the Big5 word for week.
    EXPECT_EQ(weeks, (std::vector<std::string>{"01" + big5("週"), "04" + big5("週")}));
    o.LoadBondList(bonds, list); // a second load does not grow WhenIssued
    EXPECT_EQ(o.WhenIssued, "Y");
}

TEST(TOpt, QuoteBookBestAndDepthLines)
{
    korztest::TempFiles files;
    TOpt o;
    loadTradeBonds(o, files);
    const std::string b = bookEntry("Q0001", "12.5000"), s = bookEntry("Q0002", "13.0000");
    // 24-30 bond, 31-32 tenor, 33-34 strike index, 35 C/P, 36 side, 37 count.
    o.UpdateQuoteBook(broadcastRecord("0573", "XA95101 0102CB1" + b));
    o.UpdateQuoteBook(broadcastRecord("0573", "XA95101 0102PS1" + s));
    // Strike index 01 of A96102 is 3.90, so this quote lands in a second node.
    o.UpdateQuoteBook(broadcastRecord("0573", "XA96102 0101CB1" + b));
    korztest::LogRecorder log;
    o.UpdateQuoteBook(broadcastRecord("0573", "XA95101 0109CB1" + b)); // no 9th strike: dropped
    EXPECT_TRUE(log.has(big5("未建立本債券可交易,略過 ") + "A95101 ", 0));
    o.UpdateQuoteBook(broadcastRecord("0573", "XA95101 0102CB2" + b)); // over-counted
    // The dropped record logs only at level 0, so the single level-1 line is the over-counted
    // record's.
    EXPECT_EQ(log.count(1), 1);

    std::vector<std::string> lines;
    // The 15-byte mask covers bond (7), tenor (2) and strike (6), and "?" matches any byte. Each
    // line is the key plus call buy, call sell, put buy and put sell, so 15 + 80 = 95 bytes.
    o.GetBestQuotes("A95101 ????????", &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "A95101 01101.50" + b + kBlank20 + kBlank20 + s);
    EXPECT_EQ(lines[0].size(), 95u);
    // An all-"?" mask matches both nodes, the one for A95101 and the one for A96102.
    o.GetBestQuotes("???????????????", &lines);
    EXPECT_EQ(lines.size(), 2u);
    o.GetBestQuotes("A95101 0110150", &lines); // 14-byte mask matches nothing
    EXPECT_TRUE(lines.empty());

    o.GetQuoteDepth("A95101 ", "01", "101.50", &lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "A95101 01101.50" + b + kBlank20 + kBlank20 + s);
    EXPECT_EQ(lines[1], "A95101 01101.50" + std::string(80, ' '));
    o.GetQuoteDepth("A95101 ", "01", &lines, "101.50"); // the desks' argument order
    EXPECT_EQ(lines.size(), 6u);

    // The all-quotes file: 1-7 bond, 8-9 tenor, 10-11 strike index, 12 C/P.
    o.LoadAllQuotes(files.write("optq", {"A95101 0101P" + b + s, "A95101 01"}));
    ASSERT_EQ(o.QuoteNodes.Count(), 1);
    EXPECT_EQ(o.QuoteNodes[0].JoinedKey(), "A95101 01100.00P");
    double v = 13.1;
    // A buy volatility must not exceed the best sell, 13.0 here, and a refused value is set to it.
    EXPECT_FALSE(o.IsValidBuyPrice("A95101 01100.00P", v)); // volatility above best sell
    EXPECT_DOUBLE_EQ(v, 13.0);
}

TEST(TOpt, FormatStrikeAndMatchMask)
{
    // Output has two decimals without leading zeros. A non-number gives "0.00", and "-1.5" comes
    // back unchanged.
    EXPECT_EQ(FormatStrike("101.5"), "101.50");
    EXPECT_EQ(FormatStrike("0.5"), "0.50");
    EXPECT_EQ(FormatStrike("003.90"), "3.90");
    EXPECT_EQ(FormatStrike("abc"), "0.00");
    EXPECT_EQ(FormatStrike("-1.5"), "-1.5");
    // Mask and text must have equal length, "?" matches any byte, and two empty strings match.
    EXPECT_TRUE(MatchMask("A95101 01101.50", "A95101 ????????"));
    EXPECT_FALSE(MatchMask("A95101 01101.50", "A95101 0110150"));
    EXPECT_FALSE(MatchMask("A95101 01101.50", "B95101 ????????"));
    EXPECT_TRUE(MatchMask("", ""));
}
