// The FRA trade window on the all-contracts view under a stream of quote-book
// broadcasts (0513), as the main window hands them on: FraObj updated, then
// the window's record handler, then the event loop paints. Reports the
// broadcasts per second the window absorbs, the longest single one (the
// event loop's stall for it) and whether the board equals FraObj's book at
// the end. The gateway and the message path are not part of this figure.
#include <benchmark/benchmark.h>

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/products/TFra.h"
#include "core/products/TRateIndexList.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "desks/common/frame/DeskLogin.h"
#include "desks/fra/TfrmFraTrade.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace korz;

namespace
{

const char *const kContracts[] = {"0103", "0306", "0609", "0912", "1215", "0104", "0407", "0710"};

std::string broadcast(long n)
{
    const std::string contract = kContracts[n % 8];
    const char side = (n / 8) % 2 ? 'S' : 'B';
    const int count = int(n % 9) + 1;
    std::string rec = "0513000000000900000000" + std::string("1") + contract + side + "01" +
                      std::to_string(count);
    for (int i = 0; i < count; ++i) {
        char e[32];
        std::snprintf(e, sizeof e, "%05ld%04d%03d.%04ld%03d", (n * 9 + i) % 100000, 1 + i % 4, 1,
                      (n + i * 7) % 10000, 1 + i);
        rec += e;
    }
    return rec;
}

// state.range(0): the event loop runs (and paints) after every broadcast (0),
// or once the broadcasts of that many milliseconds were handled, as when the
// records of a busy link wait in the queue behind one repaint.
void BM_TradeWindowBroadcasts(benchmark::State &state)
{
    const qint64 paintEveryNs = state.range(0) * 1000000LL;
    QTemporaryDir dir;
    AppFolders folders;
    QDir().mkpath(dir.path() + "/bin");
    folders.setProgramPath(dir.path().toStdString() + "/bin/KORZClient");
    TplixAP ap(folders);
    plixAP = &ap;
    TUserData user;
    UserData = &user;
    TFra fra;
    for (const char *c : kContracts)
        fra.ProductCodes.push_back(c);
    FraObj = &fra;
    TRateIndexList rates;
    rates.Add("01", "Taibor");
    RateIndexList = &rates;
    setLogSink([](const std::string &, int) {});
    setDeskLoggedIn([] { return true; });
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    Form::setMdiArea(&area);
    auto *w = new TfrmFraTrade();
    w->FutherContentLbl->setText("Taibor");
    w->setTitleText(QStringLiteral("FRA(Taibor)"));
    w->Show();
    SendMessage(w->Handle(), WM_DISPATCHDATA, cmInitQuery, std::string());

    long n = 0;
    qint64 longest = 0;
    QElapsedTimer one, sincePaint;
    sincePaint.start();
    for (auto _ : state) {
        one.start();
        const std::string rec = broadcast(n++);
        fra.UpdateQuoteBook(rec);
        SendMessage(w->Handle(), WM_DISPATCHDATA, cmTCPData, rec);
        if (sincePaint.nsecsElapsed() >= paintEveryNs) {
            QCoreApplication::processEvents();
            sincePaint.start();
        }
        longest = std::max(longest, one.nsecsElapsed());
    }
    QCoreApplication::processEvents();
    // The board against the book: every contract's best quotes.
    std::vector<std::string> lines;
    fra.GetBestQuotes(&lines, "01");
    std::sort(lines.begin(), lines.end());
    bool exact = true;
    for (const std::string &l : lines) {
        const std::string name = TFra::ContractName(l.substr(0, 4));
        bool found = false;
        for (const auto &row : w->engine().rows()) {
            if (row[0] != name)
                continue;
            found = true;
            const std::string buy = trimText(l.substr(13, 8)), sell = trimText(l.substr(33, 8));
            double b = 0, s = 0;
            const bool hasB = parseDecimalText(buy, b), hasS = parseDecimalText(sell, s);
            char bt[16] = "", st[16] = "";
            if (hasB)
                std::snprintf(bt, sizeof bt, "%.3f", b);
            if (hasS)
                std::snprintf(st, sizeof st, "%.3f", s);
            exact = exact && row[3] == bt && row[4] == st;
        }
        exact = exact && found;
    }
    state.counters["broadcasts_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["longest_ms"] = double(longest) / 1e6;
    state.counters["board_exact"] = exact ? 1 : 0;
    w->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form::setMdiArea(nullptr);
    FraObj = nullptr;
    RateIndexList = nullptr;
    UserData = nullptr;
    plixAP = nullptr;
}
BENCHMARK(BM_TradeWindowBroadcasts)->Arg(0)->Arg(5)->MinTime(10.0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
