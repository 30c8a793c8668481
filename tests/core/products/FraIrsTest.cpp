/*
 * Tests TFra, TIrs and the rate-index lookup. It covers product list files with a unit-value line,
 * 0513, 0533 and 0543 broadcasts into quote nodes keyed by contract or tenor and set plus rate
 * index, quote files, fixed-width best and depth lines filtered by rate index, and price checks
 * that overwrite the caller's rate with the best opposite quote on refusal. GetRateIndexName and
 * GetRateIndexCode read the global RateIndexList pointer. The last test sets it to a local list
 * and resets it to null before the list goes out of scope.
 */
#include "CoreTestSupport.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TRateIndexList.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

TEST(TFra, ContractNamesAndCodes)
{
    // The two-digit month pair becomes a five-byte name: the first number right-aligned in two
    // bytes, the second left-aligned, so "0103" gives " 1x3 ". Non-digits read as 0.
    EXPECT_EQ(TFra::ContractName("0103"), " 1x3 ");
    EXPECT_EQ(TFra::ContractName("1224"), "12x24");
    EXPECT_EQ(TFra::ContractName("0612"), " 6x12");
    EXPECT_EQ(TFra::ContractName("xx03"), " 0x3 ");
    // The reverse direction zero-pads each side to two digits. A string without "x" is returned as
    // is, and a side that does not parse as a whole, such as "6 ", gives "".
    EXPECT_EQ(TFra::ContractCodeOf("3x6"), "0306");
    EXPECT_EQ(TFra::ContractCodeOf("12x24"), "1224");
    EXPECT_EQ(TFra::ContractCodeOf("0306"), "0306"); // no "x": unchanged
    EXPECT_EQ(TFra::ContractCodeOf("3x6 "), "");     // trailing blank: no number
    EXPECT_EQ(TFra::ContractCodeOf("ax6"), "");
    EXPECT_EQ(TFra::ContractCodeOf("x"), "");
}

TEST(TFra, ProductListFile)
{
    korztest::TempFiles files;
    // "1" plus a code names a contract and "0" plus a number sets the unit, with its trailing
    // blank tolerated. The empty and "9" lines are skipped silently, and the bare "1" is logged at
    // level 1.
    const std::string path =
        files.write("Fra_List", {"10103", "10612", "", "9ignored", "1", "0 5000 "});
    TFra f;
    // Loading replaces the lists, so the stale entry goes.
    f.ProductCodes = {"stale"};
    korztest::LogRecorder log;
    f.LoadProductList(path);
    EXPECT_EQ(f.ProductCodes, (std::vector<std::string>{"0103", "0612"}));
    EXPECT_EQ(f.ProductKeys, (std::vector<std::string>{"0103", "0612"}));
    EXPECT_EQ(f.ProductNames, (std::vector<std::string>{"1x3", "6x12"}));
    EXPECT_EQ(f.UnitValue, 5000);
    EXPECT_TRUE(log.has("Fra UnitValue =5000", 0));
    EXPECT_EQ(log.count(1), 1); // the short "1" line
    std::vector<std::string> names;
    f.GetContractNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"1x3", "6x12"}));
    // The index is 0-based, and past the end it gives "".
    EXPECT_EQ(f.GetContractCode(1), "0612");
    EXPECT_EQ(f.GetContractCode(2), "");
    // A missing FRA list empties the product lists, unlike TIrs, which keeps them.
    f.LoadProductList(files.path("none")); // a missing list empties the lists
    EXPECT_TRUE(f.ProductCodes.empty());
}

TEST(TFra, QuoteBookBroadcasts)
{
    TFra f;
    const std::string e1 = bookEntry("Q0001", "2.5000"), e2 = bookEntry("Q0002", "2.4000");
    // 24-27 contract, 28 side, 29-30 rate index, 31 count, entries from 32.
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306B012" + e1 + e2));
    // The first record for a contract and rate index creates the node, and only the side written
    // is flagged as updated.
    ASSERT_EQ(f.FraQuoteNodes.size(), 1u);
    TFraQNode &n = *f.FraQuoteNodes[0];
    EXPECT_EQ(n.Key1, "0306");
    EXPECT_EQ(n.RateIndex, "01");
    EXPECT_EQ(n.BuyList, (std::vector<std::string>{e1, e2}));
    EXPECT_TRUE(n.BuyUpdated);
    EXPECT_FALSE(n.SellUpdated);
    // Entries are trimmed.
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306S011" + std::string("  ") + e1.substr(0, 18)));
    EXPECT_EQ(n.SellList, (std::vector<std::string>{e1.substr(0, 18)}));
    // Any side byte but "B" is the sell side; count 0 empties it.
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306x010"));
    EXPECT_TRUE(n.SellList.empty());
    // A count that is no digit counts as 0.
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306B01?" + e1));
    EXPECT_TRUE(n.BuyList.empty());

    korztest::LogRecorder log;
    // Reset to one entry so the next three records can be seen to change nothing.
    n.BuyList = {e1};
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306B013" + e1 + e2)); // promises 3, holds 2
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306B01"));            // no count byte
    f.UpdateQuoteBook("0513");
    EXPECT_EQ(log.count(1), 3);
    EXPECT_EQ(n.BuyList, (std::vector<std::string>{e1}));
    // Rejected records create no node.
    EXPECT_EQ(f.FraQuoteNodes.size(), 1u);
}

TEST(TFra, QuoteFileBestAndDepthLinesByteExact)
{
    korztest::TempFiles files;
    const std::string b1 = bookEntry("Q0001", "2.5000"), s1 = bookEntry("Q0002", "2.7000"),
                      b2 = bookEntry("Q0003", "2.4000");
    // Each line holds rate index (2), contract (4), a buy entry and a sell entry, and a repeated
    // key adds the next depth level. The 0912 line is 26 bytes and is logged, and 0912 is not a
    // product here either.
    const std::string path =
        files.write("fraq", {"010306" + b1 + s1, "010306" + b2 + kBlank20, "020306" + b1 + s1,
                             "010609" + kBlank20 + kBlank20, "010912" + b1});
    TFra f;
    f.ProductCodes = {"0306", "0609", "1215"};
    korztest::LogRecorder log;
    f.LoadQuoteFile(path);
    EXPECT_EQ(log.count(1), 1); // the 26-byte line
    std::vector<std::string> lines{"kept"};
    // Unlike TFor and TIrs, this appends to the output. Each line is contract + best buy + best
    // sell = 44 bytes, and 0609, whose entries are both blank, gives no line.
    f.GetBestQuotes(&lines, "01");
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "0306" + b1 + s1}));
    // A null output list is accepted.
    f.GetBestQuotes(nullptr, "01");

    // Depth replaces the output and gives one line per level present, two here, rather than a
    // fixed six.
    f.GetQuoteDepth(0, &lines, "01");
    EXPECT_EQ(lines, (std::vector<std::string>{"0306" + b1 + s1, "0306" + b2 + kBlank20}));
    for (const auto &l : lines)
        EXPECT_EQ(l.size(), 44u);
    // A contract without quotes in the index: an empty node, no line.
    const size_t before = f.FraQuoteNodes.size();
    // Product 1215 has no quotes, so it gets no line, but an empty node is created for it.
    f.GetQuoteDepth(2, &lines, "01");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(f.FraQuoteNodes.size(), before + 1);
    lines = {"kept"};
    // Index 3 is past the list, so the output is left untouched.
    f.GetQuoteDepth(3, &lines, "01"); // outside the list
    EXPECT_EQ(lines, (std::vector<std::string>{"kept"}));

    // A missing quote file is logged at level 0 and the nodes are kept.
    f.LoadQuoteFile(files.path("missing"));
    EXPECT_TRUE(log.has("Fra Build All Quote, File not Exist->" + files.path("missing"), 0));
    EXPECT_EQ(f.FraQuoteNodes.size(), before + 1);
}

TEST(TFra, IndexPriceChecks)
{
    TFra f;
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306S011" + bookEntry("Q0001", "2.5000")));
    f.UpdateQuoteBook(broadcastRecord("0513", "X0306B011" + bookEntry("Q0002", "2.3000")));
    double rate = 2.5;
    // The contract may be named as "3x6" or "0306". A buy rate passes when it is at most the best
    // sell, 2.5, and a refused rate is set to that value.
    EXPECT_TRUE(f.IsValidIndexBuyPrice("3x6", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 2.5);
    rate = 2.6;
    EXPECT_FALSE(f.IsValidIndexBuyPrice("0306", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 2.5);
    rate = 2.2;
    // A sell rate below the best buy is refused and raised to 2.3.
    EXPECT_FALSE(f.IsValidIndexSellPrice("3x6", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 2.3);
    rate = 2.2;
    EXPECT_TRUE(f.IsValidIndexSellPrice("3x6", rate, "02")); // other index: no quotes
    EXPECT_DOUBLE_EQ(rate, 2.2);
    // A malformed name is refused, not thrown.
    korztest::LogRecorder log;
    rate = 2.2;
    // The name does not convert to a code, so the check returns false with the rate untouched and
    // writes one level-1 line.
    EXPECT_FALSE(f.IsValidIndexBuyPrice("3x6 ", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 2.2);
    EXPECT_EQ(log.count(1), 1);
}

TEST(TIrs, ProductListAndQuoteFiles)
{
    korztest::TempFiles files;
    TIrs irs;
    irs.ProductCodes = {"kept"};
    // A missing IRS list leaves the codes as they were.
    irs.LoadProductList(files.path("missing"));
    EXPECT_EQ(irs.ProductCodes, (std::vector<std::string>{"kept"}));
    irs.LoadProductList(files.write("Irs_List", {"102", "105", "0 100", "1"}));
    // The "1" prefix is dropped, giving tenor codes. Each name is the number without its leading
    // zero, followed by a blank and the Big5 word for year.
    EXPECT_EQ(irs.ProductCodes, (std::vector<std::string>{"02", "05"}));
    EXPECT_EQ(irs.ProductNames, (std::vector<std::string>{"2" + big5(" 年"), "5" + big5(" 年")}));
    EXPECT_EQ(irs.UnitValue, 0);

    const std::string b = bookEntry("Q0001", "1.5000"), s = bookEntry("Q0002", "1.7000");
    // Each line holds rate index, tenor and set, then buy and sell. The third line repeats key
    // 0505, so its buy entry s becomes the second level. Node 0 is 0203 although it was read
    // second, so nodes come out ordered by key.
    irs.LoadAllQuotes(files.write("irsq", {"010505" + b + s, "010203" + b + s, "010505" + s + b}));
    ASSERT_EQ(irs.QuoteNodes.Count(), 2);
    EXPECT_EQ(irs.QuoteNodes[0].JoinedKey(), "0203");
    EXPECT_EQ(irs.QuoteNodes[1].BuyList, (std::vector<std::string>{b, s}));

    // Public entries are 8 bytes with their trailing blank kept, and the four-byte line adds no
    // node.
    irs.LoadPublicQuotes(files.write("pub", {"010503"
                                             "1.50000 "
                                             "1.70000 ",
                                             "0105"}));
    ASSERT_EQ(irs.PublicQuoteNodes.Count(), 1);
    EXPECT_EQ(irs.PublicQuoteNodes[0].SellList, (std::vector<std::string>{"1.70000 "}));
}

TEST(TIrs, BroadcastsBestAndDepthLines)
{
    TIrs irs;
    irs.ProductCodes = {"02", "05", "07"};
    const std::string b = bookEntry("Q0001", "1.5000"), s = bookEntry("Q0002", "1.7000");
    // 24-25 tenor, 26-27 set, 28 side, 29-30 index, 31 count, from 32.
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0505B011" + b));
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0505S011" + s));
    // IRS entries are stored untrimmed, unlike FRA.
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0203B012" + b + "  untrimmed entry   "));
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0203B021" + b)); // another rate index
    std::vector<std::string> lines{"dropped"};
    // The output is cleared first. Products 02 and 05 have nodes at index 01, while 07 has none
    // and gets no line. Each line is the tenor plus four 20-byte fields: a set-03 node fills bytes
    // 3-42 and a set-05 node bytes 43-82.
    irs.GetBestQuotes(&lines, "01");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "02" + b + kBlank20 + kBlank20 + kBlank20);
    // Set "05" only: bytes 3-42 blank.
    EXPECT_EQ(lines[1], "05" + kBlank20 + kBlank20 + b + s);

    // Depth gives six lines per product, where line i holds entry i of each list, untrimmed.
    irs.GetQuoteDepth(0, &lines, "01");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "02" + b + std::string(60, ' '));
    EXPECT_EQ(lines[1], "02" + std::string("  untrimmed entry   ") + std::string(60, ' '));
    EXPECT_EQ(lines[5], "02" + std::string(80, ' '));
    // Product 07 has no node in either set.
    irs.GetQuoteDepth(2, &lines, "01"); // no node of either set
    EXPECT_TRUE(lines.empty());

    // Public book: 8-byte entries.
    irs.UpdatePublicQuoteBook(broadcastRecord("0543", "X0503B012"
                                                      "1.50000 1.49000 "));
    // Public depth lines are the tenor plus four 8-byte fields. Key 0503 puts its buy entries in
    // the first field, so each line is 2 + 32 bytes.
    irs.GetPublicQuoteDepth(1, &lines, "01");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "05"
                        "1.50000 " +
                            std::string(24, ' '));
    EXPECT_EQ(lines[1], "05"
                        "1.49000 " +
                            std::string(24, ' '));

    korztest::LogRecorder log;
    irs.UpdatePublicQuoteBook(broadcastRecord("0543", "X0503B013"
                                                      "1.50000 1.49000 "));
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0505B01"));
    // Both malformed records are logged at level 1, and the public book keeps its second level.
    EXPECT_EQ(log.count(1), 2);
    irs.GetPublicQuoteDepth(1, &lines, "01");
    EXPECT_EQ(lines[1], "05"
                        "1.49000 " +
                            std::string(24, ' '));
}

TEST(TIrs, IndexPriceChecks)
{
    TIrs irs;
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0505S011" + bookEntry("Q0001", "1.7000")));
    irs.UpdateQuoteBook(broadcastRecord("0533", "X0505B021" + bookEntry("Q0002", "abc")));
    korztest::LogRecorder log;
    double rate = 1.7;
    // A buy rate may equal the best sell but not exceed it, and a refused rate is set to 1.7.
    EXPECT_TRUE(irs.IsValidIndexBuyPrice("0505", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 1.7);
    rate = 1.8;
    EXPECT_FALSE(irs.IsValidIndexBuyPrice("0505", rate, "01"));
    EXPECT_DOUBLE_EQ(rate, 1.7);
    rate = 1.0;
    // The best buy at index 02 does not parse, so the sell check fails and leaves the rate as it
    // was.
    EXPECT_FALSE(irs.IsValidIndexSellPrice("0505", rate, "02")); // best is no number
    EXPECT_DOUBLE_EQ(rate, 1.0);
    rate = 1.0;
    // Index 01 has no buy side, so any sell rate passes.
    EXPECT_TRUE(irs.IsValidIndexSellPrice("0505", rate, "01")); // no buy side
    EXPECT_TRUE(log.has("Is Valid Buy Price Result := False", 0));
    EXPECT_TRUE(log.has("Is Valid Sell Price Result := True", 0));
}

TEST(RateIndexList, NamesAndCodes)
{
    // With no list installed, the name lookup returns "-999".
    EXPECT_EQ(GetRateIndexName("01"), "-999"); // no list yet
    TRateIndexList list;
    RateIndexList = &list;
    EXPECT_EQ(GetRateIndexName("01"), "-999"); // empty
    list.Add("02", "Taibir02");
    // The code is trimmed to "01" and the name ends at the embedded NUL.
    list.Add(" 01 ", std::string("Taibor\0xx", 9));
    list.Add("01", "Again");
    list.Add("03", big5("一二三四五六七八")); // 16 bytes, cut to 15
    // The second "01" is not added, so the first name is kept. list[0] is "01" although "02" was
    // added first, so entries are held in code order.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].Code, "01");
    EXPECT_EQ(GetRateIndexName("01"), "Taibor");
    // A 16-byte Big5 name is cut to 15 bytes, and an unknown code gives "-9999".
    EXPECT_EQ(GetRateIndexName("03").size(), 15u);
    EXPECT_EQ(GetRateIndexName("09"), "-9999");
    EXPECT_EQ(GetRateIndexCode("Taibir02"), "02");
    // The reverse lookup needs an exact, case-sensitive name. Clearing the pointer makes it return
    // "-999" again.
    EXPECT_EQ(GetRateIndexCode("taibir02"), "-9999");
    RateIndexList = nullptr;
    EXPECT_EQ(GetRateIndexCode("Taibir02"), "-999");
}
