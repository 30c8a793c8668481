// korzgw's day of deals: a deal made gives each party his deal line (0522;
// IRS 0542, bond forward 0562, bond option 0582) and lowers his quota's
// remaining amount; the deal query (0520; IRS 0540, bond forward 0560, bond
// option 0580) is answered with 0521 (0541, 0561, 0581) and a file of the
// lines the user may read; the sample deals are the first of the day; a
// trade on the FRA board goes through it.
#include "exchange/markets/DealFile.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/OptionPricing.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"
#include "stores/MemberFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;

namespace
{

GatewayData dealMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // FRA, bond forwards, bond options, then the IRS tenor bands.
    const std::vector<std::string> quotas{"500000", "200000", "50000",  "100000", "200000",
                                          "300000", "400000", "500000", "600000"};
    GatewayUser alice{"alice", "pw1", "0001", false, 'N', "15", "Alice", "10001", quotas};
    GatewayUser dave{"dave", "pw4", "0001", false, 'N', "131087", "Dave", "10002"};
    GatewayUser bob{"bob", "pw2", "0002", false, 'N', "15", "Bob", "20001"};
    GatewayUser carol{"carol", "pw3", "0003", false, 'N', "15", "Carol", "30001"};
    for (const GatewayUser &u : {alice, dave, bob, carol})
        d.addUser(u);
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

std::vector<std::string> crlfLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

class DealFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        login("T4", "dave", "pw4", "0001");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // Alice (her quote Q0001, book ticket 00042) buys 5 at 1.85 from Bob
    // (trade ticket T0007), who sees her firm.
    Deal aliceBuysFromBob() const
    {
        Deal d;
        d.buyer = {"alice", "0001", "Q0001", "0001", "00042"};
        d.seller = {"bob", "0002", "T0007"};
        d.index = "01";
        d.key = {"0306"};
        d.rate = 18500;
        d.quantity = 5;
        d.time = kTime;
        return d;
    }

    // Alice (her quote Q0001, book ticket 00042) buys a two-year swap of
    // 3 億 (one unit of the 3億 set) at 1.75 from Bob (trade ticket T0007),
    // who sees her firm.
    Deal aliceSwapsWithBob() const
    {
        Deal d;
        d.buyer = {"alice", "0001", "Q0001", "0001", "00042"};
        d.seller = {"bob", "0002", "T0007"};
        d.index = "01";
        d.key = {"02", "03"};
        d.quantity = 1;
        d.rate = 17500;
        d.date = "20260305";
        d.time = kTime;
        return d;
    }
    // The quota of this index (0-8) in a user's line of the "022" file and
    // what remains of it.
    std::string quotaPair(const std::string &user, size_t index) const
    {
        const std::vector<std::string> lines =
            crlfLines(quotaList(logic.data(), *logic.data().findUser(user)));
        for (const std::string &l : lines)
            if (l.compare(9, user.size(), user) == 0)
                return l.substr(27 + 24 * index, 24);
        return std::string();
    }

    korztest::Exchange exchange{dealMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    DealFile &deals = exchange.deals();
    FileCatalog *catalog = &exchange.catalog();
};

TEST_F(DealFileTest, ADealGivesEachPartyHisLineAndLowersHisQuota)
{
    std::vector<Envelope> out;
    deals.dealMade(kFraDeals, aliceBuysFromBob(), false, out);
    const std::string aliceLine = "0001Q0001Alice     " + std::string(8, ' ') + kTime +
                                  "  0306B   " + "001.8500   5.00 0002" + std::string(10, ' ') +
                                  "T0007000001" + pad("01", 15);
    const std::string bobLine = "0002T0007Bob       " + std::string(8, ' ') + kTime + "  0306S   " +
                                "001.8500   5.00 0001" + std::string(10, ' ') + "00042000001" +
                                pad("01", 15);
    ASSERT_EQ(aliceLine.size(), 99u);
    EXPECT_EQ(out, (std::vector<Envelope>{{"T1", "052200000000" + kTime + "0000" + aliceLine},
                                          {"T2", "052200000000" + kTime + "0000" + bobLine}}));

    // The seller first when he owned the quote; the next deal has the next number.
    out.clear();
    deals.dealMade(kFraDeals, aliceBuysFromBob(), true, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].terminal, "T2");
    EXPECT_EQ(out[0].record.substr(22 + 78, 6), "000002");

    // Two deals of 5 億元 used 100 000 of Alice's 500 000 (units of 10 000 yuan).
    EXPECT_EQ(quotaPair("alice", 0), "000000500000000000400000");
    EXPECT_EQ(quotaPair("alice", 1), "000000200000000000200000");
    // Dave has no quotas: his line holds zeros.
    EXPECT_EQ(quotaPair("dave", 0), std::string(24, '0'));
}

// The quota's remaining amount (units of 10 000 yuan) falls by the exact
// amount of each deal, an inquiry deal's tenths included.
TEST_F(DealFileTest, AQuotaFallsByTheExactAmount)
{
    struct Case {
        double quantity;
        const char *notional;
        long long units;
    } cases[] = {{2.5, "   2.50", 25000},
                 {0.5, "   0.50", 5000},
                 {10, "  10.00", 100000},
                 {33.3, "  33.30", 333000}};
    auto remaining = [this] {
        const std::vector<std::string> quota =
            crlfLines(quotaList(logic.data(), *logic.data().findUser("alice")));
        return quota.empty() ? -1LL : std::atoll(quota[0].substr(39, 12).c_str());
    };
    long long left = 500000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notional);
        Deal d = aliceBuysFromBob();
        d.quantity = c.quantity;
        std::vector<Envelope> out;
        deals.dealMade(kFraDeals, d, false, out);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(22 + 51, 7), c.notional);
        left -= c.units;
        EXPECT_EQ(remaining(), left);
    }
}

TEST_F(DealFileTest, TheDealQueryAnswersWithTheLinesTheUserMayRead)
{
    std::vector<Envelope> out;
    deals.dealMade(kFraDeals, aliceBuysFromBob(), false, out);
    struct Case {
        const char *terminal, *user, *key, *error;
        int lines;
    } cases[] = {
        {"T1", "alice", "000110001", "0000", 1}, // his own
        {"T1", "alice", "0001?????", "0002", 0}, // the firm's: not without the right
        {"T1", "alice", "000210001", "0002", 0}, // another firm
        {"T4", "dave", "0001?????", "0000", 1},  // deal reports: the firm's traders
        {"T4", "dave", "????10001", "0000", 1},  // the whole company is his firm
        {"T4", "dave", "000110002", "0001", 0},  // nothing today
        {"T2", "bob", "000220001", "0000", 1},
    };
    for (const Case &c : cases) {
        out = logic.receive(c.terminal, "052000000003" + kTime + "0000" + c.key);
        ASSERT_EQ(out.size(), 1u) << c.user << c.key;
        EXPECT_EQ(out[0].record, "052100000003" + kTime + c.error +
                                     (std::string(c.error) == "0000" ? "520" : "   "))
            << c.user << c.key;
        if (c.lines == 0)
            continue;
        std::string bytes;
        ASSERT_EQ(std::string(catalog->download("520", c.user, bytes)), "0000");
        const std::vector<std::string> lines = crlfLines(bytes);
        ASSERT_EQ(int(lines.size()), c.lines) << c.user << c.key;
        EXPECT_EQ(lines[0].substr(40 - 1, 1), std::string(c.user) == "bob" ? "S" : "B");
    }
    // A query that is not 31 characters.
    out = logic.receive("T1", "052000000003" + kTime + "000000011000");
    EXPECT_EQ(out[0].record.substr(18, 7), "0003   ");
}

TEST_F(DealFileTest, ATradeOnTheBoardIsADealOfTheDay)
{
    QuoteMarket &fra = exchange.market(kFraDesk);
    logic.receive("T1", "100100000001" + kTime + "0000N00001Q00010306B005001.8500N00001000");
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    const std::string ticket = fra.side("01", "0306", 'B').front().bookTicket;
    std::vector<Envelope> out = logic.receive("T2", "120100000007" + kTime + "0000N00042T0007" +
                                                        pad(ticket, 5) + "001.8500002");
    std::string bobsOwn;
    for (const Envelope &e : out)
        if (e.terminal == "T2" && e.record.compare(0, 4, "0522") == 0)
            bobsOwn = e.record;
    ASSERT_FALSE(bobsOwn.empty());
    out = logic.receive("T2", "052000000003" + kTime + "0000" + "000220001");
    ASSERT_EQ(out[0].record.substr(18, 7), "0000520");
    std::string bytes;
    ASSERT_EQ(std::string(catalog->download("520", "bob", bytes)), "0000");
    EXPECT_EQ(bytes, bobsOwn.substr(22) + "\r\n");
}

TEST_F(DealFileTest, TheSampleDealsAreTheFirstOfTheDay)
{
    korztest::Exchange sample{korztest::exchangeOptions(&nineThirty)};
    DealFile &sampleDeals = sample.deals();
    std::string code;
    const std::vector<std::string> lines =
        crlfLines(sampleDeals.query(kFraDeals, "dealer1", "000110001", code));
    EXPECT_EQ(code, "0000");
    ASSERT_EQ(lines.size(), 2u);
    // The rate index by its name; dealer1 bought the first deal and sold the third.
    EXPECT_EQ(lines[0].substr(84, 15), pad("Taibor", 15));
    EXPECT_EQ(lines[0].substr(35, 5), "0306B");
    EXPECT_EQ(lines[1].substr(35, 5), "0609S");
    EXPECT_EQ(lines[1].substr(78, 6), "000003");
    // The next deal goes on from the samples' numbers.
    std::vector<Envelope> out;
    Deal d;
    d.buyer = {"dealer2", "0002", "T0009"};
    d.seller = {"", "0004", "Q0001"};
    d.index = "01";
    d.key = {"0306"};
    d.quantity = 1;
    d.time = kTime;
    sampleDeals.dealMade(kFraDeals, d, false, out);
    EXPECT_TRUE(out.empty()); // dealer2 is not logged in
    const std::vector<std::string> his =
        crlfLines(sampleDeals.query(kFraDeals, "dealer2", "000220001", code));
    ASSERT_EQ(his.size(), 3u);
    // The sample's two IRS deals took the numbers 5 and 6 and its bond
    // forward deal 7: one numbering for every desk.
    EXPECT_EQ(his[2].substr(78, 6), "000008");
}

// The sample deals' own tickets are none that the day's trades and quotes
// take: on every desk whose sample deals are deals of the day, two traders
// of the sample deals whose first nine trades and quotes of the day deal
// find each of their own tickets once in their deal query.
TEST_F(DealFileTest, TheSampleDealsOwnTicketsAreNoneTheDaysTradesTake)
{
    korztest::Exchange sample{korztest::exchangeOptions(&nineThirty)};
    DealFile &deals = sample.deals();
    const char *const traders[][3] = {{"dealer1", "0001", "000110001"},
                                      {"dealer2", "0002", "000220001"}};
    for (const DealDesk *desk : {&kFraDeals, &kIrsDeals, &kForDeals, &kOptDeals}) {
        // The bond option sample deal is only a line of the day's deals file.
        if (!desk->sample)
            continue;
        SCOPED_TRACE(desk->name);
        ASSERT_FALSE(deals.deals(*desk).empty());
        const Deal terms = deals.deals(*desk).front().deal;
        for (int n = 1; n <= 9; ++n)
            for (int taker = 0; taker < 2; ++taker) {
                const auto &t = traders[taker], &o = traders[1 - taker];
                Deal d = terms;
                const std::string number = zeroPadded(n, 4);
                d.buyer = {t[0], t[1], "T" + number};
                d.seller = {o[0], o[1], "Q" + number};
                std::vector<Envelope> out;
                ASSERT_GT(deals.dealMade(*desk, d, false, out), 0);
            }
        for (const auto &t : traders) {
            std::string code;
            const std::vector<std::string> lines = crlfLines(deals.query(*desk, t[0], t[2], code));
            ASSERT_GE(lines.size(), 18u) << t[0];
            std::set<std::string> own;
            for (const std::string &l : lines)
                EXPECT_TRUE(own.insert(l.substr(4, 5)).second) << t[0] << ": " << l;
        }
    }
}

TEST_F(DealFileTest, AnIrsDealGivesEachPartyHisLineAndLowersTheQuotaOfItsTenor)
{
    std::vector<Envelope> out;
    deals.dealMade(kIrsDeals, aliceSwapsWithBob(), false, out);
    const std::string aliceLine = "0001Q0001Alice     " + std::string(8, ' ') + kTime + "  " +
                                  "020020280305B   001.7500   3.00 0002" + std::string(10, ' ') +
                                  "T0007000001" + pad("01", 15);
    const std::string bobLine = "0002T0007Bob       " + std::string(8, ' ') + kTime + "  " +
                                "020020280305S   001.7500   3.00 0001" + std::string(10, ' ') +
                                "00042000001" + pad("01", 15);
    ASSERT_EQ(aliceLine.size(), 107u);
    EXPECT_EQ(out, (std::vector<Envelope>{{"T1", "054200000000" + kTime + "0000" + aliceLine},
                                          {"T2", "054200000000" + kTime + "0000" + bobLine}}));

    // The tenor's band of the nine quotas: GetQuota 3 (一年期) to 8 (五年以上),
    // by the tenor's whole years.
    struct Case {
        const char *tenor;
        size_t quota;
    } cases[] = {{"0006", 3}, {"0100", 3}, {"0103", 3}, {"0200", 4}, {"0409", 6},
                 {"0500", 7}, {"0503", 7}, {"0600", 8}, {"1000", 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tenor);
        const std::string before = quotaPair("alice", c.quota);
        // An inquiry's deal: no quote set, the amount in 億.
        Deal d = aliceSwapsWithBob();
        d.key[0] = c.tenor;
        d.key[1].clear();
        d.quantity = 2.5;
        out.clear();
        deals.dealMade(kIrsDeals, d, false, out);
        EXPECT_EQ(irsQuotaBand(c.tenor), c.quota);
        // 2.5 億 is 25 000 of the remaining amount; the quota stays.
        const std::string after = quotaPair("alice", c.quota);
        EXPECT_EQ(after.substr(0, 12), before.substr(0, 12));
        EXPECT_EQ(std::atoll(after.substr(12).c_str()),
                  std::atoll(before.substr(12).c_str()) - 25000);
        EXPECT_EQ(quotaPair("alice", 0), "000000500000000000500000"); // FRA's untouched
    }
}

TEST_F(DealFileTest, TheIrsDealQueryAnswersWithTheLinesTheUserMayRead)
{
    std::vector<Envelope> out;
    deals.dealMade(kIrsDeals, aliceSwapsWithBob(), false, out);
    // A FRA deal of the day stays out of the IRS file, and the other way round.
    deals.dealMade(kFraDeals, aliceBuysFromBob(), false, out);
    struct Case {
        const char *terminal, *user, *key, *error;
        int lines;
    } cases[] = {
        {"T1", "alice", "000110001", "0000", 1}, // his own
        {"T1", "alice", "0001?????", "0002", 0}, // the firm's: not without the right
        {"T1", "alice", "000210001", "0002", 0}, // another firm
        {"T1", "alice", "000210002", "0002", 0}, // another firm's trader of her number
        {"T4", "dave", "0001?????", "0000", 1},  // deal reports: the firm's traders
        {"T4", "dave", "????10001", "0000", 1},  // the whole company is his firm
        {"T4", "dave", "????????\?", "0000", 1}, // all of them
        {"T4", "dave", "000110002", "0001", 0},  // nothing today
        {"T2", "bob", "000220001", "0000", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.key);
        out = logic.receive(c.terminal, "054000000003" + kTime + "0000" + c.key);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record, "054100000003" + kTime + c.error +
                                     (std::string(c.error) == "0000" ? "540" : "   "));
        if (c.lines == 0)
            continue;
        std::string bytes;
        ASSERT_EQ(std::string(catalog->download("540", c.user, bytes)), "0000");
        const std::vector<std::string> lines = crlfLines(bytes);
        ASSERT_EQ(int(lines.size()), c.lines);
        EXPECT_EQ(lines[0].size(), 107u);
        EXPECT_EQ(lines[0].substr(48 - 1, 1), std::string(c.user) == "bob" ? "S" : "B");
        EXPECT_EQ(lines[0].substr(36 - 1, 4), "0200");
    }
    // The FRA query still finds only the FRA deal.
    std::string code;
    ASSERT_EQ(crlfLines(deals.query(kFraDeals, "alice", "000110001", code)).size(), 1u);
    EXPECT_EQ(crlfLines(deals.query(kFraDeals, "alice", "000110001", code))[0].size(), 99u);
    // A query that is not 31 characters, and one of a user korzgw lost.
    out = logic.receive("T1", "054000000003" + kTime + "000000011000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 7), "0003   ");
    EXPECT_EQ(deals.query(kIrsDeals, "nobody", "000110001", code), "");
    EXPECT_EQ(code, "0003");
}

TEST_F(DealFileTest, TheSampleIrsDealsAreTheFirstOfTheDayWithTheirTraders)
{
    korztest::Exchange sample{korztest::exchangeOptions(&nineThirty)};
    DealFile &sampleDeals = sample.deals();
    std::string code;
    // dealer1 bought the five-year swap of 3億 (set 03, one lot) from firm 0004.
    const std::vector<std::string> lines =
        crlfLines(sampleDeals.query(kIrsDeals, "dealer1", "000110001", code));
    EXPECT_EQ(code, "0000");
    ASSERT_EQ(lines.size(), 1u);
    const std::string &l = lines[0];
    ASSERT_EQ(l.size(), 107u);
    EXPECT_EQ(l.substr(0, 9), "0001S0005");
    EXPECT_EQ(l.substr(27, 6), "094530");
    // Dealt today (the test's clock, 2000-01-01) for five years.
    EXPECT_EQ(sample.logic().today(), "20000101");
    EXPECT_EQ(l.substr(35, 13), "050020050101B");
    EXPECT_EQ(l.substr(51, 20), "001.9700   3.00 0004");
    // The sample's four FRA deals took the numbers before it.
    EXPECT_EQ(l.substr(81, 26), "S0005000005" + pad("Taibor", 15));
    // His counterparty dealer4 sold it; trader3 sold the other one to dealer2.
    EXPECT_EQ(crlfLines(sampleDeals.query(kIrsDeals, "dealer4", "000440001", code)).size(), 1u);
    const std::vector<std::string> his =
        crlfLines(sampleDeals.query(kIrsDeals, "trader3", "000330001", code));
    ASSERT_EQ(his.size(), 1u);
    EXPECT_EQ(his[0].substr(35, 13), "020020020101S");
    EXPECT_EQ(his[0].substr(86, 6), "000006");
    // The main window's "022": dealer1's 五年期 quota (GetQuota 7) has 3 億 less.
    const std::string quotas =
        quotaList(sample.logic().data(), *sample.logic().data().findUser("dealer1"));
    EXPECT_EQ(quotas.substr(27 + 24 * 7, 24), "000000300000000000270000");
    EXPECT_EQ(quotas.substr(27 + 24 * 4, 24), "000000300000000000300000");
}

// A deal on the IRS books is an IRS deal of the day: the tenor in years,
// the notional the units times the quote set's 億, the maturity from today.
TEST_F(DealFileTest, ADealOnTheIrsBooksIsAnIrsDealOfTheDay)
{
    QuoteMarket &irs = exchange.market(kIrsDesk);
    std::vector<Envelope> out;
    std::string book, trade, error;
    ASSERT_TRUE(irs.postQuote("0002", "01", "0205", 'S', 3, "001.8000", false, out, book, error))
        << error;
    out.clear();
    ASSERT_TRUE(irs.trade(book, 2, "alice", out, trade, error)) << error;
    std::string own;
    for (const Envelope &e : out)
        if (e.terminal == "T1" && e.record.compare(0, 4, "0542") == 0)
            own = e.record.substr(22);
    ASSERT_EQ(own.size(), 107u);
    EXPECT_EQ(own.substr(0, 9), "0001" + trade);
    EXPECT_EQ(own.substr(35, 13), "020020020101B"); // the test's day is 2000-01-01
    EXPECT_EQ(own.substr(51, 20), "001.8000  10.00 0002");
    EXPECT_EQ(own.substr(81, 5), book);
    std::string code;
    EXPECT_EQ(deals.query(kIrsDeals, "alice", "000110001", code), own + "\r\n");
    // Two units of 5億: 100 000 of her 二年期 quota.
    EXPECT_EQ(quotaPair("alice", 4), "000000200000000000100000");
}

// Alice (her quote Q0001, book ticket 00042) buys 3 units (1.5億) of
// A140101 in two weeks at 1.25 from Bob (trade ticket T0007), who sees her
// firm; dealt on 2026-03-05, so it matures on 2026-03-19.
Deal aliceBuysABondForward()
{
    Deal d;
    d.buyer = {"alice", "0001", "Q0001", "0001", "00042"};
    d.seller = {"bob", "0002", "T0007"};
    d.key = {"A140101", "02"};
    d.quantity = 3;
    d.rate = 12500;
    d.date = "20260305";
    d.time = kTime;
    return d;
}

TEST_F(DealFileTest, TheBondForwardDealQueryAnswersWithTheLinesTheUserMayRead)
{
    std::vector<Envelope> out;
    deals.dealMade(kForDeals, aliceBuysABondForward(), false, out);
    // An FRA and an IRS deal of the day stay out of the bond forward file.
    deals.dealMade(kFraDeals, aliceBuysFromBob(), false, out);
    deals.dealMade(kIrsDeals, aliceSwapsWithBob(), false, out);
    const std::string aliceLine = "0001Q0001Alice     " + std::string(8, ' ') + kTime + "  " +
                                  "A14010102" + "20260319" + "B   001.2500   1.50" +
                                  std::string(13, ' ') + "0002" + std::string(10, ' ') + "T0007" +
                                  "000001";
    const std::string bobLine = "0002T0007Bob       " + std::string(8, ' ') + kTime + "  " +
                                "A14010102" + "20260319" + "S   001.2500   1.50" +
                                std::string(13, ' ') + "0001" + std::string(10, ' ') + "00042" +
                                "000001";
    ASSERT_EQ(aliceLine.size(), 109u);
    struct Case {
        const char *terminal, *user, *key, *error;
        std::string file;
    } cases[] = {
        {"T1", "alice", "000110001", "0000", aliceLine + "\r\n"}, // his own
        {"T1", "alice", "0001?????", "0002", ""}, // the firm's: not without the right
        {"T1", "alice", "000210001", "0002", ""}, // another firm
        {"T4", "dave", "0001?????", "0000", aliceLine + "\r\n"},  // deal reports: the firm's
        {"T4", "dave", "????????\?", "0000", aliceLine + "\r\n"}, // all of them
        {"T4", "dave", "000110002", "0001", ""},                  // nothing today
        {"T2", "bob", "000220001", "0000", bobLine + "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.key);
        out = logic.receive(c.terminal, "056000000003" + kTime + "0000" + c.key);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record, "056100000003" + kTime + c.error +
                                     (std::string(c.error) == "0000" ? "560" : "   "));
        if (c.file.empty())
            continue;
        std::string bytes;
        ASSERT_EQ(std::string(catalog->download("560", c.user, bytes)), "0000");
        EXPECT_EQ(bytes, c.file);
    }
    // The other desks' files keep their own deals.
    std::string code;
    EXPECT_EQ(crlfLines(deals.query(kFraDeals, "alice", "000110001", code)).size(), 1u);
    EXPECT_EQ(crlfLines(deals.query(kIrsDeals, "alice", "000110001", code)).size(), 1u);
    // A query that is not 31 characters.
    out = logic.receive("T1", "056000000003" + kTime + "000000011000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 7), "0003   ");
}

// The sample's bond forward deal: dealer2 of firm 0002 bought 5 units of
// A140101 for one week at 1.23 from dealer1 of firm 0001; the seventh
// sample deal, its number 7.
TEST_F(DealFileTest, TheSampleBondForwardDealIsInItsTradersQueries)
{
    korztest::Exchange sample{korztest::exchangeOptions(&nineThirty)};
    std::string code;
    struct Case {
        const char *user, *key, *start, *middle, *end;
    } cases[] = {
        {"dealer1", "000110001", "0001S0007", "A1401010120000108S   001.2300   2.50",
         "0002          S0007000007"},
        {"dealer2", "000220001", "0002S0007", "A1401010120000108B   001.2300   2.50",
         "0001          S0007000007"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        const std::vector<std::string> lines =
            crlfLines(sample.deals().query(kForDeals, c.user, c.key, code));
        EXPECT_EQ(code, "0000");
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), 109u);
        EXPECT_EQ(lines[0].substr(0, 9), c.start);
        EXPECT_EQ(lines[0].substr(27, 6), "100210");
        EXPECT_EQ(lines[0].substr(35, 36), c.middle);
        EXPECT_EQ(lines[0].substr(84), c.end);
    }
    // 2.5億 of each one's bond forward quota.
    EXPECT_EQ(sample.logic().data().findUser("dealer1")->quotaUsed.at(1), 25000);
    EXPECT_EQ(sample.logic().data().findUser("dealer2")->quotaUsed.at(1), 25000);
}

// A deal on the bond forward books is a bond forward deal of the day: the
// query's file holds the taker's line as his 0562 brought it.
TEST_F(DealFileTest, ADealOnTheBondForwardBooksIsInTheQuery)
{
    QuoteMarket &bf = exchange.market(kForDesk);
    std::vector<Envelope> out;
    std::string book, trade, error;
    ASSERT_TRUE(bf.postQuote("0002", "", "A14010203", 'S', 4, "001.3500", false, out, book, error))
        << error;
    out.clear();
    ASSERT_TRUE(bf.trade(book, 2, "alice", out, trade, error)) << error;
    std::string own;
    for (const Envelope &e : out)
        if (e.terminal == "T1" && e.record.compare(0, 4, "0562") == 0)
            own = e.record.substr(22);
    ASSERT_EQ(own.size(), 109u);
    // Three weeks from the test's day, 2000-01-01; two units are 1億.
    EXPECT_EQ(own.substr(35, 36), "A1401020320000122B   001.3500   1.00");
    out = logic.receive("T1", "056000000003" + kTime + "0000" + "000110001");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 7), "0000560");
    std::string bytes;
    ASSERT_EQ(std::string(catalog->download("560", "alice", bytes)), "0000");
    EXPECT_EQ(bytes, own + "\r\n");
}

// Alice (her quote Q0001, book ticket 00042) buys 5 calls (5億) of A140101
// in two weeks at the strike 1.50 and a volatility of 18.5% from Bob (trade
// ticket T0007), who sees her firm; the bond yielded 1.55% when it was made
// on 2026-03-05, so it matures on 2026-03-19.
Deal aliceBuysAnOption()
{
    Deal d;
    d.buyer = {"alice", "0001", "Q0001", "0001", "00042"};
    d.seller = {"bob", "0002", "T0007"};
    d.key = {"A140101", "02", "001.50", "C"};
    d.quantity = 5;
    d.rate = 185000;
    d.bondYield = 15500;
    d.date = "20260305";
    d.time = kTime;
    return d;
}

// The pricing model's premium of the deal's face amount and a party's Delta,
// as the line writes them: the deal's yield, strike and volatility, the
// risk-free rate, the days to the maturity.
struct Priced {
    std::string premium, delta;
};
Priced priced(const Deal &d, double riskFree, int days, bool buyer)
{
    OptionPricing::Inputs in;
    in.forward = d.bondYield / 1e6;
    in.strike = std::atof(d.key[2].c_str()) / 100;
    in.volatility = d.rate / 1e6;
    in.rate = riskFree / 100;
    in.years = days / 365.0;
    const bool call = d.key[3] == "C";
    char premium[32], delta[32];
    std::snprintf(premium, sizeof premium, "%012lld",
                  std::llround(double(OptionPricing::premium(call ? OptionPricing::call(in)
                                                                  : OptionPricing::put(in))) *
                               d.quantity));
    std::snprintf(delta, sizeof delta, "%8.4f", OptionPricing::delta(in, call) * (buyer ? 1 : -1));
    return {premium, delta};
}

TEST_F(DealFileTest, AnOptionDealGivesEachPartyHisLineWithPremiumAndDelta)
{
    logic.mutableData().setRiskFreeRate(1.25);
    std::vector<Envelope> out;
    deals.dealMade(kOptDeals, aliceBuysAnOption(), false, out);
    const Priced alice = priced(aliceBuysAnOption(), 1.25, 14, true);
    const Priced bob = priced(aliceBuysAnOption(), 1.25, 14, false);
    const std::string aliceLine = "0001Q0001Alice     " + std::string(8, ' ') + kTime + "  " +
                                  "A14010102001.50001.550020260319CB   018.5000   5.00" +
                                  alice.premium + alice.delta + " 0002" + std::string(10, ' ') +
                                  "T0007000001";
    const std::string bobLine = "0002T0007Bob       " + std::string(8, ' ') + kTime + "  " +
                                "A14010102001.50001.550020260319CS   018.5000   5.00" +
                                bob.premium + bob.delta + " 0001" + std::string(10, ' ') +
                                "00042000001";
    ASSERT_EQ(aliceLine.size(), 132u);
    EXPECT_EQ(out, (std::vector<Envelope>{{"T1", "058200000000" + kTime + "0000" + aliceLine},
                                          {"T2", "058200000000" + kTime + "0000" + bobLine}}));
    // A call in the money has a Delta between a half and one, the seller's
    // its negative.
    EXPECT_GT(std::atof(alice.delta.c_str()), 0.5);
    EXPECT_LT(std::atof(alice.delta.c_str()), 1.0);
    EXPECT_EQ(std::atof(bob.delta.c_str()), -std::atof(alice.delta.c_str()));
    // 5億 of her bond option quota (50 000 of 10 000 yuan).
    EXPECT_EQ(quotaPair("alice", 2), "000000050000000000000000");

    // The query finds the lines a user may read, in the file "580".
    struct Case {
        const char *terminal, *user, *key, *error;
        std::string file;
    } cases[] = {
        {"T1", "alice", "000110001", "0000", aliceLine + "\r\n"},
        {"T1", "alice", "0001?????", "0002", ""},
        {"T4", "dave", "????????\?", "0000", aliceLine + "\r\n"},
        {"T4", "dave", "000110002", "0001", ""},
        {"T2", "bob", "000220001", "0000", bobLine + "\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.key);
        out = logic.receive(c.terminal, "058000000003" + kTime + "0000" + c.key);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record, "058100000003" + kTime + c.error +
                                     (std::string(c.error) == "0000" ? "580" : "   "));
        std::string bytes;
        if (!c.file.empty() && catalog->download("580", c.user, bytes) == std::string("0000"))
            EXPECT_EQ(bytes, c.file);
        else
            EXPECT_TRUE(c.file.empty());
    }
    // A query that is not 31 characters; the other desks' files lack it.
    out = logic.receive("T1", "058000000003" + kTime + "000000011000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 7), "0003   ");
    std::string code;
    EXPECT_EQ(deals.query(kForDeals, "alice", "000110001", code), "");
}

// The option line's fields against the model, one deal each: its type, its
// term or an inquiry's maturity (and no term off one to four weeks), a bond
// without a yield, the volatility.
TEST_F(DealFileTest, AnOptionLineIsTheModelsPriceOfItsDeal)
{
    logic.mutableData().setRiskFreeRate(1.25);
    struct Case {
        const char *what, *type, *term, *maturity;
        long long yield, vol;
        int quantity, days;
        const char *shownMaturity, *underlying, *shownVol, *face;
    } cases[] = {
        {"a call of two weeks", "C", "02", "", 15500, 185000, 5, 14, "20260319", "001.5500",
         "018.5000", "   5.00"},
        {"a put of one week", "P", "01", "", 15500, 185000, 3, 7, "20260312", "001.5500",
         "018.5000", "   3.00"},
        {"a put out of the money", "P", "04", "", 17000, 201250, 12, 28, "20260402", "001.7000",
         "020.1250", "  12.00"},
        {"an inquiry's deal of two weeks and a day", "C", "02", "20260320", 14800, 190000, 2, 15,
         "20260320", "001.4800", "019.0000", "   2.00"},
        {"an inquiry's deal of five weeks", "P", "", "20260409", 14800, 190000, 1, 35, "20260409",
         "001.4800", "019.0000", "   1.00"},
        {"a bond without a yield", "C", "02", "", -1, 185000, 5, 0, "20260319", "        ",
         "018.5000", "   5.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Deal d = aliceBuysAnOption();
        d.key[1] = c.term;
        d.key[3] = c.type;
        d.maturity = c.maturity;
        d.bondYield = c.yield;
        d.rate = c.vol;
        d.quantity = c.quantity;
        for (const bool buyer : {true, false}) {
            const std::string line = deals.line(kOptDeals, d, buyer, 9);
            ASSERT_EQ(line.size(), 132u);
            EXPECT_EQ(line.substr(42, 2), *c.term ? c.term : "  ");
            EXPECT_EQ(line.substr(50, 8), c.underlying);
            EXPECT_EQ(line.substr(58, 8), c.shownMaturity);
            EXPECT_EQ(line.substr(66, 2), std::string(c.type) + (buyer ? "B" : "S"));
            EXPECT_EQ(line.substr(71, 8), c.shownVol);
            EXPECT_EQ(line.substr(79, 7), c.face);
            const Priced p = c.days ? priced(d, 1.25, c.days, buyer) : Priced{"", ""};
            EXPECT_EQ(line.substr(86, 12), c.days ? p.premium : std::string(12, ' '));
            EXPECT_EQ(line.substr(98, 8), c.days ? p.delta : std::string(8, ' '));
        }
    }
}

// An inquiry's deal as the option inquiries make it: its term the whole
// weeks to the contract date, blank under one or over four, its maturity
// that date, its face the inquiry's amount.
TEST_F(DealFileTest, AnOptionInquirysDealHasTheWholeWeeksToItsDateAsItsTerm)
{
    struct Case {
        const char *date, *term, *face;
        double amount;
    } cases[] = {
        {"20260311", "  ", "   2.50", 2.5}, {"20260312", "01", "   1.00", 1},
        {"20260401", "03", "  10.00", 10},  {"20260402", "04", "   5.00", 5},
        {"20260409", "  ", "   3.00", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        Deal d = aliceBuysAnOption();
        d.key.clear();
        kOptInquiryDesk.inquiryDeal(std::string("A140101") + c.date + "001.50VC", c.amount, d);
        d.method = "V";
        const std::string line = deals.line(kOptDeals, d, true, 9);
        ASSERT_EQ(line.size(), 132u);
        EXPECT_EQ(line.substr(35, 15), std::string("A140101") + c.term + "001.50");
        EXPECT_EQ(line.substr(58, 10), std::string(c.date) + "CB");
        EXPECT_EQ(line.substr(79, 7), c.face);
    }
}

// A deal on an inquiry in premiums keeps its own premium per 1億 (times the
// face) and shows the volatility the model gives it, its Delta at that
// volatility; a premium no volatility reaches shows neither.
TEST_F(DealFileTest, APremiumDealShowsItsOwnPremiumAndTheVolatilityItImplies)
{
    logic.mutableData().setRiskFreeRate(1.25);
    struct Case {
        const char *what, *type;
        long long vol; // the volatility whose premium is dealt; 0: none
        long long premiumPerYi;
    } cases[] = {
        {"a call at the premium of 18.5%", "C", 185000, 0},
        {"a put at the premium of 21.25%", "P", 212500, 0},
        {"a premium above the highest volatility's", "C", 0, 99999999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Deal byVol = aliceBuysAnOption();
        byVol.key = {"A140101", "", "001.50", c.type};
        byVol.maturity = "20260320";
        byVol.quantity = 3;
        byVol.rate = c.vol;
        Deal byPremium = byVol;
        byPremium.method = "F";
        byPremium.rate = c.premiumPerYi;
        if (c.vol) {
            Deal one = byVol;
            one.quantity = 1;
            byPremium.rate = std::atoll(priced(one, 1.25, 15, true).premium.c_str());
        }
        for (const bool buyer : {true, false}) {
            const std::string line = deals.line(kOptDeals, byPremium, buyer, 9);
            ASSERT_EQ(line.size(), 132u);
            char premium[32];
            std::snprintf(premium, sizeof premium, "%012lld", byPremium.rate * 3);
            EXPECT_EQ(line.substr(86, 12), premium);
            if (!c.vol) {
                EXPECT_EQ(line.substr(71, 8), std::string(8, ' '));
                EXPECT_EQ(line.substr(98, 8), std::string(8, ' '));
                continue;
            }
            // The model's volatility of the premium, and the Delta at it.
            OptionPricing::Inputs in;
            in.forward = byVol.bondYield / 1e6;
            in.strike = 0.015;
            in.rate = 0.0125;
            in.years = 15 / 365.0;
            double implied = 0;
            ASSERT_TRUE(
                OptionPricing::impliedVolatility(in, *c.type == 'C', byPremium.rate, implied));
            byVol.rate = std::llround(implied * 1e6);
            EXPECT_EQ(line.substr(71, 8), quoteRateText(byVol.rate));
            EXPECT_NEAR(double(byVol.rate), double(c.vol), 5);
            EXPECT_EQ(line.substr(98, 8), priced(byVol, 1.25, 15, buyer).delta);
        }
    }
}

TEST(IrsMaturity, IsTheDayOfTheTenorAfterTheDeal)
{
    struct Case {
        const char *day, *tenor, *maturity;
    } cases[] = {
        {"20260305", "0200", "20280305"}, {"20260305", "0006", "20260905"},
        {"20261130", "0003", "20270228"}, // the last day of a shorter month
        {"20240229", "0100", "20250228"}, {"20230831", "0006", "20240229"}, // leap year
        {"20260305", "02", "20280305"}, // a quote set's tenor in years
        {"2026035", "0200", "2026035"}, // a date that is none, as it came
    };
    for (const Case &c : cases)
        EXPECT_EQ(irsMaturity(c.day, c.tenor), c.maturity) << c.day << " " << c.tenor;
}

} // namespace
