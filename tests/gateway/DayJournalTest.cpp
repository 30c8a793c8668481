// korzgw's day store as a journal: a pass writes only the entries it changed,
// a pass a kill cut short is left out whole, the former form of the store is
// read and kept as a journal, a section no owner knows is kept as it was
// through passes, compactions and restarts, and the books come back as they
// were at the stop.
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/IrsPublicBook.h"
#include "exchange/markets/MarketBoard.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace korzgw;
using korztest::fileText;
using korztest::KorzgwDay;
using korztest::onDay;
using korztest::writeText;

namespace
{

// A journal's changes from byte `from` on: "put SECTION KEY" or "del SECTION
// KEY", each with its pass mark ("+" more of the pass follows, "." its end).
std::vector<std::string> changesOf(const std::string &journal, size_t from)
{
    std::vector<std::string> out;
    std::vector<std::string> f;
    for (size_t at = from, eol; (eol = journal.find('\n', at)) != std::string::npos; at = eol + 1) {
        const std::string line = journal.substr(at, eol - at);
        if (line.size() > 19 && DayStore::splitAll(line.substr(19), f) && f.size() >= 3)
            out.push_back(line.substr(17, 1) + " " + f[0] + " " + f[1] + " " + f[2]);
    }
    return out;
}

// The day store the former korzgw wrote of a short day (two control trades,
// an inquiry), with a request dealer1's memory keeps and the section of a
// later desk added in its form.
const std::string kFormer = std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/former-day.store";

// The day store korzgw wrote of a day of both desks' deals (dealer1 dealt on
// an FRA and an IRS book quote and on an FRA and an IRS inquiry of dealer2),
// and what korzgw showed of that day once it had read it back.
const std::string kJournal = std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/journal-day.store";
const std::string kJournalShown =
    std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/journal-day.shown";

// What the day shows of the deals: the deal query files, the boards' files
// and the quotas used, each under a title line.
std::string shownDeals(KorzgwDay &day)
{
    std::string text, code;
    for (const char *key : {"000110001", "000220001", "0001?????"}) {
        const std::string user = key[3] == '2' ? "dealer2" : "dealer1";
        text += std::string("FRA deals ") + key + "\n" +
                day.deals.query(kFraDeals, user, key, code) + std::string("IRS deals ") + key +
                "\n" + day.deals.query(kIrsDeals, user, key, code);
    }
    MarketBoard &fraBoard = day.exchange.board(kFraDesk), &irsBoard = day.exchange.board(kIrsDesk);
    text += "FRA market\n" + fraBoard.marketFile() + "FRA 010306\n" +
            fraBoard.detailFile("01", "0306") + "IRS market\n" + irsBoard.marketFile() +
            "IRS 010203\n" + irsBoard.detailFile("01", "0203");
    for (const char *user : {"dealer1", "dealer2"}) {
        text += std::string("quotas of ") + user;
        for (long long used : day.logic.data().findUser(user)->quotaUsed)
            text += " " + std::to_string(used);
        text += "\n";
    }
    return text;
}

// dealer1's resend of the request the day's memory keeps, and what it gets.
std::vector<std::string> resendOfTheKeptRequest(KorzgwDay &day)
{
    day.login("KORZT011", "dealer1", "pass1111", "0001");
    return korztest::to(day.logic.receive("KORZT011", "1201000001020930000000Y00061T003100004"
                                                      "001.7200002"),
                        "KORZT011");
}

class DayJournalTest : public korztest::DayStoreFolderTest
{
};

TEST_F(DayJournalTest, APassWritesOnlyWhatItChanged)
{
    KorzgwDay day(onDay(5, 9, 30));
    ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
    DayStore &store = day.logic.dayStore();
    const std::string start = fileText(file());
    EXPECT_FALSE(store.pending());
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileText(file()), start);

    // 3 of the sample's FRA sell quote 00004 (10): its trade ticket, the deal
    // number, the deal, what is left of the quote; one pass, one end.
    trade(day.fra, "00004", 3);
    EXPECT_TRUE(store.pending());
    ASSERT_TRUE(store.flush());
    const std::string first = fileText(file());
    EXPECT_EQ(
        changesOf(first, start.size()),
        (std::vector<std::string>{"+ put counters FraTradeTicket", "+ put counters DealNumber",
                                  "+ put fra-deals 5", ". put fra-books 00004"}));
    // The rest of it: the quote leaves the book. The IRS sample quote 00022
    // (1) in another pass.
    trade(day.fra, "00004", 7);
    trade(day.irs, "00022", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(changesOf(fileText(file()), first.size()),
              (std::vector<std::string>{
                  "+ put counters FraTradeTicket", "+ put counters DealNumber", "+ put fra-deals 6",
                  "+ del fra-books 00004", "+ put counters IrsTradeTicket", "+ put irs-deals 3",
                  "+ del irs-books 00022", ". put irs-board 3"}));
}

// The mark of how far the day got is written after a pass's sync: a kill
// in the second pass leaves it at the first. What the whole lines of the cut
// pass name is given no more all the same (a cut by another hand than a
// kill's may have been told).
TEST_F(DayJournalTest, APassAKillCutShortIsLeftOutWhole)
{
    std::string afterFirst, markAfterFirst, whole;
    int firstDeal = 0, secondDeal = 0;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        firstDeal = trade(day.fra, "00004", 3);
        ASSERT_TRUE(day.logic.dayStore().flush());
        afterFirst = fileText(file());
        markAfterFirst = fileText(markFile());
        secondDeal = trade(day.fra, "00002", 1);
        ASSERT_TRUE(day.logic.dayStore().flush());
        whole = fileText(file());
    }
    ASSERT_GT(secondDeal, firstDeal);
    const std::string second = whole.substr(afterFirst.size());
    ASSERT_EQ(std::count(second.begin(), second.end(), '\n'), 4);
    // The deal number the cut pass's whole lines name, or none.
    struct Case {
        const char *what;
        std::string text;
        const char *said;
        int next;
    } cases[] = {
        {"its last line torn", whole.substr(0, whole.size() - 9), "(4 lines)", secondDeal + 1},
        {"without its end", whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1), "(3 lines)",
         secondDeal + 1},
        {"its first line torn", afterFirst + second.substr(0, 10), "(1 lines)", secondDeal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(file(), c.text);
        writeText(markFile(), markAfterFirst);
        KorzgwDay again(onDay(5, 9, 31));
        ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
        EXPECT_NE(again.logText().find("the last pass was cut short " + std::string(c.said) +
                                       "; it is left out, nothing of it was told"),
                  std::string::npos)
            << again.logText();
        // The day as the first pass left it.
        ASSERT_FALSE(again.deals.deals(kFraDeals).empty());
        EXPECT_EQ(again.deals.deals(kFraDeals).back().number, firstDeal);
        ASSERT_FALSE(again.fra.side("01", "0306", 'S').empty());
        EXPECT_EQ(again.fra.side("01", "0306", 'S')[0].quantity, 5);
        EXPECT_EQ(trade(again.fra, "00002", 1), c.next);
    }
}

// A store cut short before its first pass ended holds nothing that was told
// (no answer leaves before its pass is on disk): korzgw starts as it would
// with the cut pass left out, the day from the sample market with no step of
// the operator, says so, and keeps the day anew. One that names a later day
// stays refused and untouched.
TEST_F(DayJournalTest, AStoreCutInItsFirstPassStartsAsWithoutIt)
{
    std::string whole;
    int dealt = 0;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        dealt = trade(day.fra, "00004", 3);
        ASSERT_TRUE(day.logic.dayStore().flush());
        whole = fileText(file());
    }
    const size_t head = whole.find('\n') + 1;
    const size_t afterDay = whole.find('\n', head) + 1;
    const std::string inFirstPass = whole.substr(0, afterDay + 40);
    const std::string fresh = "the day 20260305 starts from the sample market";
    struct Case {
        const char *what;
        std::string text;
        int day;
        const char *said;
        const std::string then;
    } cases[] = {
        {"in a line of its first pass", inFirstPass, 5, " (2 lines)", fresh},
        {"after its day", whole.substr(0, afterDay), 5, " (1 lines)", fresh},
        {"in its day", whole.substr(0, head + 12), 5, " (1 lines)", fresh},
        {"in its head line", whole.substr(0, 11), 5, " (1 lines)", fresh},
        {"before its head line ended", "", 5, "", fresh},
        {"of the day before", inFirstPass, 6, " (2 lines)", "a new day 20260306 after 20260305"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A first pass cut short leaves no mark of the day.
        std::system(("rm -f '" + folder + "'/day.store* '" + markFile() + "'").c_str());
        writeText(file(), c.text);
        KorzgwDay again(onDay(c.day, 9, 31));
        ASSERT_EQ(again.open(file()), DayStore::Start::Fresh) << again.logText();
        EXPECT_NE(again.logText().find("day store " + file() +
                                       ": cut short before its first pass ended" + c.said +
                                       "; it is left out, nothing of it was told"),
                  std::string::npos)
            << again.logText();
        EXPECT_NE(again.logText().find(c.then), std::string::npos) << again.logText();
        // Nothing set aside; the sample's day, its deal number given again.
        EXPECT_FALSE(std::ifstream(file() + ".unread-1").good());
        ASSERT_FALSE(again.fra.side("01", "0306", 'S').empty());
        EXPECT_EQ(again.fra.side("01", "0306", 'S').back().quantity, 10);
        EXPECT_EQ(trade(again.fra, "00004", 3), dealt);
        ASSERT_TRUE(again.logic.dayStore().flush());
        KorzgwDay restarted(onDay(c.day, 9, 32));
        ASSERT_EQ(restarted.open(file()), DayStore::Start::Resumed) << restarted.logText();
        ASSERT_FALSE(restarted.deals.deals(kFraDeals).empty());
        EXPECT_EQ(restarted.deals.deals(kFraDeals).back().number, dealt);
    }

    // Of a later day than korzgw's: refused, whatever the cut (without the
    // mark of 20260306 the last case left, itself refused on the 4th).
    std::system(("rm -f '" + markFile() + "'").c_str());
    writeText(file(), inFirstPass);
    KorzgwDay before(onDay(4, 9, 31));
    EXPECT_EQ(before.open(file()), DayStore::Start::Refused) << before.logText();
    EXPECT_EQ(before.logic.dayStore().why(), "it is of 20260305, a day after korzgw's 20260304");
    EXPECT_EQ(fileText(file()), inFirstPass);
}

// korzgw is restarted across the change of its store's form on one day: the
// day store of the former form goes on as a journal, and so does a section
// a later desk wrote, which no owner here knows.
TEST_F(DayJournalTest, TheFormerFormIsReadAndKeptAsAJournal)
{
    writeText(file(), fileText(kFormer));
    const std::string kept = "put\tlater-desk\t\tfirst%09line\tsecond line\n";
    size_t passes = 0;
    {
        KorzgwDay day(onDay(5, 13, 0));
        ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logText();
        for (const char *said : {"read in its former form; kept as a journal from now on",
                                 "section [later-desk] has no owner here; it is kept as it was"})
            EXPECT_NE(day.logText().find(said), std::string::npos) << day.logText();
        // The sample's deals and korzgw's own of that day, and its inquiry.
        ASSERT_EQ(day.deals.deals(kFraDeals).size(), 5u);
        EXPECT_EQ(day.deals.deals(kFraDeals).back().number, 7);
        ASSERT_EQ(day.deals.deals(kIrsDeals).size(), 3u);
        EXPECT_EQ(day.deals.deals(kIrsDeals).back().number, 8);
        EXPECT_EQ(day.inquiries.inquiries().size(), 1u);
        EXPECT_EQ(day.logic.dayCounters().lastNumbers().at("FraBookTicket"), 81);
        EXPECT_EQ(resendOfTheKeptRequest(day), std::vector<std::string>{"1202 as first answered"});
        const std::string journal = fileText(file());
        EXPECT_EQ(korztest::dayOf(journal), "20260305");
        EXPECT_NE(journal.find(kept), std::string::npos);
        // Passes, and the compaction once the journal has grown past the
        // size and twice its size at the start, keep it too.
        std::vector<Envelope> out;
        std::string book, error;
        ASSERT_TRUE(
            day.irs.postQuote("0004", "01", "0203", 'S', 999, "001.8800", true, out, book, error))
            << error;
        day.logic.dayStore().setCompactAt(journal.size() + 100);
        size_t before = journal.size();
        for (; passes < 100 && fileText(file()).size() >= before; ++passes) {
            before = fileText(file()).size();
            trade(day.irs, book, 1);
            ASSERT_TRUE(day.logic.dayStore().flush());
        }
        EXPECT_LT(passes, 100u);
        EXPECT_LT(fileText(file()).size(), before);
        EXPECT_NE(fileText(file()).find(kept), std::string::npos);
    }
    KorzgwDay again(onDay(5, 13, 5));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    EXPECT_EQ(again.deals.deals(kIrsDeals).size(), 3u + passes);
    EXPECT_EQ(resendOfTheKeptRequest(again), std::vector<std::string>{"1202 as first answered"});
    EXPECT_NE(fileText(file()).find(kept), std::string::npos);
}

// A day store korzgw wrote before is read back into the same day: the same
// deal lines, boards and quotas, and the numbers go on after its deals.
TEST_F(DayJournalTest, AJournalWrittenBeforeIsReadIntoTheSameDay)
{
    writeText(file(), fileText(kJournal));
    KorzgwDay day(onDay(5, 9, 31));
    ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logText();
    EXPECT_EQ(shownDeals(day), fileText(kJournalShown));
    EXPECT_EQ(trade(day.fra, "00002", 1), 11);
}

// After a restart the books hold what was live at the stop, with what the
// deals left; a dealer's quotes left with his session, the control's stay,
// and a quote dealt whole is not back.
TEST_F(DayJournalTest, TheBooksHoldWhatWasLiveAtTheStop)
{
    std::string posted;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        day.login("KORZT021", "dealer2", "pass2222", "0002");
        day.logic.receive("KORZT021", "100100000101093000" + std::string("0000") +
                                          "N00041Q00170609S003001.7300N00001000");
        ASSERT_EQ(day.fra.side("01", "0609", 'S').front().user, "dealer2");
        std::vector<Envelope> out;
        std::string error;
        ASSERT_TRUE(
            day.irs.postQuote("0004", "02", "0505", 'B', 9, "001.9100", false, out, posted, error))
            << error;
        trade(day.irs, posted, 4);
        trade(day.irs, "00022", 1);
        trade(day.fra, "00004", 3);
        ASSERT_TRUE(
            day.exchange.irsPublic().set("01", "05", "05", "B", {"1.97", "1.96"}, out, error))
            << error;
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    KorzgwDay again(onDay(5, 9, 45));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    auto tickets = [](const BookSide &side) {
        std::string t;
        for (const BookQuote &q : side)
            t += q.bookTicket + "x" + std::to_string(q.quantity) + " ";
        return t;
    };
    EXPECT_EQ(tickets(again.fra.side("01", "0609", 'S')), "00006x10 00008x5 ");
    EXPECT_EQ(tickets(again.fra.side("01", "0306", 'S')), "00002x5 00004x7 ");
    EXPECT_EQ(tickets(again.irs.side("01", "0203", 'S')), "00024x1 ");
    EXPECT_EQ(tickets(again.irs.side("02", "0505", 'B')), posted + "x5 ");
    EXPECT_EQ(again.exchange.irsPublic().prices("01", "05", "05", 'B'),
              (std::vector<std::string>{"001.9700", "001.9600"}));
    // The book ticket of a quote that left is not given again.
    std::vector<Envelope> out;
    std::string ticket, error;
    ASSERT_TRUE(
        again.fra.postQuote("0004", "01", "0609", 'S', 1, "001.7900", true, out, ticket, error));
    EXPECT_GT(ticket, posted);
}

// A side read back after a restart stands best first, whatever order the
// journal holds its quotes in: on every desk, korzgw's own sells posted at
// 1.70, 1.72, 1.75 and then 1.69 (the bond forward's best sell is the
// highest yield, the others' the lowest rate).
TEST_F(DayJournalTest, ABookSideReadBackStandsBestFirst)
{
    struct Book {
        const char *desk, *index, *instrument;
        bool highestFirst;
    };
    const Book books[] = {{"FRA", "01", "0306", false},
                          {"IRS", "01", "0203", false},
                          {"FOR", "", "A14010101", true},
                          {"OPT", "", "A14010104001.60P", false}};
    auto market = [](KorzgwDay &day, const std::string &desk) -> QuoteMarket & {
        return desk == "FRA" ? day.fra : desk == "IRS" ? day.irs : desk == "FOR" ? day.bf : day.bo;
    };
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        for (const Book &b : books)
            for (const char *rate : {"001.7000", "001.7200", "001.7500", "001.6900"}) {
                std::vector<Envelope> out;
                std::string ticket, error;
                ASSERT_TRUE(market(day, b.desk).postQuote("0002", b.index, b.instrument, 'S', 1,
                                                          rate, true, out, ticket, error))
                    << b.desk << ": " << error;
            }
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    KorzgwDay again(onDay(5, 9, 45));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    for (const Book &b : books) {
        const BookSide &side = market(again, b.desk).side(b.index, b.instrument, 'S');
        ASSERT_GE(side.size(), 4u) << b.desk;
        for (size_t i = 1; i < side.size(); ++i)
            EXPECT_TRUE(b.highestFirst ? side[i - 1].rate >= side[i].rate
                                       : side[i - 1].rate <= side[i].rate)
                << b.desk << ": " << side[i - 1].rate << " before " << side[i].rate;
    }
}

} // namespace
