// korzgw's FRA market board: the market query and its file, the detail query
// and the detail file of the contract asked for, and the broadcast after a
// deal, with the day before from the sample market.
#include "exchange/markets/MarketBoard.h"
#include "BoardExchange.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace korzgw;
using korztest::boardClock;
using korztest::boardFirms;
using korztest::pad;

namespace
{

// Day-before rows: FRA 01 3x6 with full prices and volume 2500, an IRS row that never shows on the
// FRA board, and FRA 02 6x9 with only a close, so its market line carries blanks for the other
// rates and a zero volume.
const char *const kPrevious = "product,index,contract,high,low,close,average,volume\n"
                              "FRA,01,0306,001.7000,001.6600,001.6800,001.6750,002500\n"
                              "IRS,01,0305,001.7000,001.6600,001.6800,001.6750,002500\n"
                              "FRA,02,0609,,,001.6300,,000000\n";

class MarketBoardTest : public korztest::BoardExchange
{
  protected:
    // Loads the FRA desk's quotes and the day before, then logs in; a failed load stops the test
    // with the loader's error.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fra.loadQuotes("", error)) << error;
        ASSERT_TRUE(exchange.board(kFraDesk).loadPrevious("market.csv", kPrevious, error)) << error;
        logIn();
    }
    // Alice posts a sell of the contract; bob takes qty of it.
    void deal(const std::string &contract, const std::string &rate, const std::string &qty)
    {
        // The count makes each deal's quote ticket and sequence distinct, e.g. the second deal
        // posts Q0002 and takes as T0002; n stays one digit for the three deals these tests make,
        // so the fixed-width fields keep their widths.
        ++deals;
        const std::string n = std::to_string(deals);
        const std::string quote = "Q000" + n;
        // Alice, on T1, posts a sell of the contract at the rate, stamped with the logic's current
        // time.
        logic.receive("T1", "100100000001" + logic.hhmmss() + "0000N" + "0000" + n + quote +
                                contract + "S" + "005" + rate + "N00001000");
        std::string ticket;
        // The market gives the posted quote its own book ticket; it is found by matching the Q000n
        // ticket on index 01's sell side.
        for (const BookQuote &q : fra.side("01", contract, 'S'))
            if (q.ticket == quote)
                ticket = q.bookTicket;
        // An empty ticket means the post never reached the book, so the take below would have
        // nothing to hit.
        ASSERT_FALSE(ticket.empty()) << quote;
        // Bob, on T2, takes the quote by its book ticket padded to five bytes, at the same rate
        // and qty; out keeps every reply, broadcasts included.
        out = logic.receive("T2", "120100000007" + logic.hhmmss() + "0000N" + "0004" + n + "T000" +
                                      n + pad(ticket, 5) + rate + qty);
    }
    int deals = 0;

    QuoteMarket &fra = exchange.market(kFraDesk);
    std::vector<Envelope> out;
};

// Each query gets exactly one reply to T1: 0000 with the file's number (515 market, 518 detail),
// 0002 with blanks when the contract has no data, 0003 for a malformed or short request.
TEST_F(MarketBoardTest, QueriesNameTheirFiles)
{
    const struct {
        const char *what;
        std::string request, reply;
    } cases[] = {
        {"market",
         "051400000003093000"
         "0000",
         "051500000003093005"
         "0000515"},
        {"detail",
         "051700000003093000"
         "0000"
         "030601",
         "051800000003093005"
         "0000518"},
        {"detail without data",
         "051700000003093000"
         "0000"
         "010401",
         "051800000003093005"
         "0002   "},
        {"detail of a bad request",
         "051700000003093000"
         "0000"
         "0306x1",
         "051800000003093005"
         "0003   "},
        {"detail of a short request",
         "051700000003093000"
         "0000"
         "0306",
         "051800000003093005"
         "0003   "},
    };
    for (const auto &c : cases) {
        const auto got = logic.receive("T1", c.request);
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0], (Envelope{"T1", c.reply})) << c.what;
    }
    // The market file: every contract known, the day before's close, no deal yet.
    EXPECT_EQ(file("515", "alice"), "010306" + std::string(24, ' ') + "001.6800" + "000000000\r\n" +
                                        "020609" + std::string(24, ' ') + "001.6300" +
                                        "000000000\r\n");
    // Alice's last detail request was answered: the detail of 01 3x6.
    EXPECT_EQ(file("518", "alice"), "010306" + std::string("001.7000001.6600") +
                                        std::string(8, ' ') + "001.6800001.6750" + "000002500" +
                                        "000000000" + "000000000" + "000\r\n");
    std::string bytes;
    // Bob has not asked for a detail yet, so there is no 518 file of his to download.
    EXPECT_EQ(catalog.download("518", "bob", bytes), "0003");
}

TEST_F(MarketBoardTest, DealsMakeTheDayAndItsBroadcast)
{
    // The first deal, at 09:30:05: last, high and low are all 001.7100, the close is the day
    // before's 001.6800, and qty 002 counts as 200 hundredths.
    deal("0306", "001.7100", "002");
    // Every logged-in user hears of the contract's new prices.
    const std::string expected = "051600000000093005" + std::string("0000") + "      " + "0306" +
                                 "001.7100001.7100001.7100" + "001.6800" + "000000200" + "01";
    int broadcasts = 0;
    for (const Envelope &e : out)
        if (e.record.compare(0, 4, "0516") == 0) {
            EXPECT_EQ(e.record, expected);
            ++broadcasts;
        }
    // One broadcast for each of the two logged-in users, alice and bob.
    EXPECT_EQ(broadcasts, 2);

    now = boardClock(9, 31);
    deal("0306", "001.6900", "001");
    now = boardClock(10, 2);
    deal("0306", "001.7300", "003");
    // After 1.69 at 09:31 and 1.73 at 10:02, last 1.7300, high 1.7300, low 1.6900; volume 200 +
    // 100 + 300 = 600.
    EXPECT_EQ(out.back().record, "051600000000100205" + std::string("0000") + "      " + "0306" +
                                     "001.7300001.7300001.6900" + "001.6800" + "000000600" + "01");
    // 47 bytes: six of key, four rates of eight, nine of volume.
    EXPECT_EQ(file("515", "bob").substr(0, 47),
              "010306" + std::string("001.7300001.7300001.6900001.6800") + "000000600");
    // The detail: one entry per minute with its weighted rate and volume.
    logic.receive("T2", "051700000007100205"
                        "0000"
                        "030601");
    // Day-before prices, then last volume 300, market volume 600, three minute entries of time,
    // weighted rate and volume.
    EXPECT_EQ(file("518", "bob"), "010306" + std::string("001.7000001.6600") + std::string(8, ' ') +
                                      "001.6800001.6750" + "000002500" + "000000300" + "000000600" +
                                      "003" + "0930001.7100000000200" + "0931001.6900000000100" +
                                      "1002001.7300000000300" + "\r\n");
}

// The board writes its files' lines where their layouts put each field: a
// layout that moves fields moves them in the lines.
TEST(MarketBoardLines, TheFilesFollowTheirLinesLayouts)
{
    // Starts from the real lines layout so only the swapped fields differ.
    std::ifstream in(std::string(KORZ_SOURCE_DIR) + "/data/layouts/filelines.csv");
    std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Swaps last and high rate in 515, last and market volume in 518, and moves each item's minute
    // time behind its rate and volume.
    for (const auto &moved : std::vector<std::pair<std::string, std::string>>{
             {"515,LastRate,80143,6,13", "515,LastRate,80143,14,21"},
             {"515,HighRate,80144,14,21", "515,HighRate,80144,6,13"},
             {"518,LastVolume,80908,55,63", "518,LastVolume,80908,64,72"},
             {"518,MarketVolume,80147,64,72", "518,MarketVolume,80147,55,63"},
             {"518.item,MinuteTime,80910,0,3", "518.item,MinuteTime,80910,17,20"},
             {"518.item,MinuteRate,80911,4,11", "518.item,MinuteRate,80911,0,7"},
             {"518.item,MinuteVolume,80912,12,20", "518.item,MinuteVolume,80912,8,16"}}) {
        // Each original text must be found, or the swap would silently leave the layout unchanged.
        const size_t at = lines.find(moved.first);
        ASSERT_NE(at, std::string::npos) << moved.first;
        lines.replace(at, moved.first.size(), moved.second);
    }
    RecordLayouts layouts = korztest::layouts();
    std::string error;
    ASSERT_TRUE(layouts.parseLines(lines, error)) << error;
    ExchangeLogic logic(boardFirms(), layouts, [] { return boardClock(10, 0); });
    MarketBoard board(logic, kFraBoard);
    ASSERT_TRUE(board.loadPrevious("market.csv", kPrevious, error)) << error;
    std::vector<Envelope> out;
    // Rates are in ten-thousandths: 17300 is 001.7300; quantity 2 is 200 hundredths, 1.5 is 150.
    board.dealMade({"01", "0306", "093010", 17300, 2}, out);
    board.dealMade({"01", "0306", "100000", 17100, 1.5}, out);
    // High now leads at byte 6 (1.73) and last follows (1.71); volume 200 + 150 = 350.
    EXPECT_EQ(board.marketFile(), "010306" + std::string("001.7300001.7100001.7100001.6800") +
                                      "000000350\r\n" + "020609" + std::string(24, ' ') +
                                      "001.6300000000000\r\n");
    // Market volume 350 now precedes last volume 150, and each item reads rate, volume, time.
    EXPECT_EQ(board.detailFile("01", "0306"),
              "010306" + std::string("001.7000001.6600") + std::string(8, ' ') +
                  "001.6800001.6750" + "000002500" + "000000350" + "000000150" + "002" +
                  "001.73000000002000930" + "001.71000000001501000" + "\r\n");
}

// The board reads the day's deals where the deal query does: the sample
// market's deals are on it from the start, each at its exact amount.
TEST(MarketBoardDeals, TheSampleDealsAreOnTheBoard)
{
    const std::string dir = std::string(KORZ_SOURCE_DIR) + "/data/gateway";
    GatewayData sample;
    std::string error;
    ASSERT_TRUE(sample.load(dir, error)) << error;
    korztest::Exchange exchange{sample, [] { return boardClock(12, 0); }};
    DealFile &deals = exchange.deals();
    ASSERT_TRUE(deals.load(dir, sample, error)) << error;
    const std::string blank(8, ' ');
    // No day before is loaded here, so every close is blank.
    EXPECT_EQ(exchange.board(kFraDesk).marketFile(),
              "010306" + std::string("001.6800001.6800001.6800") + blank + "000000500\r\n" +
                  "010609" + "001.7200001.7200001.7200" + blank + "000000200\r\n" + "020609" +
                  "001.6300001.6300001.6300" + blank + "000001000\r\n" + "030306" +
                  "001.5500001.5500001.5500" + blank + "000000300\r\n");
    // A deal of 2.5 on 3x6 counts 250 hundredths.
    Deal d;
    d.buyer = {"", "0002", "T0009"};
    d.seller = {"", "0004", "Q0001"};
    d.index = "01";
    d.key = {"0306"};
    // Rate 16900 is 001.6900: last and high become 1.69 over the earlier 1.68, low stays 1.68,
    // volume 500 + 250 = 750.
    d.rate = 16900;
    d.quantity = 2.5;
    d.time = "120000";
    std::vector<Envelope> out;
    deals.dealMade(kFraDeals, d, false, out);
    EXPECT_EQ(exchange.board(kFraDesk).marketFile().substr(0, 47),
              "010306" + std::string("001.6900001.6900001.6800") + blank + "000000750");
}

TEST_F(MarketBoardTest, ABadSampleRowIsRefused)
{
    for (const char *row : {"FRA,1,0306,001.7,,,,1", "FRA,01,0306,x,,,,1", "FRA,01,0306,,,,,",
                            "FRA,01,03x6,,,,,000100"}) {
        MarketBoard board(logic, kFraBoard);
        std::string error;
        EXPECT_FALSE(board.loadPrevious(
            "market.csv",
            std::string("product,index,contract,high,low,close,average,volume\n") + row + "\n",
            error))
            << row;
        EXPECT_NE(error.find("market.csv line 2: FRA"), std::string::npos) << error;
    }
}

} // namespace
