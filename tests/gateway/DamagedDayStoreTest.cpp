// A day store korzgw cannot read is refused and left as it was, whatever made
// it so: a line changed, taken out, repeated or moved (each line's checksum
// covers the line before), a store of a later day, or holding what a restart
// cannot take back; the refusal names the first line it cannot take. Told to
// set the file aside, korzgw keeps it as day.store.unread-N and starts the
// day from the sample market with every running number after the highest
// the file holds, so that no number told before is given again. A store
// that ends before what the mark beside it says korzgw wrote is refused
// too, until korzgw is told to take it as it is; one it cannot open or read
// is refused, never set aside.
#include "FaultPoints.h"
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "SystemCalls.h"
#include "exchange/DayCounters.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DayJournal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace korzgw;
using korztest::fileText;
using korztest::KorzgwDay;
using korztest::onDay;
using korztest::writeText;

namespace
{

bool keptOnDisk(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The lines of a text, each with its line break.
std::vector<std::string> journalLines(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t at = 0, eol; at < text.size(); at = eol + 1) {
        eol = text.find('\n', at);
        if (eol == std::string::npos)
            eol = text.size() - 1;
        out.push_back(text.substr(at, eol - at + 1));
    }
    return out;
}

// A journal of one pass that names only its day and the pass it stands for.
std::string dayLine(const std::string &day, const std::string &pass)
{
    std::string chain = DayJournal::chainStart();
    return DayJournal::head() + DayJournal::line('.', {"day", day, pass}, chain);
}

// The descriptor this process holds open on the file (-1: none).
int openDescriptor(const std::string &path)
{
    int found = -1;
    if (DIR *d = ::opendir("/proc/self/fd")) {
        while (dirent *e = ::readdir(d)) {
            char target[4096];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
            if (n > 0 && std::string(target, size_t(n)) == path)
                found = std::atoi(e->d_name);
        }
        ::closedir(d);
    }
    return found;
}

std::string joinedLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l;
    return text;
}

class DamagedDayStoreTest : public korztest::DayStoreFolderTest
{
  protected:
    // A day of passes: dealer1's own quote, the control's deals on the
    // sample's FRA and IRS quotes, an inquiry of korzgw's; the journal, and
    // the numbers the day gave.
    std::string aDay()
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        DayStore &store = day.logic.dayStore();
        day.login("KORZT011", "dealer1", "pass1111", "0001");
        day.logic.receive("KORZT011", "100100000101093000" + std::string("0000") +
                                          "N00041Q00170306S003001.7300N00001000");
        EXPECT_TRUE(store.flush());
        trade(day.fra, "00004", 3);
        EXPECT_TRUE(store.flush());
        trade(day.irs, "00022", 1);
        EXPECT_TRUE(store.flush());
        std::vector<Envelope> out;
        std::string serial, error;
        EXPECT_TRUE(
            day.inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error))
            << error;
        EXPECT_TRUE(store.flush());
        lastDeal = trade(day.fra, "00002", 1);
        EXPECT_TRUE(store.flush());
        told = day.logic.dayCounters().lastNumbers();
        ticketNumber = day.logic.dayNumber("dealer1", "TicketNumber");
        return fileText(file());
    }

    // A store of 20260305 whose lines hold, of these sections: each line an
    // entry of its own.
    using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;
    std::string storeOf(const Sections &sections) const
    {
        DayStore other;
        for (const auto &section : sections)
            other.addSection(
                section.first,
                [section](std::vector<DayStore::Entry> &entries) {
                    for (const std::string &line : section.second)
                        entries.push_back({std::to_string(entries.size() + 1), {line}});
                },
                [](const std::vector<std::string> &, std::function<void()> &, std::string &) {
                    return true;
                });
        // A day store of its own folder.
        const std::string elsewhere = folder + "/other";
        ::mkdir(elsewhere.c_str(), 0700);
        other.open(elsewhere + "/day.store", "20260305");
        const std::string text = fileText(elsewhere + "/day.store");
        std::system(("rm -rf '" + elsewhere + "'").c_str());
        return text;
    }

    // Deal number 5 of dealer1 and dealer2, FRA and IRS.
    const std::string fra5 = "5\t1\t01\t0306\t17300\t200\t093005\tdealer1\t0001\tT0023\t0001\t\t"
                             "dealer2\t0002\tQ0017\t0002\t00081";
    const std::string irs5 = "5\t0\t01\t05\t03\t19700\t1\t20260305\t094530\t0\tdealer1\t0001\t"
                             "T0005\t0001\t\tdealer4\t0004\tQ0005\t0004\t";
    // A day of 20260305 in two passes of the control's FRA deals: the store
    // and the mark after each, and the deal number of each.
    struct TwoPasses {
        std::string storeAtFirst, markAtFirst, store, mark;
        int firstDeal = 0, secondDeal = 0;
    };
    TwoPasses twoPasses()
    {
        TwoPasses p;
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        p.firstDeal = trade(day.fra, "00004", 3);
        EXPECT_TRUE(day.logic.dayStore().flush());
        p.storeAtFirst = fileText(file());
        p.markAtFirst = fileText(markFile());
        p.secondDeal = trade(day.fra, "00004", 1);
        EXPECT_TRUE(day.logic.dayStore().flush());
        p.store = fileText(file());
        p.mark = fileText(markFile());
        return p;
    }

    std::map<std::string, long long> told;
    int lastDeal = 0;
    int ticketNumber = 0;
};

TEST_F(DamagedDayStoreTest, ADamagedStoreIsRefusedUntouchedUntilItIsSetAside)
{
    const std::string whole = aDay();
    const std::vector<std::string> lines = journalLines(whole);
    // The first line after the start's compaction, the first pass's; none
    // of the last pass (which a kill may cut short).
    size_t pass = 1;
    while (pass < lines.size() && lines[pass][17] != '.')
        ++pass;
    ++pass;
    ASSERT_LT(pass + 6, lines.size());
    auto lineText = [](size_t index) { return "line " + std::to_string(index + 1); };
    auto follows = [&lineText](size_t index) {
        return lineText(index) + " is not the line that follows " + lineText(index - 1) +
               " (changed, or a line missing, repeated or out of order)";
    };
    std::vector<std::string> out = lines, again = lines, swapped = lines, changed = lines,
                             noDay = lines;
    out.erase(out.begin() + long(pass));
    again.insert(again.begin() + long(pass) + 1, lines[pass]);
    std::swap(swapped[pass], swapped[pass + 1]);
    changed[pass + 1][30] ^= 0x01;
    noDay.erase(noDay.begin() + 1);

    // A store whose lines hold but whose sections a restart cannot read.
    const auto unreadable = [this](const Sections &sections) { return storeOf(sections); };
    // The stores of the former forms: the whole day closed by an end line,
    // and the journal whose lines' checksums are their own.
    const std::string former =
        fileText(std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/former-day.store");
    std::string formerGarbled = former;
    formerGarbled[former.size() / 2] ^= 0x01;
    std::string formerJournal =
        fileText(std::string(KORZ_SOURCE_DIR) + "/tests/gateway/data/journal-day.store");
    formerJournal[formerJournal.size() / 2] ^= 0x01;
    std::string later;
    {
        DayStore tomorrow;
        const std::string elsewhere = folder + "/later";
        ::mkdir(elsewhere.c_str(), 0700);
        tomorrow.open(elsewhere + "/day.store", "20260306");
        later = fileText(elsewhere + "/day.store");
    }
    struct Case {
        const char *what;
        std::string text;
        std::string why;
    } cases[] = {
        {"a line taken out", joinedLines(out), follows(pass)},
        {"a line repeated", joinedLines(again), follows(pass + 1)},
        {"two lines swapped", joinedLines(swapped), follows(pass)},
        {"a byte changed", joinedLines(changed), follows(pass + 1)},
        {"its day taken out", joinedLines(noDay),
         "line 2 is not the journal's first line (changed or missing)"},
        {"of the former form, torn", former.substr(0, former.size() / 2), "(torn)"},
        {"of the former form, without its end", former.substr(0, former.rfind("end ")), "(torn)"},
        {"of the former form, garbled", formerGarbled, "(garbled)"},
        {"a journal of the former form, garbled", formerJournal,
         "does not match its checksum (garbled)"},
        {"a deal it cannot read", unreadable({{"fra-deals", {"no deal"}}}),
         "section [fra-deals]: not an FRA deal: [no deal]"},
        {"a counter it cannot read", unreadable({{"counters", {"FraBookTicket\t-3"}}}),
         "section [counters]: not a counter's name and last number: [FraBookTicket\t-3]"},
        {"a deal number twice", unreadable({{"fra-deals", {fra5, fra5}}}),
         "the deal number 000005 is kept twice"},
        {"a deal number of FRA and IRS", unreadable({{"fra-deals", {fra5}}, {"irs-deals", {irs5}}}),
         "the deal number 000005 is kept twice"},
        {"a quote it cannot read", unreadable({{"fra-books", {"01\t0306\tB\t00001"}}}),
         "section [fra-books]: not a quote of the FRA books: [01\t0306\tB\t00001]"},
        {"of a later day", later, "it is of 20260306, a day after korzgw's 20260305"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -f '" + folder + "'/day.store*").c_str());
        writeText(file(), c.text);
        const std::string aside = file() + ".unread-1";
        {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file()), DayStore::Start::Refused) << day.logText();
            EXPECT_NE(day.logic.dayStore().why().find(c.why), std::string::npos)
                << day.logic.dayStore().why();
            // Nothing is written while it stays: not even a deal's pass.
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
            EXPECT_EQ(fileText(file()), c.text);
            EXPECT_FALSE(keptOnDisk(aside));
        }
        KorzgwDay day(onDay(5, 10, 15));
        EXPECT_EQ(day.open(file(), true), DayStore::Start::SetAside);
        EXPECT_NE(day.logText().find("day store " + file() + " not read: "), std::string::npos)
            << day.logText();
        EXPECT_NE(day.logText().find(c.why), std::string::npos) << day.logText();
        EXPECT_NE(
            day.logText().find("kept as " + aside + "; the day starts from the sample market"),
            std::string::npos)
            << day.logText();
        // Kept as it was; the day is the sample's, and kept anew.
        EXPECT_EQ(fileText(aside), c.text);
        EXPECT_EQ(day.deals.deals(kFraDeals).size(), 4u);
        EXPECT_TRUE(day.inquiries.inquiries().empty());
        KorzgwDay restarted(onDay(5, 10, 20));
        EXPECT_EQ(restarted.open(file()), DayStore::Start::Resumed) << restarted.logText();
    }
}

// The last pass's deal number changed to a lower one: the day set aside goes
// on after the highest number the file holds of each counter (the deal's own
// line holds its number), and after the user's numbers.
TEST_F(DamagedDayStoreTest, TheDaySetAsideGoesOnAfterTheHighestNumbersInIt)
{
    std::string text = aDay();
    const std::string counter = "\tcounters\tDealNumber\tDealNumber%09" + std::to_string(lastDeal);
    const size_t at = text.rfind(counter);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, counter.size(), "\tcounters\tDealNumber\tDealNumber%091");
    writeText(file(), text);

    KorzgwDay day(onDay(5, 10, 15));
    ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
    EXPECT_EQ(day.logic.dayCounters().lastNumbers(), told);
    EXPECT_EQ(day.logic.dayNumber("dealer1", "TicketNumber"), ticketNumber);
    EXPECT_EQ(trade(day.fra, "00002", 1), lastDeal + 1);
    ASSERT_TRUE(day.logic.dayStore().flush());
    KorzgwDay restarted(onDay(5, 10, 20));
    ASSERT_EQ(restarted.open(file()), DayStore::Start::Resumed) << restarted.logText();
    ASSERT_FALSE(restarted.deals.deals(kFraDeals).empty());
    EXPECT_EQ(restarted.deals.deals(kFraDeals).back().number, lastDeal + 1);
}

// A read that fails leaves nothing behind: the numbers of the deals it read
// before the line it could not take, or of a section read before another
// failed, are no deal numbers of the next store read, which holds deal 5
// once and goes on.
TEST_F(DamagedDayStoreTest, AReadThatFailedLeavesNoDealNumberBehind)
{
    const std::string good = storeOf({{"fra-deals", {fra5}}});
    struct Case {
        const char *what;
        Sections sections;
        const char *why;
    } cases[] = {
        {"the deals' section",
         {{"fra-deals", {fra5, "no deal"}}},
         "section [fra-deals]: not an FRA deal: [no deal]"},
        {"a later section",
         {{"fra-deals", {fra5}}, {"irs-deals", {"no deal"}}},
         "section [irs-deals]: not an IRS deal: [no deal]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KorzgwDay day(onDay(5, 10, 15));
        writeText(file(), storeOf(c.sections));
        ASSERT_EQ(day.open(file()), DayStore::Start::Refused) << day.logText();
        EXPECT_EQ(day.logic.dayStore().why(), c.why);
        writeText(file(), good);
        ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logic.dayStore().why();
        ASSERT_EQ(day.deals.deals(kFraDeals).size(), 1u);
        EXPECT_EQ(day.deals.deals(kFraDeals)[0].number, 5);
    }
}

// Every counter's own line damaged: the day set aside still goes on after
// every number korzgw told, found where else the file holds it (book tickets
// in the books' keys and lines, trade tickets on korzgw's side of a deal,
// inquiry serials, korzgw's own inquiry numbers and quote tickets in the
// inquiries' keys and lines, deal numbers in the deals).
TEST_F(DamagedDayStoreTest, TheDaySetAsideGoesOnAfterNumbersFoundOutsideTheCounters)
{
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        std::vector<Envelope> out;
        std::string error;
        // On each desk: a quote of 0002 posted and dealt by the firm, which
        // asks 0002, and 0002's quote on the inquiry.
        struct Desk {
            QuoteMarket &market;
            DeskInquiries &inquiries;
            const char *index, *instrument, *rate, *firm, *contract;
            long long price;
        } desks[] = {
            {day.fra, day.inquiries, "01", "0609", "001.7700", "0003", "0306", 16500},
            {day.irs, day.irsInquiries, "01", "0203", "001.8600", "0003", "0206", 16500},
            {day.bf, day.forInquiries, "", "A14010102", "001.2300", "0004", "A14010120260320",
             12500},
            {day.bo, day.optInquiries, "", "A14010101001.50C", "019.5000", "0001",
             "A14010120260320001.50VC", 200000},
        };
        for (Desk &d : desks) {
            SCOPED_TRACE(d.instrument);
            std::string book, trade, serial, ticket;
            ASSERT_TRUE(d.market.postQuote("0002", d.index, d.instrument, 'S', 3, d.rate, true, out,
                                           book, error))
                << error;
            ASSERT_TRUE(d.market.trade(book, 1, d.firm, out, trade, error)) << error;
            ASSERT_TRUE(d.inquiries.houseInquiry(d.firm, "0002", d.index, d.contract, "05.0",
                                                 serial, out, error))
                << error;
            ASSERT_TRUE(d.inquiries.quote(d.inquiries.houseAnswerer("0002"), serial, ticket, 'B',
                                          d.price, "05.0", out, error))
                << error;
            ASSERT_TRUE(day.logic.dayStore().flush());
        }
        told = day.logic.dayCounters().lastNumbers();
    }
    // Each counter's lines name a number that is none.
    std::string text = fileText(file());
    size_t damaged = 0;
    for (size_t at = 0; (at = text.find("\tcounters\t", at)) != std::string::npos; ++damaged) {
        const size_t eol = text.find('\n', at);
        const size_t number = text.rfind("%09", eol) + 3;
        text.replace(number, eol - number, "?");
        at = number;
    }
    ASSERT_GT(damaged, told.size());
    writeText(file(), text);

    KorzgwDay day(onDay(5, 10, 15));
    ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
    std::map<std::string, long long> fresh;
    {
        KorzgwDay unstored(onDay(5, 10, 15));
        fresh = unstored.logic.dayCounters().lastNumbers();
    }
    ASSERT_EQ(told.size(), 21u);
    for (const auto &c : told) {
        EXPECT_GT(c.second, fresh.at(c.first)) << c.first;
        EXPECT_EQ(day.logic.dayCounters().lastNumbers().at(c.first), c.second) << c.first;
    }
}

// What a set-aside store holds of a number outside the counters' lines is
// found wherever it lies, in lines whose checksums do not hold: the key of a
// quote or an inquiry gone, the serials of an inquiry's counterparties
// beyond its own, korzgw's own tickets on its side of a deal and the book
// ticket a deal shows.
TEST_F(DamagedDayStoreTest, ASetAsideStoreIsSearchedForNumbersInEveryChange)
{
    const std::string unchecked = "0000000000000000 . ";
    const std::string text =
        "korzgw day journal chained\n" + unchecked + "day\t20260305\n" + unchecked +
        "del\tfra-books\t00321\n" + unchecked + "del\tirs-inquiries\t00456\n" + unchecked +
        "put\tfra-inquiries\t00300\tto%0900301%090002%09%090%090\tto%0900309%090003%09%090%090\n" +
        unchecked +
        "put\tfra-deals\t1\t9%091%0901%090306%0917000%09100%09101505%09trader3%090003%09K0042%09"
        "0003%09%09%090002%09Q9005%090002%09\n" +
        unchecked +
        "put\tfor-deals\t1\t10%090%09A140101%0901%0912300%09250%0920260305%09100210%09dealer1%09"
        "0001%09T0007%090001%09%09dealer2%090002%09Q0007%090002%0900222\n";
    writeText(file(), text);
    KorzgwDay day(onDay(5, 10, 15));
    ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
    const std::map<std::string, long long> found = {
        {"FraBookTicket", 321},    {"IrsInquirySerial", 456}, {"DealNumber", 10},
        {"FraInquirySerial", 309}, {"FraTradeTicket", 42},    {"FraHouseQuoteTicket", 5},
        {"ForBookTicket", 222},
    };
    const std::map<std::string, long long> numbers = day.logic.dayCounters().lastNumbers();
    for (const auto &n : found)
        EXPECT_EQ(numbers.at(n.first), n.second) << n.first;
}

// A second store set aside keeps the first one set aside as it was: each
// holds numbers told once. Each is set aside on disk, its folder synced,
// before the day goes on.
TEST_F(DamagedDayStoreTest, EveryStoreSetAsideIsKept)
{
    const std::string garbled = "korzgw day journal chained\nno line of a journal\n";
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        writeText(file(), garbled + std::to_string(n));
        KorzgwDay day(onDay(5, 10, 15));
        korztest::NotedCalls noted;
        ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
        const size_t aside =
            noted.at("rename " + file() + " " + file() + ".unread-" + std::to_string(n));
        ASSERT_LT(aside, noted.calls.size());
        // The folder synced next, before the new day's file is made.
        ASSERT_LT(aside + 1, noted.calls.size());
        EXPECT_EQ(noted.calls[aside + 1], "sync " + file().substr(0, file().rfind('/')));
    }
    EXPECT_EQ(fileText(file() + ".unread-1"), garbled + "1");
    EXPECT_EQ(fileText(file() + ".unread-2"), garbled + "2");
}

// A day store korzgw cannot open or read whole is no damaged one: nothing is
// known of what it holds. It is refused with the system's error, told to be
// set aside or not, and nothing is written, neither beside it nor over the
// mark of how far the day got.
TEST_F(DamagedDayStoreTest, AStoreThatCannotBeOpenedOrReadIsRefusedNeverSetAside)
{
    aDay();
    const std::string mark = fileText(markFile());
    struct Case {
        const char *what;
        std::string make;
        const char *why;
        bool asRoot;
    } cases[] = {
        {"a folder in its place", "mkdir '" + file() + "'", "it cannot be read: Is a directory",
         true},
        // The system lets root read a file whatever its mode.
        {"without leave to read it", "touch '" + file() + "' && chmod 000 '" + file() + "'",
         "it cannot be opened: Permission denied", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        std::system(("rm -rf '" + folder + "'/day.store*").c_str());
        ASSERT_EQ(std::system(c.make.c_str()), 0);
        for (bool setAside : {false, true}) {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file(), setAside), DayStore::Start::Unopened) << day.logText();
            EXPECT_EQ(day.logic.dayStore().why(), c.why);
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
            EXPECT_FALSE(keptOnDisk(file() + ".unread-1"));
            EXPECT_FALSE(keptOnDisk(file() + ".new"));
            EXPECT_EQ(fileText(markFile()), mark);
        }
    }
}

// A store that ends before what korzgw had written (the mark beside it says
// how far the day got) would give told numbers again: it is refused as a
// damaged one is, naming what it lacks, and nothing is changed. Told to set
// it aside, korzgw takes the day the file holds as it is (every later deal
// stays lost) and goes on after every number it had written. A cut inside
// the last line is one of them: the mark knows that pass.
TEST_F(DamagedDayStoreTest, AStoreThatEndsBeforeItsMarkIsRefusedUntilTakenAsItIs)
{
    std::string copy, whole;
    int copied = 0;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        DayStore &store = day.logic.dayStore();
        copied = trade(day.fra, "00004", 3);
        ASSERT_TRUE(store.flush());
        copy = fileText(file());
        trade(day.fra, "00004", 1);
        ASSERT_TRUE(store.flush());
        trade(day.irs, "00022", 1);
        ASSERT_TRUE(store.flush());
        lastDeal = trade(day.fra, "00002", 1);
        ASSERT_TRUE(store.flush());
        told = day.logic.dayCounters().lastNumbers();
        whole = fileText(file());
    }
    const std::string mark = fileText(markFile());
    const std::vector<std::string> lines = journalLines(whole);
    // The last pass's lines: from the one after the last but one pass's end.
    size_t lastPass = lines.size() - 1;
    while (lines[lastPass - 1][17] != '.')
        --lastPass;
    ASSERT_GT(lines.size() - lastPass, 2u);
    const std::vector<std::string> toPass3(lines.begin(), lines.begin() + long(lastPass));
    const std::vector<std::string> inPass4(lines.begin(), lines.end() - 1);
    const std::string upTo4 = ", korzgw had written up to pass 4 of 20260305 (";
    const std::string dealt = "DealNumber " + std::to_string(copied) +
                              " where korzgw had written " + std::to_string(lastDeal);
    const std::string none = "DealNumber none where korzgw had written " + std::to_string(lastDeal);
    struct Case {
        const char *what;
        bool kept;
        std::string text;
        std::string why;
        size_t fraDeals;
    } cases[] = {
        {"a copy of pass 1 put back", true, copy, "it ends at pass 1" + upTo4 + dealt, 5},
        {"cut at the end of pass 3", true, joinedLines(toPass3), "it ends at pass 3" + upTo4, 6},
        {"cut at the end of a line of pass 4", true, joinedLines(inPass4),
         "it ends at pass 3" + upTo4, 6},
        {"cut inside its last line", true, whole.substr(0, whole.size() - 9),
         "it ends at pass 3" + upTo4, 6},
        {"emptied", true, "", "it holds no whole pass" + upTo4 + none, 4},
        {"removed", false, "", "it is gone" + upTo4 + none, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -f '" + folder + "'/day.store*").c_str());
        if (c.kept)
            writeText(file(), c.text);
        writeText(markFile(), mark);
        {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file()), DayStore::Start::Short) << day.logText();
            EXPECT_NE(day.logic.dayStore().why().find(c.why), std::string::npos)
                << day.logic.dayStore().why();
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
            EXPECT_EQ(keptOnDisk(file()), c.kept);
            if (c.kept)
                EXPECT_EQ(fileText(file()), c.text);
            EXPECT_EQ(fileText(markFile()), mark);
        }
        KorzgwDay day(onDay(5, 10, 15));
        ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
        EXPECT_NE(day.logText().find(c.why), std::string::npos) << day.logText();
        EXPECT_NE(day.logText().find("taken as it is, as asked"), std::string::npos)
            << day.logText();
        // The deals the file holds; every number after the highest written.
        EXPECT_EQ(day.deals.deals(kFraDeals).size(), c.fraDeals);
        for (const auto &n : told)
            EXPECT_GE(day.logic.dayCounters().lastNumbers().at(n.first), n.second) << n.first;
        EXPECT_EQ(trade(day.fra, "00002", 1), lastDeal + 1);
        ASSERT_TRUE(day.logic.dayStore().flush());
        KorzgwDay restarted(onDay(5, 10, 20));
        ASSERT_EQ(restarted.open(file()), DayStore::Start::Resumed) << restarted.logText();
        EXPECT_EQ(restarted.deals.deals(kFraDeals).back().number, lastDeal + 1);
    }
}

// The mark counts only for its own day, and only as far as it got: one of
// the day before, or one that lags behind the file (a power cut after the
// pass reached the disk and before the mark did), lets a store that ends
// where it does go on.
TEST_F(DamagedDayStoreTest, AMarkOfAnotherDayOrBehindTheStoreStopsNothing)
{
    std::string dayBefore;
    {
        KorzgwDay day(onDay(4, 9, 30));
        day.open(file());
        trade(day.fra, "00004", 3);
        ASSERT_TRUE(day.logic.dayStore().flush());
        dayBefore = fileText(markFile());
    }
    const TwoPasses passes = twoPasses();
    lastDeal = passes.firstDeal;
    for (const std::string &mark : {dayBefore, passes.markAtFirst}) {
        SCOPED_TRACE(mark == dayBefore ? "of the day before" : "at the pass the store ends at");
        writeText(file(), passes.storeAtFirst);
        writeText(markFile(), mark);
        KorzgwDay day(onDay(5, 10, 15));
        ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logText();
        EXPECT_NE(day.logText().find("the day 20260305 goes on"), std::string::npos)
            << day.logText();
        EXPECT_EQ(day.deals.deals(kFraDeals).back().number, lastDeal);
    }
}

// A mark korzgw cannot read (torn by a power cut, emptied, a folder) may
// have held numbers the store lacks: it is never taken as no mark. Whatever
// the store (emptied, cut at an earlier pass, or whole) the start stops by
// name, set aside or not, and nothing is written; once the mark is removed
// on purpose the day goes on from the store.
TEST_F(DamagedDayStoreTest, AMarkKorzgwCannotReadStopsTheStartByName)
{
    const TwoPasses passes = twoPasses();
    lastDeal = passes.secondDeal;
    const std::string &atPass1 = passes.storeAtFirst, &whole = passes.store;
    const std::string torn = passes.mark.substr(0, passes.mark.size() / 2);
    struct Case {
        const char *what;
        std::string store;
        std::string make; // the mark: a shell line, else the torn text
        std::string why;
    } cases[] = {
        {"torn, the store emptied", "", "", "it is cut short"},
        {"torn, the store cut at an earlier pass", atPass1, "", "it is cut short"},
        {"torn, the store whole", whole, "", "it is cut short"},
        {"emptied", whole, ": > '" + markFile() + "'", "it is empty"},
        {"a folder", whole, "mkdir '" + markFile() + "'", "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + folder + "'/day.*").c_str());
        writeText(file(), c.store);
        if (c.make.empty())
            writeText(markFile(), torn);
        else
            ASSERT_EQ(std::system(c.make.c_str()), 0);
        for (bool setAside : {false, true}) {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file(), setAside), DayStore::Start::MarkRefused) << day.logText();
            EXPECT_NE(day.logic.dayStore().why().find(markFile() + " cannot be read (" + c.why),
                      std::string::npos)
                << day.logic.dayStore().why();
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
            EXPECT_EQ(fileText(file()), c.store);
            EXPECT_FALSE(keptOnDisk(file() + ".unread-1"));
            if (c.make.empty())
                EXPECT_EQ(fileText(markFile()), torn);
        }
    }
    std::system(("rm -rf '" + markFile() + "'").c_str());
    KorzgwDay day(onDay(5, 10, 20));
    ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logText();
    EXPECT_EQ(day.deals.deals(kFraDeals).back().number, lastDeal);
}

// The day store and its mark are plain files, read and written never
// through a link: a link (to a file outside the store, or to none) or a FIFO
// by either name is refused by name, set aside or not; nothing is written
// through it nor made where it points, the start does not wait on a FIFO,
// and the store stays as it was.
TEST_F(DamagedDayStoreTest, AStoreFileThatIsALinkOrNoPlainFileIsRefusedByName)
{
    aDay();
    const std::string store = fileText(file()), mark = fileText(markFile());
    const std::string outside = folder + "/outside", users = outside + "/users.csv";
    struct Case {
        const char *what;
        std::string name, make, why;
    } cases[] = {
        {"the mark a link to a file outside", markFile(),
         "ln -s '" + users + "' '" + markFile() + "'", markFile() + ": it is a symbolic link"},
        {"the mark a link to no file", markFile(),
         "ln -s '" + outside + "/none' '" + markFile() + "'",
         markFile() + ": it is a symbolic link"},
        {"the mark a FIFO", markFile(), "mkfifo '" + markFile() + "'",
         markFile() + ": it is not a plain file"},
        {"the store a link to a copy outside", file(),
         "ln -s '" + outside + "/day.store' '" + file() + "'", file() + ": it is a symbolic link"},
        {"the store a link to itself", file(), "ln -s day.store '" + file() + "'",
         file() + ": it is a symbolic link"},
        {"the store a FIFO", file(), "mkfifo '" + file() + "'",
         file() + ": it is not a plain file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + outside + "' '" + folder + "'/day.*").c_str());
        std::system(("mkdir '" + outside + "' && echo 20260305 > '" + users + "'").c_str());
        writeText(file(), store);
        writeText(outside + "/day.store", store);
        writeText(markFile(), mark);
        ASSERT_EQ(std::system(("rm -f '" + c.name + "' && " + c.make).c_str()), 0);
        const auto outsideBefore = fileText(users);
        for (bool setAside : {false, true}) {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file(), setAside), DayStore::Start::NotPlain) << day.logText();
            EXPECT_EQ(day.logic.dayStore().why(), c.why);
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
        }
        struct stat st;
        ASSERT_EQ(::lstat(c.name.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
        EXPECT_EQ(fileText(users), outsideBefore);
        EXPECT_EQ(fileText(outside + "/day.store"), store);
        EXPECT_FALSE(keptOnDisk(outside + "/none"));
        EXPECT_FALSE(keptOnDisk(file() + ".new"));
        EXPECT_FALSE(keptOnDisk(file() + ".unread-1"));
        if (c.name == markFile())
            EXPECT_EQ(fileText(file()), store);
        else
            EXPECT_EQ(fileText(markFile()), mark);
    }
}

// A mark that korzgw cannot take as it is would give told numbers again:
// one of a day after korzgw's (a clock set back, a store from another
// machine), or one whose pass korzgw could not count on from (it would
// write a pass its reader rejects, and refuse its own store at the start
// after). It is refused by name, set aside or not, and never taken as how
// far the day got. A store whose pass is past the count is refused as
// damaged: set aside, the day goes on and its store is read back.
TEST_F(DamagedDayStoreTest, AMarkOfALaterDayOrPastTheCountIsRefusedByName)
{
    aDay();
    const std::string store = fileText(file());
    const std::string nines = "999999999999999999";
    struct Case {
        const char *what;
        std::string mark, why;
    } cases[] = {
        {"of a later day", dayLine("20260306", "3"),
         markFile() + " is of 20260306, a day after korzgw's 20260305 (a clock set back, or a "
                      "store from another machine)"},
        {"at the last pass", dayLine("20260305", nines),
         markFile() + " names a pass korzgw cannot count past (its passes go to " + nines + ")"},
        {"past the last pass", dayLine("20260305", "1" + nines),
         markFile() + " names a pass korzgw cannot count past (its passes go to " + nines + ")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeText(file(), store);
        writeText(markFile(), c.mark);
        for (bool setAside : {false, true, true}) {
            KorzgwDay day(onDay(5, 10, 15));
            EXPECT_EQ(day.open(file(), setAside), DayStore::Start::MarkRefused) << day.logText();
            EXPECT_EQ(day.logic.dayStore().why(), c.why);
            trade(day.fra, "00002", 1);
            EXPECT_TRUE(day.logic.dayStore().flush());
            EXPECT_EQ(fileText(file()), store);
            EXPECT_EQ(fileText(markFile()), c.mark);
        }
    }

    std::system(("rm -f '" + markFile() + "'").c_str());
    writeText(file(), dayLine("20260305", nines));
    {
        KorzgwDay day(onDay(5, 10, 15));
        EXPECT_EQ(day.open(file()), DayStore::Start::Refused) << day.logText();
        EXPECT_EQ(day.logic.dayStore().why(),
                  "it names a pass korzgw cannot count past (its passes go to " + nines + ")");
    }
    for (int start = 0; start < 2; ++start) {
        KorzgwDay day(onDay(5, 10, 15));
        EXPECT_EQ(day.open(file(), true),
                  start == 0 ? DayStore::Start::SetAside : DayStore::Start::Resumed)
            << day.logText();
        trade(day.fra, "00002", 1);
        EXPECT_TRUE(day.logic.dayStore().flush()) << day.logic.dayStore().why();
    }

    // A day one pass short of the count takes that pass and no more: the
    // pass after is not written (nor told), and the mark and the store it
    // leaves are refused by name, never written past what korzgw reads.
    writeText(file(), dayLine("20260305", "1"));
    writeText(markFile(), dayLine("20260305", "999999999999999998"));
    {
        KorzgwDay day(onDay(5, 10, 15));
        ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
        trade(day.fra, "00002", 1);
        EXPECT_TRUE(day.logic.dayStore().flush()) << day.logic.dayStore().why();
        const std::string last = fileText(file());
        trade(day.fra, "00002", 1);
        EXPECT_FALSE(day.logic.dayStore().flush());
        EXPECT_EQ(day.logic.dayStore().why(),
                  "cannot write " + file() + ": its passes go to " + nines + " and no further");
        EXPECT_EQ(fileText(file()), last);
    }
    KorzgwDay day(onDay(5, 10, 20));
    EXPECT_EQ(day.open(file()), DayStore::Start::MarkRefused) << day.logText();
    EXPECT_EQ(day.logic.dayStore().why(), cases[1].why);
    std::system(("rm -f '" + markFile() + "'").c_str());
    KorzgwDay without(onDay(5, 10, 25));
    EXPECT_EQ(without.open(file()), DayStore::Start::Refused) << without.logText();
    EXPECT_EQ(without.logic.dayStore().why(),
              "it names a pass korzgw cannot count past (its passes go to " + nines + ")");
}

// A store taken as it is goes on counting its passes after the mark's, not
// after the file's: a copy of a later pass of the day, put back after, is
// then still known to end short, and the numbers told since are not given
// again.
TEST_F(DamagedDayStoreTest, AStoreTakenAsItIsCountsOnAfterItsMark)
{
    std::string early, late;
    {
        KorzgwDay day(onDay(5, 9, 30));
        day.open(file());
        trade(day.fra, "00004", 1);
        ASSERT_TRUE(day.logic.dayStore().flush());
        early = fileText(file());
        for (int pass = 0; pass < 3; ++pass) {
            lastDeal = trade(day.fra, "00004", 1);
            ASSERT_TRUE(day.logic.dayStore().flush());
        }
        late = fileText(file());
    }
    writeText(file(), early);
    {
        KorzgwDay day(onDay(5, 10, 15));
        ASSERT_EQ(day.open(file(), true), DayStore::Start::SetAside) << day.logText();
        EXPECT_EQ(trade(day.fra, "00002", 1), lastDeal + 1);
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    writeText(file(), late);
    KorzgwDay day(onDay(5, 10, 20));
    EXPECT_EQ(day.open(file()), DayStore::Start::Short) << day.logText();
    EXPECT_NE(day.logic.dayStore().why().find("DealNumber " + std::to_string(lastDeal) +
                                              " where korzgw had written " +
                                              std::to_string(lastDeal + 1)),
              std::string::npos)
        << day.logic.dayStore().why();
}

// The mark keeps told numbers from being told again as the store does: a
// pass whose mark cannot be written (no space left) is not told, as one the
// store cannot take is not.
TEST_F(DamagedDayStoreTest, APassWhoseMarkCannotBeWrittenIsNotTold)
{
    KorzgwDay day(onDay(5, 9, 30));
    ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
    DayStore &store = day.logic.dayStore();
    trade(day.fra, "00004", 1);
    ASSERT_TRUE(store.flush());
    const int mark = openDescriptor(markFile());
    ASSERT_GE(mark, 0);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::dup2(full, mark), mark);
    ::close(full);
    trade(day.fra, "00004", 1);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.why(), "cannot write " + markFile() + ": No space left on device");
}

// Each write of a pass has its fault point: the journal's append and its
// sync, the mark written over in place. The pass fails and is not told,
// saying what failed; a restart goes on from what is on disk: without the
// pass when its lines were not written, with it once they were (its sync
// that failed, or the mark after it), every told number after it either way.
TEST_F(DamagedDayStoreTest, EveryWriteOfAPassHasItsFaultPoint)
{
    struct Case {
        const char *point;
        int failure;
        bool ofTheMark;
        const char *reason;
        bool passKept;
    } cases[] = {
        {"store/fail/day.store/append", ENOSPC, false, "No space left on device", false},
        {"store/fail/day.store/appendsync", EIO, false, "Input/output error", true},
        {"store/fail/day.mark/overwrite", EIO, true, "Input/output error", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.point);
        ::unlink(file().c_str());
        ::unlink(markFile().c_str());
        int told = 0, failed = 0;
        {
            KorzgwDay day(onDay(5, 9, 30));
            ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
            DayStore &store = day.logic.dayStore();
            told = trade(day.fra, "00004", 1);
            ASSERT_TRUE(store.flush());
            failed = trade(day.fra, "00004", 1);
            ASSERT_TRUE(korztest::failOnceHere(c.point, c.failure));
            EXPECT_FALSE(store.flush());
            EXPECT_EQ(store.why(),
                      "cannot write " + (c.ofTheMark ? markFile() : file()) + ": " + c.reason);
        }
        KorzgwDay day(onDay(5, 10, 15));
        ASSERT_EQ(day.open(file()), DayStore::Start::Resumed) << day.logText();
        EXPECT_EQ(day.deals.deals(kFraDeals).back().number, c.passKept ? failed : told);
        EXPECT_EQ(trade(day.fra, "00004", 1), (c.passKept ? failed : told) + 1);
    }
}

// A mark the disk takes only in part is not written: the pass is not told,
// a start that cannot write its mark whole does not go on, and the mark it
// tore stops the next start by name.
TEST_F(DamagedDayStoreTest, AMarkWrittenOnlyInPartIsNotWritten)
{
    std::string kept;
    {
        KorzgwDay day(onDay(5, 9, 30));
        ASSERT_EQ(day.open(file()), DayStore::Start::Fresh);
        DayStore &store = day.logic.dayStore();
        trade(day.fra, "00004", 1);
        ASSERT_TRUE(store.flush());
        kept = fileText(markFile());
        korztest::HalfWrites half(markFile());
        trade(day.fra, "00004", 1);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.why(), "cannot write " + markFile() + ": No space left on device");
    }
    {
        KorzgwDay day(onDay(5, 10, 15));
        EXPECT_EQ(day.open(file()), DayStore::Start::MarkRefused) << day.logText();
    }
    writeText(markFile(), kept);
    {
        korztest::HalfWrites half(markFile());
        KorzgwDay day(onDay(5, 10, 20));
        EXPECT_EQ(day.open(file()), DayStore::Start::Unwritten) << day.logText();
        EXPECT_EQ(day.logic.dayStore().why(),
                  "cannot write " + markFile() + ": No space left on device");
    }
    KorzgwDay day(onDay(5, 10, 25));
    EXPECT_EQ(day.open(file()), DayStore::Start::MarkRefused) << day.logText();
}

} // namespace
