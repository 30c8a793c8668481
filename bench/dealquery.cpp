// The four desks' deal queries on a full day: a korzgw on free loopback ports
// whose day holds 9,999 deals of dealer1 on each desk (the FRA, IRS and bond
// forward ones as its sample market's deals, the bond option ones dealt on
// korzgw's books with its control trades while dealer1 is logged in), dealer1
// logged in through the real main window, and each desk's deal query opened
// from its menu: the time until it lists the day (the query, korzgw's file
// and the grid), and of it the grid (the longest event of the event loop
// meanwhile, which fills it). Then, with the four open, korzgw sends dealer1
// own deals at KORZ_BENCH_RATE a second (default 100) over the four desks in
// turn for KORZ_BENCH_SECONDS (default 60), each through his session as korzgw
// delivers every record (its control command push): a new deal number each,
// every tenth a listed deal again with another notional. Measured meanwhile:
// the longest stall of the event loop (the longest gap between two ticks of a
// 1 ms timer, with the CPU time the loop's thread had in it: far less, the
// thread waited for a core) and the longest event; at the end, every deal
// shown (the grid as its window's table), the session up (the main window
// logged in, korzgw counting dealer1 among its users, and a new query of
// the FRA deals answered and listed; its time is given too).
// The goals, each met or missed: no stall over 50 ms; each query open on the
// full day within 0.3 s. The checks, at every size: every deal shown, each
// grid as its window's table, the session up at the end (bench/Verdict.h).
//
//   taskset -c 6-7 build/bin/bench_dealquery
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchGateway.h"
#include "MachineLoad.h"
#include "StallMeter.h"
#include "Verdict.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreText.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/engine/ForDealQueryProfile.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/engine/OptDealQueryProfile.h"
#include "desks/common/TDeskDealQueryForm.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/engine/FraDealQueryProfile.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/engine/IrsDealQueryProfile.h"
#include "platform/widgets/Form.h"

namespace
{

using Clock = std::chrono::steady_clock;

// A desk's trade tickets of a day.
const int kDeals = korzbench::envInt("KORZ_BENCH_DEALS", 9999, 50);
const int kRate = korzbench::envSetting("KORZ_BENCH_RATE", 100);
const int kSeconds = korzbench::envInt("KORZ_BENCH_SECONDS", 60, 2);
const double kStallGoalMs = 50, kOpenGoalMs = 300;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

using korztest::waitFor;

struct QueryDesk {
    const char *title;
    const char *product; // deals.csv's; empty: dealt with korzgw's control trades
    const char *menu;
    int tag;
    const korz::DealQueryProfile &(*profile)();
    void (*registerWindows)();
};

const QueryDesk kDesks[] = {
    {"FRA", "FRA", "mnuFraTransactionQuery", 105, korz::FraDealQueryProfile,
     korz::registerFraWindows},
    {"IRS", "IRS", "mnuIRSTransactionQuery", 205, korz::IrsDealQueryProfile,
     korz::registerIrsWindows},
    {"bond forward", "FOR", "mnuForTransactionQuery", 305, korz::ForDealQueryProfile,
     korz::registerBondForwardWindows},
    {"bond option", "", "mnuOptTransactionQuery", 405, korz::OptDealQueryProfile,
     korz::registerBondOptionWindows},
};
constexpr size_t kDeskCount = sizeof kDesks / sizeof kDesks[0];

// The event loop's events, each timed: the longest since the last reset.
korzbench::TimedApplication *g_app = nullptr;
std::string g_load;

// The day's sample deals: kDeals of dealer1 on each desk that has sample
// deals, alternately bought and sold with dealer2 of firm 0002.
std::string sampleDeals()
{
    std::string csv = "product,time,ticket,buyer,seller,instrument,rate,qty,buyerUser,sellerUser\n";
    const char *const contracts[] = {"0103", "0306", "0609", "0912", "0612", "1224"};
    const char *const tenors[] = {"01", "02", "03", "05", "07", "10"};
    const char *const bonds[] = {"A140101", "A140102", "A140103", "A140104"};
    char line[200];
    for (const QueryDesk &d : kDesks) {
        const std::string product = d.product;
        if (product.empty())
            continue;
        for (int i = 0; i < kDeals; ++i) {
            std::string instrument;
            double rate = 1.6;
            if (product == "FRA") {
                instrument = std::string(i % 2 ? "02" : "01") + contracts[i % 6];
            } else if (product == "IRS") {
                instrument = std::string(i % 2 ? "02" : "01") + tenors[i % 6] + "03";
                rate = 1.8;
            } else {
                instrument = std::string(bonds[i % 4]) + "0" + std::to_string(1 + i % 4);
                rate = 1.2;
            }
            const bool buys = i % 2 == 0;
            std::snprintf(line, sizeof line, "%s,%02d%02d%02d,T%04d,%s,%s,%s,%08.4f,%03d,%s,%s\n",
                          product.c_str(), 9 + i / 3600, (i / 60) % 60, i % 60, i + 1,
                          buys ? "0001" : "0002", buys ? "0002" : "0001", instrument.c_str(),
                          rate + 0.005 * (i % 40), 1 + i % 9, buys ? "dealer1" : "dealer2",
                          buys ? "dealer2" : "dealer1");
            csv += line;
        }
    }
    return csv;
}

// A quota file's line of the user or the firm pair, every quota made large
// enough for a day of deals.
void widenQuotas(const std::string &path, const std::vector<std::string> &starts)
{
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> all;
        korz::readTextLines(path, all);
        return all;
    }();
    std::string out;
    for (const std::string &l : lines) {
        bool widen = false;
        for (const std::string &s : starts)
            widen = widen || l.compare(0, s.size(), s) == 0;
        if (!widen) {
            out += l + "\n";
            continue;
        }
        std::string keep;
        size_t at = 0;
        for (const std::string &s : starts)
            if (l.compare(0, s.size(), s) == 0)
                at = s.size();
        keep = l.substr(0, at);
        const size_t fields = size_t(std::count(l.begin() + long(at), l.end(), ','));
        for (size_t f = 0; f < fields; ++f)
            keep += ",999999999999";
        out += keep + "\n";
    }
    korztest::writeFileBytes(path, out);
}

korz::TDeskDealQueryForm *queryWindow(int tag)
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *q = qobject_cast<korz::TDeskDealQueryForm *>(f); q && q->Tag() == tag)
            return q;
    return nullptr;
}

// The window lists what it was asked for: its query answered, its file read.
bool listed(korz::TDeskDealQueryForm *w, size_t rows)
{
    return w && w->engine().queryEnabled() && w->engine().shown().size() == rows + 1;
}

// The grid shows the window's table, cell for cell.
bool gridAsTable(korz::TDeskDealQueryForm *w)
{
    const korz::DealQueryEngine::Table &t = w->engine().shown();
    if (w->ShowGrid->RowCount() != int(t.size()))
        return false;
    for (size_t r = 0; r < t.size(); ++r)
        for (size_t c = 0; c < t[r].size(); ++c)
            if (w->ShowGrid->Cells(int(c), int(r)) != t[r][c])
                return false;
    return true;
}

struct DeskFigures {
    double openMs = 0, gridMs = 0, gridCpuMs = 0;
    size_t rows = 0, shownAtEnd = 0, newDeals = 0;
    bool gridExact = false;
};

struct Figures {
    DeskFigures desks[kDeskCount];
    long pushed = 0, refused = 0;
    double streamSeconds = 0, maxStallMs = 0, maxStallAt = 0, maxStallCpuMs = 0;
    double longestEventMs = 0;
    long ticks = 0, longGaps = 0;
    bool drained = false, loggedIn = false, korzgwUser = false, queryAnswered = false;
    double requeryMs = 0;
    std::string error, firstRefusal;
} g_fig;

// The bond option deals of dealer1: korzgw's firm 0002 quotes, dealer1
// takes one unit a deal. Runs off the event loop; false with the reason.
bool dealOptions(korztest::Gateway &gateway, std::string &error)
{
    const char *const series[] = {"A140101 01 01 C", "A140101 02 02 P", "A140102 01 03 C",
                                  "A140102 03 01 P"};
    int dealt = 0;
    for (int q = 0; dealt < kDeals; ++q) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.4f", 15.0 + 0.1 * (q % 10));
        const std::string quote = "opt-quote 0002 " + std::string(series[q % 4]) + " S 999 " + rate;
        const std::string a = gateway.gw.command(quote);
        if (a.compare(0, 3, "OK ") != 0) {
            error = quote + ": " + a;
            return false;
        }
        const std::string ticket = a.substr(3, 5);
        for (int u = 0; u < 999 && dealt < kDeals; ++u, ++dealt) {
            const std::string t = gateway.gw.command("opt-trade " + ticket + " 1 dealer1");
            if (t.compare(0, 3, "OK ") != 0) {
                error = "opt-trade " + ticket + ": " + t;
                return false;
            }
        }
    }
    return true;
}

void DealQueriesOnAFullDay(benchmark::State &state)
{
    korzbench::BenchGateway bench([](const std::string &folder) {
        korztest::writeFileBytes(folder + "deals.csv", sampleDeals());
        widenQuotas(folder + "quotas.csv", {"dealer1"});
        widenQuotas(folder + "dealerquotas.csv", {"0001,0002", "0002,0001"});
    });
    if (!bench.started(state))
        return;
    korztest::Gateway &gateway = bench.gateway;
    for (const QueryDesk &d : kDesks)
        d.registerWindows();
    auto main = std::make_unique<korz::TfrmMain>(bench.program.folders);
    main->LoginSendDelayMs = 0;
    main->Show();
    QCoreApplication::sendPostedEvents();
    Figures &fig = g_fig;
    if (!korztest::sendLogin() || !waitFor([&] { return main->LoginState == 3; }, 60000)) {
        state.SkipWithError("dealer1's login did not end");
        main->DisconnectFix();
        return;
    }
    {
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread options([&] {
            ok = dealOptions(gateway, fig.error);
            done = true;
        });
        waitFor([&] { return done.load(); }, 600000);
        options.join();
        if (!ok) {
            state.SkipWithError(("korzgw's bond option deals: " + fig.error).c_str());
            main->DisconnectFix();
            return;
        }
        // What the deals brought settles first.
        waitFor([] { return false; }, 2000);
    }

    for (auto _ : state) {
        // Each query from its menu item, one after the other.
        for (size_t i = 0; i < kDeskCount; ++i) {
            const QueryDesk &d = kDesks[i];
            QAction *item = main->Menu().item(d.menu);
            if (!item || !waitFor([&] { return item->isEnabled(); }, 10000)) {
                state.SkipWithError((std::string("no menu item ") + d.menu).c_str());
                break;
            }
            g_app->reset();
            const Clock::time_point start = Clock::now();
            item->trigger();
            korz::TDeskDealQueryForm *w = nullptr;
            const bool open =
                waitFor([&] { return listed(w = queryWindow(d.tag), kDeals); }, 60000);
            fig.desks[i].openMs = msBetween(start, Clock::now());
            fig.desks[i].gridMs = g_app->longestMs;
            fig.desks[i].gridCpuMs = g_app->longestCpuMs;
            fig.desks[i].rows = w ? w->engine().shown().size() - 1 : 0;
            if (!open) {
                state.SkipWithError((std::string(d.title) + ": its query did not list " +
                                     std::to_string(kDeals) + " deals, but " +
                                     std::to_string(fig.desks[i].rows))
                                        .c_str());
                break;
            }
        }
        if (state.error_occurred())
            break;
        waitFor([] { return false; }, 500);

        // The own deals: each desk's first listed line under a new deal
        // number (every tenth a number sent before, with another notional).
        std::vector<std::string> lines(kDeskCount);
        size_t before[kDeskCount];
        for (size_t i = 0; i < kDeskCount; ++i) {
            korz::TDeskDealQueryForm *w = queryWindow(kDesks[i].tag);
            lines[i] = w->engine().ownDeals().front();
            before[i] = w->engine().shown().size() - 1;
        }
        std::atomic<bool> done{false};
        std::atomic<long> newDeals[kDeskCount] = {};
        korzbench::StallMeter stalls;
        g_app->reset();
        const Clock::time_point runStart = Clock::now();
        stalls.start(runStart);
        std::thread stream([&] {
            const long total = long(kRate) * kSeconds;
            const auto every = std::chrono::microseconds(1000000 / kRate);
            const Clock::time_point start = Clock::now();
            for (long n = 0; n < total; ++n) {
                std::this_thread::sleep_until(start + every * n);
                const size_t i = size_t(n) % kDeskCount;
                const korz::DealQueryProfile &p = kDesks[i].profile();
                std::string line = lines[i];
                const long own = n / long(kDeskCount);
                const bool again = own % 10 == 9;
                // Again: the first of its ten, sent new.
                const long number = 900000 + (again ? own - 9 : own);
                char text[16];
                std::snprintf(text, sizeof text, "%06ld", number % 1000000);
                line.replace(size_t(p.dealNumber.pos - 1), size_t(p.dealNumber.width), text);
                if (again)
                    for (const korz::DealLineField &f : p.fields)
                        if (f.column == p.amountColumn) {
                            std::snprintf(text, sizeof text, "%*.2f", f.field.width,
                                          double(1 + n % 50));
                            line.replace(size_t(f.field.pos - 1), size_t(f.field.width), text);
                        }
                const std::string rec = p.ownDealCode + "00000000" + "120000" + "0000" + line;
                const std::string answer = gateway.gw.command("push dealer1 " + rec);
                if (answer != "OK") {
                    if (fig.firstRefusal.empty())
                        fig.firstRefusal = answer;
                    ++fig.refused;
                }
                ++fig.pushed;
                if (!again)
                    ++newDeals[i];
            }
            done = true;
        });
        fig.drained = waitFor(
            [&] {
                if (!done)
                    return false;
                for (size_t i = 0; i < kDeskCount; ++i) {
                    korz::TDeskDealQueryForm *w = queryWindow(kDesks[i].tag);
                    if (!w || w->engine().shown().size() - 1 != before[i] + size_t(newDeals[i]))
                        return false;
                }
                return true;
            },
            1000 * (kSeconds + 120));
        fig.streamSeconds = msBetween(runStart, Clock::now()) / 1000.0;
        stalls.stop();
        stream.join();
        fig.maxStallMs = stalls.maxMs;
        fig.maxStallAt = stalls.maxAtSeconds;
        fig.maxStallCpuMs = stalls.maxCpuMs;
        fig.ticks = stalls.ticks;
        fig.longGaps = stalls.longGaps;
        fig.longestEventMs = g_app->longestMs;
        for (size_t i = 0; i < kDeskCount; ++i) {
            korz::TDeskDealQueryForm *w = queryWindow(kDesks[i].tag);
            fig.desks[i].newDeals = size_t(newDeals[i]);
            fig.desks[i].shownAtEnd = w ? w->engine().shown().size() - 1 : 0;
            fig.desks[i].gridExact = w && gridAsTable(w);
        }

        // The session: logged in, dealer1 among korzgw's users, and a query
        // answered (the day's FRA deals anew from korzgw's file).
        fig.loggedIn = main->LoginState == 3 && main->FixMsg->Connected();
        const std::string users = gateway.gw.command("users");
        fig.korzgwUser = users.find("dealer1") != std::string::npos;
        if (korz::TDeskDealQueryForm *w = queryWindow(kDesks[0].tag)) {
            const Clock::time_point start = Clock::now();
            w->cmdQueryClick();
            fig.queryAnswered = waitFor([&] { return listed(w, kDeals); }, 30000);
            fig.requeryMs = msBetween(start, Clock::now());
        }
    }
    state.counters["max_stall_ms"] = fig.maxStallMs;
    main->DisconnectFix();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

BENCHMARK(DealQueriesOnAFullDay)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_load = korzbench::machineLoad();
    korzbench::TimedApplication app(argc, argv);
    g_app = &app;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    benchmark::Shutdown();
    const Figures &f = g_fig;
    printf("\nthe four desks' deal queries on a full day (%d deals of dealer1 each) against "
           "korzgw; at the start %s:\n",
           kDeals, g_load.c_str());
    double slowest = 0;
    for (size_t i = 0; i < kDeskCount; ++i) {
        const DeskFigures &d = f.desks[i];
        slowest = std::max(slowest, d.openMs);
        printf("  %-12s open in %6.0f ms (goal %.0f: %.2fx, %s): the grid %.0f ms (its longest "
               "event, %.0f ms of it on the CPU), the query and korzgw's file %.0f ms; %zu rows\n",
               kDesks[i].title, d.openMs, kOpenGoalMs, d.openMs / kOpenGoalMs,
               d.openMs <= kOpenGoalMs ? "met" : "missed", d.gridMs, d.gridCpuMs,
               d.openMs - d.gridMs, d.rows);
    }
    printf("  %ld own deals pushed by korzgw at %d/s for %d s over the four (%ld refused%s%s); "
           "all shown in %.1f s (check: %s)\n",
           f.pushed, kRate, kSeconds, f.refused,
           f.firstRefusal.empty() ? "" : ", first: ", f.firstRefusal.c_str(), f.streamSeconds,
           korzbench::check(f.pushed > 0 && f.drained));
    for (size_t i = 0; i < kDeskCount; ++i) {
        const DeskFigures &d = f.desks[i];
        printf("    %-12s %zu rows at the end (%zu new), the grid as the window's table (check: "
               "%s)\n",
               kDesks[i].title, d.shownAtEnd, d.newDeals, korzbench::check(d.gridExact));
    }
    printf("  longest stall of the event loop: %.1f ms at %.2f s (goal %.0f: %.2fx, %s; %.1f ms of "
           "it on the CPU); %ld of %ld timer ticks came more than 20 ms apart; longest event "
           "%.1f ms\n",
           f.maxStallMs, f.maxStallAt, kStallGoalMs, f.maxStallMs / kStallGoalMs,
           korzbench::goal(f.maxStallMs <= kStallGoalMs), f.maxStallCpuMs, f.longGaps, f.ticks,
           f.longestEventMs);
    const bool session = f.loggedIn && f.korzgwUser && f.queryAnswered && f.refused == 0;
    printf("  the session at the end: logged in %s, dealer1 at korzgw %s, a new FRA query "
           "listed %s (in %.0f ms) (check: up, %s)\n",
           f.loggedIn ? "yes" : "NO", f.korzgwUser ? "yes" : "NO", f.queryAnswered ? "yes" : "NO",
           f.requeryMs, korzbench::check(session));
    printf("  opening on the full day, the slowest desk: %.0f ms (goal %.0f: %s)\n", slowest,
           kOpenGoalMs, korzbench::goal(slowest <= kOpenGoalMs));
    return korzbench::verdictStatus();
}
