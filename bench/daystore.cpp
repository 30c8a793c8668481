// korzgw's control trades as the day store grows: a korzgw on free loopback
// ports (its store in the temporary folder, TMPDIR, default /tmp), its
// control port driven one command at a time as korzgw-ctl drives it, each
// trade answered before the next is sent. Firm 0003's quotes on the FRA 1x4
// and the IRS two-year 3億 books are traded by firm 0004, one unit a trade,
// FRA and IRS in turn. Measured in one run: the trades a second with the
// day's store empty (the sample day), then again once the day's deals have
// made the store KORZ_BENCH_STORE_KB big (default 1024; filled with the same
// trades, sent in batches; the two firms grant each other quotas no run uses
// up), and the ratio of the two; the median and p99 of
// one trade; whether the store lies on a tmpfs (a sync costs nothing there).
// The goal: the full day at least half the empty day's trades a second.
// Each measurement is KORZ_BENCH_TRADES trades (default 400).
//
//   build/bin/bench_daystore
#include <benchmark/benchmark.h>

#include "GatewayProcess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

int envNumber(const char *name, int otherwise)
{
    const char *v = getenv(name);
    return v && atoi(v) > 0 ? atoi(v) : otherwise;
}

const int kTrades = envNumber("KORZ_BENCH_TRADES", 400);
const long kStoreBytes = 1024L * envNumber("KORZ_BENCH_STORE_KB", 1024);

struct Figures {
    double perSecond = 0, medianUs = 0, p99Us = 0;
    long storeBytes = 0;
};

struct Run {
    Figures empty, full;
    bool tmpfs = false;
    std::string error;
} g_run;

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
            if (poll(&p, 1, 10000) <= 0)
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

// Firm 0003's quote of the desk, dealt one unit a trade; a new one once it
// is used up.
struct Desk {
    const char *quote, *trade;
    std::string ticket;
    int left = 0;
};

class Trader
{
  public:
    explicit Trader(Control &c) : c_(c) {}
    // The next trade command, FRA and IRS in turn; empty when a quote cannot
    // be posted.
    std::string next()
    {
        Desk &d = desks_[turn_++ % 2];
        if (d.left == 0) {
            const std::string a = c_.command(d.quote);
            if (a.compare(0, 3, "OK ") != 0)
                return std::string();
            d.ticket = a.substr(3, 5);
            d.left = 999;
        }
        --d.left;
        return std::string(d.trade) + d.ticket + " 1 0004";
    }

  private:
    Control &c_;
    Desk desks_[2] = {{"fra-quote 0003 01 0306 S 999 1.73", "fra-trade ", "", 0},
                      {"irs-quote 0003 01 02 03 S 999 1.86", "irs-trade ", "", 0}};
    unsigned turn_ = 0;
};

long fileSize(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

// kTrades trades, each answered before the next.
bool measure(Control &c, Trader &t, const std::string &store, Figures &f)
{
    std::vector<double> us;
    f.storeBytes = fileSize(store);
    const auto start = Clock::now();
    for (int i = 0; i < kTrades; ++i) {
        const std::string line = t.next();
        const auto sent = Clock::now();
        if (line.empty() || c.command(line).compare(0, 3, "OK ") != 0)
            return false;
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(us.begin(), us.end());
    f.perSecond = kTrades / seconds;
    f.medianUs = us[us.size() / 2];
    f.p99Us = us[us.size() * 99 / 100];
    return true;
}

void DayStoreTrades(benchmark::State &state)
{
    char tmpl[256];
    const char *tmp = getenv("TMPDIR");
    snprintf(tmpl, sizeof tmpl, "%s/korzgw-daystore-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    const std::string dir = mkdtemp(tmpl);
    struct statfs fs;
    g_run.tmpfs = statfs(dir.c_str(), &fs) == 0 && fs.f_type == 0x01021994;
    const std::string store = dir + "/store/day.store";
    // korzgw holds every deal to the quotas: firms 0003 and 0004 grant each
    // other what no run uses up (korzgw keeps its quotas in its store).
    mkdir((dir + "/store").c_str(), 0700);
    if (FILE *quotas = fopen((dir + "/store/dealerquotas.csv").c_str(), "w")) {
        fputs("firm,dealer,fra,bf,bo,irs1y,irs2y,irs3y,irs4y,irs5y,irs5yup\n", quotas);
        for (const char *pair : {"0003,0004", "0004,0003"}) {
            fputs(pair, quotas);
            for (int i = 0; i < 9; ++i)
                fputs(",999999999999", quotas);
            fputs("\n", quotas);
        }
        fclose(quotas);
    }
    for (auto _ : state) {
        korztest::GatewayProcess gw;
        Control c;
        if (!gw.start({"--data", KORZ_SOURCE_DIR "/data", "--store", dir + "/store", "--log",
                       "/dev/null", "--control-port", "0"}) ||
            !c.connect(gw.controlPort())) {
            g_run.error = "korzgw did not start: " + gw.error();
            break;
        }
        Trader t(c);
        if (!measure(c, t, store, g_run.empty)) {
            g_run.error = "a trade of the empty day was refused";
            break;
        }
        // The day grows by the same trades, sent in batches.
        while (fileSize(store) < kStoreBytes) {
            std::vector<std::string> batch;
            for (int i = 0; i < 100; ++i)
                batch.push_back(t.next());
            const std::vector<std::string> a = c.send(batch);
            if (a.size() != batch.size() || a.back().compare(0, 3, "OK ") != 0) {
                g_run.error = "filling the day: " + (a.empty() ? "no answer" : a.back());
                break;
            }
        }
        if (!g_run.error.empty() || !measure(c, t, store, g_run.full)) {
            if (g_run.error.empty())
                g_run.error = "a trade of the full day was refused";
            break;
        }
        gw.stop();
    }
    system(("rm -rf '" + dir + "'").c_str());
    state.counters["empty_trades_per_s"] = g_run.empty.perSecond;
    state.counters["full_trades_per_s"] = g_run.full.perSecond;
}
BENCHMARK(DayStoreTrades)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_run.error.empty()) {
        printf("\nday store bench failed: %s\n", g_run.error.c_str());
        return 1;
    }
    const Figures &e = g_run.empty, &f = g_run.full;
    printf("\ncontrol trades, one at a time, store %s:\n", g_run.tmpfs ? "on a tmpfs" : "on disk");
    printf("  empty day (store %ld kB at the start): %.0f trades/s, median %.0f us, p99 %.0f us\n",
           e.storeBytes / 1024, e.perSecond, e.medianUs, e.p99Us);
    printf("  full day  (store %ld kB at the start): %.0f trades/s, median %.0f us, p99 %.0f us\n",
           f.storeBytes / 1024, f.perSecond, f.medianUs, f.p99Us);
    const double ratio = e.perSecond > 0 ? f.perSecond / e.perSecond : 0;
    printf("  full / empty: %.2fx trades/s\n", ratio);
    printf("  goal full day >= 0.5 x the empty day's trades/s: %s\n",
           ratio >= 0.5 ? "met" : "missed");
    return 0;
}
