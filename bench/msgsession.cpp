// The message path of the library's exports against a QuickFIX/C++ echo
// acceptor, beside a QuickFIX/C++ initiator (on a file store) on the same
// acceptor, in one run: round trip (median of single messages) and a burst
// (every message sent as fast as the sender can, all echoes taken), and the
// median time of flushes of the library's session store in the folder that
// holds it (bench/LibraryFlush.h: a journal line appended, the session
// record written in place, fdatasync).
//
// The library flushes its session store before a message leaves and before
// a received one is handed on; QuickFIX's file store writes without flushing
// to disk. A round trip of the library therefore holds two flushes, and the
// summary sets its goal as 2 x QuickFIX's round trip plus two flushes: the
// median of two flushes in a row, as the round trip holds them (on a busy
// disk a flush now and then takes many times its median, and the median of
// two together is then well above twice the median of one). The round trips
// of both engines and the flushes are taken in turn, one of each at a time,
// so that all of them meet the same moments of the machine and its disk.
//
// Nothing ends it with an abort: the acceptor's port is picked free and let
// go, and one another process took meanwhile is tried again on another;
// whatever QuickFIX or a case throws fails the case, and the summary's check
// "the engines set up and ran to the end" names the first such failure.
//
//   build/bin/bench_msgsession [--benchmark_filter=...]
//   KORZ_BENCH_ROUNDTRIPS (default 1000), KORZ_BENCH_BURST (default 10000),
//   KORZ_BENCH_DIR (default /tmp; on a tmpfs the flushes cost nothing)
#include <benchmark/benchmark.h>

#include "FreePort.h"
#include "LibraryFlush.h"
#include "NoonTimeZone.h"
#include <quickfix/Application.h>
#include <quickfix/FileLog.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketInitiator.h>
#include <quickfix/ThreadedSocketAcceptor.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSettings.h"
#include "QuickfixInitiator.h"
#include "Verdict.h"
#include "dllkorzclir.h"

namespace
{

using Clock = std::chrono::steady_clock;

using korzbench::envInt;

const int kRoundTrips = envInt("KORZ_BENCH_ROUNDTRIPS", 1000, 50);
const int kBurst = envInt("KORZ_BENCH_BURST", 10000, 500);

double usSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

using korzbench::median;

// The record and message that both engines send: a file request (0121) with
// its 100-byte parameter, numbered in its window key.
const char *const kType = "UF21";
const std::string kParam = std::string(60, 'P') + "/bench/" + std::string(33, 'Q');

std::string libRecord(int n)
{
    char key[16];
    snprintf(key, sizeof key, "%08d", n % 100000000);
    return std::string("02") + "0121" + key + "093005" + "0000" + "001" + kParam;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated"

// Sends every application message back on the session it came from.
class Echo : public FIX::Application
{
  public:
    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &) override {}
    void onLogout(const FIX::SessionID &) override {}
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &m,
                 const FIX::SessionID &id) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue,
                                                 FIX::UnsupportedMessageType) override
    {
        FIX::Message out;
        out.getHeader().setField(FIX::MsgType(m.getHeader().getField(FIX::FIELD::MsgType)));
        for (FIX::FieldMap::const_iterator it = m.begin(); it != m.end(); ++it)
            out.setField(*it);
        FIX::Session::sendToTarget(out, id);
    }
};

// The QuickFIX initiator: counts the echoes and wakes whoever waits for them.
class Initiator : public FIX::Application
{
  public:
    void onCreate(const FIX::SessionID &) override {}
    void onLogon(const FIX::SessionID &id) override
    {
        std::lock_guard<std::mutex> g(mu);
        session = id;
        loggedOn = true;
        cv.notify_all();
    }
    void onLogout(const FIX::SessionID &) override {}
    void toAdmin(FIX::Message &, const FIX::SessionID &) override {}
    void toApp(FIX::Message &, const FIX::SessionID &) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message &,
                   const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                                 FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message &,
                 const FIX::SessionID &) throw(FIX::FieldNotFound, FIX::IncorrectDataFormat,
                                               FIX::IncorrectTagValue,
                                               FIX::UnsupportedMessageType) override
    {
        std::lock_guard<std::mutex> g(mu);
        ++received;
        cv.notify_all();
    }

    bool waitReceived(long n)
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::seconds(60), [&] { return received >= n; });
    }
    bool waitLogon()
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::seconds(10), [&] { return loggedOn; });
    }

    std::mutex mu;
    std::condition_variable cv;
    bool loggedOn = false;
    long received = 0;
    FIX::SessionID session;
};

#pragma GCC diagnostic pop

FIX::Message qfMessage(int n)
{
    FIX::Message m;
    m.getHeader().setField(FIX::MsgType(kType));
    std::string rec = libRecord(n);
    // The same fields the library makes of the record.
    m.setField(80001, rec.substr(0, 2));
    m.setField(80002, rec.substr(2, 4));
    m.setField(80003, rec.substr(6, 8));
    m.setField(80004, rec.substr(14, 6));
    m.setField(80005, rec.substr(20, 4));
    m.setField(80011, rec.substr(24, 3));
    m.setField(80012, rec.substr(27));
    return m;
}

// The acceptor, both initiating sides and their folders, set up once.
struct World {
    std::string dir;
    int port = 0;
    Echo echo;
    Initiator qf;
    std::unique_ptr<FIX::SessionSettings> accSettings, iniSettings;
    std::unique_ptr<FIX::MemoryStoreFactory> accStore;
    std::unique_ptr<FIX::FileStoreFactory> iniStore;
    std::unique_ptr<FIX::FileLogFactory> iniLog;
    std::unique_ptr<FIX::ThreadedSocketAcceptor> acceptor;
    std::unique_ptr<FIX::SocketInitiator> initiator;
    msgCliHdl *lib = nullptr;
    std::string error;

    bool start()
    {
        // KORZ_BENCH_DIR: another folder for the stores and logs (a tmpfs
        // there makes the flushes free, to see the engines' own costs).
        const char *under = getenv("KORZ_BENCH_DIR");
        std::string where =
            std::string(under && *under ? under : "/tmp") + "/korz-bench-msg-XXXXXX";
        std::vector<char> tmpl(where.begin(), where.end());
        tmpl.push_back('\0');
        if (!mkdtemp(tmpl.data())) {
            error = "no temporary folder";
            return false;
        }
        dir = tmpl.data();
        // What QuickFIX throws (a file it cannot write) is the set-up's
        // failure, never an abort; a port another process took meanwhile
        // is tried again on another.
        try {
            const auto startAcceptor = [this](int free) {
                std::stringstream acc;
                acc << "[DEFAULT]\nConnectionType=acceptor\nSocketAcceptPort=" << free
                    << "\nSocketReuseAddress=Y\nSocketNodelay=Y\nStartTime=00:00:00\n"
                    << "EndTime=00:00:00\nUseLocalTime=Y\n"
                    << "UseDataDictionary=N\nCheckLatency=N\nResetOnLogon=Y\nTimestampPrecision=0\n"
                    << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=korzMsgSvr\n"
                    << "TargetCompID=KORZT011\n"
                    << "[SESSION]\nBeginString=FIX.4.3\nSenderCompID=korzMsgSvr\n"
                    << "TargetCompID=QFINIT\n";
                // A failed attempt's acceptor goes before what it was made of.
                acceptor.reset();
                accSettings.reset(new FIX::SessionSettings(acc));
                accStore.reset(new FIX::MemoryStoreFactory());
                acceptor.reset(new FIX::ThreadedSocketAcceptor(echo, *accStore, *accSettings));
                acceptor->start();
            };
            if (!startOnAFreePort(startAcceptor, port, error)) {
                error = "the QuickFIX acceptor did not start: " + error;
                return false;
            }

            std::stringstream ini(korzbench::quickfixInitiatorIni(
                port, dir + "/qfstore", dir + "/qflog", "QFINIT", "korzMsgSvr"));
            iniSettings.reset(new FIX::SessionSettings(ini));
            iniStore.reset(new FIX::FileStoreFactory(*iniSettings));
            iniLog.reset(new FIX::FileLogFactory(*iniSettings));
            initiator.reset(new FIX::SocketInitiator(qf, *iniStore, *iniSettings, *iniLog));
            initiator->start();
        } catch (const std::exception &e) {
            error = std::string("QuickFIX did not start: ") + e.what();
            return false;
        }
        if (!qf.waitLogon()) {
            error = "the QuickFIX initiator did not log on";
            return false;
        }
        std::string profile = std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini";
        int err = 0;
        lib = msgCliFixConn("KORZT011", "korzMsgSvr", (dir + "/lib").c_str(), "127.0.0.1", port, 30,
                            profile.c_str(), &err);
        if (!lib) {
            error = "the library did not connect, error " + std::to_string(err);
            return false;
        }
        return true;
    }

    ~World()
    {
        if (lib)
            msgCliFixDisconn(lib);
        if (initiator)
            initiator->stop();
        if (acceptor)
            acceptor->stop();
        if (!dir.empty() && getenv("KORZ_BENCH_KEEP")) {
            fprintf(stderr, "kept %s\n", dir.c_str());
        } else if (!dir.empty()) {
            std::string rm = "rm -rf '" + dir + "'";
            if (system(rm.c_str()) != 0)
                fprintf(stderr, "%s left behind\n", dir.c_str());
        }
    }
};

World *world()
{
    static World *w = [] {
        World *n = new World;
        if (!n->start())
            fprintf(stderr, "set-up failed: %s\n", n->error.c_str());
        return n;
    }();
    return w;
}

// The figures of this run, for the summary.
struct Figures {
    double libRoundTrip = 0, qfRoundTrip = 0, flush = 0, flushPair = 0;
    double libBurst = 0, qfBurst = 0;
    bool tmpfs = false;
    // The library's echoes, each the record it sent (in the burst, in order).
    bool roundTripEchoes = true, burstEchoes = true;
    // Why a case could not go on, the first one: a check of the summary.
    std::string failure;
} g_fig;

// A case that cannot go on: its reason for the summary's check, and the
// benchmark's error.
void cannotGoOn(benchmark::State &state, const std::string &why)
{
    if (g_fig.failure.empty())
        g_fig.failure = why;
    state.SkipWithError(why.c_str());
}

// A case whose every exception (one QuickFIX throws under a loaded machine,
// a thread that cannot be made) fails it with its message: nothing ends the
// bench with an abort.
template <void (*Case)(benchmark::State &)> void guarded(benchmark::State &state)
{
    try {
        Case(state);
    } catch (const std::exception &e) {
        cannotGoOn(state, std::string("an exception: ") + e.what());
    }
}

bool echoOf(const std::string &record, const char *buf, int n)
{
    return n == int(record.size()) && record.compare(0, record.size(), buf, size_t(n)) == 0;
}

int libRecvOne(char *buf, int size)
{
    for (;;) {
        int n = msgCliRecv(world()->lib, size, buf);
        if (n != 0)
            return n;
    }
}

// One round trip of the library: false when its send or receive failed.
bool libraryRoundTrip(World *w, int i, double *us)
{
    char buf[2048];
    std::string rec = libRecord(i);
    Clock::time_point t = Clock::now();
    int n = 0;
    if (msgCliSend(w->lib, "F21", (int)rec.size(), rec.data()) != 0 ||
        (n = libRecvOne(buf, sizeof buf)) <= 0)
        return false;
    *us = usSince(t);
    g_fig.roundTripEchoes = g_fig.roundTripEchoes && echoOf(rec, buf, n);
    return true;
}

// One round trip of the QuickFIX initiator: false when no echo came.
bool quickFixRoundTrip(World *w, int i, double *us)
{
    FIX::Message m = qfMessage(i);
    long want;
    {
        std::lock_guard<std::mutex> g(w->qf.mu);
        want = w->qf.received + 1;
    }
    Clock::time_point t = Clock::now();
    FIX::Session::sendToTarget(m, w->qf.session);
    if (!w->qf.waitReceived(want))
        return false;
    *us = usSince(t);
    return true;
}

void RoundTrips(benchmark::State &state)
{
    World *w = world();
    if (!w->lib) {
        cannotGoOn(state, w->error);
        return;
    }
    korzbench::LibraryFlush flush(w->dir);
    if (!flush.ok()) {
        cannotGoOn(state, "cannot write a file in the store's folder");
        return;
    }
    std::vector<double> lib, qf, flushes, pairs;
    for (auto _ : state) {
        for (int i = 0; i < kRoundTrips; ++i) {
            double us = 0;
            if (!quickFixRoundTrip(w, i, &us)) {
                cannotGoOn(state, "no echo for QuickFIX");
                return;
            }
            qf.push_back(us);
            if (!libraryRoundTrip(w, i, &us)) {
                cannotGoOn(state, "the library's send or receive failed");
                return;
            }
            lib.push_back(us);
            const double first = flush.once(), second = flush.once();
            if (first < 0 || second < 0) {
                cannotGoOn(state, "write or flush failed");
                return;
            }
            flushes.push_back(first);
            flushes.push_back(second);
            pairs.push_back(first + second);
        }
    }
    g_fig.libRoundTrip = median(lib);
    g_fig.qfRoundTrip = median(qf);
    g_fig.flush = median(flushes);
    g_fig.flushPair = median(pairs);
    g_fig.tmpfs = flush.onTmpfs();
    state.counters["library_us"] = g_fig.libRoundTrip;
    state.counters["quickfix_us"] = g_fig.qfRoundTrip;
    state.counters["flush_us"] = g_fig.flush;
}

void LibraryBurst(benchmark::State &state)
{
    World *w = world();
    if (!w->lib) {
        cannotGoOn(state, w->error);
        return;
    }
    std::vector<std::string> recs;
    for (int i = 0; i < kBurst; ++i)
        recs.push_back(libRecord(i));
    double seconds = 0;
    for (auto _ : state) {
        std::atomic<int> got{0};
        std::atomic<bool> failed{false};
        Clock::time_point t = Clock::now();
        // A second thread takes the echoes while the first sends: the
        // library's handle allows one sender and one receiver at a time.
        std::thread receiver([&] {
            char buf[2048];
            while (got < kBurst && !failed) {
                int n = msgCliRecv(w->lib, sizeof buf, buf);
                if (n > 0) {
                    g_fig.burstEchoes = g_fig.burstEchoes && echoOf(recs[size_t(got)], buf, n);
                    ++got;
                } else if (n < 0)
                    failed = true;
            }
        });
        for (int i = 0; i < kBurst && !failed; ++i)
            if (msgCliSend(w->lib, "F21", (int)recs[i].size(), recs[i].data()) != 0)
                failed = true;
        receiver.join();
        seconds = usSince(t) / 1e6;
        if (failed) {
            cannotGoOn(state, "the library's send or receive failed");
            return;
        }
    }
    g_fig.libBurst = kBurst / seconds;
    state.counters["msg_per_s"] = g_fig.libBurst;
}

void QuickFixBurst(benchmark::State &state)
{
    World *w = world();
    if (!w->lib) {
        cannotGoOn(state, w->error);
        return;
    }
    std::vector<FIX::Message> msgs;
    for (int i = 0; i < kBurst; ++i)
        msgs.push_back(qfMessage(i));
    double seconds = 0;
    for (auto _ : state) {
        long want;
        {
            std::lock_guard<std::mutex> g(w->qf.mu);
            want = w->qf.received + kBurst;
        }
        Clock::time_point t = Clock::now();
        for (FIX::Message &m : msgs)
            FIX::Session::sendToTarget(m, w->qf.session);
        if (!w->qf.waitReceived(want)) {
            cannotGoOn(state, "QuickFIX's echoes did not all come");
            return;
        }
        seconds = usSince(t) / 1e6;
    }
    g_fig.qfBurst = kBurst / seconds;
    state.counters["msg_per_s"] = g_fig.qfBurst;
}

} // namespace

BENCHMARK(guarded<RoundTrips>)->Name("RoundTrips")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<QuickFixBurst>)
    ->Name("QuickFixBurst")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(guarded<LibraryBurst>)
    ->Name("LibraryBurst")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The library opens no session near local midnight, and QuickFIX's
    // session day (UseLocalTime) ends there: both run in the noon zone.
    korztest::NoonTimeZone noon;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return korzbench::verdictStatus();
    const bool measured = korzbench::runBenchmarks();
    const Figures &f = g_fig;
    printf("\nthe engines set up and ran to the end%s%s (check: %s)\n",
           f.failure.empty() ? "" : ": ", f.failure.c_str(), korzbench::check(f.failure.empty()));
    if (!measured)
        return korzbench::verdictStatus();
    if (f.libRoundTrip > 0 && f.qfRoundTrip > 0) {
        double goal = 2 * f.qfRoundTrip + f.flushPair;
        printf("round trip: library %.0f us, QuickFIX %.0f us (%.2fx); a library flush (%s; %s) "
               "%.0f us, two in a row %.0f us;\n  goal 2 x QuickFIX + two flushes = %.0f us: %s\n",
               f.libRoundTrip, f.qfRoundTrip, f.libRoundTrip / f.qfRoundTrip,
               korzbench::LibraryFlush::what(),
               f.tmpfs ? "on a tmpfs, where it costs nothing" : "on disk", f.flush, f.flushPair,
               goal, korzbench::goal(f.libRoundTrip <= goal));
    }
    if (f.libRoundTrip > 0)
        printf("  the library's echoes of the round trips, each the record it sent (check: %s)\n",
               korzbench::check(f.roundTripEchoes));
    if (f.libBurst > 0 && f.qfBurst > 0)
        printf("burst of %d: library %.0f msg/s, QuickFIX %.0f msg/s (%.2fx); goal 1.0x: %s\n",
               kBurst, f.libBurst, f.qfBurst, f.libBurst / f.qfBurst,
               korzbench::goal(f.libBurst >= f.qfBurst));
    if (f.libBurst > 0)
        printf("  the library's echoes of the burst, each the record it sent, in order (check: "
               "%s)\n",
               korzbench::check(f.burstEchoes));
    delete world();
    return korzbench::verdictStatus();
}
