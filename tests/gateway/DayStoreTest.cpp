// korzgw's day store: a restart on the same day (a new exchange logic on the
// same store) goes on with the day's deals, the numbers the users have used
// and the open inquiries; a later day starts afresh from the sample market;
// what cannot be written is said, with the file and the system's reason.
#include "stores/DayStore.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "TestFiles.h"
#include "exchange/DayCounters.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/ResendMemory.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/DeskInquiryAnswers.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/resource.h>

using namespace korzgw;
using korztest::dayOf;
using korztest::fileText;
using korztest::KorzgwDay;
using korztest::onDay;
using korztest::to;
using korztest::writeText;

namespace
{

// dealer1 buys a two-year swap of 3 億 from dealer2.
Deal anIrsDeal()
{
    Deal d;
    d.buyer = {"dealer1", "0001", "Q0007"};
    d.seller = {"dealer2", "0002", "T0009"};
    d.index = "01";
    d.key = {"02", "03"};
    d.rate = 17500;
    d.quantity = 1;
    d.date = "20260305";
    d.time = "093000";
    return d;
}

class DayStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override { folder = korztest::tempDir(); }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string file() const { return folder + "/day.store"; }

    // dealer2 (0002) quotes, dealer1 (0001) deals 2 on it; dealer1 asks 0002,
    // which quotes 2.5; the store is written.
    void aDayOfTrading(KorzgwDay &day)
    {
        day.login("KORZT011", "dealer1", "pass1111", "0001");
        day.login("KORZT021", "dealer2", "pass2222", "0002");
        day.logic.receive("KORZT021", "100100000101093000" + std::string("0000") +
                                          "N00041Q00170306S003001.7300N00001000");
        ASSERT_FALSE(day.fra.side("01", "0306", 'S').empty());
        const std::string book = day.fra.side("01", "0306", 'S').back().bookTicket;
        day.logic.receive("KORZT011", "120100000102093000" + std::string("0000") + "N00051T0023" +
                                          book + "001.7300002");
        const auto asked =
            to(day.logic.receive("KORZT011", "110100000103093000" + std::string("0000") +
                                                 "N00052I0031060905.0010010002"),
               "KORZT021");
        ASSERT_EQ(asked.size(), 1u);
        serial = asked[0].substr(22, 5);
        day.logic.receive("KORZT021", "110500000104093000" + std::string("0000") + "N00042Q0018" +
                                          "I0031" + serial + "B001.6900" + "02.5");
        ASSERT_TRUE(day.logic.dayStore().flush());
    }

    std::string folder;
    std::string serial;
};

TEST_F(DayStoreTest, FieldsKeepTabsLineBreaksPercentsAndBig5Text)
{
    // Big5 text whose second bytes are "\" and "|".
    const std::vector<std::string> values = {"a\tb", "50%", "two\r\nlines", "\xA5\x5C\xB3\x7C", ""};
    const std::string line = DayStore::fields(values);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    std::vector<std::string> back;
    ASSERT_TRUE(DayStore::split(line, values.size(), back));
    EXPECT_EQ(back, values);
    EXPECT_FALSE(DayStore::split(line, values.size() + 1, back));
    EXPECT_FALSE(DayStore::split("bad%zzescape", 1, back));
}

// What the day store cannot write is said with the file and the system's
// reason: a start that cannot write the day, and a pass that cannot be
// written (here a file that may grow no more, `ulimit -f`), which leaves
// nothing waiting (the loop would go round without a pause) and is written
// with the next pass, as a whole new journal, once the file takes it.
TEST_F(DayStoreTest, WhatCannotBeWrittenIsSaid)
{
    const std::string missing = folder + "/not-yet/day.store";
    {
        DayStore store;
        EXPECT_EQ(store.open(missing, "20260305"), DayStore::Start::Unwritten);
        EXPECT_EQ(store.why(), "cannot write " + missing + ".new: No such file or directory");
    }
    std::vector<std::string> logged;
    DayStore store;
    ASSERT_EQ(
        store.open(file(), "20260305", [&](const std::string &line) { logged.push_back(line); }),
        DayStore::Start::Fresh);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit full = was;
    full.rlim_cur = rlim_t(fileText(file()).size());
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    store.put("numbers", "dealer1", {"dealer1\tTicketNumber\t1"});
    const bool written = store.flush();
    const bool waits = store.pending();
    ::setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_FALSE(written);
    EXPECT_FALSE(waits);
    EXPECT_EQ(store.why(), "cannot write " + file() + ": File too large");
    EXPECT_TRUE(logged.empty());

    store.put("numbers", "dealer2", {"dealer2\tTicketNumber\t1"});
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(fileText(file()), store.text());
    for (const char *kept : {"dealer1%09TicketNumber%091", "dealer2%09TicketNumber%091"})
        EXPECT_NE(fileText(file()).find(kept), std::string::npos) << kept;
}

// A compaction that could not finish (a folder in the way of its temporary
// file) leaves the journal as it was, and it takes the passes, each on disk
// before it is told; once a compaction succeeds, a pass writes only its own
// lines again, not the whole day.
TEST_F(DayStoreTest, AfterACompactionThatFailedAPassWritesOnlyItsOwnLines)
{
    std::vector<std::string> logged;
    DayStore store;
    ASSERT_EQ(
        store.open(file(), "20260305", [&](const std::string &line) { logged.push_back(line); }),
        DayStore::Start::Fresh);
    // Every pass past twice the journal's size at its last compaction
    // compacts it.
    store.setCompactAt(1);
    ASSERT_EQ(std::system(("mkdir -p '" + file() + ".new/in-the-way'").c_str()), 0);
    auto pass = [&store](int n) {
        store.put("numbers", "dealer1", {"dealer1\tTicketNumber\t" + std::to_string(n)});
        return store.flush();
    };
    // Only the pass's lines are added to what the file held.
    auto onlyAdded = [this](const std::string &before, size_t lines) {
        const std::string now = fileText(file());
        return now.compare(0, before.size(), before) == 0 &&
               size_t(std::count(now.begin() + long(before.size()), now.end(), '\n')) == lines;
    };
    std::string before = fileText(file());
    ASSERT_TRUE(pass(1));
    EXPECT_TRUE(onlyAdded(before, 1));
    EXPECT_EQ(logged, std::vector<std::string>{"day store: cannot write " + file() +
                                               ".new: Is a directory; the journal goes on in " +
                                               file() + " and is written anew at a later pass"});
    before = fileText(file());
    ASSERT_TRUE(pass(2));
    EXPECT_TRUE(onlyAdded(before, 1));
    EXPECT_EQ(logged.size(), 1u);

    ASSERT_EQ(std::system(("rm -r '" + file() + ".new'").c_str()), 0);
    ASSERT_TRUE(pass(3));
    EXPECT_EQ(fileText(file()), store.text());
    EXPECT_EQ(logged.back(), "day store: " + file() + " written anew");
    store.setCompactAt(DayStore::kCompactAt);
    for (int n = 4; n <= 6; ++n) {
        before = fileText(file());
        ASSERT_TRUE(pass(n));
        EXPECT_TRUE(onlyAdded(before, 1)) << "pass " << n;
    }
    DayStore again;
    ASSERT_EQ(again.open(file(), "20260305"), DayStore::Start::Resumed);
    EXPECT_NE(again.text().find("dealer1%09TicketNumber%096"), std::string::npos);
}

TEST_F(DayStoreTest, ARestartOnTheSameDayGoesOnWithTheDay)
{
    std::string deals1, deals2, irs1, board, inquiries;
    {
        KorzgwDay day(onDay(5, 9, 30));
        EXPECT_EQ(day.open(file()), DayStore::Start::Fresh);
        aDayOfTrading(day);
        deals1 = day.dealsOf("dealer1", "000110001");
        deals2 = day.dealsOf("dealer2", "000220001");
        std::vector<Envelope> out;
        std::string code;
        day.deals.dealMade(kIrsDeals, anIrsDeal(), false, out);
        ASSERT_TRUE(day.logic.dayStore().flush());
        irs1 = day.deals.query(kIrsDeals, "dealer1", "000110001", code);
        board = day.exchange.board(kFraDesk).marketFile();
        inquiries = day.inquiries.describe();
    }
    // Three sample deals of dealer1 and his deal of today.
    ASSERT_EQ(std::count(deals1.begin(), deals1.end(), '\n'), 3);
    ASSERT_NE(inquiries.find(serial + " dealer1 I0031 01 0609 05.0 to 0002 Q0018 B 001.6900 live"),
              std::string::npos)
        << inquiries;

    // Half a minute later: the answer to the inquiry still stands.
    KorzgwDay again(onDay(5, 9, 30, 35));
    EXPECT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    EXPECT_NE(again.logText().find("the day 20260305 goes on"), std::string::npos);
    EXPECT_EQ(again.dealsOf("dealer1", "000110001"), deals1);
    EXPECT_EQ(again.dealsOf("dealer2", "000220001"), deals2);
    EXPECT_EQ(again.exchange.board(kFraDesk).marketFile(), board);
    EXPECT_EQ(again.inquiries.describe(), inquiries);
    // The login table goes on after the numbers used.
    EXPECT_EQ(again.logic.dayNumber("dealer1", "TicketNumber"), 52);
    EXPECT_EQ(again.logic.dayNumber("dealer1", "FraTradeNumber"), 23);
    EXPECT_EQ(again.logic.dayNumber("dealer1", "FraIOINumber"), 31);
    EXPECT_EQ(again.logic.dayNumber("dealer2", "FraQuoteNumber"), 18);
    // His IRS deals: the sample's five-year one and today's two-year one.
    std::string code;
    EXPECT_EQ(again.deals.query(kIrsDeals, "dealer1", "000110001", code), irs1);
    EXPECT_EQ(std::count(irs1.begin(), irs1.end(), '\n'), 2);
    // The quota counts every deal of the day once.
    EXPECT_EQ(again.logic.data().findUser("dealer1")->quotaUsed.at(0), 90000);
    EXPECT_EQ(again.logic.data().findUser("dealer1")->quotaUsed.at(4), 30000);
    EXPECT_EQ(again.logic.data().findUser("dealer1")->quotaUsed.at(7), 30000);
    // The next deal and the next inquiry take new numbers.
    std::vector<Envelope> out;
    std::string book, trade, error;
    ASSERT_TRUE(
        again.fra.postQuote("0002", "01", "0306", 'S', 3, "001.7000", true, out, book, error))
        << error;
    ASSERT_TRUE(again.fra.trade(book, 1, "0003", out, trade, error)) << error;
    // One numbering for every desk's deals: the sample's seven, today's two.
    ASSERT_FALSE(again.deals.deals(kFraDeals).empty());
    EXPECT_EQ(again.deals.deals(kFraDeals).back().number, 10);
    std::string next;
    ASSERT_TRUE(
        again.inquiries.houseInquiry("0003", "0002", "01", "0306", "03.5", next, out, error))
        << error;
    EXPECT_NE(next, serial);
    // The inquirer has not logged in again; his inquiry is open all the same
    // and 0002's quote on it can be traded.
    EXPECT_EQ(again.inquiries.openFor("dealer2"), (std::vector<std::string>{serial, next}));
    again.login("KORZT011", "dealer1", "pass1111", "0001");
    const auto dealt =
        to(again.logic.receive("KORZT011", "111600000103093035" + std::string("0000") +
                                               "N00053T0024" + serial + "Q0018" + "001.6900"),
           "KORZT011");
    ASSERT_GE(dealt.size(), 2u);
    EXPECT_EQ(dealt[1].substr(0, 4) + dealt[1].substr(18, 4), "12200000");
}

// The IRS deals of both ways, on a quote set and on an inquiry, go into one
// day's section: a restart keeps their lines (the inquiry's amount exact)
// and the quota of each tenor's band.
TEST_F(DayStoreTest, ARestartGoesOnWithTheIrsDealsOfBothWays)
{
    std::vector<std::string> lines;
    std::vector<long long> used;
    auto linesOf = [](KorzgwDay &day) {
        std::vector<std::string> l;
        for (const DayDeal &m : day.deals.deals(kIrsDeals))
            for (bool buyer : {true, false})
                l.push_back(day.deals.line(kIrsDeals, m.deal, buyer, m.number));
        return l;
    };
    const std::string now = "093000";
    {
        KorzgwDay day(onDay(5, 9, 30));
        ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
        day.login("KORZT011", "dealer1", "pass1111", "0001");
        day.login("KORZT021", "dealer2", "pass2222", "0002");
        // dealer2's 3億 buy quote on tenor 02; dealer1 takes one unit.
        day.logic.receive("KORZT021",
                          "200100000101" + now + "0000N00041Q001702B03005001.8500N00001000");
        std::string book;
        for (const BookQuote &q : day.irs.side("01", "0203", 'B'))
            if (q.ticket == "Q0017")
                book = q.bookTicket;
        day.logic.receive("KORZT011",
                          "220100000102" + now + "0000N00051T0023" + book + "001.8500001");
        // dealer1 asks 0002 for 2.5億 on 2 years 6 months; dealer2 sells.
        const auto asked =
            to(day.logic.receive("KORZT011",
                                 "210100000103" + now + "0000N00052I0031020602.501001" + "0002"),
               "KORZT021");
        ASSERT_EQ(asked.size(), 1u);
        const std::string serial = asked[0].substr(22, 5);
        std::vector<Envelope> out;
        std::string ticket = "Q0018", error;
        ASSERT_TRUE(day.irsInquiries.quote({"dealer2", "0002", "dealer2", "00000104"}, serial,
                                           ticket, 'S', 17250, "02.5", out, error))
            << error;
        day.logic.receive("KORZT011",
                          "211600000103" + now + "0000N00053T0024" + serial + ticket + "001.7250");
        // After the sample's two IRS deals.
        ASSERT_EQ(day.deals.deals(kIrsDeals).size(), 4u);
        EXPECT_EQ(irsNotional(day.deals.deals(kIrsDeals)[3].deal), 2.5);
        lines = linesOf(day);
        used = day.logic.data().findUser("dealer1")->quotaUsed;
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    // Both deals are of 2-year tenors: 3億 and 2.5億 on its band.
    ASSERT_GT(used.size(), irsQuotaBand("02"));
    EXPECT_EQ(used[irsQuotaBand("02")], 55000);
    // dealer1 bought on the inquiry: 2 years 6 months from 5 March 2026.
    EXPECT_EQ(lines[6].substr(35, 13), "020620280905B");

    KorzgwDay again(onDay(5, 9, 30, 35));
    EXPECT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    EXPECT_EQ(linesOf(again), lines);
    EXPECT_EQ(again.logic.data().findUser("dealer1")->quotaUsed, used);
}

TEST_F(DayStoreTest, ALaterDayStartsFromTheSampleMarket)
{
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        aDayOfTrading(day);
    }
    KorzgwDay next(onDay(6, 8, 45));
    EXPECT_EQ(next.open(file()), DayStore::Start::Fresh);
    EXPECT_NE(next.logText().find("a new day 20260306 after 20260305"), std::string::npos);
    EXPECT_EQ(next.deals.deals(kFraDeals).size(), 4u); // the sample's
    EXPECT_EQ(next.logic.dayNumber("dealer1", "TicketNumber"), 0);
    EXPECT_TRUE(next.inquiries.inquiries().empty());
    EXPECT_EQ(dayOf(fileText(file())), "20260306");
}

// Every running number korzgw hands out (book and trade tickets, inquiry
// serials, its own inquiry numbers and quote tickets, deal numbers) goes on
// after the day's last one when korzgw restarts the same day, so none is
// given twice; the first start on a later day begins where the sample market
// leaves them.
TEST_F(DayStoreTest, ARestartOnTheSameDayGoesOnAfterEveryRunningNumber)
{
    std::map<std::string, long long> before;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        aDayOfTrading(day);
        std::vector<Envelope> out;
        std::string serial, ticket, trade, book, error;
        ASSERT_TRUE(
            day.inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error))
            << error;
        ASSERT_TRUE(day.inquiries.quote(day.inquiries.houseAnswerer("0002"), serial, ticket, 'B',
                                        16500, "05.0", out, error))
            << error;
        std::string irsSerial, irsTicket;
        ASSERT_TRUE(day.irsInquiries.houseInquiry("0003", "0002", "01", "0206", "05.0", irsSerial,
                                                  out, error))
            << error;
        ASSERT_TRUE(day.irsInquiries.quote(day.irsInquiries.houseAnswerer("0002"), irsSerial,
                                           irsTicket, 'B', 16500, "05.0", out, error))
            << error;
        std::string forSerial, forTicket;
        ASSERT_TRUE(day.forInquiries.houseInquiry("0004", "0002", "", "A14010120260320", "05.0",
                                                  forSerial, out, error))
            << error;
        ASSERT_TRUE(day.forInquiries.quote(day.forInquiries.houseAnswerer("0002"), forSerial,
                                           forTicket, 'B', 12500, "05.0", out, error))
            << error;
        // A deal on a bond forward inquiry: 2 weeks to the contract date.
        std::string forDealt;
        ASSERT_TRUE(day.forInquiries.quote(day.forInquiries.houseAnswerer("0002"), forSerial,
                                           forDealt, 'S', 12600, "02.5", out, error))
            << error;
        ASSERT_TRUE(day.forInquiries.houseTrade(forSerial, forDealt, trade, out, error)) << error;
        // A deal on a bond option inquiry in volatilities.
        std::string optSerial, optTicket;
        ASSERT_TRUE(day.optInquiries.houseInquiry("0001", "0002", "", "A14010120260320001.50VC",
                                                  "05.0", optSerial, out, error))
            << error;
        ASSERT_TRUE(day.optInquiries.quote(day.optInquiries.houseAnswerer("0002"), optSerial,
                                           optTicket, 'S', 200000, "02.0", out, error))
            << error;
        ASSERT_TRUE(day.optInquiries.houseTrade(optSerial, optTicket, trade, out, error)) << error;
        ASSERT_TRUE(day.fra.trade("00002", 1, "0003", out, trade, error)) << error;
        ASSERT_TRUE(day.irs.trade("00022", 1, "0003", out, trade, error)) << error;
        ASSERT_TRUE(day.bf.trade("00046", 1, "0004", out, trade, error)) << error;
        ASSERT_TRUE(day.bo.trade("00062", 1, "0001", out, trade, error)) << error;
        // The day's last change: nothing but its book ticket is kept of it.
        ASSERT_TRUE(day.logic.dayStore().flush());
        ASSERT_TRUE(
            day.fra.postQuote("0002", "01", "0609", 'S', 3, "001.7700", true, out, book, error))
            << error;
        ASSERT_TRUE(
            day.irs.postQuote("0002", "01", "0203", 'S', 3, "001.8600", true, out, book, error))
            << error;
        ASSERT_TRUE(
            day.bf.postQuote("0002", "", "A14010102", 'S', 3, "001.2300", true, out, book, error))
            << error;
        ASSERT_TRUE(day.bo.postQuote("0002", "", "A14010101001.50C", 'S', 3, "019.5000", true, out,
                                     book, error))
            << error;
        ASSERT_TRUE(day.logic.dayStore().flush());
        before = day.logic.dayCounters().lastNumbers();
    }
    std::map<std::string, long long> fresh;
    {
        KorzgwDay unstored(onDay(5, 9, 30));
        fresh = unstored.logic.dayCounters().lastNumbers();
    }
    ASSERT_EQ(before.size(), 21u);
    for (const auto &c : before)
        EXPECT_GT(c.second, fresh.at(c.first)) << c.first;

    KorzgwDay again(onDay(5, 11, 0));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    EXPECT_EQ(again.logic.dayCounters().lastNumbers(), before);
    // The bond forward inquiry and its deal, with the deal's own maturity
    // and a face amount of 2.5億 (five units of the books).
    ASSERT_EQ(again.forInquiries.inquiries().size(), 1u);
    EXPECT_EQ(again.forInquiries.inquiries()[0].contract, "A14010120260320");
    EXPECT_EQ(again.forInquiries.inquiries()[0].index, "");
    Deal forDeal;
    for (const DayDeal &d : again.deals.deals(kForDeals))
        if (!d.deal.maturity.empty())
            forDeal = d.deal;
    EXPECT_EQ(forDeal.key, (std::vector<std::string>{"A140101", "02"}));
    EXPECT_EQ(forDeal.maturity, "20260320");
    EXPECT_EQ(forDeal.quantity, 5.0);
    // The bond option inquiry and its deal in volatilities, with its maturity
    // and method.
    ASSERT_EQ(again.optInquiries.inquiries().size(), 1u);
    Deal optDeal;
    for (const DayDeal &d : again.deals.deals(kOptDeals))
        if (!d.deal.method.empty())
            optDeal = d.deal;
    EXPECT_EQ(optDeal.key, (std::vector<std::string>{"A140101", "02", "001.50", "C"}));
    EXPECT_EQ(optDeal.maturity, "20260320");
    EXPECT_EQ(optDeal.method, "V");
    EXPECT_EQ(optDeal.rate, 200000);
    // Each draws the number after the last.
    std::vector<Envelope> out;
    std::string serial, ticket, trade, book, error;
    ASSERT_TRUE(
        again.inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error))
        << error;
    ASSERT_TRUE(again.inquiries.quote(again.inquiries.houseAnswerer("0002"), serial, ticket, 'S',
                                      17000, "05.0", out, error))
        << error;
    ASSERT_TRUE(
        again.fra.postQuote("0002", "01", "0609", 'S', 3, "001.7700", true, out, book, error))
        << error;
    ASSERT_TRUE(again.fra.trade(book, 1, "0003", out, trade, error)) << error;
    std::string irsBook, irsTrade;
    ASSERT_TRUE(
        again.irs.postQuote("0002", "01", "0203", 'S', 3, "001.8600", true, out, irsBook, error))
        << error;
    ASSERT_TRUE(again.irs.trade(irsBook, 1, "0003", out, irsTrade, error)) << error;
    std::string forBook, forTrade;
    ASSERT_TRUE(
        again.bf.postQuote("0002", "", "A14010102", 'S', 3, "001.2300", true, out, forBook, error))
        << error;
    ASSERT_TRUE(again.bf.trade(forBook, 1, "0004", out, forTrade, error)) << error;
    std::string optBook, optTrade;
    ASSERT_TRUE(again.bo.postQuote("0002", "", "A14010101001.50C", 'S', 3, "019.5000", true, out,
                                   optBook, error))
        << error;
    ASSERT_TRUE(again.bo.trade(optBook, 1, "0001", out, optTrade, error)) << error;
    std::string irsSerial, irsTicket;
    ASSERT_TRUE(again.irsInquiries.houseInquiry("0003", "0002", "01", "1000", "05.0", irsSerial,
                                                out, error))
        << error;
    ASSERT_TRUE(again.irsInquiries.quote(again.irsInquiries.houseAnswerer("0002"), irsSerial,
                                         irsTicket, 'S', 17000, "05.0", out, error))
        << error;
    std::string forSerial, forTicket;
    ASSERT_TRUE(again.forInquiries.houseInquiry("0004", "0002", "", "A14010220260402", "02.5",
                                                forSerial, out, error))
        << error;
    ASSERT_TRUE(again.forInquiries.quote(again.forInquiries.houseAnswerer("0002"), forSerial,
                                         forTicket, 'S', 12400, "02.5", out, error))
        << error;
    ASSERT_FALSE(again.deals.deals(kFraDeals).empty());
    ASSERT_FALSE(again.inquiries.inquiries().empty());
    ASSERT_FALSE(again.irsInquiries.inquiries().empty());
    ASSERT_FALSE(again.forInquiries.inquiries().empty());
    const std::map<std::string, long long> next = {
        {"FraBookTicket", std::atoll(book.c_str())},
        {"DealNumber", again.deals.deals(kFraDeals).back().number},
        {"FraHouseInquiry", std::atoll(again.inquiries.inquiries().back().inquiryNo.c_str() + 1)},
        {"FraHouseQuoteTicket", std::atoll(ticket.c_str() + 1) - 9000},
        {"FraInquirySerial", std::atoll(serial.c_str())},
        {"FraTradeTicket", std::atoll(trade.c_str() + 1)},
        {"IrsBookTicket", std::atoll(irsBook.c_str())},
        {"IrsTradeTicket", std::atoll(irsTrade.c_str() + 1)},
        {"IrsHouseInquiry",
         std::atoll(again.irsInquiries.inquiries().back().inquiryNo.c_str() + 1)},
        {"IrsHouseQuoteTicket", std::atoll(irsTicket.c_str() + 1) - 9000},
        {"IrsInquirySerial", std::atoll(irsSerial.c_str())},
        {"ForBookTicket", std::atoll(forBook.c_str())},
        {"ForTradeTicket", std::atoll(forTrade.c_str() + 1)},
        {"ForHouseInquiry",
         std::atoll(again.forInquiries.inquiries().back().inquiryNo.c_str() + 1)},
        {"ForHouseQuoteTicket", std::atoll(forTicket.c_str() + 1) - 9000},
        {"ForInquirySerial", std::atoll(forSerial.c_str())},
        {"OptBookTicket", std::atoll(optBook.c_str())},
        {"OptTradeTicket", std::atoll(optTrade.c_str() + 1)},
    };
    for (const auto &c : next)
        EXPECT_EQ(c.second, before.at(c.first) + 1) << c.first;

    KorzgwDay later(onDay(6, 8, 45));
    EXPECT_EQ(later.open(file()), DayStore::Start::Fresh);
    EXPECT_EQ(later.logic.dayCounters().lastNumbers(), fresh);
    ASSERT_TRUE(
        later.inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error))
        << error;
    EXPECT_EQ(serial, "00001");
}

// A counter korzgw does not set up in a run (a desk left out) keeps its
// number in the store, and takes it back when it is added later.
TEST_F(DayStoreTest, ACounterOfTheDayWithoutItsOwnerIsKept)
{
    {
        DayStore store;
        DayCounters counters(store);
        DayCounter book("BookTicket", 99999), deal("DealNumber", 999999);
        counters.add(book);
        counters.add(deal);
        store.open(file(), "20260305");
        long long n = 0;
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(deal.next(n));
        ASSERT_TRUE(book.next(n));
        ASSERT_TRUE(store.flush());
    }
    DayStore store;
    DayCounters counters(store);
    DayCounter book("BookTicket", 99999);
    counters.add(book);
    ASSERT_EQ(store.open(file(), "20260305"), DayStore::Start::Resumed);
    EXPECT_EQ(book.last(), 1);
    for (const char *counter : {"BookTicket%091\n", "DealNumber%0912\n"})
        EXPECT_NE(store.text().find(" put\tcounters\t" + std::string(counter).substr(0, 10) + "\t" +
                                    counter),
                  std::string::npos)
            << store.text();
    DayCounter deal("DealNumber", 999999);
    counters.add(deal);
    EXPECT_EQ(deal.last(), 12);
}

// A resend after a restart on the same day gets the first answers again and
// deals nothing more, on the book (1201) and on an inquiry's quote (1116); a
// repeat that differs from the first request is refused as before.
TEST_F(DayStoreTest, AResendAfterARestartDealsNothingMore)
{
    // Dealer1 takes 2 of 0003's sample sell quote 00004, and 0002's answer
    // to his inquiry.
    const std::string onBook =
        "120100000102093000" + std::string("0000") + "N00061T0031" + "00004" + "001.7200002";
    std::string onInquiry;
    std::map<std::string, std::vector<std::string>> first;
    size_t deals = 0;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        aDayOfTrading(day);
        onInquiry = "111600000103093000" + std::string("0000") + "N00062T0032" + serial + "Q0018" +
                    "001.6900";
        for (const std::string &request : {onBook, onInquiry})
            first[request] = to(day.logic.receive("KORZT011", request), "KORZT011");
        // The acknowledgement and the deal notice are what a resend gets again.
        for (const std::string &request : {onBook, onInquiry}) {
            ASSERT_GE(first[request].size(), 2u);
            EXPECT_EQ(first[request][1].substr(0, 4) + first[request][1].substr(18, 4), "12200000");
        }
        ASSERT_TRUE(day.logic.dayStore().flush());
        deals = day.deals.deals(kFraDeals).size();
    }
    KorzgwDay again(onDay(5, 9, 31));
    ASSERT_EQ(again.open(file()), DayStore::Start::Resumed) << again.logText();
    again.login("KORZT011", "dealer1", "pass1111", "0001");
    // The resend flag is the only change of a resend.
    auto resent = [](std::string request) {
        request[22] = 'Y';
        return request;
    };
    auto changed = [](std::string request, size_t at, const std::string &value) {
        return request.replace(at, value.size(), value);
    };
    struct Case {
        const char *what;
        std::string request;
        std::vector<std::string> answers; // empty: refused 0086
    } cases[] = {
        {"a trade on the book", resent(onBook), {first[onBook][0], first[onBook][1]}},
        {"a trade on an inquiry's quote",
         resent(onInquiry),
         {first[onInquiry][0], first[onInquiry][1]}},
        {"another quantity on the book", changed(onBook, 46, "001"), {}},
        {"another rate on the inquiry's quote", changed(onInquiry, 43, "001.6800"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = to(again.logic.receive("KORZT011", c.request), "KORZT011");
        if (c.answers.empty()) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].substr(18, 4), "0086");
        } else {
            EXPECT_EQ(out, c.answers);
        }
        EXPECT_EQ(again.deals.deals(kFraDeals).size(), deals);
    }
    // The sample quote keeps what the first deal left of it, and no more went.
    ASSERT_GE(again.fra.side("01", "0306", 'S').size(), 2u);
    EXPECT_EQ(again.fra.side("01", "0306", 'S')[1].quantity, 8);
}

// What a dealer's memory of requests holds outlives the restart whole: the
// answers of those remembered, the differing repeat, and the older requests
// given up.
TEST_F(DayStoreTest, TheMemoryOfRequestsIsKeptWhole)
{
    {
        DayStore store;
        ResendMemory memory(2);
        memory.keepIn(store, "requests");
        store.open(file(), "20260305");
        memory.remember("dealer1", "00001", "T0001", "first", {"ack 1"});
        memory.remember("dealer1", "00002", "T0002", "second\tline", {"ack 2"});
        memory.add("dealer1", "00002", "T0002", "deal 2");
        // The last change.
        memory.remember("dealer1", "00003", "T0003", "third", {"ack 3"});
        ASSERT_TRUE(store.flush());
    }
    DayStore store;
    ResendMemory memory(2);
    memory.keepIn(store, "requests");
    ASSERT_EQ(store.open(file(), "20260305"), DayStore::Start::Resumed);
    struct Case {
        std::string seq, ticket, content;
        ResendMemory::Seen seen;
        std::vector<std::string> answers;
    } cases[] = {
        {"00001", "T0001", "first", ResendMemory::Seen::Forgotten, {}},
        {"00002", "T0002", "second\tline", ResendMemory::Seen::Repeat, {"ack 2", "deal 2"}},
        {"00003", "T0003", "third", ResendMemory::Seen::Repeat, {"ack 3"}},
        {"00003", "T0003", "other", ResendMemory::Seen::Differs, {}},
        {"00004", "T0004", "fourth", ResendMemory::Seen::New, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seq + " " + c.content);
        std::vector<std::string> answers;
        EXPECT_EQ(memory.find("dealer1", c.seq, c.ticket, c.content, answers), c.seen);
        EXPECT_EQ(answers, c.answers);
    }
    EXPECT_EQ(memory.size("dealer1"), 2u);
}

} // namespace
