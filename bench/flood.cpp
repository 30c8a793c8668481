// korzgw's book of a desk (--desk, a row of TradeDesks.h; default fra) to the desk's trade
// window: a korzgw on free loopback ports, dealer1 logged in through the real
// main window, the trade window opened from its menu on Taibor's all-keys
// view; then korzgw changes another firm's quotes in its real books as fast
// as it can, over every instrument of its market (its control command
// PREFIXflood ... all: fra-flood, irs-flood ...), for KORZ_BENCH_SECONDS
// (default 10). Measured in one run: the book broadcasts (0513, 0533 ...) a
// second that the window takes and those it shows in its view (an option's
// only in the view of its term), the longest
// stall of the event loop meanwhile (the longest gap between two ticks of a
// 1 ms timer, with the CPU time the loop's thread had in it: far less, the
// thread waited for a core; and the events it was spent on), the most CPU
// time the thread spent between two ticks, and whether every key's row
// equals korzgw's book at the end.
// korzgw gets its changes in batches and no more than kInFlight changes ahead
// of the window, so its sockets never hold more than it allows a slow peer.
// Record positions come from the board's profile (TradeDesks.h).
//
//   build/bin/bench_flood --desk irs     KORZ_BENCH_SECONDS (default 10)
//                                        KORZ_BENCH_RATE (changes a second at
//                                        the most; default as fast as it can)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "BenchGateway.h"
#include "BoardCheck.h"
#include "GatewayFixture.h"
#include "MachineLoad.h"
#include "StallMeter.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "TradeDesks.h"
#include "Verdict.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreText.h"
#include "platform/widgets/Form.h"

namespace
{

using Clock = std::chrono::steady_clock;

const int kSeconds = korzbench::envInt("KORZ_BENCH_SECONDS", 10, 2);
const int kBatch = 200;     // changes per flood command
const int kInFlight = 3000; // changes korzgw may be ahead of the window
// Changes a second at the most (0: as fast as the window takes them). Two
// builds are compared at one rate: korzgw, on the same cores, works as hard
// as the faster of them lets it, and its work is the window's stalls.
const int kRate = korzbench::envSetting("KORZ_BENCH_RATE", 0);
const char *const kIndex = korzbench::kBoardIndex;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

using korztest::waitFor;

const korzbench::TradeDesk *g_desk = nullptr;
std::string g_load;

korz::TDeskTradeForm *tradeWindow()
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (f->metaObject()->inherits(g_desk->windowClass))
            return qobject_cast<korz::TDeskTradeForm *>(f);
    return nullptr;
}

// A book change of the desk's (the record without the line's "02").
bool isBookChange(const std::string &rec)
{
    const korz::TradeBoardProfile &p = g_desk->profile();
    return int(rec.size()) >= p.bookChange.count.end() &&
           rec.compare(0, p.bookChangeCode.size(), p.bookChangeCode) == 0;
}

std::string keyOfChange(const std::string &rec)
{
    return g_desk->bookKeys.ofChange(g_desk->profile(), rec);
}

// The row shows the record's quote kind as the record has it (rate and
// quantity of its best).
bool shows(korz::TDeskTradeForm *w, const std::string &rec)
{
    const korz::TradeBoardProfile &p = g_desk->profile();
    const korz::TradeBookChangeFields &b = p.bookChange;
    const korz::TradeBoardEngine::Row *row = korzbench::rowOf(*g_desk, w, keyOfChange(rec));
    std::string code;
    for (const korz::RecordField &f : b.kind)
        code += korz::midField(rec, f);
    const int kind = p.kindOfCode(code);
    if (!row || kind < 0)
        return false;
    std::string rate, qty;
    const size_t first = size_t(b.count.end());
    if (korz::midField(rec, b.count) != "0" && rec.size() >= first + size_t(b.entryWidth)) {
        const std::string entry = rec.substr(first, size_t(b.entryWidth));
        rate = korzbench::rateShown(*g_desk, korz::midField(entry, b.rate));
        qty = korzbench::qtyShown(korz::midField(entry, b.quantity));
    }
    const korz::TradeBoardKind &k = p.kinds[size_t(kind)];
    return (*row)[size_t(k.rateColumn)] == rate && (*row)[size_t(k.quantityColumn)] == qty;
}

struct Figures {
    long ordered = 0, arrived = 0, shown = 0;
    double seconds = 0, takenPerSecond = 0, shownPerSecond = 0, maxStallMs = 0, korzgwPerSecond = 0;
    double floodMs = 0, heldBackMs = 0, maxStallAt = 0, maxStallCpuMs = 0, mostCpuMs = 0;
    double mainCpuUsPerBroadcast = 0; // the window's thread, the whole run
    long ticks = 0, longGaps = 0;
    std::string longestGap; // what the longest stall was spent on
    int keys = 0, mismatches = 0, changedKeys = 0;
    std::string firstMismatch;
    bool drained = false;
} g_fig;

void KorzgwFloodToTradeWindow(benchmark::State &state)
{
    korzbench::BenchGateway bench;
    if (!bench.started(state))
        return;
    korztest::ProgramFolder &program = bench.program;
    korztest::Gateway &gateway = bench.gateway;
    const korzbench::TradeDesk &desk = *g_desk;
    desk.registerWindows();
    auto main = std::make_unique<korz::TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    main->Show();
    QCoreApplication::sendPostedEvents();
    if (!korztest::sendLogin()) {
        state.SkipWithError("no login window");
        return;
    }
    if (!waitFor([&] { return main->LoginState == 3; }, 30000) ||
        !waitFor([&] { return desk.bookLoaded(); }, 30000)) {
        state.SkipWithError("the login or the book file did not come");
        main->DisconnectFix();
        return;
    }
    // The trade window from its menu, on Taibor's all-keys view (a desk
    // without rate index: its menu item, on all its keys).
    if (!desk.profile().rateIndex()) {
        if (QAction *item = main->Menu().item(desk.menu))
            item->trigger();
    }
    QMenu *menu = desk.profile().rateIndex() ? main->Menu().menu(desk.menu) : nullptr;
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
        if (a->text() == "Taibor")
            a->trigger();
    korz::TDeskTradeForm *w = nullptr;
    if (!waitFor([&] { return (w = tradeWindow()) && !w->engine().rows().empty(); }, 10000)) {
        state.SkipWithError("no trade window with the sample book");
        main->DisconnectFix();
        return;
    }
    // What the login still brings settles first.
    waitFor([] { return false; }, 1000);

    Figures &fig = g_fig;
    QPointer<korz::TDeskTradeForm> window(w);
    std::set<std::string> changedKeys;
    std::atomic<long> arrived{0};
    long shown = 0;
    Clock::time_point last;
    korz::TNotifyReceiveData dispatch = main->FixMsg->OnReceiveData;
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        dispatch(line);
        // The line is "02" and the record; Taibor's book changes are the
        // flood's.
        const std::string rec = line.size() > 2 ? line.substr(2) : std::string();
        if (isBookChange(rec) && (!desk.profile().rateIndex() ||
                                  korz::midField(rec, desk.profile().bookChange.index) == kIndex)) {
            last = Clock::now();
            if (window && shows(window, rec))
                ++shown;
            changedKeys.insert(keyOfChange(rec));
            ++arrived;
        }
    };

    korzbench::StallMeter stalls;

    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<long> ordered{0};
        std::string failure;
        double floodMs = 0, heldBackMs = 0;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(kSeconds);
        stalls.start(start);
        const long long cpuStart = korzbench::threadCpuNs();
        // korzgw's commands return when their broadcasts are in its sockets:
        // they run off the event loop, which goes on meanwhile.
        std::thread flood([&] {
            const std::string command = std::string(desk.verbPrefix) + "flood " +
                                        std::to_string(kBatch) + " " + desk.floodFirm +
                                        korzbench::indexArgument(desk) + " all";
            while (Clock::now() < end) {
                const Clock::time_point wait = Clock::now();
                while (ordered - arrived > kInFlight && Clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (kRate > 0)
                    std::this_thread::sleep_until(
                        std::min(end, start + std::chrono::microseconds(1000000LL * ordered / kRate)));
                const Clock::time_point sent = Clock::now();
                heldBackMs += msBetween(wait, sent);
                if (Clock::now() >= end)
                    break;
                const std::string answer = gateway.gw.command(command);
                floodMs += msBetween(sent, Clock::now());
                if (answer != "OK " + std::to_string(kBatch)) {
                    failure = answer;
                    break;
                }
                ordered += kBatch;
            }
            done = true;
        });
        fig.drained = waitFor([&] { return done && arrived >= ordered; }, 1000 * (kSeconds + 60));
        stalls.stop();
        const long long cpuNs = korzbench::threadCpuNs() - cpuStart;
        flood.join();
        if (!failure.empty()) {
            state.SkipWithError(("korzgw refused the flood: " + failure).c_str());
            break;
        }
        fig.ordered = ordered;
        fig.arrived = arrived;
        fig.shown = shown;
        fig.seconds = msBetween(start, last) / 1000.0;
        fig.shownPerSecond = fig.seconds > 0 ? shown / fig.seconds : 0;
        fig.takenPerSecond = fig.seconds > 0 ? arrived / fig.seconds : 0;
        fig.floodMs = floodMs;
        fig.heldBackMs = heldBackMs;
        fig.korzgwPerSecond = floodMs > 0 ? ordered / (floodMs / 1000.0) : 0;
        fig.mainCpuUsPerBroadcast = arrived > 0 ? cpuNs / 1000.0 / double(arrived) : 0;
    }
    fig.maxStallMs = stalls.maxMs;
    fig.maxStallAt = stalls.maxAtSeconds;
    fig.maxStallCpuMs = stalls.maxCpuMs;
    fig.mostCpuMs = stalls.mostCpuMs;
    fig.ticks = stalls.ticks;
    fig.longGaps = stalls.longGaps;
    fig.longestGap = stalls.longestGapText();

    // The board against korzgw's book: every key of the product list and
    // every key the flood changed.
    waitFor([] { return false; }, 300);
    w = tradeWindow();
    const korzbench::BoardMatch match = korzbench::matchBoard(
        desk, w, changedKeys, [&](const std::string &line) { return gateway.gw.command(line); });
    fig.keys = match.keys;
    fig.changedKeys = int(changedKeys.size());
    fig.mismatches = match.mismatches;
    fig.firstMismatch = match.firstMismatch;
    state.counters["taken_per_s"] = fig.takenPerSecond;
    state.counters["shown_per_s"] = fig.shownPerSecond;
    state.counters["max_stall_ms"] = fig.maxStallMs;
    state.counters["board_exact"] = fig.mismatches == 0 && fig.keys > 0 ? 1 : 0;
    main->FixMsg->OnReceiveData = dispatch;
    main->DisconnectFix();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

BENCHMARK(KorzgwFloodToTradeWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    g_desk = korzbench::takeDeskArgument(argc, argv);
    if (!g_desk) {
        fprintf(stderr, "usage: bench_flood [--desk %s] [benchmark options]\n",
                korzbench::deskNames().c_str());
        return korzbench::verdictStatus();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_load = korzbench::machineLoad();
    korzbench::TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const Figures &f = g_fig;
    printf("\nkorzgw's %s book to the %s trade window (%s), %d s%s; at the start %s:\n",
           g_desk->title, g_desk->title,
           g_desk->profile().rateIndex() ? "Taibor, all keys" : "all keys", kSeconds,
           kRate > 0 ? (", at most " + std::to_string(kRate) + " changes a second").c_str() : "",
           g_load.c_str());
    printf("  %ld changes by korzgw, %ld broadcasts reached the window (check: every one, "
           "%s), %ld shown there, in %.2f s\n",
           f.ordered, f.arrived, korzbench::check(f.ordered > 0 && f.drained), f.shown, f.seconds);
    // A change of a series in another term than the view's is taken into
    // the product object only; the board check below reads every term.
    printf("  %.0f broadcasts/s taken by the window (goal 2000: %.2fx, %s), %.0f/s of them shown "
           "in its view\n",
           f.takenPerSecond, f.takenPerSecond / 2000.0, korzbench::goal(f.takenPerSecond >= 2000),
           f.shownPerSecond);
    printf("  the main thread's CPU time: %.1f us a broadcast\n", f.mainCpuUsPerBroadcast);
    printf("  longest stall of the event loop: %.1f ms at %.2f s (goal 50: %.2fx, %s; %.1f ms of "
           "it on the CPU); %ld of %ld timer ticks came more than 20 ms apart\n",
           f.maxStallMs, f.maxStallAt, f.maxStallMs / 50.0, korzbench::goal(f.maxStallMs <= 50),
           f.maxStallCpuMs, f.longGaps, f.ticks);
    printf("    spent on: %s\n", f.longestGap.c_str());
    printf("  the most CPU time between two ticks: %.1f ms (goal %.0f: %.2fx, %s)\n", f.mostCpuMs,
           korzbench::kMostCpuGoalMs, f.mostCpuMs / korzbench::kMostCpuGoalMs,
           korzbench::goal(f.mostCpuMs <= korzbench::kMostCpuGoalMs));
    printf("  the board against korzgw's book: %d keys (%d of them changed by the flood), %d "
           "differ (check: none, %s)%s%s\n",
           f.keys, f.changedKeys, f.mismatches, korzbench::check(f.mismatches == 0 && f.keys > 0),
           f.firstMismatch.empty() ? "" : "; first: ", f.firstMismatch.c_str());
    printf("  korzgw: %.0f changes/s while it made them (%.0f ms in %sflood), %.0f ms held "
           "back %d changes ahead of the window\n",
           f.korzgwPerSecond, f.floodMs, g_desk->verbPrefix, f.heldBackMs, kInFlight);
    return korzbench::verdictStatus();
}
