// Every desk's market board over a day of deals: the board that took each
// deal in as it came shows what a board made at once from the day's deals
// shows (a korzgw started on a copy of the day store), byte for byte, after
// every deal of every desk, and so does the board of korzgw started again on
// the day as it goes on dealing.
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/Desks.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace korzgw;

namespace
{

// A deal of the desk (its place in korzgwDesks()) at the time: instrument,
// rate and quantity.
struct DayDealRow {
    size_t desk;
    const char *time;
    std::string index;
    std::vector<std::string> key;
    long long rate;
    double quantity;
};

// The four desks' deals in turn, over a few minutes of the day: instruments
// dealt again in the same minute and later ones, one of the sample's deals
// dealt again, amounts of an inquiry (2.5億), a rate of the day before's.
const std::vector<DayDealRow> kDay = {
    {0, "093010", "01", {"0306"}, 16900, 5},
    {1, "093015", "01", {"02", "03"}, 18200, 1},
    {2, "093020", "", {"A140101", "01"}, 12400, 4},
    {3, "093025", "", {"A140101", "01", "001.50", "C"}, 186000, 5},
    {0, "093040", "01", {"0306"}, 17100, 2.5},
    {1, "093045", "01", {"05", "05"}, 19700, 2},
    {2, "093050", "", {"A140102", "03"}, 13100, 2.5},
    {3, "093055", "", {"A140102", "03", "001.75", "P"}, 190000, 1},
    {0, "094005", "02", {"0609"}, 16300, 10},
    {1, "094010", "01", {"02", "03"}, 18100, 3},
    {2, "094015", "", {"A140101", "02"}, 12600, 1},
    {3, "094020", "", {"A140101", "02", "001.60", "C"}, 187500, 2},
};
// The day goes on after the restart.
const std::vector<DayDealRow> kAfterRestart = {
    {0, "110000", "01", {"0306"}, 17000, 3},
    {1, "110005", "01", {"02", "03"}, 18000, 1},
    {2, "110010", "", {"A140101", "01"}, 12500, 2},
    {3, "110015", "", {"A140101", "01", "001.50", "C"}, 185000, 1},
};

LocalTime at(const char *hhmmss)
{
    LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 5;
    t.hour = std::atoi(std::string(hhmmss, 2).c_str());
    t.minute = std::atoi(std::string(hhmmss + 2, 2).c_str());
    t.second = std::atoi(std::string(hhmmss + 4, 2).c_str());
    return t;
}

class MarketBoardDayTest : public ::testing::Test
{
  protected:
    void SetUp() override { folder = korztest::tempDir(); }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    ExchangeOptions options(const std::string &store)
    {
        ExchangeOptions o = korztest::exchangeOptions([this] { return now; });
        o.storeDir = store;
        return o;
    }
    void deal(korztest::Exchange &e, const DayDealRow &row)
    {
        const DeskTables &t = korzgwDesks()[row.desk];
        const std::string before = e.board(t.quotes).marketFile();
        now = at(row.time);
        Deal d;
        d.date = "20260305";
        d.time = row.time;
        d.index = row.index;
        d.key = row.key;
        d.rate = row.rate;
        d.quantity = row.quantity;
        d.buyer = {"dealer1", "0001", "T0001"};
        d.seller = {"dealer2", "0002", "Q0001"};
        std::vector<Envelope> out;
        e.market(t.quotes).dealtOffBook(d, false, out);
        ASSERT_TRUE(e.logic().dayStore().flush());
        EXPECT_NE(e.board(t.quotes).marketFile(), before)
            << t.quotes.name << " " << row.time << " is not on the board";
    }
    // Everything the desk's board shows: its market file, and of every
    // instrument dealt today its detail file and its broadcast.
    static std::string shown(korztest::Exchange &e, const DeskTables &t)
    {
        MarketBoard &board = e.board(t.quotes);
        const size_t index = t.board->indexed ? 2 : 0;
        std::string all = board.marketFile();
        for (const std::string &key : board.dealtInstruments())
            all += "\n" + key + ": " + board.detailFile(key.substr(0, index), key.substr(index)) +
                   e.logic().made(board.broadcastRecord(key.substr(0, index), key.substr(index)));
        return all;
    }
    // Every board of e against the boards of a korzgw started on a copy of
    // its day store.
    void expectTheDaysBoards(korztest::Exchange &e, const std::string &after)
    {
        const std::string copy = folder + "/copy";
        std::system(("rm -rf '" + copy + "' && cp -r '" + store() + "' '" + copy + "'").c_str());
        korztest::Exchange fromTheDay{options(copy)};
        for (const DeskTables &t : korzgwDesks())
            EXPECT_EQ(shown(e, t), shown(fromTheDay, t)) << t.quotes.name << " after " << after;
    }
    std::string store() const { return folder + "/store"; }

    std::string folder;
    LocalTime now = at("093000");
};

TEST_F(MarketBoardDayTest, EachDesksBoardIsTheBoardOfTheDaysDealsAfterEveryDealAndARestart)
{
    std::string before;
    {
        korztest::Exchange day{options(store())};
        for (const DayDealRow &row : kDay) {
            deal(day, row);
            expectTheDaysBoards(day, row.time);
        }
        for (const DeskTables &t : korzgwDesks())
            before += shown(day, t);
    }
    korztest::Exchange again{options(store())};
    std::string after;
    for (const DeskTables &t : korzgwDesks())
        after += shown(again, t);
    EXPECT_EQ(after, before);
    for (const DayDealRow &row : kAfterRestart) {
        deal(again, row);
        expectTheDaysBoards(again, std::string(row.time) + " after the restart");
    }
}

} // namespace
