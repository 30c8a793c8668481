// korzgw's IRS market board (the shared board on the IRS desk's table): the
// market query 0534 and the 47-character market file per rate index, tenor
// and quote set, the detail query 0537 and its detail file, the refused
// 0537, and the broadcast 0536 after each deal of the IRS books.
#include "BoardExchange.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korzgw;
using korztest::boardClock;
using korztest::boardFirms;
using korztest::pad;

namespace irsboardtest
{

// The day before: 01 5y 3億 traded, 01 5y 5億 with a close only; an FRA line
// of the same index is the FRA board's.
const char *const kDayBefore = "product,index,contract,tenor,set,high,low,close,average,volume\n"
                               "IRS,01,,05,03,002.0000,001.9400,001.9600,001.9700,000900\n"
                               "FRA,01,0503,,,001.7000,001.6600,001.6800,001.6750,002500\n"
                               "IRS,01,,05,05,,,001.9800,,000000\n";

const std::string kBlank(8, ' ');

class IrsMarketBoardTest : public korztest::BoardExchange
{
  protected:
    void loadDayBefore()
    {
        std::string error;
        ASSERT_TRUE(board.loadPrevious("market.csv", kDayBefore, error)) << error;
    }
    MarketBoard &board = exchange.board(kIrsDesk);
};

TEST_F(IrsMarketBoardTest, TwoDealsMakeTheMarketAndDetailFiles)
{
    // Nothing traded and no day before: nothing to show.
    EXPECT_EQ(logic.receive("T1", "053400000003093000"
                                  "0000"),
              (std::vector<Envelope>{{"T1", "053500000003093005"
                                            "0002   "}}));
    loadDayBefore();

    // A 3億 deal of 01 5y at 9:30 and a 5億 one at 9:45, both through the
    // board's entry point: each goes to every logged-in user, the tenor and
    // set in their places, the volume in hundredths of 億元.
    std::vector<Envelope> out;
    board.dealMade(BoardDeal{"01", "0503", "093012", 19800, 1}, out);
    const std::string first = "053600000000093005" + std::string("0000") + "      " + "05" + "03" +
                              "001.9800001.9800001.9800" + "001.9600" + "000000300" + "01";
    EXPECT_EQ(recordsOf(out, "0536"), (std::vector<Envelope>{{"T1", first}, {"T2", first}}));
    now = boardClock(9, 45);
    out.clear();
    board.dealMade(BoardDeal{"01", "0505", "094501", 19900, 1}, out);
    const std::string second = "053600000000094505" + std::string("0000") + "      " + "05" + "05" +
                               "001.9900001.9900001.9900" + "001.9800" + "000000500" + "01";
    EXPECT_EQ(recordsOf(out, "0536"), (std::vector<Envelope>{{"T1", second}, {"T2", second}}));

    EXPECT_EQ(logic.receive("T1", "053400000003094500"
                                  "0000"),
              (std::vector<Envelope>{{"T1", "053500000003094505"
                                            "0000535"}}));
    EXPECT_EQ(file("535", "alice"), "010503" + std::string("001.9800001.9800001.9800001.9600") +
                                        "000000300\r\n" + "010505" +
                                        "001.9900001.9900001.9900001.9800" + "000000500\r\n");

    // The detail of 01 5y 3億: the day before, then the day's deal by minute.
    EXPECT_EQ(logic.receive("T2", "053700000007094500"
                                  "0000"
                                  "050301"),
              (std::vector<Envelope>{{"T2", "053800000007094505"
                                            "0000538"}}));
    EXPECT_EQ(file("538", "bob"), "010503" + std::string("002.0000001.9400") + kBlank +
                                      "001.9600001.9700" + "000000900" + "000000300" + "000000300" +
                                      "001" + "0930001.9800000000300" + "\r\n");
    // Of 01 5y 5億: a close only the day before.
    logic.receive("T2", "053700000007094500"
                        "0000"
                        "050501");
    EXPECT_EQ(file("538", "bob"), "010505" + kBlank + kBlank + kBlank + "001.9800" + kBlank +
                                      "000000000" + "000000500" + "000000500" + "001" +
                                      "0945001.9900000000500" + "\r\n");
    // The FRA board has its own day and files.
    EXPECT_EQ(exchange.board(kFraDesk).marketFile(), "");
}

TEST_F(IrsMarketBoardTest, ADetailQueryOfNothingTheBoardHasIsRefused)
{
    loadDayBefore();
    const struct {
        const char *what, *body, *error;
    } cases[] = {
        {"a set neither 03 nor 05", "050401", "0002"},
        {"set 3 written as 30", "053001", "0002"},
        {"a tenor without data", "070301", "0002"},
        {"an index without data", "050302", "0002"},
        {"a tenor that is no number", "x50301", "0002"},
        {"an index that is no number", "0503 1", "0002"},
        {"a short request", "0503", "0003"},
    };
    for (const auto &c : cases) {
        const auto got = logic.receive("T1", "053700000003093000"
                                             "0000" +
                                                 std::string(c.body));
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0], (Envelope{"T1", "053800000003093005" + std::string(c.error) + "   "}))
            << c.what;
    }
    // No detail was granted: there is none to download.
    std::string bytes;
    EXPECT_EQ(catalog.download("538", "alice", bytes), "0003");
}

// A deal of the IRS books (as the control commands and the trade window make
// them) reaches the board after the side's 0533; a 5億 unit counts 500.
TEST_F(IrsMarketBoardTest, ADealOfTheBooksIsOnTheBoard)
{
    loadDayBefore();
    QuoteMarket &irs = exchange.market(kIrsDesk);
    std::vector<Envelope> out;
    std::string ticket, trade, error;
    ASSERT_TRUE(irs.postQuote("0001", "01", "0505", 'S', 2, "001.9700", true, out, ticket, error))
        << error;
    out.clear();
    ASSERT_TRUE(irs.trade(ticket, 1, "0002", out, trade, error)) << error;
    size_t book = out.size(), market = out.size();
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].record.compare(0, 4, "0533") == 0 && book == out.size())
            book = i;
        if (out[i].record.compare(0, 4, "0536") == 0 && market == out.size())
            market = i;
    }
    ASSERT_LT(market, out.size());
    EXPECT_LT(book, market);
    EXPECT_EQ(recordsOf(out, "0536").size(), 2u);
    EXPECT_EQ(out[market].record.substr(18), "0000" + std::string("      ") + "05" + "05" +
                                                 "001.9700001.9700001.9700" + "001.9800" +
                                                 "000000500" + "01");
    EXPECT_EQ(board.marketFile().substr(49, 49),
              "010505" + std::string("001.9700001.9700001.9700001.9800") + "000000500\r\n");
}

TEST_F(IrsMarketBoardTest, ABadSampleRowIsRefused)
{
    for (const char *row :
         {"IRS,01,,05,04,,,001.9000,,000100", "IRS,01,,5,03,,,001.9000,,000100",
          "IRS,1,,05,03,,,001.9000,,000100", "IRS,01,,05,03,x,,,,000100", "IRS,01,,05,03,,,,,"}) {
        MarketBoard fresh(logic, kIrsBoard);
        std::string error;
        EXPECT_FALSE(fresh.loadPrevious(
            "market.csv",
            std::string("product,index,contract,tenor,set,high,low,close,average,volume\n") + row +
                "\n",
            error))
            << row;
        EXPECT_NE(error.find("market.csv line 2: IRS"), std::string::npos) << error;
    }
}

// The sample market's IRS deals of the day are on the board from the start.
TEST(IrsMarketBoardSample, TheSampleDealsAreOnTheBoard)
{
    korztest::Exchange exchange{korztest::exchangeOptions([] { return boardClock(12, 0); })};
    const std::string file = exchange.board(kIrsDesk).marketFile();
    EXPECT_NE(
        file.find("010503" + std::string("001.9700001.9700001.9700001.9600") + "000000300\r\n"),
        std::string::npos)
        << file;
    EXPECT_NE(
        file.find("020203" + std::string("001.7200001.7200001.7200001.7100") + "000000300\r\n"),
        std::string::npos)
        << file;
}

} // namespace irsboardtest

namespace irsboardtest
{

// korzgw started again on the same day goes on with the board's own deals.
TEST(IrsMarketBoardDay, ARestartKeepsTheDaysDeals)
{
    korzgw::ExchangeOptions options = korztest::exchangeOptions([] { return boardClock(10, 0); });
    options.storeDir = korztest::tempDir();
    std::string before;
    {
        korztest::Exchange exchange{options};
        std::vector<Envelope> out;
        exchange.board(kIrsDesk).dealMade(BoardDeal{"02", "0503", "095959", 18700, 2}, out);
        ASSERT_TRUE(exchange.logic().dayStore().flush());
        before = exchange.board(kIrsDesk).marketFile();
    }
    ASSERT_NE(
        before.find("020503" + std::string("001.8700001.8700001.8700001.8800") + "000000600\r\n"),
        std::string::npos)
        << before;
    korztest::Exchange again{options};
    EXPECT_EQ(again.board(kIrsDesk).marketFile(), before);
    std::system(("rm -rf '" + options.storeDir + "'").c_str());
}

} // namespace irsboardtest
