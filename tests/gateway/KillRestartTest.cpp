// korzgw killed (SIGKILL) while two dealers trade on its FRA, IRS, bond
// forward and bond option books and on their bond forward and bond option
// inquiries (answered by korzgw's scripted counterparty) through real
// sessions (the client library on their terminals) and while its control
// deals as another dealer, then started again on the same store: every deal
// number a dealer was told (his deal lines) or the control was told (its
// trade answers) is in the restarted korzgw's deal files exactly once, the
// next deal takes a number never given, each of the control's quotes holds
// what was posted less the deals on it, the dealers' own quotes left with
// their sessions, and each dealer's quota left is his quota less his deals.
// The kill points come from a seed the test prints: KORZ_KILL_SEED=N repeats
// a run, KORZ_KILLS=N runs more kills.
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/IrsDesk.h"
#include "stores/RecordConverter.h"
#include "stores/RecordFields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using korztest::FileTerminal;
using korztest::MsgTerminal;

int envNumber(const char *name, int otherwise)
{
    const char *v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : otherwise;
}

// What the test does on a desk: its control commands' prefix, a trade on
// its books and the trade's acknowledgement, a party's deal line, the deal
// query and its answer, and the quota a deal uses (the quota file's place);
// a desk whose inquiries the dealers deal on names the inquiry, the quote
// its inquirer gets and the trade on that quote.
struct KillDesk {
    const char *prefix;
    const char *trade, *tradeAck, *ownDeal, *query, *queryAnswer;
    size_t quota;
    // Only the deals of this tenor use the quota (the IRS bands); none: all.
    const char *tenor;
    const char *inquiry, *inquiryQuote, *inquiryTrade, *inquiryTraded;
};

enum { kFra, kIrs, kFor, kOpt, kKillDesks };

const KillDesk kTraded[kKillDesks] = {
    {"fra-", "1201", "1202", "0522", "0520", "0521", 0, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"irs-", "2201", "2202", "0542", "0540", "0541", korzgw::irsQuotaBand("02"), "02", nullptr,
     nullptr, nullptr, nullptr},
    {"for-", "3201", "3202", "0562", "0560", "0561", 1, nullptr, "3101", "3107", "3116", "3117"},
    {"opt-", "4201", "4202", "0582", "0580", "0581", 2, nullptr, "4101", "4107", "4116", "4117"},
};

// Where a deal line (a deal file's line, the body of a party's own deal)
// holds what the test reads, by the layouts' names.
struct DealSpots {
    korzgw::FieldSpot number, contra, notional, tenor;
};

DealSpots dealSpots(const KillDesk &desk)
{
    korzgw::RecordFields f(korztest::layouts());
    const size_t header = f.header().length;
    auto inLine = [&](const char *name) {
        korzgw::FieldSpot s = f.spot(desk.ownDeal, name);
        s.at -= header;
        return s;
    };
    return {inLine("DealNumber"), inLine("ContraTicket"), inLine("Notional"),
            desk.tenor ? inLine("IrsDealTenor") : korzgw::FieldSpot()};
}

std::string fieldOf(const std::string &line, const korzgw::FieldSpot &s)
{
    return line.size() >= s.end() ? line.substr(s.at, s.width) : std::string();
}

// A field of a received line (the system's ID, then the record).
std::string fieldOfRecord(const std::string &line, const std::string &code, const char *name)
{
    korzgw::RecordFields f(korztest::layouts());
    const korzgw::FieldSpot s = f.spot(code, name);
    return line.size() >= 2 + s.end() ? line.substr(2 + s.at, s.width) : std::string();
}

// A quote the control posted as another firm and its book.
struct Posted {
    int desk;
    std::string ticket, rate, words; // words: "01 0306 S", "01 02 03 S", "A140101 01 S" ...
    int quantity;
};

// The contract date of the dealers' inquiries: two weeks after korzgw's day.
std::string inTwoWeeks()
{
    const time_t later = std::time(nullptr) + 14 * 24 * 3600;
    struct tm local;
    localtime_r(&later, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// One dealer on his message and file channels.
class Dealer
{
  public:
    Dealer(std::string user, std::string password, std::string firm, std::string number,
           std::string terminal, std::string fileTerminal, std::string dir)
        : user(std::move(user)), firm(std::move(firm)), number(std::move(number)),
          password_(std::move(password)), terminal_(std::move(terminal)),
          fileTerminal_(std::move(fileTerminal)), dir_(std::move(dir))
    {
    }

    // Connected and logged in; the reason when not.
    std::string connect(int port, int filePort)
    {
        const int rc = msg_.open(terminal_, dir_, port);
        if (rc != 0)
            return user + ": no message session (" + std::to_string(rc) + ")";
        msg_.send("L01", korztest::loginLine(user, password_, firm));
        for (int answers = 0; answers < 2; ++answers) {
            const std::string a = next("0202");
            if (a.size() < 24 || (answers == 0 && a.substr(20, 4) != "0000"))
                return user + ": login answered [" + a + "]";
        }
        if (!file_.open(fileTerminal_, dir_, filePort))
            return user + ": no file channel";
        return std::string();
    }

    void close()
    {
        file_.close();
        msg_.close();
    }

    // Takes what arrived; false once the channel failed.
    bool pump()
    {
        std::string buf(4096, '\0');
        for (;;) {
            const int rc = msgCliRecv(msg_.h, int(buf.size()), &buf[0]);
            if (rc < 0)
                return false;
            if (rc == 0)
                return true;
            const std::string line = buf.substr(0, size_t(rc));
            const std::string code = line.substr(2, 4);
            bool taken = false;
            for (int desk = 0; desk < kKillDesks; ++desk) {
                const KillDesk &k = kTraded[desk];
                if (code == k.ownDeal) {
                    told.insert(fieldOf(line.substr(24), spots_[desk].number));
                    if (onDeal)
                        onDeal();
                } else if (code == k.tradeAck) {
                    ++answered;
                } else if (k.inquiry && code == k.inquiryQuote) {
                    // The first quote on each of his inquiries is dealt on
                    // (each desk numbers its serials).
                    const std::string serial = fieldOfRecord(line, code, "Serial");
                    std::lock_guard<std::mutex> lock(quotesMutex_);
                    if (quotedSerials_.insert(code + serial).second)
                        inquiryQuotes_.push_back({desk, serial,
                                                  fieldOfRecord(line, code, "QuoteID"),
                                                  fieldOfRecord(line, code, "Rate")});
                } else if (k.inquiry && code == k.inquiryTraded) {
                    ++inquiryDeals;
                    if (onInquiryDeal)
                        onInquiryDeal();
                } else {
                    continue;
                }
                taken = true;
            }
            if (!taken)
                others_.push_back(line);
        }
    }

    // The next record of the function code (the others are passed over);
    // empty when none comes within seconds.
    std::string next(const std::string &code)
    {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            for (auto it = others_.begin(); it != others_.end(); ++it)
                if (it->substr(2, 4) == code) {
                    const std::string found = *it;
                    others_.erase(it);
                    return found;
                }
            if (!pump())
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::string();
    }

    // A trade of one unit on the quote (1201, 2201, 3201, 4201), under
    // numbers of his own.
    void trade(const Posted &q)
    {
        const std::string code = kTraded[q.desk].trade;
        msg_.send(korzgw::RecordConverter::msgName(code),
                  korztest::recordLine(code, "N" + numbers('T') + q.ticket + q.rate + "001"));
    }

    // An inquiry of 1億 on the desk's instrument (after the bond, the
    // contract date and what else it names) to the firm.
    void ask(int desk, const std::string &instrument, const std::string &firm)
    {
        const std::string code = kTraded[desk].inquiry;
        msg_.send(
            korzgw::RecordConverter::msgName(code),
            korztest::recordLine(code, "N" + numbers('I') + instrument + "01.0" + "001" + firm));
    }

    // Deals on a quote one of his inquiries got, if one waits; false when
    // none does.
    bool tradeInquiryQuote()
    {
        InquiryQuote q;
        {
            std::lock_guard<std::mutex> lock(quotesMutex_);
            if (inquiryQuotes_.empty())
                return false;
            q = inquiryQuotes_.front();
            inquiryQuotes_.pop_front();
        }
        const std::string code = kTraded[q.desk].inquiryTrade;
        msg_.send(korzgw::RecordConverter::msgName(code),
                  korztest::recordLine(code, "N" + numbers('T') + q.serial + q.ticket + q.rate));
        return true;
    }

    // Quotes on his inquiries wait to be dealt on.
    size_t inquiryQuotes()
    {
        std::lock_guard<std::mutex> lock(quotesMutex_);
        return inquiryQuotes_.size();
    }

    // His lines of the day's deals of the desk.
    std::vector<std::string> deals(const KillDesk &desk, std::string &why)
    {
        msg_.send(korzgw::RecordConverter::msgName(desk.query),
                  korztest::recordLine(desk.query, "????" + number));
        const std::string answer = next(desk.queryAnswer);
        if (answer.size() < 27 || answer.substr(20, 4) != "0000") {
            why = user + ": deal query " + desk.query + " answered [" + answer + "]";
            return {};
        }
        return lines(answer.substr(24, 3), why);
    }

    // The lines of a file korzgw serves him.
    std::vector<std::string> lines(const std::string &code, std::string &why)
    {
        std::string bytes;
        const std::string status = file_.download(code, bytes);
        if (status != "0000")
            why = user + ": file " + code + " answered " + status;
        std::vector<std::string> out;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line != "\r")
                out.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
        return out;
    }

    // A quote of his own (1001) on the contract's buy side.
    void quote(const std::string &contract, const std::string &rate)
    {
        ++seq_;
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%05dQ%04d", seq_, seq_ % 10000);
        msg_.send(korzgw::RecordConverter::msgName("1001"),
                  korztest::recordLine("1001", "N" + std::string(numbers) + contract + "B005" +
                                                   rate + "N00001000"));
    }

    const std::string user;
    const std::string firm, number;
    std::set<std::string> told;
    std::atomic<int> answered{0};
    std::atomic<int> inquiryDeals{0};
    // Called (on the thread that pumps) as each deal line comes in, and as
    // each of his inquiry deals is acknowledged.
    std::function<void()> onDeal, onInquiryDeal;

  private:
    struct InquiryQuote {
        int desk;
        std::string serial, ticket, rate;
    };

    // The next request number and a ticket of the kind ("00101T0101").
    std::string numbers(char kind)
    {
        ++seq_;
        char text[16];
        std::snprintf(text, sizeof text, "%05d%c%04d", seq_, kind, seq_ % 10000);
        return text;
    }

    std::string password_;
    std::string terminal_, fileTerminal_, dir_;
    MsgTerminal msg_;
    FileTerminal file_;
    std::deque<std::string> others_;
    std::mutex quotesMutex_;
    std::deque<InquiryQuote> inquiryQuotes_;
    std::set<std::string> quotedSerials_;
    // His request numbers go on through the day, as the login table says.
    int seq_ = 100;
    const DealSpots spots_[kKillDesks] = {dealSpots(kTraded[kFra]), dealSpots(kTraded[kIrs]),
                                          dealSpots(kTraded[kFor]), dealSpots(kTraded[kOpt])};
};

class KillRestart : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korzgw-kill-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // Quotas that no run of the test uses up, so that each left is exact.
        const std::string data = dir + "/data";
        ASSERT_EQ(std::system(("cp -r '" + korztest::kSampleDataDir + "' '" + data + "'").c_str()),
                  0);
        const std::string quotas = "90000000,90000000,90000000,90000000,90000000,90000000,"
                                   "90000000,90000000,90000000";
        ASSERT_EQ(std::system(("sed -i -E 's/^(dealer[12]),.*/\\1," + quotas + "/' '" + data +
                               "/gateway/quotas.csv'")
                                  .c_str()),
                  0);
        // And what the dealers' firms and the firms they deal with (0003 on the
        // boards, 0005 answering inquiries) grant each other.
        ASSERT_EQ(std::system(("sed -i -E 's/^(000[12],000[35]|000[35],000[12]),.*/\\1," + quotas +
                               "/' '" + data + "/gateway/dealerquotas.csv'")
                                  .c_str()),
                  0);
        // Firm 0005 answers every bond forward and bond option inquiry at
        // once (at korzgw's next second).
        args = {"--data",     data,     "--store",    dir + "/store", "--log", dir + "/korzgw.log",
                "--for-auto", "0005:0", "--opt-auto", "0005:0"};
        seed = unsigned(envNumber("KORZ_KILL_SEED", int(std::time(nullptr) % 100000)));
        std::printf("korzgw kill test: seed %u (KORZ_KILL_SEED=%u repeats this run)\n", seed, seed);
        dealers.emplace_back(new Dealer("dealer1", "pass1111", "0001", "10001", "KORZT011",
                                        "KORZT013", dir + "/dealer1"));
        dealers.emplace_back(new Dealer("dealer2", "pass2222", "0002", "20001", "KORZT021",
                                        "KORZT023", dir + "/dealer2"));
    }
    void TearDown() override
    {
        for (auto &d : dealers)
            d->close();
        gw.kill();
        if (HasFailure())
            std::printf("korzgw kill test: its store and log stay in %s\n", dir.c_str());
        else
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A quote of 300 of a firm that neither dealer is of (0003 on the FRA and
    // IRS books, 0005 on the bond ones; words: index or bond, key parts,
    // side); false when refused.
    bool post(int desk, const std::string &words, const std::string &rate)
    {
        const std::string firm = desk == kFra || desk == kIrs ? "0003" : "0005";
        const std::string answer = gw.command(std::string(kTraded[desk].prefix) + "quote " + firm +
                                              " " + words + " 300 " + rate);
        if (answer.compare(0, 3, "OK ") != 0)
            return false;
        char text[16];
        std::snprintf(text, sizeof text, "%08.4f", std::atof(rate.c_str()));
        posted.push_back(Posted{desk, answer.substr(3, 5), text, words, 300});
        return true;
    }

    // The control trades one unit of the quote for dealer1; the deal number
    // it answers is told (empty: no deal).
    std::string controlTrade(const Posted &q)
    {
        const std::string answer =
            gw.command(std::string(kTraded[q.desk].prefix) + "trade " + q.ticket + " 1 dealer1");
        ++controlAnswers;
        if (answer.compare(0, 3, "OK ") != 0 || answer.size() != 15)
            return std::string();
        controlTold.insert(answer.substr(9, 6));
        return answer.substr(9, 6);
    }

    // The books of the instrument as the control describes them (words: an
    // index and contract, an index and tenor, a bond, a bond and term): book
    // ticket -> (owner, quantity).
    std::map<std::string, std::pair<std::string, int>> book(int desk, const std::string &words)
    {
        std::istringstream in(gw.command(std::string(kTraded[desk].prefix) + "book " + words));
        std::map<std::string, std::pair<std::string, int>> quotes;
        std::string w, firm, owner, rate, qty;
        while (in >> w)
            if (w.size() == 5 && w.find_first_not_of("0123456789") == std::string::npos &&
                in >> firm >> owner >> rate >> qty)
                quotes[w] = {owner, std::atoi(qty.c_str())};
        return quotes;
    }

    // What the restarted korzgw holds against what was told.
    void checkTheDay()
    {
        std::set<std::string> numbers; // the deal numbers of the deal files
        // (desk, book ticket) -> units dealt on it: each desk numbers its own.
        std::map<std::pair<int, std::string>, int> onQuote;
        for (auto &d : dealers) {
            std::string why;
            std::map<std::string, int> lines; // deal number -> his lines
            long long used[kKillDesks] = {0}; // in 10 000 yuan
            for (int desk = 0; desk < kKillDesks; ++desk) {
                const KillDesk &k = kTraded[desk];
                const DealSpots s = dealSpots(k);
                for (const std::string &line : d->deals(k, why)) {
                    ++lines[fieldOf(line, s.number)];
                    ++onQuote[{desk, fieldOf(line, s.contra)}];
                    if (!k.tenor || fieldOf(line, s.tenor).compare(0, 2, k.tenor) == 0)
                        used[desk] += std::llround(std::atof(fieldOf(line, s.notional).c_str()) *
                                                   korzgw::DealFile::kQuotaUnitsPerYi);
                }
            }
            // Every number he was told is in his deal file once (the
            // control's trades were his), and none is there twice.
            std::set<std::string> told = d->told;
            if (d->user == "dealer1")
                told.insert(controlTold.begin(), controlTold.end());
            for (const std::string &n : told)
                EXPECT_EQ(lines[n], 1) << d->user << " was told of deal number " << n;
            for (const auto &n : lines) {
                EXPECT_EQ(n.second, 1) << d->user << "'s deal number " << n.first;
                numbers.insert(n.first);
            }
            std::printf("korzgw kill test: %s told %zu deal numbers, %zu in his deal file, %d "
                        "inquiry deals acknowledged\n",
                        d->user.c_str(), told.size(), lines.size(), int(d->inquiryDeals));
            // His quotas (file 022): firm 4, trader 5, user 8, name 10, then
            // each quota and what is left of it, 12 digits each.
            bool found = false;
            for (const std::string &line : d->lines("022", why)) {
                if (line.compare(9, d->user.size(), d->user) != 0)
                    continue;
                found = true;
                auto amount = [&line](size_t quota, bool left) {
                    return std::atoll(line.substr(27 + 24 * quota + (left ? 12 : 0), 12).c_str());
                };
                for (int desk = 0; desk < kKillDesks; ++desk) {
                    const size_t quota = kTraded[desk].quota;
                    EXPECT_EQ(amount(quota, true), amount(quota, false) - used[desk])
                        << d->user << " " << kTraded[desk].prefix;
                }
            }
            ASSERT_EQ(why, "");
            EXPECT_TRUE(found) << d->user << " has no line in 022";
        }
        // The control's quotes hold what was posted less their deals; the
        // dealers' own left with their sessions. (A book command shows an
        // instrument's every quote set, term or strike.)
        std::set<std::pair<int, std::string>> instruments;
        for (const Posted &q : posted)
            instruments.insert(
                {q.desk, q.words.substr(0, q.words.find(' ', q.desk == kOpt ? 8 : 3))});
        std::map<std::pair<int, std::string>, std::pair<std::string, int>> books;
        for (const auto &w : instruments)
            for (const auto &q : book(w.first, w.second))
                books[{w.first, q.first}] = q.second;
        for (const Posted &q : posted) {
            const auto b = books.find({q.desk, q.ticket});
            const int left = q.quantity - onQuote[{q.desk, q.ticket}];
            EXPECT_EQ(b == books.end() ? 0 : b->second.second, left)
                << kTraded[q.desk].prefix << " quote " << q.ticket;
        }
        for (const auto &q : books)
            EXPECT_EQ(q.second.first, "-")
                << kTraded[q.first.first].prefix << " quote " << q.first.second;
        // The next deal takes a number never given.
        const std::string next = controlTrade(posted.front());
        ASSERT_NE(next, "");
        EXPECT_EQ(numbers.count(next), 0u);
        EXPECT_GT(next, *numbers.rbegin());
    }

    int answers() const
    {
        int n = controlAnswers;
        for (const auto &d : dealers)
            n += d->answered;
        return n;
    }

    std::string dir;
    std::vector<std::string> args;
    unsigned seed = 0;
    korztest::LibraryClock clock;
    korztest::GatewayProcess gw;
    std::vector<std::unique_ptr<Dealer>> dealers;
    std::vector<Posted> posted;
    std::set<std::string> controlTold;
    int controlAnswers = 0;
};

} // namespace

TEST_F(KillRestart, NothingToldIsLostNorGivenTwice)
{
    std::mt19937 draw(seed);
    const int kills = envNumber("KORZ_KILLS", 3);
    ASSERT_TRUE(gw.start(args)) << gw.error();
    for (int round = 1; round <= kills + 1; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", start " + std::to_string(round));
        for (auto &d : dealers)
            ASSERT_EQ(d->connect(gw.port(), gw.filePort()), "");
        if (round > 1)
            checkTheDay();
        if (round > kills || HasFailure())
            break;
        // The round's quotes, both sides: FRA 1x4, the two-year 3億 IRS set,
        // the bond forward of A140101 for a week and its option, a call at
        // 1.50 for a week.
        ASSERT_TRUE(post(kFra, "01 0306 S", "1.73"));
        ASSERT_TRUE(post(kFra, "01 0306 B", "1.63"));
        ASSERT_TRUE(post(kIrs, "01 02 03 S", "1.86"));
        ASSERT_TRUE(post(kIrs, "01 02 03 B", "1.79"));
        ASSERT_TRUE(post(kFor, "A140101 01 S", "1.19"));
        ASSERT_TRUE(post(kFor, "A140101 01 B", "1.26"));
        ASSERT_TRUE(post(kOpt, "A140101 01 2 C S", "19"));
        ASSERT_TRUE(post(kOpt, "A140101 01 2 C B", "18.5"));
        const std::vector<Posted> quotes(posted.end() - 8, posted.end());
        // Each dealer asks firm 0005 for a bond forward and a bond option;
        // its quotes come at korzgw's next second, and are dealt on first.
        const std::string date = inTwoWeeks();
        for (auto &d : dealers) {
            d->ask(kFor, "A140101" + date, "0005");
            d->ask(kOpt, "A140101" + date + "001.50VC", "0005");
        }
        for (int i = 0; i < 1500; ++i) {
            bool all = true;
            for (auto &d : dealers)
                all = all && d->pump() && d->inquiryQuotes() >= 2;
            if (all)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (auto &d : dealers)
            ASSERT_EQ(d->inquiryQuotes(), 2u) << d->user;
        // dealer2's own quote, in the book until the kill.
        dealers[1]->quote("0306", "001.6000");
        auto hasDealerQuote = [this] {
            for (const auto &q : book(kFra, "01 0306"))
                if (q.second.first == "dealer2")
                    return true;
            return false;
        };
        for (int i = 0; i < 500 && !hasDealerQuote(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(hasDealerQuote());

        // Both dealers deal on their inquiries' quotes, then trade on the
        // books' quotes, up to 32 trades ahead of their answers, while the
        // control trades too; korzgw is killed as the drawn deal line comes
        // in (a pass's answers go out once the pass is on disk), or the
        // drawn inquiry deal is acknowledged, or the drawn microseconds
        // after it, trades on their way.
        const int killAt = std::uniform_int_distribution<int>(2, 60)(draw);
        const int killAtInquiryDeal =
            draw() % 2 ? 0 : std::uniform_int_distribution<int>(1, 4)(draw);
        const int delayUs = draw() % 2 ? 0 : std::uniform_int_distribution<int>(1, 3000)(draw);
        std::atomic<int> deals{0};
        std::atomic<bool> killed{false};
        const auto kill = [&] {
            if (killed.exchange(true))
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            gw.kill();
        };
        std::atomic<int> inquiryDeals{0};
        for (auto &d : dealers) {
            d->onDeal = [&] {
                if (++deals == killAt && !killAtInquiryDeal)
                    kill();
            };
            d->onInquiryDeal = [&] {
                if (++inquiryDeals == killAtInquiryDeal)
                    kill();
            };
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> traders;
        for (size_t i = 0; i < dealers.size(); ++i)
            traders.emplace_back([&, i] {
                Dealer &d = *dealers[i];
                std::mt19937 pick(seed * 31 + unsigned(round) * 7 + unsigned(i));
                int sent = d.answered;
                while (!stop) {
                    if (d.tradeInquiryQuote())
                        continue;
                    if (sent - d.answered < 32) {
                        d.trade(quotes[pick() % quotes.size()]);
                        ++sent;
                    }
                    if (!d.pump())
                        break;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            });
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (!killed && Clock::now() < until)
            controlTrade(quotes[draw() % quotes.size()]);
        stop = true;
        for (std::thread &t : traders)
            t.join();
        kill();
        for (auto &d : dealers) {
            d->onDeal = nullptr;
            d->onInquiryDeal = nullptr;
            d->close();
        }
        std::printf("korzgw kill test: killed at %s %d + %d us, %d answers\n",
                    killAtInquiryDeal ? "inquiry deal" : "deal line",
                    killAtInquiryDeal ? killAtInquiryDeal : killAt, delayUs, answers());
        ASSERT_TRUE(gw.start(args)) << gw.error();
    }
}
