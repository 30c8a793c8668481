// A bond forward deal on korzgw's books and what it leaves behind: the
// deal notice 3220 of 68 bytes to both parties, each party's deal line
// (0562) byte for byte with the term and the maturity seven days a week
// after the deal date, the bond forward quota lowered by the face amount
// (0.5億 a unit), the book change 0553 and the board's broadcast 0556 to
// every logged-in user, and all of it again after a restart of the same day.
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/QuotaBook.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayText.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace fordealtest
{

// A day in a leap February, so that a term runs over the month's end.
LocalTime leapFebruary()
{
    LocalTime t = korztest::nineThirty();
    t.year = 2024;
    t.month = 2;
    t.day = 15;
    return t;
}

GatewayData threeDealers()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// The bond forward quota among a user's quotas.
const size_t kForQuota = 1;

void logIn(ExchangeLogic &logic)
{
    const char *users[][4] = {{"T1", "alice", "pw1", "0001"},
                              {"T2", "bob", "pw2", "0002"},
                              {"T3", "carol", "pw3", "0003"}};
    for (const auto &u : users)
        logic.receive(u[0],
                      "0201VQR     0929590000" + pad(u[1], 8) + pad(u[2], 8) + u[3] + "02100");
    logic.mutableData().findUser("alice")->userName = "Alice Wang";
    logic.mutableData().findUser("bob")->userName = "Bob Chen";
}

// Alice's quote window posts a quote on A140101 of the term, shown to every
// firm; its book ticket.
std::string post(korztest::Exchange &exchange, const std::string &quote, const std::string &term,
                 char side, const std::string &qty, const std::string &yield)
{
    exchange.logic().receive("T1", "300100000001" + kTime + "0000N0" + quote.substr(1) + quote +
                                       "A140101" + term + side + qty + yield + "N000000");
    for (const BookQuote &q : exchange.market(kForDesk).side("", "A140101" + term, side))
        if (q.ticket == quote)
            return q.bookTicket;
    ADD_FAILURE() << quote << " is not in the book";
    return "-----";
}

// Bob's trade window (key 00000007) takes a quote.
std::string trade(const std::string &book, const std::string &yield, const std::string &qty,
                  const std::string &seq)
{
    return "320100000007" + kTime + "0000N" + seq + "T" + seq.substr(1) + book + yield + qty;
}

std::vector<std::string> codesOf(const std::vector<std::string> &records)
{
    std::vector<std::string> codes;
    for (const std::string &r : records)
        codes.push_back(r.substr(0, 4));
    return codes;
}

// A party's deal line as the deal query's file will show it.
std::string dealLine(const std::string &firm, const std::string &ticket, const std::string &name,
                     const std::string &term, const std::string &maturity, char side,
                     const std::string &yield, const std::string &face,
                     const std::string &otherFirm, const std::string &otherTicket,
                     const std::string &number)
{
    return firm + ticket + pad(name, 10) + std::string(8, ' ') + kTime + "  " + "A140101" + term +
           maturity + side + "   " + yield + face + std::string(13, ' ') + otherFirm +
           std::string(10, ' ') + otherTicket + number;
}

// Two deals on two terms, the second with alice selling: every party's
// records, lines, quota and the board.
TEST(ForDealTest, ADealGoesIntoEachPartysDealsQuotaAndTheBoard)
{
    korztest::Exchange exchange{threeDealers(), &leapFebruary};
    ExchangeLogic &logic = exchange.logic();
    logIn(logic);
    const std::string oneWeek = post(exchange, "Q0001", "01", 'B', "005", "001.2500");
    const std::string threeWeeks = post(exchange, "Q0002", "03", 'S', "004", "001.3500");
    struct Case {
        std::string book, quote, yield, qty, seq;
        std::string term, maturity, face, volume;
        char aliceSide;
        long long quotaUsed;
    };
    const Case cases[] = {
        {oneWeek, "Q0001", "001.2500", "002", "00042", "01", "20240222", "   1.00", "000000100",
         'B', 10000},
        {threeWeeks, "Q0002", "001.3500", "003", "00043", "03", "20240307", "   1.50", "000000150",
         'S', 25000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term);
        const auto out = logic.receive("T2", trade(c.book, c.yield, c.qty, c.seq));
        const auto alice = to(out, "T1"), bob = to(out, "T2"), carol = to(out, "T3");
        ASSERT_EQ(codesOf(bob), (std::vector<std::string>{"3202", "3220", "0562", "0553", "0556"}));
        ASSERT_EQ(codesOf(alice), (std::vector<std::string>{"3220", "0562", "0553", "0556"}));
        ASSERT_EQ(codesOf(carol), (std::vector<std::string>{"0553", "0556"}));

        // The deal notices: the taker's under the book ticket with the
        // owner's firm, the owner's under his quote number with the taker's;
        // no failure text.
        const std::string blankText(10, ' ');
        EXPECT_EQ(bob[1], "322000000007" + kTime + "0000" + "T" + c.seq.substr(1) + c.book +
                              c.book + "0001" + c.qty + c.yield + kTime + blankText);
        EXPECT_EQ(alice[0], "322000000001" + kTime + "0000" + "T" + c.seq.substr(1) + c.book +
                                c.quote + "0002" + c.qty + c.yield + kTime + blankText);

        const std::vector<DayDeal> &made = exchange.deals().deals(kForDeals);
        ASSERT_FALSE(made.empty());
        const std::string number = zeroPadded(made.back().number, 6);
        const char bobSide = c.aliceSide == 'B' ? 'S' : 'B';
        EXPECT_EQ(alice[1].substr(22),
                  dealLine("0001", c.quote, "Alice Wang", c.term, c.maturity, c.aliceSide, c.yield,
                           c.face, "0002", "T" + c.seq.substr(1), number));
        EXPECT_EQ(bob[2].substr(22),
                  dealLine("0002", "T" + c.seq.substr(1), "Bob Chen", c.term, c.maturity, bobSide,
                           c.yield, c.face, "0001", c.book, number));
        EXPECT_EQ(bob[2].substr(0, 22), "056200000000" + kTime + "0000");

        // The term's row of the board: the deal's yield as last, high and
        // low, no close of the day before, the face amount in hundredths.
        const std::string board = "055600000000" + kTime + "0000" + std::string(6, ' ') +
                                  "A140101" + c.term + c.yield + c.yield + c.yield +
                                  std::string(8, ' ') + c.volume;
        EXPECT_EQ(carol[1], board);
        EXPECT_EQ(bob[4], board);
        for (const char *user : {"alice", "bob"}) {
            const GatewayUser *u = logic.data().findUser(user);
            ASSERT_GT(u->quotaUsed.size(), kForQuota);
            EXPECT_EQ(u->quotaUsed[kForQuota], c.quotaUsed) << user;
        }
        // What the two firms granted each other ("025") went down as much.
        EXPECT_EQ(exchange.quotas().dealerUse("0001", "0002")[kForQuota], c.quotaUsed);
        EXPECT_EQ(exchange.quotas().dealerUse("0002", "0001")[kForQuota], c.quotaUsed);
    }
    EXPECT_EQ(exchange.deals().deals(kForDeals).size(), 2u);
    ASSERT_FALSE(exchange.market(kForDesk).side("", "A14010101", 'B').empty());
    EXPECT_EQ(exchange.market(kForDesk).side("", "A14010101", 'B').front().quantity, 3);
    ASSERT_FALSE(exchange.market(kForDesk).side("", "A14010103", 'S').empty());
    EXPECT_EQ(exchange.market(kForDesk).side("", "A14010103", 'S').front().quantity, 1);
}

// korzgw started again on the same day has the deals, their numbers, the
// quota they used and the board they made.
TEST(ForDealTest, ARestartKeepsTheDealsAndTheBoard)
{
    const GatewayData data = threeDealers();
    korzgw::ExchangeOptions options = korztest::exchangeOptions(&leapFebruary, &data);
    options.storeDir = korztest::tempDir();
    std::string board;
    int number = 0;
    {
        korztest::Exchange exchange{options};
        logIn(exchange.logic());
        const std::string book = post(exchange, "Q0001", "02", 'S', "005", "001.4000");
        exchange.logic().receive("T2", trade(book, "001.4000", "004", "00007"));
        ASSERT_EQ(exchange.deals().deals(kForDeals).size(), 1u);
        number = exchange.deals().deals(kForDeals).front().number;
        board = exchange.logic().made(exchange.board(kForDesk).broadcastRecord("", "A14010102"));
        ASSERT_TRUE(exchange.logic().dayStore().flush());
    }
    ASSERT_EQ(board.substr(28), "A14010102" + std::string("001.4000001.4000001.4000") +
                                    std::string(8, ' ') + "000000200");
    korztest::Exchange again{options};
    const std::vector<DayDeal> &kept = again.deals().deals(kForDeals);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].number, number);
    EXPECT_EQ(kept[0].deal.instrument(), "A14010102");
    EXPECT_EQ(again.logic().made(again.board(kForDesk).broadcastRecord("", "A14010102")), board);
    for (const char *user : {"alice", "bob"}) {
        const GatewayUser *u = again.logic().data().findUser(user);
        ASSERT_GT(u->quotaUsed.size(), kForQuota);
        EXPECT_EQ(u->quotaUsed[kForQuota], 20000) << user;
    }
    std::system(("rm -rf '" + options.storeDir + "'").c_str());
}

// The sample market's bond forward deal (5 units of A140101 for one week at
// 1.23) is the board's first of the day, beside the day before's close.
TEST(ForDealTest, TheSampleDealIsOnTheBoard)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&leapFebruary)};
    const std::string board =
        exchange.logic().made(exchange.board(kForDesk).broadcastRecord("", "A14010101"));
    EXPECT_EQ(board.substr(28),
              "A14010101" + std::string("001.2300001.2300001.2300") + "001.2200" + "000000250");
}

// The maturity is seven days a week after the deal date, over the end of a
// month and of a year, a leap day counted; a term of no week leaves the date.
TEST(ForDealTest, TheMaturityOfEachTerm)
{
    struct Case {
        const char *date, *term, *maturity;
    };
    const Case cases[] = {
        {"20240215", "01", "20240222"}, {"20240215", "03", "20240307"},
        {"20230215", "03", "20230308"}, {"20241225", "02", "20250108"},
        {"20240101", "04", "20240129"}, {"20240430", "01", "20240507"},
        {"20240222", "01", "20240229"}, {"20230222", "01", "20230301"},
        {"20240215", "05", "20240215"}, {"2024021", "01", "2024021"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(forMaturity(c.date, c.term), c.maturity) << c.date << " " << c.term;
}

} // namespace fordealtest
