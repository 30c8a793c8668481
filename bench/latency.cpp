// The latency of one record, as a dealer feels it: korzgw on a free loopback
// port pushes single records at a steady rate (its control command "push") to
// a client logged in with the real main window, the library and the polling
// thread, while the client sends a request every 20 ms. Measured from
// korzgw's send (the microseconds of its log line, written right after the
// send) to the main window's dispatch of the record. Beside it, in the same
// run and on the same loopback, a QuickFIX/C++ acceptor sends the same fields
// to a QuickFIX/C++ initiator that sends a request every 20 ms, measured from
// the acceptor's send to the initiator's callback; all stores are files in
// the same temporary folder. The library flushes its session store before it
// hands a received record on; QuickFIX's file store does not flush. The goal
// is therefore 3 x QuickFIX's figure plus one library flush (bench/
// LibraryFlush.h, sampled in the client's folder during its run, between the
// records: the flush's median for the median, its p99 for the p99).
//
//   build/bin/bench_latency      KORZ_BENCH_RECORDS (default 1000),
//                                KORZ_BENCH_PERIOD_MS (default 10)
// The stores lie in the temporary folder (TMPDIR, default /tmp); the summary
// says whether that is a tmpfs, where a flush costs nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "BenchGateway.h"
#include "BenchSettings.h"
#include "GatewayFixture.h"
#include "LibraryFlush.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "Verdict.h"
#include "core/main/TfrmMain.h"
#include "core/session/LibraryMsgConnection.h"
#include "core/session/TFIXMSG.h"
#include "latency/QuickFixPair.h"

namespace
{

// Wall-clock time, as korzgw stamps its log lines.
using Clock = std::chrono::system_clock;
using Stamps = std::vector<Clock::time_point>;

using korzbench::envInt;

const int kRecords = envInt("KORZ_BENCH_RECORDS", 1000, 60);
const int kPeriodMs = korzbench::envSetting("KORZ_BENCH_PERIOD_MS", 10);
const int kRequestMs = 20;
// The first records of each run warm the caches and are not counted.
const int kWarmUp = 20;

// The pushed record (nothing in the client answers it; its window key carries
// its number) and the client's request (korzgw ignores it).
std::string pushedRecord(int n)
{
    char key[16];
    snprintf(key, sizeof key, "%08d", n);
    return std::string("0598") + key + "093000" + "0000";
}
const std::string kRequestLine = std::string("02") + "0598" + "00000000" + "093000" + "0000";

int recordNumber(const std::string &line)
{
    return line.size() >= 14 && line.compare(2, 4, "0598") == 0
               ? std::atoi(line.substr(6, 8).c_str())
               : 0;
}

struct Spread {
    double median = 0, p99 = 0, worst = 0;
    size_t count = 0;
};

Spread spreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.count = v.size();
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, (v.size() * 99) / 100)];
    s.worst = v.back();
    return s;
}

// From each counted record's stamp in from to its stamp in to.
Spread between(const Stamps &from, const Stamps &to)
{
    std::vector<double> v;
    for (int n = kWarmUp + 1; n <= kRecords; ++n)
        v.push_back(std::chrono::duration<double, std::micro>(to[n] - from[n]).count());
    return spreadOf(v);
}

struct Figures {
    Spread client, quickfix, korzgwSend, taken, handOut;
    std::vector<double> flushes;
    bool tmpfs = false;
    // The records reached the main window's dispatch in order, each once.
    bool inOrder = true;
} g_fig;

using Steady = std::chrono::steady_clock;

// Sends n at each tick of the period from start, stamping each just before it
// goes.
template <class Send>
void pace(Steady::time_point start, Stamps &sentAt, std::atomic<bool> &failed, Send send)
{
    for (int n = 1; n <= kRecords && !failed; ++n) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kPeriodMs) * n);
        sentAt[n] = Clock::now();
        if (!send(n))
            failed = true;
    }
}

// Flushes of the library's store in the folder of the client's store, one a
// period half a period after each push while the records flow: the disk is
// then as busy as when the library flushes for a record (alone on an idle
// disk a flush costs several times less).
bool sampleFlushes(const std::string &dir, Steady::time_point start, const std::atomic<bool> &stop)
{
    korzbench::LibraryFlush flush(dir);
    if (!flush.ok())
        return false;
    g_fig.tmpfs = flush.onTmpfs();
    const auto half = std::chrono::microseconds(kPeriodMs * 500);
    for (int n = 1; n <= kRecords && !stop; ++n) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(kPeriodMs) * n + half);
        const double us = flush.once();
        if (us < 0)
            return false;
        if (n > kWarmUp)
            g_fig.flushes.push_back(us);
    }
    return true;
}

// korzgw's log line of each pushed record's send, written right after it:
// "hh:mm:ss.uuuuuu KORZT011 send 020598<number>...", a time of today.
bool readSends(const std::string &log, Stamps &sendAt)
{
    QFile f(QString::fromStdString(log));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const std::time_t now = Clock::to_time_t(Clock::now());
    std::tm today{};
    localtime_r(&now, &today);
    const std::string mark = " KORZT011 send ";
    while (!f.atEnd()) {
        const std::string line = f.readLine().toStdString();
        int h, m, s, us;
        if (line.size() < 15 + mark.size() || line.compare(15, mark.size(), mark) != 0 ||
            std::sscanf(line.c_str(), "%2d:%2d:%2d.%6d", &h, &m, &s, &us) != 4)
            continue;
        const int n = recordNumber(line.substr(15 + mark.size()));
        if (n < 1 || n >= (int)sendAt.size())
            continue;
        std::tm t = today;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        t.tm_isdst = -1;
        sendAt[n] = Clock::from_time_t(std::mktime(&t)) + std::chrono::microseconds(us);
    }
    for (int n = 1; n < (int)sendAt.size(); ++n)
        if (sendAt[n] == Clock::time_point())
            return false;
    return true;
}

// The library's message channel, with the time at which msgCliRecv gave the
// polling thread each pushed record.
class TimedConnection : public korz::MsgConnection
{
  public:
    TimedConnection(std::shared_ptr<korz::MsgConnection> inner, Stamps &takenAt)
        : inner_(std::move(inner)), takenAt_(takenAt)
    {
    }
    int send(const std::string &name, const std::string &line) override
    {
        return inner_->send(name, line);
    }
    int recv(int size, std::string &out) override
    {
        const int rc = inner_->recv(size, out);
        const int n = rc > 0 ? recordNumber(out) : 0;
        if (n >= 1 && n < (int)takenAt_.size())
            takenAt_[n] = Clock::now();
        return rc;
    }
    int readyFd() override { return inner_->readyFd(); }
    int disconnect() override { return inner_->disconnect(); }

  private:
    std::shared_ptr<korz::MsgConnection> inner_;
    Stamps &takenAt_;
};

using korztest::waitFor;

void ClientLatency(benchmark::State &state)
{
    korzbench::BenchGateway bench;
    if (!bench.started(state))
        return;
    korztest::ProgramFolder &program = bench.program;
    korztest::Gateway &gateway = bench.gateway;
    Stamps pushedAt(kRecords + 1), sendAt(kRecords + 1), takenAt(kRecords + 1),
        arrivedAt(kRecords + 1);
    auto main = std::make_unique<korz::TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    main->FixMsg->Connector = [&takenAt](const korz::MsgConnectSettings &s, int &code) {
        std::shared_ptr<korz::MsgConnection> c = korz::libraryMsgConnector(s, code);
        return c ? std::make_shared<TimedConnection>(c, takenAt) : c;
    };
    main->Show();
    QCoreApplication::sendPostedEvents();
    if (!korztest::sendLogin()) {
        state.SkipWithError("no login window");
        return;
    }
    if (!waitFor([&] { return main->LoginState == 3; }, 30000)) {
        state.SkipWithError("the login did not complete");
        main->DisconnectFix();
        return;
    }
    // What the login still brings (files, answers) settles first.
    waitFor([] { return false; }, 1000);

    // The event loop waits as the client's does, until every record came.
    int arrived = 0;
    QEventLoop loop;
    korz::TNotifyReceiveData dispatch = main->FixMsg->OnReceiveData;
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        const int n = recordNumber(line);
        if (n >= 1)
            g_fig.inOrder = g_fig.inOrder && n == arrived + 1;
        if (n >= 1 && n <= kRecords && arrivedAt[n] == Clock::time_point()) {
            arrivedAt[n] = Clock::now();
            if (++arrived == kRecords)
                loop.quit();
        }
        dispatch(line);
    };
    QTimer requests;
    QObject::connect(&requests, &QTimer::timeout, [&] { main->FixMsg->Send(kRequestLine); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);

    for (auto _ : state) {
        std::atomic<bool> failed{false}, flushFailed{false};
        std::string refusal;
        requests.start(kRequestMs);
        giveUp.start(kRecords * kPeriodMs + 30000);
        const Steady::time_point start = Steady::now();
        std::thread pusher([&] {
            pace(start, pushedAt, failed, [&](int n) {
                const std::string answer = gateway.gw.command("push dealer1 " + pushedRecord(n));
                if (answer != "OK")
                    refusal = answer;
                return answer == "OK";
            });
        });
        std::thread flusher([&] { flushFailed = !sampleFlushes(program.root(), start, failed); });
        loop.exec();
        pusher.join();
        flusher.join();
        requests.stop();
        if (flushFailed) {
            state.SkipWithError("the flush sample failed");
            break;
        }
        if (failed || arrived < kRecords) {
            state.SkipWithError(("not every record arrived: " + std::to_string(arrived) + " of " +
                                 std::to_string(kRecords) + " " + refusal)
                                    .c_str());
            break;
        }
    }
    main->FixMsg->OnReceiveData = dispatch;
    if (arrived == kRecords && !readSends(gateway.root() + "korzgw.log", sendAt)) {
        state.SkipWithError("korzgw's log lacks a send");
    } else if (arrived == kRecords) {
        g_fig.client = between(sendAt, arrivedAt);
        g_fig.korzgwSend = between(pushedAt, sendAt);
        g_fig.taken = between(sendAt, takenAt);
        g_fig.handOut = between(takenAt, arrivedAt);
        state.counters["median_us"] = g_fig.client.median;
        state.counters["p99_us"] = g_fig.client.p99;
    }
    main->DisconnectFix();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QuickFixLatency(benchmark::State &state)
{
    QTemporaryDir dir;
    Stamps sentAt(kRecords + 1), arrivedAt(kRecords + 1);
    std::mutex mu;
    std::condition_variable cv;
    int arrived = 0;
    korzbench::QuickFixPair pair(dir.path().toStdString(), [&](int n) {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> g(mu);
        if (n >= 1 && n <= kRecords && arrivedAt[n] == Clock::time_point()) {
            arrivedAt[n] = now;
            ++arrived;
            cv.notify_all();
        }
    });
    std::string error;
    if (!pair.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> failed{false}, done{false};
        // The initiator's requests, every 20 ms, as the client's.
        std::thread requests([&] {
            for (int n = 1; !done; ++n) {
                pair.initiatorSend(n);
                std::this_thread::sleep_for(std::chrono::milliseconds(kRequestMs));
            }
        });
        pace(Steady::now(), sentAt, failed, [&](int n) { return pair.acceptorSend(n); });
        bool all;
        {
            std::unique_lock<std::mutex> l(mu);
            all = cv.wait_for(l, std::chrono::seconds(30), [&] { return arrived == kRecords; });
        }
        done = true;
        requests.join();
        if (failed || !all) {
            state.SkipWithError("not every QuickFIX message arrived");
            return;
        }
    }
    std::lock_guard<std::mutex> g(mu);
    g_fig.quickfix = between(sentAt, arrivedAt);
    state.counters["median_us"] = g_fig.quickfix.median;
    state.counters["p99_us"] = g_fig.quickfix.p99;
}

} // namespace

BENCHMARK(ClientLatency)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickFixLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The QuickFIX pair's session day runs in the noon zone too.
    korztest::NoonTimeZone noon;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const Figures &f = g_fig;
    // Measured nothing, on either side: there is nothing to hold beside.
    if (f.client.count == 0 || f.quickfix.count == 0) {
        printf("\nthe latency was not measured: %s\n",
               f.client.count == 0 ? "the client received nothing" : "QuickFIX received nothing");
        korzbench::caseFailed();
        return korzbench::verdictStatus();
    }
    const Spread flush = spreadOf(f.flushes);
    printf("\n%d single records, one every %d ms, the receiver sending a request every %d ms "
           "(the first %d not counted); stores %s:\n",
           kRecords, kPeriodMs, kRequestMs, kWarmUp,
           f.tmpfs ? "on a tmpfs (a flush costs nothing there)" : "on disk");
    printf("  client, korzgw's send to the main window's dispatch: median %.0f us, p99 %.0f us, "
           "worst %.0f us; the records in order, each once (check: %s)\n",
           f.client.median, f.client.p99, f.client.worst, korzbench::check(f.inOrder));
    printf("  QuickFIX/C++, acceptor's send to the initiator's callback: median %.0f us, p99 %.0f "
           "us, worst %.0f us\n",
           f.quickfix.median, f.quickfix.p99, f.quickfix.worst);
    printf("  one library flush (%s): median %.0f us, p99 %.0f us\n",
           korzbench::LibraryFlush::what(), flush.median, flush.p99);
    printf("  the client's, median / p99: korzgw's send to the polling thread %.0f / %.0f us, "
           "the polling thread to the dispatch %.0f / %.0f us (not counted: the push command to "
           "korzgw's send %.0f / %.0f us)\n",
           f.taken.median, f.taken.p99, f.handOut.median, f.handOut.p99, f.korzgwSend.median,
           f.korzgwSend.p99);
    const double goalMedian = 3 * f.quickfix.median + flush.median;
    const double goalP99 = 3 * f.quickfix.p99 + flush.p99;
    printf("  median: client %.2fx QuickFIX; goal 3 x QuickFIX + one flush = %.0f us: %s\n",
           f.client.median / f.quickfix.median, goalMedian,
           korzbench::goal(f.client.median <= goalMedian));
    printf("  p99: client %.2fx QuickFIX; goal 3 x QuickFIX's + one flush's = %.0f us: %s\n",
           f.client.p99 / f.quickfix.p99, goalP99, korzbench::goal(f.client.p99 <= goalP99));
    return korzbench::verdictStatus();
}
