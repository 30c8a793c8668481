// korzgw's FRA book to the FRA trade window: a korzgw on free loopback ports,
// dealer1 logged in through the real main window, the trade window opened from
// its menu on Taibor's all-contracts view; then korzgw changes another firm's
// quotes in its real book as fast as it can (its control command "fra-flood")
// for KORZ_BENCH_SECONDS (default 10). Measured in one run: the broadcasts
// (0513) a second that reach the window and show there, the longest stall of
// the event loop meanwhile (the longest gap between two ticks of a 1 ms
// timer), and whether every contract's row equals korzgw's book at the end.
// korzgw gets its changes in batches and no more than kInFlight changes ahead
// of the window, so its sockets never hold more than it allows a slow peer.
//
//   build/bin/bench_fraflood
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
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "GatewayFixture.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/TfrmLogin.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFra.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CoreText.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "platform/widgets/Form.h"

namespace
{

using Clock = std::chrono::steady_clock;

// No variable, or any value that atoi reads as zero or less, gives 10: "0" or "x" give 10, "30"
// gives 30.
const int kSeconds = [] {
    const char *v = getenv("KORZ_BENCH_SECONDS");
    return v && atoi(v) > 0 ? atoi(v) : 10;
}();
const int kBatch = 200;           // changes per fra-flood command
const int kInFlight = 3000;       // changes korzgw may be ahead of the window
const char *const kFirm = "0003"; // another dealer firm than dealer1's
const char *const kIndex = "01";  // Taibor

// Milliseconds from a to b, negative when b is earlier.
double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

using korztest::loginWindow;
using korztest::waitFor;

// The first trade window among the MDI children, or null while none is open; it is looked up again
// after the run, since the pointer taken earlier may be gone.
korz::TfrmFraTrade *tradeWindow()
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *t = qobject_cast<korz::TfrmFraTrade *>(f))
            return t;
    return nullptr;
}

// Reformats a rate to three decimals, as the board shows it: "1.25" gives "1.250"; empty text, or
// text with anything after the number such as "1.2x", gives an empty string.
std::string rateShown(const std::string &text)
{
    char *end = nullptr;
    const double v = strtod(text.c_str(), &end);
    if (text.empty() || !end || *end)
        return std::string();
    char buf[32];
    snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Drops leading zeros: "050" gives "50"; text that atoi cannot read gives "0".
std::string qtyShown(const std::string &text)
{
    return text.empty() ? std::string() : std::to_string(atoi(text.c_str()));
}

// The row of the board that shows the contract; null without one.
const korz::TradeBoardEngine::Row *rowOf(korz::TfrmFraTrade *w, const std::string &contract)
{
    // Scans the board for the row whose first column is the contract's name; shows() calls it for
    // each counted broadcast while the window is open.
    const std::string name = korz::TFra::ContractName(contract);
    for (const auto &row : w->engine().rows())
        if (row[0] == name)
            return &row;
    return nullptr;
}

// The row shows this side as the record has it (rate and quantity of its best).
bool shows(korz::TfrmFraTrade *w, const std::string &rec)
{
    // Reads the record at fixed offsets: the contract code at 23 for four characters, the side
    // letter at 27, a count at 30 that is "0" when the side is empty, then the best entry's rate
    // at 40 for 8 characters and its quantity at 48 for 3, so a record needs at least 51
    // characters. An empty side must show an empty rate and quantity.
    const korz::TradeBoardEngine::Row *row = rowOf(w, rec.substr(23, 4));
    if (!row)
        return false;
    const bool buy = rec[27] == 'B';
    std::string rate, qty;
    if (rec[30] != '0' && rec.size() >= 51) {
        rate = rateShown(rec.substr(40, 8));
        qty = qtyShown(rec.substr(48, 3));
    }
    // Kind 0 is the buy side and kind 1 the sell side, the same split the board check below uses.
    const korz::TradeBoardKind &side = korz::FraTradeProfile::instance().kinds[buy ? 0 : 1];
    return (*row)[size_t(side.rateColumn)] == rate && (*row)[size_t(side.quantityColumn)] == qty;
}

// Global so that main can print it after the benchmark returns; it stays all zero when the run is
// skipped, and main then exits with 1.
struct Figures {
    long ordered = 0, arrived = 0, shown = 0;
    double seconds = 0, shownPerSecond = 0, maxStallMs = 0, korzgwPerSecond = 0;
    double floodMs = 0, heldBackMs = 0, maxStallAt = 0;
    long ticks = 0, longGaps = 0;
    int contracts = 0, mismatches = 0;
    std::string firstMismatch;
    bool drained = false;
} g_fig;

void KorzgwFraFloodToTradeWindow(benchmark::State &state)
{
    korztest::NoonTimeZone noon;
    korztest::ProgramFolder program;
    korztest::Gateway gateway({}, program.root() + "korzgw/store");
    if (!gateway.ok()) {
        state.SkipWithError(("korzgw did not start: " + gateway.error()).c_str());
        return;
    }
    korztest::writeGatewayFixIni(program, gateway);
    korztest::TerminateCounter ends;
    korz::ScriptedMessageBoxes boxes;
    korz::registerFraWindows();
    auto main = std::make_unique<korz::TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    main->Show();
    QCoreApplication::sendPostedEvents();
    // Each wait has a limit: 5 s for the login window, 30 s each for the login state and the book,
    // and 10 s for the trade window.
    if (!waitFor([] { return loginWindow() != nullptr; }, 5000)) {
        state.SkipWithError("no login window");
        return;
    }
    korz::TfrmLogin *login = loginWindow();
    login->cboBrokerID->setEditText("0001");
    login->txtUserID->setText("dealer1");
    login->txtPassword->setText("pass1111");
    login->cmdLoginClick();
    if (!waitFor([&] { return main->LoginState == 3; }, 30000) ||
        !waitFor([] { return korz::FraObj && !korz::FraObj->FraQuoteNodes.empty(); }, 30000)) {
        state.SkipWithError("the login or the FRA book file did not come");
        main->DisconnectFix();
        return;
    }
    // The trade window from its menu, on Taibor's all-contracts view.
    QMenu *menu = main->Menu().menu("mnuFraTrade");
    for (QAction *a : menu ? menu->actions() : QList<QAction *>())
        if (a->text() == "Taibor")
            a->trigger();
    korz::TfrmFraTrade *w = nullptr;
    // A row for contract 0306 is taken as the sign that the sample book has reached the board.
    if (!waitFor([&] { return (w = tradeWindow()) && rowOf(w, "0306"); }, 10000)) {
        state.SkipWithError("no FRA trade window with the sample book");
        main->DisconnectFix();
        return;
    }
    // What the login still brings settles first.
    waitFor([] { return false; }, 1000);

    Figures &fig = g_fig;
    QPointer<korz::TfrmFraTrade> window(w);
    std::atomic<long> arrived{0};
    long shown = 0;
    Clock::time_point last;
    // The hook calls the normal handler first, and the handler is put back at the end, before the
    // locals the hook captures go out of scope.
    korz::TNotifyReceiveData dispatch = main->FixMsg->OnReceiveData;
    // The hook runs where the handler runs, so the time shows() spends on each broadcast counts in
    // the measured throughput and stalls. arrived is atomic because the flood thread reads it;
    // shown and last are read only by this function once the flood is over.
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        dispatch(line);
        // The line is "02" and the record; Taibor's 0513 are the flood's.
        if (line.size() >= 33 && line.compare(2, 4, "0513") == 0 &&
            line.compare(30, 2, kIndex) == 0) {
            last = Clock::now();
            // If the window was closed the QPointer is null: the broadcast still counts as arrived
            // but not as shown.
            if (window && shows(window, line.substr(2)))
                ++shown;
            ++arrived;
        }
    };

    double maxStall = 0, maxStallAt = 0;
    long ticks = 0, longGaps = 0;
    Clock::time_point tick = Clock::now(), runStart = tick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // With a free loop the 1 ms timer ticks about 1 ms apart; a 35 ms gap counts once in longGaps
    // and may become the longest stall, and maxStallAt keeps when that gap ended, in seconds from
    // the run's start.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        Clock::time_point now = Clock::now();
        const double gap = msBetween(tick, now);
        ++ticks;
        longGaps += gap > 20 ? 1 : 0;
        if (gap > maxStall) {
            maxStall = gap;
            maxStallAt = msBetween(runStart, now) / 1000.0;
        }
        tick = now;
    });

    // The benchmark runs one iteration, so this body runs once.
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<long> ordered{0};
        std::string failure;
        double floodMs = 0, heldBackMs = 0;
        const Clock::time_point start = Clock::now();
        const Clock::time_point end = start + std::chrono::seconds(kSeconds);
        // Restarting both clocks here keeps the setup out of the first gap.
        tick = runStart = start;
        ticker.start(1);
        // korzgw's commands return when their broadcasts are in its sockets:
        // they run off the event loop, which goes on meanwhile.
        std::thread flood([&] {
            const std::string command =
                "fra-flood " + std::to_string(kBatch) + " " + kFirm + " " + kIndex;
            while (Clock::now() < end) {
                const Clock::time_point wait = Clock::now();
                // Waits while korzgw is more than kInFlight changes ahead: ordered 3400 and
                // arrived 300 make 3100, so the thread sleeps in 200 µs steps until the window
                // catches up or time runs out, and that wait adds to heldBackMs.
                while (ordered - arrived > kInFlight && Clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                const Clock::time_point sent = Clock::now();
                heldBackMs += msBetween(wait, sent);
                // The wait may have run past the end; no batch is ordered then.
                if (Clock::now() >= end)
                    break;
                const std::string answer = gateway.gw.command(command);
                floodMs += msBetween(sent, Clock::now());
                // Only an exact OK with the batch size counts; any other answer ends the flood,
                // and the benchmark is skipped after the join.
                if (answer != "OK " + std::to_string(kBatch)) {
                    failure = answer;
                    break;
                }
                ordered += kBatch;
            }
            done = true;
        });
        // ordered counts only accepted batches, so drained means every ordered change came back;
        // the limit is kSeconds plus 60 s, which is 70 s by default.
        fig.drained = waitFor([&] { return done && arrived >= ordered; }, 1000 * (kSeconds + 60));
        // The timer stops before the join, so any time the join blocks is not measured as a stall.
        ticker.stop();
        flood.join();
        if (!failure.empty()) {
            state.SkipWithError(("korzgw refused the flood: " + failure).c_str());
            break;
        }
        fig.ordered = ordered;
        fig.arrived = arrived;
        fig.shown = shown;
        // The seconds run from the start to the last counted broadcast, so the drain after the end
        // is included; with no broadcast the guards below give 0.
        fig.seconds = msBetween(start, last) / 1000.0;
        fig.shownPerSecond = fig.seconds > 0 ? shown / fig.seconds : 0;
        fig.floodMs = floodMs;
        fig.heldBackMs = heldBackMs;
        // Counts only the time inside fra-flood commands: 20000 changes in 4000 ms of commands
        // give 5000 a second.
        fig.korzgwPerSecond = floodMs > 0 ? ordered / (floodMs / 1000.0) : 0;
    }
    fig.maxStallMs = maxStall;
    fig.maxStallAt = maxStallAt;
    fig.ticks = ticks;
    fig.longGaps = longGaps;

    // The board against korzgw's book: every contract of the index.
    waitFor([] { return false; }, 300);
    w = tradeWindow();
    // The product list's contracts and any other the board shows.
    std::vector<std::string> codes = korz::FraObj->ProductCodes;
    if (w)
        for (const auto &row : w->engine().rows()) {
            // A first column that yields no contract code is not a contract row.
            const std::string code = korz::TFra::ContractCodeOf(korz::trimText(row[0]));
            if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end())
                codes.push_back(code);
        }
    for (const std::string &code : codes) {
        const std::string book = gateway.gw.command(std::string("fra-book ") + kIndex + " " + code);
        std::string best[2][2]; // [buy, sell][rate, qty]
        // The answer's first three characters are dropped before its words are read.
        std::istringstream in(book.size() > 3 ? book.substr(3) : std::string());
        std::string word;
        int side = -1, field = 0;
        bool first = false;
        // After "B:" or "S:" the words come five to an entry (ticket, firm, owner, rate, qty) with
        // "|" between entries, and only the first entry, the best, is kept. For "B: t f o 1.25 050
        // | ..." best[0] becomes "1.250" and "50".
        while (in >> word) {
            if (word == "B:" || word == "S:") {
                side = word == "B:" ? 0 : 1;
                field = 0;
                first = true;
                continue;
            }
            if (word == "|")
                continue;
            // ticket firm owner rate qty
            if (first && field == 3)
                best[side][0] = rateShown(word);
            if (first && field == 4) {
                best[side][1] = qtyShown(word);
                first = false;
            }
            field = (field + 1) % 5;
        }
        const korz::TradeBoardEngine::Row *row = w ? rowOf(w, code) : nullptr;
        const bool inBook = !best[0][0].empty() || !best[1][0].empty();
        // A contract with neither a row nor a quote in the book is not counted.
        if (!row && !inBook)
            continue;
        ++fig.contracts;
        const auto &kinds = korz::FraTradeProfile::instance().kinds;
        const auto rate = [&](int k) { return (*row)[size_t(kinds[size_t(k)].rateColumn)]; };
        const auto qty = [&](int k) { return (*row)[size_t(kinds[size_t(k)].quantityColumn)]; };
        // A missing row is always a mismatch here, since only contracts with quotes in the book
        // reach this line without one.
        const bool same = row && rate(0) == best[0][0] && qty(0) == best[0][1] &&
                          rate(1) == best[1][0] && qty(1) == best[1][1];
        if (!same) {
            ++fig.mismatches;
            // Only the first mismatch is kept, with korzgw's whole answer and the board's buy
            // quantity and rate, then its sell rate and quantity.
            if (fig.firstMismatch.empty())
                fig.firstMismatch = code + ": korzgw " + book + "; board " +
                                    (row ? qty(0) + " " + rate(0) + " / " + rate(1) + " " + qty(1)
                                         : std::string("no row"));
        }
    }
    state.counters["shown_per_s"] = fig.shownPerSecond;
    state.counters["max_stall_ms"] = fig.maxStallMs;
    state.counters["board_exact"] = fig.mismatches == 0 && fig.contracts > 0 ? 1 : 0;
    main->FixMsg->OnReceiveData = dispatch;
    main->DisconnectFix();
    main.reset();
    // Deferred deletes run now, while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

BENCHMARK(KorzgwFraFloodToTradeWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Offscreen unless a platform is already set, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    const Figures &f = g_fig;
    // Nothing ordered means the run was skipped or failed; no figures are printed and the exit
    // status is 1.
    if (f.ordered <= 0)
        return 1;
    printf("\nkorzgw's FRA book to the FRA trade window (Taibor, all contracts), %d s:\n",
           kSeconds);
    printf("  %ld changes by korzgw, %ld broadcasts reached the window (all: %s), %ld shown "
           "there, in %.2f s\n",
           f.ordered, f.arrived, f.drained ? "yes" : "NO", f.shown, f.seconds);
    printf("  %.0f broadcasts/s shown (goal 2000: %.2fx, %s)\n", f.shownPerSecond,
           f.shownPerSecond / 2000.0, f.shownPerSecond >= 2000 ? "met" : "missed");
    printf("  longest stall of the event loop: %.1f ms at %.2f s (goal 50: %.2fx, %s); %ld of "
           "%ld timer ticks came more than 20 ms apart\n",
           f.maxStallMs, f.maxStallAt, f.maxStallMs / 50.0, f.maxStallMs <= 50 ? "met" : "missed",
           f.longGaps, f.ticks);
    printf("  the board against korzgw's book: %d contracts, %d differ (goal 0: %s)%s%s\n",
           f.contracts, f.mismatches, f.mismatches == 0 && f.contracts > 0 ? "met" : "missed",
           f.firstMismatch.empty() ? "" : "; first: ", f.firstMismatch.c_str());
    printf("  korzgw: %.0f changes/s while it made them (%.0f ms in fra-flood), %.0f ms held "
           "back %d changes ahead of the window\n",
           f.korzgwPerSecond, f.floodMs, f.heldBackMs, kInFlight);
    return 0;
}
