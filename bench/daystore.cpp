// korzgw over a whole day of the four desks: a korzgw on free loopback ports
// (its store in the temporary folder, TMPDIR, default /tmp), driven through
// its control port as korzgw-ctl drives it. Firm 0001 quotes on every desk
// and firm 0002 deals on its quotes, one unit a deal, over a spread of each
// desk's instruments (FRA contracts and IRS tenors of two rate indexes, bond
// forward bonds and terms, bond option series); the two firms grant each
// other quotas no day uses up, and their users hold such quotas of their own
// (firm 0002 deals as its trader, whose quota a deal uses).
//
// The day runs to the trade-ticket limit: KORZ_BENCH_DEALS deals a desk
// (default 9999, every trade ticket a desk has) and as many open quotes
// (KORZ_BENCH_QUOTES, default 9999), sent in batches over the four desks in
// turn, its journal compacted on the way (past 4 MB). Its last
// KORZ_BENCH_SAMPLES (200) quotes and deals of each desk are sent one at a
// time, each answered before the next, in turn with as many of a second
// korzgw whose day has just begun: the cost of each is korzgw's CPU time for
// it (its main thread, which runs every pass), and the goal is the end of
// the day's at most 1.5 x the start's, per desk and kind. Taken in turn, the
// machine's other work weighs on both alike. Then korzgw is stopped and
// started again on the day: the time until it is ready and the memory it
// holds then.
//
//   taskset -c 6-7 build/bin/bench_daystore
#include <benchmark/benchmark.h>

#include "BenchSettings.h"
#include "GatewayProcess.h"
#include "MachineLoad.h"
#include "Verdict.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

using korzbench::envInt;

const int kDeals = envInt("KORZ_BENCH_DEALS", 9999, 100);
const int kQuotes = envInt("KORZ_BENCH_QUOTES", 9999, 100);
const int kSamples = envInt("KORZ_BENCH_SAMPLES", 200, 10);
// The goal: a deal's and a quote's cost at the end of the day at most this
// many times their cost at its start.
const double kGoal = 1.5;
// The memory korzgw holds started again on the day at most this many times
// what it held at the end of the day.
const double kRestartGoal = 1.25;
const char *const kQuoter = "0001";
const char *const kTaker = "0002";

// A desk as its control commands name it: the words of its instruments after
// the firm (rate index and key parts), and the rates its quotes take.
struct DayDesk {
    const char *title;
    const char *prefix;
    std::vector<std::string> instruments;
    double rate, step; // the rates: rate + step * (0 .. 39)
};

std::vector<std::string> combined(const std::vector<std::string> &a,
                                  const std::vector<std::string> &b)
{
    std::vector<std::string> all;
    for (const std::string &x : a)
        for (const std::string &y : b)
            all.push_back(x + " " + y);
    return all;
}

std::vector<DayDesk> dayDesks()
{
    const std::vector<std::string> indexes{"01", "02"};
    return {
        {"FRA", "fra-", combined(indexes, {"0103", "0306", "0609", "0912", "0612", "1224"}), 1.6,
         0.005},
        {"IRS", "irs-", combined(indexes, combined({"01", "02", "03", "05", "07", "10"}, {"03"})),
         1.8, 0.005},
        {"bond forward", "for-",
         combined({"A140101", "A140102", "A140103", "A140104"}, {"01", "02", "03", "04"}), 1.2,
         0.005},
        {"bond option", "opt-",
         combined(combined(combined({"A140101", "A140102"}, {"01", "02", "03", "04"}),
                           {"01", "02", "03"}),
                  {"C", "P"}),
         15.0, 0.1},
    };
}

// korzgw's control port as korzgw-ctl uses it: lines out, one answer line
// back for each.
class Control
{
  public:
    ~Control()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool connect(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    // Sends the lines at once; their answers, in order.
    std::vector<std::string> send(const std::vector<std::string> &lines)
    {
        std::string out;
        for (const std::string &l : lines)
            out += l + "\n";
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::send(fd_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return {};
            done += size_t(n);
        }
        std::vector<std::string> answers;
        while (answers.size() < lines.size()) {
            const size_t eol = in_.find('\n');
            if (eol != std::string::npos) {
                answers.push_back(in_.substr(0, eol));
                in_.erase(0, eol + 1);
                continue;
            }
            pollfd p{fd_, POLLIN, 0};
            char buf[65536];
            if (poll(&p, 1, 30000) <= 0)
                return answers;
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n <= 0)
                return answers;
            in_.append(buf, size_t(n));
        }
        return answers;
    }
    std::string command(const std::string &line)
    {
        const std::vector<std::string> a = send({line});
        return a.empty() ? "(no answer)" : a[0];
    }

  private:
    int fd_ = -1;
    std::string in_;
};

bool ok(const std::string &answer)
{
    return answer.compare(0, 3, "OK ") == 0;
}

// The nanoseconds korzgw's main thread has been on a CPU.
long long cpuNs(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", int(pid), int(pid));
    FILE *f = fopen(path, "r");
    long long ns = -1;
    if (f) {
        if (fscanf(f, "%lld", &ns) != 1)
            ns = -1;
        fclose(f);
    }
    return ns;
}

struct Stat {
    long long bytes = 0;
    ino_t inode = 0;
};

Stat statOf(const std::string &path)
{
    struct stat st;
    Stat s;
    if (stat(path.c_str(), &st) == 0) {
        s.bytes = st.st_size;
        s.inode = st.st_ino;
    }
    return s;
}

// The costs of one kind of request in a stretch of the day, one at a time.
struct Costs {
    std::vector<double> cpuUs, wallUs;
    int compactions = 0;
    double mean() const
    {
        double sum = 0;
        for (double v : cpuUs)
            sum += v;
        return cpuUs.empty() ? 0 : sum / double(cpuUs.size());
    }
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

struct DeskRun {
    Costs quoteStart, dealStart, quoteEnd, dealEnd;
    int deals = 0, quotes = 0;
};

struct Run {
    std::vector<DeskRun> desks;
    bool tmpfs = false;
    std::string load, loadEnd;
    int compactions = 0, dealsTold = 0;
    size_t numbersTold = 0;
    long long storeBytes = 0;
    double dayRssMb = 0, restartSeconds = 0, restartRssMb = 0;
    std::string error;
} g_run;

// The day of one korzgw: its desks' quotes and deals, and the journal's
// compactions as they happen (the file is written anew under a new inode).
class Day
{
  public:
    Day(Control &c, pid_t pid, const std::string &store)
        : c_(c), pid_(pid), store_(store), desks_(dayDesks()), state_(desks_.size())
    {
        last_ = statOf(store_);
        for (size_t d = 0; d < desks_.size(); ++d)
            state_[d].trading.resize(desks_[d].instruments.size());
    }

    int compactions() const { return compactions_; }

    // One open quote of the desk; its line.
    std::string quoteLine(size_t d)
    {
        const DayDesk &desk = desks_[d];
        DeskState &s = state_[d];
        const int n = s.quotes++;
        const std::string &instrument = desk.instruments[size_t(n) % desk.instruments.size()];
        const char side = (n / int(desk.instruments.size())) % 2 ? 'S' : 'B';
        char rate[32];
        snprintf(rate, sizeof rate, "%.4f", desk.rate + desk.step * ((n * 7) % 40));
        return std::string(desk.prefix) + "quote " + kQuoter + " " + instrument + " " + side + " " +
               std::to_string(n % 999 + 1) + " " + rate;
    }

    // The next deal of the desk: one unit of the quote kept for dealing on
    // its instrument (a new one once it is used up, posted here); empty
    // when it cannot be posted (error() says why).
    std::string dealLine(size_t d)
    {
        const DayDesk &desk = desks_[d];
        DeskState &s = state_[d];
        const size_t i = size_t(s.deals++) % desk.instruments.size();
        Trading &t = s.trading[i];
        if (t.left == 0) {
            char rate[32];
            snprintf(rate, sizeof rate, "%.4f", desk.rate + desk.step * double(i % 40));
            const std::string a = c_.command(std::string(desk.prefix) + "quote " + kQuoter + " " +
                                             desk.instruments[i] + " S 999 " + rate);
            if (!ok(a)) {
                error_ = std::string(desk.title) + " quote to deal on: " + a;
                return std::string();
            }
            t.ticket = a.substr(3, 5);
            t.left = 999;
        }
        --t.left;
        return std::string(desk.prefix) + "trade " + t.ticket + " 1 " + kTaker;
    }

    // One request answered before the next; its cost.
    bool timed(const std::string &line, Costs &costs)
    {
        if (line.empty())
            return false;
        const long long cpu = cpuNs(pid_);
        const auto sent = Clock::now();
        const std::string a = c_.command(line);
        const auto answered = Clock::now();
        const long long cpuAfter = cpuNs(pid_);
        if (!ok(a)) {
            error_ = line + ": " + a;
            return false;
        }
        noteDeal(line, a);
        costs.cpuUs.push_back(double(cpuAfter - cpu) / 1000.0);
        costs.wallUs.push_back(std::chrono::duration<double, std::micro>(answered - sent).count());
        costs.compactions += noteCompaction();
        return true;
    }

    // count quotes and deals of every desk, untimed: korzgw's first
    // requests (its first deal of an instrument, its first quote of a book)
    // make what later ones find made.
    bool warm(int count)
    {
        for (size_t d = 0; d < desks_.size(); ++d)
            for (int i = 0; i < count; ++i) {
                Costs none;
                if (!timed(quoteLine(d), none) || !timed(dealLine(d), none))
                    return false;
            }
        return true;
    }

    // The day's quotes and deals up to the totals a desk but those left for
    // the end, in batches of the desks in turn.
    bool fill(int quotesLeft, int dealsLeft)
    {
        for (bool more = true; more;) {
            more = false;
            for (size_t d = 0; d < desks_.size(); ++d) {
                std::vector<std::string> batch;
                for (int i = 0; i < 50 && state_[d].quotes < kQuotes - quotesLeft; ++i)
                    batch.push_back(quoteLine(d));
                for (int i = 0; i < 50 && state_[d].deals < kDeals - dealsLeft; ++i) {
                    batch.push_back(dealLine(d));
                    if (batch.back().empty())
                        return false;
                }
                if (batch.empty())
                    continue;
                more = true;
                const std::vector<std::string> a = c_.send(batch);
                for (size_t i = 0; i < batch.size(); ++i) {
                    if (i >= a.size() || !ok(a[i])) {
                        error_ = "filling the day: " + batch[i] + ": " +
                                 (i < a.size() ? a[i] : "no answer");
                        return false;
                    }
                    noteDeal(batch[i], a[i]);
                }
                noteCompaction();
            }
        }
        return true;
    }

    int quotes(size_t d) const { return state_[d].quotes; }
    int deals(size_t d) const { return state_[d].deals; }
    const std::string &error() const { return error_; }
    // The deals korzgw answered with a deal number, and the numbers told.
    int dealsTold() const { return dealsTold_; }
    size_t numbersTold() const { return numbers_.size(); }

  private:
    struct Trading {
        std::string ticket;
        int left = 0;
    };
    struct DeskState {
        int quotes = 0, deals = 0;
        std::vector<Trading> trading;
    };

    // A deal's answer ends with its deal number ("OK K0001 000008").
    void noteDeal(const std::string &line, const std::string &answer)
    {
        if (line.find("trade ") == std::string::npos)
            return;
        ++dealsTold_;
        numbers_.insert(answer.substr(answer.rfind(' ') + 1));
    }

    int noteCompaction()
    {
        const Stat now = statOf(store_);
        const bool anew = now.inode != last_.inode;
        last_ = now;
        compactions_ += anew;
        return anew;
    }

    Control &c_;
    pid_t pid_;
    std::string store_;
    std::vector<DayDesk> desks_;
    std::vector<DeskState> state_;
    Stat last_;
    int compactions_ = 0;
    std::string error_;
    int dealsTold_ = 0;
    std::set<std::string> numbers_;
};

// The users of the sample's firm (users.csv: user, password, firm, ...).
std::vector<std::string> usersOf(const std::string &firm)
{
    std::vector<std::string> users;
    FILE *f = fopen(KORZ_SOURCE_DIR "/data/gateway/users.csv", "r");
    char line[1024];
    while (f && fgets(line, sizeof line, f)) {
        const std::string l = line;
        const size_t a = l.find(','), b = a == std::string::npos ? a : l.find(',', a + 1);
        if (l[0] != '#' && b != std::string::npos &&
            l.compare(b + 1, firm.size() + 1, firm + ",") == 0)
            users.push_back(l.substr(0, a));
    }
    if (f)
        fclose(f);
    return users;
}

// The quota file's nine quotas, each more than a day uses.
const char *const kQuotaColumns = "fra,bf,bo,irs1y,irs2y,irs3y,irs4y,irs5y,irs5yup";
std::string unlimited()
{
    std::string q;
    for (int i = 0; i < 9; ++i)
        q += ",999999999999";
    return q + "\n";
}

// A store folder in dir whose firms 0001 and 0002 grant each other quotas
// that no day uses up, and whose users have such quotas of their own: a
// control deal for a firm is its trader's and uses his quota (korzgw holds
// every deal to the quotas, and keeps them in its store).
std::string storeIn(const std::string &dir)
{
    const std::string store = dir + "/store";
    mkdir(dir.c_str(), 0700);
    mkdir(store.c_str(), 0700);
    std::string dealers = std::string("firm,dealer,") + kQuotaColumns + "\n";
    std::string traders = std::string("user,") + kQuotaColumns + "\n";
    for (const char *pair : {"0001,0002", "0002,0001"})
        dealers += pair + unlimited();
    for (const char *firm : {kQuoter, kTaker})
        for (const std::string &user : usersOf(firm))
            traders += user + unlimited();
    for (const auto &file :
         {std::make_pair("/dealerquotas.csv", &dealers), std::make_pair("/quotas.csv", &traders)})
        if (FILE *f = fopen((store + file.first).c_str(), "w")) {
            fputs(file.second->c_str(), f);
            fclose(f);
        }
    return store;
}

// korzgw on the store folder and its control port; false with the reason.
bool startKorzgw(korztest::GatewayProcess &gw, Control &c, const std::string &store)
{
    if (!gw.start({"--data", KORZ_SOURCE_DIR "/data", "--store", store, "--log", "/dev/null",
                   "--control-port", "0"})) {
        g_run.error = "korzgw did not start: " + gw.error();
        return false;
    }
    if (!c.connect(gw.controlPort())) {
        g_run.error = "korzgw's control port does not answer";
        return false;
    }
    return true;
}

// The whole day; false with g_run.error.
bool runDay(const std::string &dir)
{
    const std::string store = storeIn(dir + "/day");
    korztest::GatewayProcess gw;
    Control c;
    if (!startKorzgw(gw, c, store))
        return false;
    Day day(c, gw.pid(), store + "/day.store");
    if (!day.warm(5) || !day.fill(kSamples, kSamples)) {
        g_run.error = day.error();
        return false;
    }
    // The start of a day beside the end of this one, their requests in
    // turn, so that whatever else the machine does weighs on both alike.
    const std::string freshStore = storeIn(dir + "/fresh");
    korztest::GatewayProcess freshGw;
    Control freshC;
    if (!startKorzgw(freshGw, freshC, freshStore))
        return false;
    Day fresh(freshC, freshGw.pid(), freshStore + "/day.store");
    if (!fresh.warm(5)) {
        g_run.error = fresh.error();
        return false;
    }
    // The desks in turn too, so that a moment of the machine's weighs on
    // every desk alike.
    g_run.desks.assign(dayDesks().size(), DeskRun());
    for (int i = 0; i < kSamples; ++i)
        for (size_t d = 0; d < g_run.desks.size(); ++d) {
            DeskRun &r = g_run.desks[d];
            if (!fresh.timed(fresh.quoteLine(d), r.quoteStart) ||
                !day.timed(day.quoteLine(d), r.quoteEnd) ||
                !fresh.timed(fresh.dealLine(d), r.dealStart) ||
                !day.timed(day.dealLine(d), r.dealEnd)) {
                g_run.error = day.error().empty() ? fresh.error() : day.error();
                return false;
            }
        }
    for (size_t d = 0; d < g_run.desks.size(); ++d) {
        g_run.desks[d].quotes = day.quotes(d);
        g_run.desks[d].deals = day.deals(d);
    }
    freshGw.stop();
    g_run.loadEnd = korzbench::loadAverage();
    g_run.compactions = day.compactions();
    g_run.dealsTold = day.dealsTold();
    g_run.numbersTold = day.numbersTold();
    g_run.storeBytes = statOf(store + "/day.store").bytes;
    g_run.dayRssMb = double(korzbench::statusKb(gw.pid(), "VmRSS")) / 1024.0;
    if (gw.stop() != 0) {
        g_run.error = "korzgw did not stop cleanly after the day";
        return false;
    }
    // The day again, as a restart finds it.
    korztest::GatewayProcess again;
    Control againC;
    const auto start = Clock::now();
    if (!startKorzgw(again, againC, store))
        return false;
    g_run.restartSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_run.restartRssMb = double(korzbench::statusKb(again.pid(), "VmRSS")) / 1024.0;
    again.stop();
    return true;
}

void DayStoreDay(benchmark::State &state)
{
    char tmpl[256];
    const char *tmp = getenv("TMPDIR");
    snprintf(tmpl, sizeof tmpl, "%s/korzgw-daystore-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    const std::string dir = mkdtemp(tmpl);
    struct statfs fs;
    g_run.tmpfs = statfs(dir.c_str(), &fs) == 0 && fs.f_type == 0x01021994;
    g_run.load = korzbench::machineLoad();
    for (auto _ : state)
        if (!runDay(dir))
            state.SkipWithError(g_run.error.c_str());
    // KORZ_BENCH_KEEP keeps the day's store (dir/day/store) to look into.
    if (getenv("KORZ_BENCH_KEEP"))
        fprintf(stderr, "kept %s\n", dir.c_str());
    else
        system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(DayStoreDay)->Iterations(1)->Unit(benchmark::kMillisecond);

// "deal   start 230.1 us, end 228.0 us (goal 1.5x: 0.99x, met) ...".
void costLine(const char *kind, const Costs &start, const Costs &end)
{
    const double s = Costs::median(start.cpuUs), e = Costs::median(end.cpuUs);
    const double ratio = s > 0 ? e / s : 0;
    const bool met = s > 0 && ratio <= kGoal;
    printf("    %-5s  start %6.1f us, end %6.1f us (goal %.1fx: %4.2fx, %s); mean %.0f -> %.0f us, "
           "answered in %.0f -> %.0f us%s\n",
           kind, s, e, kGoal, ratio, korzbench::goal(met), start.mean(), end.mean(),
           Costs::median(start.wallUs), Costs::median(end.wallUs),
           end.compactions ? " (a compaction among the end's)" : "");
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    benchmark::Shutdown();
    printf("\na day of the four desks, store %s (at its start %s; at its end load average "
           "%s)\n",
           g_run.tmpfs ? "on a tmpfs" : "on disk", g_run.load.c_str(), g_run.loadEnd.c_str());
    printf("the cost of a request: korzgw's CPU time for it, the median of %d, at the start of a "
           "day (a second korzgw) and at the end of the full day, taken in turn:\n",
           kSamples);
    const std::vector<DayDesk> desks = dayDesks();
    for (size_t d = 0; d < desks.size(); ++d) {
        const DeskRun &r = g_run.desks[d];
        printf("  %s: %d deals and %d open quotes at the end of the day\n", desks[d].title, r.deals,
               r.quotes);
        costLine("deal", r.dealStart, r.dealEnd);
        costLine("quote", r.quoteStart, r.quoteEnd);
    }
    const bool compacted = g_run.compactions > 0;
    printf("  day.store %lld kB, its journal compacted %d times during the day (goal at least "
           "once: %s)\n",
           g_run.storeBytes / 1024, g_run.compactions, korzbench::goal(compacted));
    printf("  %d deals answered with a deal number, %zu numbers among them (check: each its own, "
           "%s)\n",
           g_run.dealsTold, g_run.numbersTold,
           korzbench::check(g_run.dealsTold > 0 && g_run.numbersTold == size_t(g_run.dealsTold)));
    // A restart holds the day as the running korzgw did, not what it read.
    const double held = g_run.dayRssMb > 0 ? g_run.restartRssMb / g_run.dayRssMb : 0;
    printf("  korzgw held %.0f MB at the end of the day; started again on it: ready in %.2f s, "
           "holding %.0f MB (goal at most %.2fx the day's: %.2fx, %s)\n",
           g_run.dayRssMb, g_run.restartSeconds, g_run.restartRssMb, kRestartGoal, held,
           korzbench::goal(held > 0 && held <= kRestartGoal));
    return korzbench::verdictStatus();
}
