// A desk's trade window alone (--desk fra|irs|for|opt, default fra) on the all-keys
// view under a stream of its quote-book broadcasts (0513, 0533 ...), as the
// main window hands them on: the product object updated, then the window's
// record handler, then the event loop paints. Reports the broadcasts per
// second the window absorbs, the longest single one (the event loop's stall
// for it) and whether the board equals that of a window opened afresh on the
// product's book at the end. The gateway and the message path are not part
// of this figure. The longest broadcast comes with the CPU time it had: far
// less than its length, the thread waited for a core (a loaded machine).
// The goals, with the broadcasts of 5 ms handled behind one repaint: 2000
// broadcasts a second, none longer than 50 ms; the check, the board the same;
// painted after every broadcast it shows what a repaint costs.
//
//   build/bin/bench_trade --desk irs
#include <benchmark/benchmark.h>

#include "MachineLoad.h"
#include "TradeDesks.h"
#include "Verdict.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace korz;

namespace
{

const korzbench::TradeDesk *g_desk = nullptr;
std::string g_load;

struct Figures {
    double perSecond = 0, longestMs = 0, longestCpuMs = 0;
    bool exact = false;
    std::string firstDifference;
};
std::map<int, Figures> g_fig; // by milliseconds between paints

// The n-th broadcast: the keys in turn, then the next quote kind, with 1 to
// 9 entries.
std::string broadcast(const korzbench::TradeDesk &desk, long n)
{
    const TradeBoardProfile &p = desk.profile();
    const long keys = long(desk.keys.size()), kinds = long(p.kinds.size());
    const std::string &key = desk.keys[size_t(n % keys)];
    const int count = int(n % 9) + 1;
    std::string rec = p.bookChangeCode + "000000000900000000" + desk.productDigit + key +
                      p.kinds[size_t((n / keys) % kinds)].changeCode + (p.rateIndex() ? "01" : "") +
                      std::to_string(count);
    for (int i = 0; i < count; ++i) {
        char e[32];
        std::snprintf(e, sizeof e, "%05ld%04d%03d.%04ld%03d", (n * 9 + i) % 100000, 1 + i % 4, 1,
                      (n + i * 7) % 10000, 1 + i);
        rec += e;
    }
    return rec;
}

TDeskTradeForm *openWindow(const korzbench::TradeDesk &desk)
{
    TDeskTradeForm *w = desk.makeWindow();
    w->FutherContentLbl->setText("Taibor");
    w->setTitleText(QStringLiteral("Taibor"));
    w->Show();
    SendMessage(w->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());
    return w;
}

void closeWindow(TDeskTradeForm *w)
{
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// state.range(0): the event loop runs (and paints) after every broadcast (0),
// or once the broadcasts of that many milliseconds were handled, as when the
// records of a busy link wait in the queue behind one repaint.
void BM_TradeWindowBroadcasts(benchmark::State &state)
{
    const korzbench::TradeDesk &desk = *g_desk;
    const qint64 paintEveryNs = state.range(0) * 1000000LL;
    QTemporaryDir dir;
    AppFolders folders;
    QDir().mkpath(dir.path() + "/bin");
    folders.setProgramPath(dir.path().toStdString() + "/bin/KORZClient");
    TplixAP ap(folders);
    plixAP = &ap;
    TUserData user;
    UserData = &user;
    std::unique_ptr<TTradeObj> product = desk.makeProduct();
    {
        const QString list = dir.path() + "/products.txt";
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no product list");
            return;
        }
        for (const std::string &key : desk.keys)
            f.write(("1" + key + "\r\n").c_str());
        f.close();
        product->LoadProductList(list.toStdString());
    }
    TRateIndexList rates;
    rates.Add("01", "Taibor");
    RateIndexList = &rates;
    setLogSink([](const std::string &, int) {});
    setDeskLoggedIn([] { return true; });
    QMdiArea area;
    area.resize(1200, 600);
    area.show();
    Form::setMdiArea(&area);
    TDeskTradeForm *w = openWindow(desk);

    long n = 0;
    qint64 longest = 0;
    long long longestCpu = 0, cpu = korzbench::threadCpuNs();
    QElapsedTimer one, sincePaint, all;
    sincePaint.start();
    all.start();
    for (auto _ : state) {
        one.start();
        const std::string rec = broadcast(desk, n++);
        product->UpdateQuoteBook(rec);
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, rec);
        if (sincePaint.nsecsElapsed() >= paintEveryNs) {
            QCoreApplication::processEvents();
            sincePaint.start();
        }
        const qint64 took = one.nsecsElapsed();
        const long long cpuBefore = cpu;
        cpu = korzbench::threadCpuNs();
        if (took > longest) {
            longest = took;
            longestCpu = cpu - cpuBefore;
        }
    }
    const double seconds = double(all.nsecsElapsed()) / 1e9;
    QCoreApplication::processEvents();
    // The board against a window that reads the book afresh.
    TDeskTradeForm *fresh = openWindow(desk);
    Figures &fig = g_fig[int(state.range(0))];
    // Row by row by their key (a key new to the board is added at its end, a
    // fresh window reads them in the book's order); the shown columns.
    const TradeBoardProfile &profile = desk.profile();
    const auto &rows = w->engine().rows(), &freshRows = fresh->engine().rows();
    fig.exact = rows.size() == freshRows.size() && !rows.empty();
    for (const TradeBoardEngine::Row &row : rows) {
        const auto same =
            std::find_if(freshRows.begin(), freshRows.end(),
                         [&](const TradeBoardEngine::Row &f) { return f[0] == row[0]; });
        bool equal = same != freshRows.end();
        for (int c = 0; equal && c < profile.shownColumns(); ++c)
            equal = row[size_t(c)] == (*same)[size_t(c)];
        if (!equal && fig.firstDifference.empty()) {
            fig.firstDifference = trimText(row[0]) + ":";
            for (int c = 0; c < profile.shownColumns(); ++c)
                fig.firstDifference += " " + row[size_t(c)] + "/" +
                                       (same != freshRows.end() ? (*same)[size_t(c)] : "-");
        }
        fig.exact = fig.exact && equal;
    }
    fig.perSecond = seconds > 0 ? double(state.iterations()) / seconds : 0;
    fig.longestMs = double(longest) / 1e6;
    fig.longestCpuMs = double(longestCpu) / 1e6;
    state.counters["broadcasts_per_s"] = fig.perSecond;
    state.counters["longest_ms"] = fig.longestMs;
    state.counters["board_exact"] = fig.exact ? 1 : 0;
    closeWindow(fresh);
    closeWindow(w);
    Form::setMdiArea(nullptr);
    desk.forget();
    RateIndexList = nullptr;
    UserData = nullptr;
    plixAP = nullptr;
}
// A smoke run's half a second.
BENCHMARK(BM_TradeWindowBroadcasts)
    ->Arg(0)
    ->Arg(5)
    ->MinTime(korzbench::smokeRun() ? 0.5 : 10.0)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    g_desk = korzbench::takeDeskArgument(argc, argv);
    if (!g_desk) {
        fprintf(stderr, "usage: bench_trade [--desk %s] [benchmark options]\n",
                korzbench::deskNames().c_str());
        return korzbench::verdictStatus();
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    g_load = korzbench::machineLoad();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    benchmark::Shutdown();
    printf("\nthe %s trade window alone (%s) under its quote-book broadcasts; at "
           "the start %s:\n",
           g_desk->title, g_desk->profile().rateIndex() ? "Taibor, all keys" : "all keys",
           g_load.c_str());
    for (const auto &f : g_fig) {
        const Figures &x = f.second;
        if (f.first == 0)
            // A repaint per broadcast: what one repaint costs, no goal.
            printf(
                "  painted after every broadcast: %.0f broadcasts/s; longest %.2f ms (%.2f ms of "
                "it on the CPU);\n",
                x.perSecond, x.longestMs, x.longestCpuMs);
        else
            printf("  painted every %d ms: %.0f broadcasts/s (goal 2000: %.2fx, %s); longest "
                   "%.2f ms (goal 50: %.2fx, %s; %.2f ms of it on the CPU);\n",
                   f.first, x.perSecond, x.perSecond / 2000.0, korzbench::goal(x.perSecond >= 2000),
                   x.longestMs, x.longestMs / 50.0, korzbench::goal(x.longestMs <= 50),
                   x.longestCpuMs);
        printf("    the board against a window opened afresh on the book: %s (check: %s)%s%s\n",
               x.exact ? "the same" : "differs", korzbench::check(x.exact),
               x.firstDifference.empty() ? "" : "; first at ", x.firstDifference.c_str());
    }
    return korzbench::verdictStatus();
}
