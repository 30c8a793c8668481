// What a change of what korzgw keeps costs as its users grow: korzgw's
// exchange on a store of its own (its database), with 10, 1,000 and 10,000
// users (KORZ_BENCH_USERS sets the largest; the others stay), manager1
// logged in. Each change is made as korzgw makes it, through its logic and
// catalog: a user added (0401 I), a trader's quotas declared (the change
// file 020 and its notice 0105), a user's profile uploaded (U01, 20 kB), and
// the next day (nextday, the day's additions taking effect). Measured: the
// CPU time of each (korzgw serves every terminal on one thread, so this is
// what every dealer waits) and its wall time (a commit's sync with it), the
// median of KORZ_BENCH_CHANGES (default 200) of each.
// The goal: a change costs what its commit costs, whatever the table's
// size; an addition at 10,000 users within twice its CPU time at 10 users.
// The checks, at every size: every change answered as kept, and each
// table holds what was added and declared after the exchange is built
// again on the store.
//
//   taskset -c 6-7 build/bin/bench_keptstore
#include <benchmark/benchmark.h>

#include "BenchSettings.h"
#include "GatewayTestSupport.h"
#include "NoonTimeZone.h"
#include "TestFiles.h"
#include "Verdict.h"
#include "exchange/ExchangeAssembly.h"
#include "exchange/UserAdmin.h"
#include "stores/FileCatalog.h"
#include "stores/RecordConverter.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace korzgw;

const int kLargest = korzbench::envInt("KORZ_BENCH_USERS", 10000, 1000);
const int kChanges = korzbench::envInt("KORZ_BENCH_CHANGES", 200, 5);
const double kGoalRatio = 2.0;

double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double wallUs()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The medians of one kind of change at one size.
struct Cost {
    double cpuUs = 0, wallUs = 0;
};
std::map<std::string, std::map<int, Cost>> g_costs;
bool g_allKept = true, g_allThere = true;

// The sample data with users added to firm 0001 up to the count (numbers
// after the sample's), each with quotas.
GatewayData dataOf(int users)
{
    GatewayData data;
    std::string error;
    if (!data.load(korztest::kSampleDataDir + "/gateway", error)) {
        fprintf(stderr, "%s\n", error.c_str());
        g_allKept = false;
    }
    for (int i = int(data.users().size()); i < users; ++i) {
        GatewayUser u{"u" + std::to_string(i), "pw", "0001", false, 'N', "15"};
        u.userNumber = std::to_string(11000 + i);
        u.quotas.assign(kQuotaCount, "100000");
        data.addUser(u);
    }
    return data;
}

class Kept
{
  public:
    Kept(const GatewayData &data, const std::string &store)
    {
        ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty, &data);
        options.storeDir = store;
        exchange_.reset(new korztest::Exchange(options));
    }
    korztest::Exchange &exchange() { return *exchange_; }
    // A record as the library sends it; the error code of its answer.
    std::string send(const std::string &record)
    {
        const RecordConverter &c = exchange_->converter();
        std::string type, wire, error;
        std::vector<FixField> fields;
        if (!c.toFix("02" + record, type, fields, error) || !c.toRecord(type, fields, wire, error))
            return "not converted: " + error;
        const std::vector<Envelope> out = exchange_->logic().receive("KORZT011", wire.substr(2));
        return out.empty() ? "none" : out.back().record.substr(18, 4);
    }

  private:
    std::unique_ptr<korztest::Exchange> exchange_;
};

std::string padded(const std::string &s, size_t n)
{
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}

// A 0401 adding the ID to firm 0001 from the next day.
std::string addition(const std::string &id)
{
    return "0401000000070930150000" + std::string(5, ' ') + padded(id, 8) + padded("pw1", 8) +
           "0001" + padded("New", 10) + std::string(20, ' ') + "02 " + padded("2345", 10) +
           std::string(5, ' ') + "0000000015AA00000I";
}

// One kind of change made kChanges times, each timed.
template <class Change> void timeChanges(const std::string &kind, int users, Change change)
{
    std::vector<double> cpu, wall;
    for (int i = 0; i < kChanges; ++i) {
        const double c0 = threadCpuUs(), w0 = wallUs();
        g_allKept = change(i) && g_allKept;
        cpu.push_back(threadCpuUs() - c0);
        wall.push_back(wallUs() - w0);
    }
    g_costs[kind][users] = {korzbench::median(cpu), korzbench::median(wall)};
}

void KeptChanges(benchmark::State &state)
{
    const int users = int(state.range(0));
    const GatewayData data = dataOf(users);
    for (auto _ : state) {
        const std::string store = korztest::tempDir();
        {
            Kept k(data, store);
            if (k.send("0201VQR     0930000000manager1boss1111000102100") != "1000")
                g_allKept = false;
            FileCatalog &catalog = k.exchange().catalog();
            timeChanges("an addition (0401 I)", users,
                        [&](int i) { return k.send(addition("n" + std::to_string(i))) == "0000"; });
            timeChanges("a declaration (020)", users, [&](int i) {
                // dealer1's quotas, another amount each time.
                std::string line = "000110001" + padded("dealer1", 8) + padded("", 10);
                for (size_t q = 0; q < kQuotaCount; ++q) {
                    char amount[16];
                    snprintf(amount, sizeof amount, "%012d", 500000 + i);
                    line += amount;
                }
                return catalog.upload("020", "manager1", line + "\r\n") == FileStatus::Ok &&
                       k.send("010502200003093000    020") == "0000";
            });
            timeChanges("an upload (U01, 20 kB)", users, [&](int i) {
                return catalog.upload("U01", "dealer1",
                                      std::string(20 * 1024, char('a' + i % 26))) == FileStatus::Ok;
            });
            timeChanges("the next day (nextday)", users, [&](int) {
                std::vector<Envelope> out;
                std::string error;
                return k.exchange().users().nextDay(out, error) >= 0;
            });
        }
        // Built again on the store: the additions and the last declaration
        // are there.
        Kept again(data, store);
        const GatewayData &kept = again.exchange().logic().data();
        const GatewayUser *last = kept.findUser("n" + std::to_string(kChanges - 1));
        const GatewayUser *dealer1 = kept.findUser("dealer1");
        g_allThere = g_allThere && last && !last->pending && dealer1 &&
                     dealer1->quotas.size() == kQuotaCount &&
                     dealer1->quotas[0] == std::to_string(500000 + kChanges - 1);
        korztest::removeTree(store);
    }
    state.counters["users"] = users;
}

} // namespace

BENCHMARK(KeptChanges)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(kLargest)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    korztest::NoonTimeZone noon;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    printf("\nmedian cost of a change, CPU time (wall time) in microseconds, by users:\n");
    for (const auto &kind : g_costs) {
        printf("  %-26s", kind.first.c_str());
        for (const auto &at : kind.second)
            printf("  %6d: %8.1f (%8.1f)", at.first, at.second.cpuUs, at.second.wallUs);
        printf("\n");
    }
    const auto &additions = g_costs["an addition (0401 I)"];
    const double ratio = additions.count(10) && additions.count(kLargest)
                             ? additions.at(kLargest).cpuUs / additions.at(10).cpuUs
                             : 0;
    printf("goal: an addition at %d users within %.1fx of one at 10 users: %.2fx, %s\n", kLargest,
           kGoalRatio, ratio, korzbench::goal(ratio > 0 && ratio <= kGoalRatio));
    printf("check: every change answered as kept: %s\n", korzbench::check(g_allKept));
    printf("check: the store holds them when the exchange is built again: %s\n",
           korzbench::check(g_allThere));
    return korzbench::verdictStatus();
}
