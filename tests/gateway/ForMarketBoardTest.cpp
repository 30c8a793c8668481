// korzgw's bond forward market board (the shared board on the bond forward
// desk's table): the market query 0554 and the 50-character market file per
// bond and term, the detail query 0557 and its detail file, the refused
// 0557, a deal of a term outside one to four weeks off the board, the day's
// deals and the deal query's file after a restart, and the sample market's
// rows.
#include "BoardExchange.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/MarketBoard.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace korzgw;
using korztest::boardClock;
using korztest::boardFirms;
using korztest::pad;

namespace forboardtest
{

// The day before: A140101 in one week traded, A140102 in three weeks a
// close only; an IRS line is the IRS board's.
const char *const kDayBefore =
    "product,index,contract,tenor,set,high,low,close,average,volume,bond,term\n"
    "FOR,,,,,001.2500,001.2100,001.2200,001.2300,000500,A140101,01\n"
    "IRS,01,,05,03,002.0000,001.9400,001.9600,001.9700,000900,,\n"
    "FOR,,,,,,,001.3800,,000000,A140102,03\n";

const std::string kBlank(8, ' ');

class ForMarketBoardTest : public korztest::BoardExchange
{
  protected:
    void loadDayBefore()
    {
        std::string error;
        ASSERT_TRUE(board.loadPrevious("market.csv", kDayBefore, error)) << error;
    }

    MarketBoard &board = exchange.board(kForDesk);
};

TEST_F(ForMarketBoardTest, TwoDealsMakeTheMarketAndDetailFiles)
{
    // Nothing traded and no day before: nothing to show.
    EXPECT_EQ(logic.receive("T1", "055400000003093000"
                                  "0000??"),
              (std::vector<Envelope>{{"T1", "055500000003093005"
                                            "0002   "}}));
    loadDayBefore();

    // 4 units (2億) of A140101 in one week at 9:30, 3 units of A140102 in
    // four weeks at 9:45: each broadcast to every logged-in user, the bond
    // and the term in their places, the amount in hundredths of 億元.
    std::vector<Envelope> out;
    board.dealMade(BoardDeal{"", "A14010101", "093012", 12400, 4}, out);
    const std::string first = "055600000000093005" + std::string("0000") + "      " + "A140101" +
                              "01" + "001.2400001.2400001.2400" + "001.2200" + "000000200";
    EXPECT_EQ(recordsOf(out, "0556"), (std::vector<Envelope>{{"T1", first}, {"T2", first}}));
    now = boardClock(9, 45);
    out.clear();
    board.dealMade(BoardDeal{"", "A14010204", "094501", 15000, 3}, out);
    const std::string second = "055600000000094505" + std::string("0000") + "      " + "A140102" +
                               "04" + "001.5000001.5000001.5000" + kBlank + "000000150";
    EXPECT_EQ(recordsOf(out, "0556"), (std::vector<Envelope>{{"T1", second}, {"T2", second}}));

    // One line per bond and term traded today or with a close the day before.
    EXPECT_EQ(logic.receive("T1", "055400000003094500"
                                  "0000??"),
              (std::vector<Envelope>{{"T1", "055500000003094505"
                                            "0000555"}}));
    EXPECT_EQ(file("555", "alice"), "A14010101" + std::string("001.2400001.2400001.2400001.2200") +
                                        "000000200\r\n" + "A14010203" + kBlank + kBlank + kBlank +
                                        "001.3800" + "000000000\r\n" + "A14010204" +
                                        "001.5000001.5000001.5000" + kBlank + "000000150\r\n");

    // The detail of A140101 in one week: the day before, then the day's deal
    // by minute (the bond blank-padded to 7, "0" and the term's digit).
    EXPECT_EQ(logic.receive("T2", "055700000007094500"
                                  "0000"
                                  "A140101"
                                  "01"),
              (std::vector<Envelope>{{"T2", "055800000007094505"
                                            "0000558"}}));
    EXPECT_EQ(file("558", "bob"), "A14010101" + std::string("001.2500001.2100") + kBlank +
                                      "001.2200001.2300" + "000000500" + "000000200" + "000000200" +
                                      "001" + "0930001.2400000000200" + "\r\n");
    // Of A140102 in three weeks: a close only the day before.
    logic.receive("T2", "055700000007094500"
                        "0000"
                        "A140102"
                        "03");
    EXPECT_EQ(file("558", "bob"), "A14010203" + kBlank + kBlank + kBlank + "001.3800" + kBlank +
                                      "000000000" + "000000000" + "000000000" + "000" + "\r\n");
}

TEST_F(ForMarketBoardTest, ADetailQueryOfNothingTheBoardHasIsRefused)
{
    loadDayBefore();
    const struct {
        const char *what, *body, *error;
    } cases[] = {
        {"a bond the board lacks", "A14019901", "0002"},
        {"a term of five weeks", "A14010105", "0002"},
        {"a term of no week", "A14010100", "0002"},
        {"a term of the board's bond without data", "A14010102", "0002"},
        {"a term written as 10", "A14010110", "0002"},
        {"a term that is no number", "A140101 1", "0002"},
        {"no bond", "       01", "0002"},
        {"a short request", "A1401010", "0003"},
    };
    for (const auto &c : cases) {
        const auto got = logic.receive("T1", "055700000003093000"
                                             "0000" +
                                                 std::string(c.body));
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0], (Envelope{"T1", "055800000003093005" + std::string(c.error) + "   "}))
            << c.what;
    }
    // No detail was granted: there is none to download.
    std::string bytes;
    EXPECT_EQ(catalog.download("558", "alice", bytes), "0003");
}

// A deal of the desk's market reaches the board by its bond and term; one of
// a term the board has no row for (an inquiry of five weeks) stays off it.
TEST_F(ForMarketBoardTest, ADealOfATermOutsideOneToFourWeeksStaysOffTheBoard)
{
    loadDayBefore();
    const std::string before = board.marketFile();
    struct Case {
        const char *what, *term;
        bool onBoard;
    } cases[] = {
        {"an inquiry deal of five weeks", "05", false},
        {"one of no term", "", false},
        {"one of two weeks", "02", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Deal d;
        d.buyer = {"alice", "0001", "Q0001"};
        d.seller = {"bob", "0002", "T0001"};
        d.key = {"A140101", c.term};
        d.rate = 13100;
        d.quantity = 5;
        d.time = "093005";
        std::vector<Envelope> out;
        board.dealMade(d, out);
        EXPECT_EQ(recordsOf(out, "0556").size(), c.onBoard ? 2u : 0u);
        EXPECT_EQ(board.marketFile() != before, c.onBoard);
    }
    EXPECT_NE(board.marketFile().find("A14010102" + std::string("001.3100001.3100001.3100") +
                                      kBlank + "000000250\r\n"),
              std::string::npos);
}

TEST_F(ForMarketBoardTest, ABadSampleRowIsRefused)
{
    const struct {
        const char *what, *row;
    } cases[] = {
        {"a term of five weeks", "FOR,,,,,,,001.3000,,000000,A140101,05"},
        {"a term of one digit", "FOR,,,,,,,001.3000,,000000,A140101,1"},
        {"a bond of six characters", "FOR,,,,,,,001.3000,,000000,A14010,01"},
        {"a rate index", "FOR,01,,,,,,001.3000,,000000,A140101,01"},
        {"a rate that is no number", "FOR,,,,,x,,001.3000,,000000,A140101,01"},
        {"no volume", "FOR,,,,,,,001.3000,,,A140101,01"},
    };
    for (const auto &c : cases) {
        MarketBoard fresh(logic, kForBoard);
        std::string error;
        EXPECT_FALSE(fresh.loadPrevious(
            "market.csv",
            std::string("product,index,contract,tenor,set,high,low,close,average,volume,bond,"
                        "term\n") +
                c.row + "\n",
            error))
            << c.what;
        EXPECT_NE(error.find("market.csv line 2: FOR needs no index"), std::string::npos) << error;
    }
}

// korzgw started again on the same day: the board's own deals (its day
// store section "for-board") and the deal query's lines are back.
TEST(ForMarketBoardDay, ARestartKeepsTheBoardAndTheDealQuery)
{
    korzgw::ExchangeOptions options = korztest::exchangeOptions([] { return boardClock(10, 0); });
    options.storeDir = korztest::tempDir();
    std::string market, detail, dealer1;
    std::string code;
    {
        korztest::Exchange exchange{options};
        MarketBoard &board = exchange.board(kForDesk);
        std::vector<Envelope> out;
        board.dealMade(BoardDeal{"", "A14010302", "095959", 14700, 2}, out);
        Deal d;
        d.buyer = {"dealer1", "0001", "T0001"};
        d.seller = {"", "0004", "Q0001"};
        d.key = {"A140103", "02"};
        d.rate = 14700;
        d.quantity = 2;
        d.date = exchange.logic().today();
        d.time = "095959";
        exchange.deals().dealMade(kForDeals, d, false, out);
        ASSERT_TRUE(exchange.logic().dayStore().flush());
        market = board.marketFile();
        detail = board.detailFile("", "A14010302");
        dealer1 = exchange.deals().query(kForDeals, "dealer1", "000110001", code);
    }
    ASSERT_NE(market.find("A14010302" + std::string("001.4700001.4700001.4700") + kBlank +
                          "000000100\r\n"),
              std::string::npos)
        << market;
    // The sample's deal and the day's one.
    ASSERT_EQ(std::count(dealer1.begin(), dealer1.end(), '\n'), 2);
    korztest::Exchange again{options};
    EXPECT_EQ(again.board(kForDesk).marketFile(), market);
    EXPECT_EQ(again.board(kForDesk).detailFile("", "A14010302"), detail);
    EXPECT_EQ(again.deals().query(kForDeals, "dealer1", "000110001", code), dealer1);
    std::system(("rm -rf '" + options.storeDir + "'").c_str());
}

// The sample market's bond forward rows of the day before and its deal (5
// units of A140101 in one week at 1.23) are on the board from the start.
TEST(ForMarketBoardSample, TheSampleRowsAndDealAreOnTheBoard)
{
    korztest::Exchange exchange{korztest::exchangeOptions([] { return boardClock(12, 0); })};
    EXPECT_EQ(exchange.board(kForDesk).marketFile(),
              "A14010101" + std::string("001.2300001.2300001.2300001.2200") + "000000250\r\n" +
                  "A14010102" + kBlank + kBlank + kBlank + "001.3000" + "000000000\r\n" +
                  "A14010201" + kBlank + kBlank + kBlank + "001.3800" + "000000000\r\n" +
                  "A14010304" + kBlank + kBlank + kBlank + "001.5200" + "000000000\r\n");
    // Its one-week detail: the day before's figures and the deal at 10:02.
    EXPECT_EQ(exchange.board(kForDesk).detailFile("", "A14010101"),
              "A14010101" + std::string("001.2500001.2100") + kBlank + "001.2200001.2300" +
                  "000000500" + "000000250" + "000000250" + "001" + "1002001.2300000000250" +
                  "\r\n");
}

} // namespace forboardtest
