// The quote load generator against korzgw: a korzgw on free loopback ports,
// dealer1 logged in through the real main window with the bond forward
// trade window open on all bonds, then the generator's four runs (FRA, IRS,
// bond forward, bond option) at 0.1 s each for KORZ_BENCH_SECONDS (default
// 10), ended with "結束". Measured in one run: per product the new quotes
// sent and answered "0000", and whether each answer came within its interval
// (before the run sent its next record), the longest stall of the client's event
// loop meanwhile (the longest gap between two ticks of a 1 ms timer, with
// the CPU time the loop's thread had in it), and whether the trade window's
// rows equal korzgw's bond forward books at the end.
//
//   taskset -c 2-3 build/bin/bench_quoteload
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <stdio.h>
#include <stdlib.h>
#include <string>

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
#include "admin/AdminWindows.h"
#include "admin/TfrmQuoteTest.h"
#include "admin/engine/QuoteLoadHub.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/session/TFIXMSG.h"
#include "core/text/IniHelpers.h"
#include "platform/Big5Text.h"
#include "platform/widgets/Form.h"

namespace
{

using Clock = std::chrono::steady_clock;
using korztest::waitFor;

// Measurement length in seconds; the wait below allows five seconds more than this before giving
// up.
const int kSeconds = korzbench::envInt("KORZ_BENCH_SECONDS", 10, 2);

// Milliseconds from a to b as a fraction; callers divide by 1000 where they want seconds.
double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Both tables are indexed by product number 1 to 4, the generator's run numbers, so slot 0 stays
// empty.
const char *const kTitles[] = {"", "FRA", "IRS", "bond forward", "bond option"};
// Four-character code at the start of each product's answer record, matched against bytes 0 to 3
// of every received record.
const char *const kReplies[] = {"", "1020", "2020", "3020", "4020"};

// Each array is indexed by product 1 to 4 with slot 0 unused. The one instance, g_fig, is filled
// by the benchmark function and read by main after the benchmarks run, since the benchmark
// function returns nothing.
struct Figures {
    std::array<long, 5> sent{}, answered{}, refused{}, late{};
    // Seconds from g_runStart to the first late answer of each product.
    std::array<double, 5> firstLateAt{};
    double seconds = 0, maxStallMs = 0, maxStallAt = 0, maxStallCpuMs = 0;
    long ticks = 0, longGaps = 0;
    korzbench::BoardMatch board;
    // Set after the run: whether answered plus refused reached sent for all four products within
    // 30 s of the end.
    bool drained = false;
} g_fig;

// Machine load text taken in main before the QApplication exists, printed in the summary.
std::string g_load;
// Shared with the receive hook, which stamps the first late answer relative to it.
Clock::time_point g_runStart;

// First open MDI child whose type casts to Window, in mdiChildren order, or nullptr when none is
// open.
template <class Window> Window *child()
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *w = qobject_cast<Window *>(f))
            return w;
    return nullptr;
}

// Test.ini of enough entries for every run to outlast the measurement at
// 0.1 s: two instruments a product and the whole market many times over.
void writeTestIni()
{
    std::string groups = "全市場";
    // Starts at 1 because the first entry is already in place, giving 40 comma-separated entries.
    for (int i = 1; i < 40; ++i)
        groups += ",全市場";
    const struct {
        const char *section, *key, *value;
    } ini[] = {
        {"FraBondSelected", "Bond", "3x6,6x9"},         {"FraPriceSelected", "Price", "1.68,1.73"},
        {"IrsBondSelected", "Bond", "02,05"},           {"IrsPriceSelected", "Price", "1.82,1.97"},
        {"ForBondSelected", "Bond", "A140101,A140102"}, {"ForPriceSelected", "Price", "1.22,1.38"},
        {"OptBondSelected", "Bond", "A140101,A140102"}, {"OptPriceSelected", "Price", "17.5,16.5"},
    };
    // Every value goes to Test.ini in Big5, the group list last.
    for (const auto &e : ini)
        korz::WriteAppIni("APPDIR", "Test.ini", e.section, e.key, korz::big5(e.value));
    korz::WriteAppIni("APPDIR", "Test.ini", "GroupSelected", "Group", korz::big5(groups.c_str()));
}

void QuoteLoadAtKorzgw(benchmark::State &state)
{
    korzbench::BenchGateway bench;
    // Without a started gateway the benchmark returns without measuring.
    if (!bench.started(state))
        return;
    korztest::ProgramFolder &program = bench.program;
    korztest::Gateway &gateway = bench.gateway;
    korz::ScriptedMessageBoxes &boxes = bench.boxes;
    // With several desks named "for" the last one wins; with none, desk stays null and the login
    // check below skips the run.
    const korzbench::TradeDesk *desk = nullptr;
    for (const korzbench::TradeDesk &d : korzbench::tradeDesks())
        if (std::string(d.name) == "for")
            desk = &d;
    // Every desk registers its windows, not only the bond forward one, before the main window is
    // built.
    for (const korzbench::TradeDesk &d : korzbench::tradeDesks())
        d.registerWindows();
    korz::registerAdminWindows();
    qputenv("KORZ_TEST_MENU", "1");
    auto main = std::make_unique<korz::TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    main->Show();
    // Handles what the shown window posted before sendLogin looks for the login window.
    QCoreApplication::sendPostedEvents();
    if (!desk || !korztest::sendLogin()) {
        state.SkipWithError("no login window");
        return;
    }
    // The three waits run in order and stop at the first that times out, each allowing 30 s.
    if (!waitFor([&] { return main->LoginState == 3; }, 30000) ||
        !waitFor([&] { return desk->bookLoaded(); }, 30000) ||
        !waitFor([] { return korz::OptObj && !korz::OptObj->TradeBonds.empty(); }, 30000)) {
        state.SkipWithError("the login or the book file did not come");
        main->DisconnectFix();
        return;
    }
    // A missing menu item opens nothing, and the wait below then fails after 10 s.
    if (QAction *item = main->Menu().item(desk->menu))
        item->trigger();
    korz::TDeskTradeForm *trade = nullptr;
    if (!waitFor(
            [&] {
                // The window counts only once its engine holds more than one row.
                return (trade = child<korz::TfrmForTrade>()) && trade->engine().rows().size() > 1;
            },
            10000)) {
        state.SkipWithError("no bond forward trade window with the sample book");
        main->DisconnectFix();
        return;
    }
    writeTestIni();
    if (QAction *item = main->Menu().item("N1"))
        item->trigger();
    korz::TfrmQuoteTest *gen = child<korz::TfrmQuoteTest>();
    if (!gen) {
        state.SkipWithError("no quote load generator");
        main->DisconnectFix();
        return;
    }
    // What the login still brings settles first.
    waitFor([] { return false; }, 1000);

    Figures &fig = g_fig;
    // Compared with the 8 bytes at offset 4 of each record, so it matches only when Key() gives
    // four characters.
    const std::string key = "0000" + gen->deskFrame().Key();
    // The original handler is kept, called first by the hook and put back before disconnecting,
    // because the hook refers to this function's locals.
    korz::TNotifyReceiveData dispatch = main->FixMsg->OnReceiveData;
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        dispatch(line);
        // The first two bytes of each line are dropped; a line of two bytes or fewer gives an
        // empty record, which the length test skips.
        const std::string rec = line.size() > 2 ? line.substr(2) : std::string();
        for (int p = 1; p <= 4; ++p)
            if (rec.size() >= 22 && rec.compare(0, 4, kReplies[p]) == 0 &&
                rec.compare(4, 8, key) == 0) {
                // A record needs 22 bytes: code at 0 to 3, key at 4 to 11, status at 18 to 21,
                // where "0000" counts as answered and anything else as refused. For example
                // "1020", the key and "0000" at 18 add one to answered[1].
                ++(rec.compare(18, 4, "0000") == 0 ? fig.answered : fig.refused)[size_t(p)];
                // A run sends its next record one interval after the last
                // (both on this thread): when the generator's count is past
                // the answers, this answer came after its interval.
                const long sent = atol(gen->engine().countText(p).c_str());
                // The count already includes this answer: with 12 sent and 10 answered or refused,
                // the run has sent a record beyond this one, so late rises and only the first late
                // answer is stamped.
                if (sent > fig.answered[size_t(p)] + fig.refused[size_t(p)] &&
                    fig.late[size_t(p)]++ == 0)
                    fig.firstLateAt[size_t(p)] = msBetween(g_runStart, Clock::now()) / 1000.0;
            }
    };

    korzbench::StallMeter stalls;

    // Held as a shared pointer so its workers can still be polled after the main window is
    // destroyed at the end.
    const std::shared_ptr<korz::QuoteLoadHub> hub = gen->engine().hub();
    // Runs once because of Iterations(1); a further iteration would overwrite the figures.
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        g_runStart = start;
        stalls.start(start);
        for (int p = 1; p <= 4; ++p) {
            gen->edits[size_t(p)]->setText(QStringLiteral("0.1"));
            // A Yes is queued for a message box before each start click.
            boxes.answer(korz::mrYes);
            gen->starts[size_t(p)]->click();
        }
        waitFor([&] { return Clock::now() - start >= std::chrono::seconds(kSeconds); },
                1000 * (kSeconds + 5));
        // The runs end after the measured interval, so seconds includes the time the four clicks
        // take.
        for (int p = 1; p <= 4; ++p)
            gen->ends[size_t(p)]->click();
        fig.seconds = msBetween(start, Clock::now()) / 1000.0;
        // The stall meter stops only after the hub's workers are gone, so the wind-down of the
        // runs is measured too.
        waitFor([&] { return hub->workers() == 0; }, 10000);
        stalls.stop();
        for (int p = 1; p <= 4; ++p)
            fig.sent[size_t(p)] = gen->counts[size_t(p)]->text().toLong();
        // Waits up to 30 s for each product's answers and refusals to reach its sent count.
        fig.drained = waitFor(
            [&] {
                for (int p = 1; p <= 4; ++p)
                    if (fig.answered[size_t(p)] + fig.refused[size_t(p)] < fig.sent[size_t(p)])
                        return false;
                return true;
            },
            30000);
    }
    // Stall figures are copied out once, after the loop.
    fig.maxStallMs = stalls.maxMs;
    fig.maxStallAt = stalls.maxAtSeconds;
    fig.maxStallCpuMs = stalls.maxCpuMs;
    fig.ticks = stalls.ticks;
    fig.longGaps = stalls.longGaps;

    // The trade window's rows against korzgw's bond forward books.
    waitFor([] { return false; }, 300);
    // The trade window is looked up again; the gateway's books are read through the command
    // callback.
    fig.board =
        korzbench::matchBoard(*desk, child<korz::TfrmForTrade>(), {},
                              [&](const std::string &line) { return gateway.gw.command(line); });
    // Answers with "0000" per second of the measured interval, zero when no time was recorded.
    for (int p = 1; p <= 4; ++p)
        state.counters[std::string(kTitles[p]) + "_per_s"] =
            fig.seconds > 0 ? fig.answered[size_t(p)] / fig.seconds : 0;
    state.counters["max_stall_ms"] = fig.maxStallMs;
    state.counters["board_exact"] = fig.board.exact() ? 1 : 0;
    // Restored before disconnecting and destroying the window, since the hook refers to key, gen
    // and the stack frame of this function.
    main->FixMsg->OnReceiveData = dispatch;
    main->DisconnectFix();
    main.reset();
    // Deferred deletions run here, then the hub gets up to 5 s for its workers to end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitFor([&] { return hub->workers() == 0; }, 5000);
}

} // namespace

// One iteration, reported in milliseconds.
BENCHMARK(QuoteLoadAtKorzgw)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Offscreen only when no platform is set, and before the QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_load = korzbench::machineLoad();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Unknown arguments or a failed run leave the summary unprinted.
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const Figures &f = g_fig;
    printf("\nthe quote load generator's four runs at 0.1 s against korzgw, %.1f s; at the start "
           "%s:\n",
           f.seconds, g_load.c_str());
    for (int p = 1; p <= 4; ++p) {
        const size_t i = size_t(p);
        // Needs at least one record sent and every one answered with "0000".
        const bool answered = f.sent[i] > 0 && f.answered[i] == f.sent[i];
        // Needs no late answer and every sent record answered or refused.
        const bool inTime =
            f.sent[i] > 0 && f.late[i] == 0 && f.answered[i] + f.refused[i] >= f.sent[i];
        printf("  %-12s %4ld sent (%.1f a second), %4ld answered 0000 (check: every one, %s), %ld "
               "refused; %ld answered after the next record went out (goal: every answer within "
               "its 0.1 s, %s)\n",
               kTitles[p], f.sent[i], f.seconds > 0 ? f.sent[i] / f.seconds : 0, f.answered[i],
               korzbench::check(answered), f.refused[i], f.late[i], korzbench::goal(inTime));
        if (f.late[i] > 0)
            printf("  %-12s the first answer after its interval at %.2f s\n", kTitles[p],
                   f.firstLateAt[i]);
    }
    printf("  every record answered before the end (check: %s)\n", korzbench::check(f.drained));
    // The goal is 50 ms; for example, a 75 ms stall prints 1.50x.
    printf("  longest stall of the event loop: %.1f ms at %.2f s (goal 50: %.2fx, %s; %.1f ms of "
           "it on the CPU); %ld of %ld timer ticks came more than 20 ms apart\n",
           f.maxStallMs, f.maxStallAt, f.maxStallMs / 50.0, korzbench::goal(f.maxStallMs <= 50),
           f.maxStallCpuMs, f.longGaps, f.ticks);
    // The first mismatch is added after "; first: " only when there is one.
    printf("  the bond forward trade window against korzgw's books: %d keys, %d differ (check: "
           "none, %s)%s%s\n",
           f.board.keys, f.board.mismatches, korzbench::check(f.board.exact()),
           f.board.firstMismatch.empty() ? "" : "; first: ", f.board.firstMismatch.c_str());
    return korzbench::verdictStatus();
}
