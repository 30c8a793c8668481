// korzgw's bond option market board (the shared board on the bond option
// desk's table): the market query 0574 and the 53-character market file per
// series (bond, term, strike index, call or put), the detail query 0577 and
// its detail file, the refused 0577, a deal on the books broadcast (0576)
// beside the taker's own deal (0582), an inquiry's deal off the board, the
// strike kept by its rate and written by its current place, a strike list
// that drops a strike dealt today refused, the board after a restart, and the
// sample market's rows.
#include "BoardExchange.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korzgw;
using korztest::boardClock;

namespace optboardtest
{

// The day before: the A140101 call of one week at the strike 1.50 traded,
// the A140102 put of three weeks at 1.75 a close only; a bond forward line
// is the bond forward board's. The strike lists (the sample's): A140101
// 1.40 1.50 1.60, A140102 1.55 1.65 1.75.
const char *const kDayBefore =
    "product,index,contract,tenor,set,high,low,close,average,volume,bond,term,strike,type\n"
    "OPT,,,,,018.9000,018.1000,018.5000,018.4000,000300,A140101,01,001.50,C\n"
    "FOR,,,,,001.2500,001.2100,001.2200,001.2300,000500,A140101,01,,\n"
    "OPT,,,,,,,019.0000,,000000,A140102,03,001.75,P\n";

const std::string kBlank(8, ' ');

class OptMarketBoardTest : public korztest::BoardExchange
{
  protected:
    void loadDayBefore()
    {
        std::string error;
        ASSERT_TRUE(board.loadPrevious("market.csv", kDayBefore, error)) << error;
    }

    MarketBoard &board = exchange.board(kOptDesk);
};

TEST_F(OptMarketBoardTest, TwoDealsMakeTheMarketAndDetailFiles)
{
    // Nothing traded and no day before: nothing to show.
    EXPECT_EQ(logic.receive("T1", "057400000003093000"
                                  "0000????????????????"),
              (std::vector<Envelope>{{"T1", "057500000003093005"
                                            "0002   "}}));
    loadDayBefore();

    // A put (4億) at 19.25 at 9:30, then the call of the same series (2億)
    // at 18.5 at 9:45: each broadcast to every logged-in user, the strike by
    // its place in the bond's list, the amount in hundredths of 億元.
    std::vector<Envelope> out;
    board.dealMade(BoardDeal{"", "A14010101001.50P", "093012", 192500, 4}, out);
    const std::string put = "057600000000093005" + std::string("0000") + "      " + "A140101" +
                            "0102P" + "019.2500019.2500019.2500" + kBlank + "000000400";
    EXPECT_EQ(recordsOf(out, "0576"), (std::vector<Envelope>{{"T1", put}, {"T2", put}}));
    now = boardClock(9, 45);
    out.clear();
    board.dealMade(BoardDeal{"", "A14010101001.50C", "094501", 185000, 2}, out);
    const std::string call = "057600000000094505" + std::string("0000") + "      " + "A140101" +
                             "0102C" + "018.5000018.5000018.5000" + "018.5000" + "000000200";
    EXPECT_EQ(recordsOf(out, "0576"), (std::vector<Envelope>{{"T1", call}, {"T2", call}}));

    // One line per series and type traded today or closed the day before.
    EXPECT_EQ(logic.receive("T1", "057400000003094500"
                                  "0000????????????????"),
              (std::vector<Envelope>{{"T1", "057500000003094505"
                                            "0000575"}}));
    EXPECT_EQ(file("575", "alice"),
              "A1401010102C" + std::string("018.5000018.5000018.5000018.5000") + "000000200\r\n" +
                  "A1401010102P" + "019.2500019.2500019.2500" + kBlank + "000000400\r\n" +
                  "A1401020303P" + kBlank + kBlank + kBlank + "019.0000" + "000000000\r\n");

    // The call's detail: the day before, then the day's deal by minute.
    EXPECT_EQ(logic.receive("T2", "057700000007094500"
                                  "0000"
                                  "A140101"
                                  "01"
                                  "02"
                                  "C"),
              (std::vector<Envelope>{{"T2", "057800000007094505"
                                            "0000578"}}));
    EXPECT_EQ(file("578", "bob"), "A1401010102C" + std::string("018.9000018.1000") + kBlank +
                                      "018.5000018.4000" + "000000300" + "000000200" + "000000200" +
                                      "001" + "0945018.5000000000200" + "\r\n");
}

TEST_F(OptMarketBoardTest, ADetailQueryOfNothingTheBoardHasIsRefused)
{
    loadDayBefore();
    const struct {
        const char *what, *body, *error;
    } cases[] = {
        {"a type other than C or P", "A1401010102X", "0002"},
        {"a strike index the bond's list lacks", "A1401010104C", "0002"},
        {"strike index 00", "A1401010100C", "0002"},
        {"a series of the list without data", "A1401010103C", "0002"},
        {"the other type of a series with data", "A1401010102P", "0002"},
        {"a term of five weeks", "A1401010502C", "0002"},
        {"a bond without strikes", "A1499990101C", "0002"},
        {"a short request", "A1401010102", "0003"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = logic.receive("T1", "057700000003093000"
                                             "0000" +
                                                 std::string(c.body));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (Envelope{"T1", "057800000003093005" + std::string(c.error) + "   "}));
    }
    std::string bytes;
    EXPECT_EQ(catalog.download("578", "alice", bytes), "0003");
}

// A trade on the books: the taker's own deal (0582) and the series'
// broadcast (0576) to everyone; an inquiry's deal of five weeks is a deal of
// the day but stays off the board.
TEST_F(OptMarketBoardTest, ADealOnTheBooksIsBroadcastBesideTheTakersOwnDeal)
{
    QuoteMarket &books = exchange.market(kOptDesk);
    std::vector<Envelope> out;
    std::string book, trade, error;
    ASSERT_TRUE(books.postQuote("0002", "", "A14010102001.60C", 'S', 3, "020.0000", false, out,
                                book, error))
        << error;
    out.clear();
    ASSERT_TRUE(books.trade(book, 2, "alice", out, trade, error)) << error;
    const auto own = recordsOf(out, "0582");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].terminal, "T1");
    EXPECT_EQ(own[0].record.substr(22 + 35, 7), "A140101");
    EXPECT_EQ(own[0].record.substr(22 + 44, 6), "001.60");
    const auto market = recordsOf(out, "0576");
    ASSERT_EQ(market.size(), 2u);
    EXPECT_EQ(market[0].record.substr(28),
              "A1401010203C" + std::string("020.0000020.0000020.0000") + kBlank + "000000200");

    Deal inquiry;
    inquiry.buyer = {"alice", "0001", "T0002"};
    inquiry.seller = {"", "0002", "Q0002"};
    inquiry.key = {"A140101", "", "001.50", "P"};
    inquiry.maturity = "20000205";
    inquiry.rate = 190000;
    inquiry.quantity = 1;
    inquiry.date = logic.today();
    inquiry.time = "093005";
    out.clear();
    books.dealtOffBook(inquiry, false, out);
    EXPECT_EQ(recordsOf(out, "0582").size(), 1u);
    EXPECT_TRUE(recordsOf(out, "0576").empty());
    EXPECT_EQ(board.marketFile(),
              "A1401010203C" + std::string("020.0000020.0000020.0000") + kBlank + "000000200\r\n");

    // An inquiry's deal in a premium, two weeks: off the board while the
    // bond has no yield, on it by the volatility the premium implies once it
    // has one.
    Deal premium = inquiry;
    premium.key = {"A140101", "02", "001.40", "P"};
    premium.maturity = "20000115";
    premium.method = "F";
    premium.rate = 120;
    out.clear();
    books.dealtOffBook(premium, false, out);
    EXPECT_TRUE(recordsOf(out, "0576").empty());
    ControlCommands control(logic, [](const std::vector<Envelope> &) { return true; });
    for (ControlVerbs *verbs : exchange.verbs())
        control.addVerbs(*verbs);
    ASSERT_EQ(control.execute("bond-spot A140101 1.5400 1.4900 1.5000 160000"), "OK 2");
    out.clear();
    books.dealtOffBook(premium, false, out);
    const auto implied = recordsOf(out, "0576");
    ASSERT_EQ(implied.size(), 2u);
    ASSERT_FALSE(exchange.deals().deals(kOptDeals).empty());
    const Deal kept = exchange.deals().deals(kOptDeals).back().deal;
    EXPECT_EQ(kept.rate, 120);
    EXPECT_EQ(kept.method, "F");
    long long volatility = 0;
    ASSERT_TRUE(optDealVolatility(kept, logic.data().riskFreeRate(), volatility));
    EXPECT_GT(volatility, 0);
    EXPECT_EQ(implied[0].record.substr(28, 20), "A1401010201P" + quoteRateText(volatility));
}

// The board keeps a series by its strike rate: a new list moves the strike's
// place and the files follow it; a list that drops a strike dealt today is
// refused.
TEST_F(OptMarketBoardTest, TheFilesFollowTheStrikesPlaceAndADealtStrikeStays)
{
    std::vector<Envelope> out;
    board.dealMade(BoardDeal{"", "A14010101001.50C", "093012", 185000, 1}, out);
    ControlCommands control(logic, [](const std::vector<Envelope> &) { return true; });
    for (ControlVerbs *verbs : exchange.verbs())
        control.addVerbs(*verbs);
    struct Case {
        const char *line, *answer, *series;
    } cases[] = {
        {"opt-strikes A140101 Y 1.40 1.45 1.50", "OK 0 quotes withdrawn", "A1401010103C"},
        {"opt-strikes A140101 Y 1.40 1.45", "ERR the strike 001.50 of A140101 was dealt today",
         "A1401010103C"},
        {"opt-strikes A140101 N", "ERR the strike 001.50 of A140101 was dealt today",
         "A1401010103C"},
        {"opt-strikes A140101 Y 1.50 1.60", "OK 0 quotes withdrawn", "A1401010101C"},
        {"opt-strikes A140102 N", "OK 0 quotes withdrawn", "A1401010101C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(control.execute(c.line), c.answer);
        EXPECT_EQ(board.marketFile(),
                  c.series + std::string("018.5000018.5000018.5000") + kBlank + "000000100\r\n");
    }
    // The detail is asked by the current place.
    EXPECT_EQ(logic
                  .receive("T1", "057700000003093000"
                                 "0000A1401010101C")[0]
                  .record.substr(18),
              "0000578");
}

TEST_F(OptMarketBoardTest, ABadSampleRowIsRefused)
{
    const struct {
        const char *what, *row;
    } cases[] = {
        {"a type other than C or P", "OPT,,,,,,,018.5000,,000000,A140101,01,001.50,X"},
        {"a strike of four characters", "OPT,,,,,,,018.5000,,000000,A140101,01,1.50,C"},
        {"no strike", "OPT,,,,,,,018.5000,,000000,A140101,01,,C"},
        {"a term of five weeks", "OPT,,,,,,,018.5000,,000000,A140101,05,001.50,C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MarketBoard fresh(logic, kOptBoard);
        std::string error;
        EXPECT_FALSE(
            fresh.loadPrevious("market.csv",
                               std::string("product,index,contract,tenor,set,high,low,"
                                           "close,average,volume,bond,term,strike,type\n") +
                                   c.row + "\n",
                               error));
        EXPECT_NE(error.find("market.csv line 2: OPT needs no index"), std::string::npos) << error;
    }
}

// korzgw started again on the same day: the board's own deals (its day
// store section "opt-board") are back, the sample's deal among them.
TEST(OptMarketBoardDay, ARestartKeepsTheBoard)
{
    ExchangeOptions options = korztest::exchangeOptions([] { return boardClock(11, 30); });
    options.storeDir = korztest::tempDir();
    std::string market, detail;
    {
        korztest::Exchange exchange{options};
        MarketBoard &board = exchange.board(kOptDesk);
        std::vector<Envelope> out;
        board.dealMade(BoardDeal{"", "A14010204001.75P", "112959", 210000, 3}, out);
        ASSERT_TRUE(exchange.logic().dayStore().flush());
        market = board.marketFile();
        detail = board.detailFile("", "A14010204001.75P");
    }
    ASSERT_NE(market.find("A1401020403P" + std::string("021.0000021.0000021.0000") + kBlank +
                          "000000300\r\n"),
              std::string::npos)
        << market;
    korztest::Exchange again{options};
    EXPECT_EQ(again.board(kOptDesk).marketFile(), market);
    EXPECT_EQ(again.board(kOptDesk).detailFile("", "A14010204001.75P"), detail);
    std::system(("rm -rf '" + options.storeDir + "'").c_str());
}

// The sample market's bond option rows of the day before and its deal (5
// calls of A140101 in one week at the strike 1.50, 18.7) are on the board
// from the start.
TEST(OptMarketBoardSample, TheSampleRowsAndDealAreOnTheBoard)
{
    korztest::Exchange exchange{korztest::exchangeOptions([] { return boardClock(12, 0); })};
    EXPECT_EQ(exchange.board(kOptDesk).marketFile(),
              "A1401010102C" + std::string("018.7000018.7000018.7000018.5000") + "000000500\r\n" +
                  "A1401010102P" + kBlank + kBlank + kBlank + "019.0000" + "000000000\r\n" +
                  "A1401010203C" + kBlank + kBlank + kBlank + "017.6000" + "000000000\r\n" +
                  "A1401020302P" + kBlank + kBlank + kBlank + "019.8000" + "000000000\r\n");
    EXPECT_EQ(exchange.board(kOptDesk).detailFile("", "A14010101001.50C"),
              "A1401010102C" + std::string("018.9000018.1000") + kBlank + "018.5000018.4000" +
                  "000000300" + "000000500" + "000000500" + "001" + "1105018.7000000000500" +
                  "\r\n");
}

} // namespace optboardtest
