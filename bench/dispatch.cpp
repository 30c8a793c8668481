// korzgw to the client's record dispatch: a korzgw on a free loopback port
// pushes a burst of records as fast as it can (its control command "burst")
// to a client logged in with the real main window, the library and the
// polling thread. Measured in one run: the records a second that reach the
// main window's dispatch, the longest stall of the event loop meanwhile (the
// longest gap between two ticks of a 1 ms timer, with the events it was spent
// on, and the most CPU time the thread spent between two ticks, the stall of
// the code's own whatever the machine's load), and how long a line queued
// for sending every 10 ms during the burst waits until the polling thread
// hands it to the library. Every record also goes to the message log window:
// argument 0 with the window minimised (as after the login), 1 with it on
// screen (as after a notice), 2 on screen already holding the lines of a long
// day (logged while it was minimised), with the memory they take.
//
// Case 3 is a dealer's busy second: the log on screen, korzgw sending at a
// steady rate (20,000 records a second, in bursts every 25 ms) for seconds,
// with TZ unset as on a dealer's machine (the zone is then /etc/localtime,
// which glibc may read again on every conversion to local time). The client
// keeps up when its last record reaches the dispatch soon after korzgw sent
// it, and when the main thread needs less than one core for the rate (its
// CPU time a record).
//
// Those run on the offscreen platform, where nothing costs what a display
// server costs. KorzgwToDispatchOnX runs cases 0, 1 and 3 again on a real X
// server: an Xvfb of its own on a free display, the bench itself run there
// with Qt's xcb platform, in a process of its own (a process has one
// platform); its figures stand beside the offscreen ones of the same run.
//
//   build/bin/bench_dispatch      KORZ_BENCH_RECORDS (default 10000)
//                                 KORZ_BENCH_LOG_LINES (default 300000)
//                                 KORZ_BENCH_RATE (records a second, default 20000)
//                                 KORZ_BENCH_SECONDS (of case 3, default 5)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BenchGateway.h"
#include "BenchSettings.h"
#include "GatewayFixture.h"
#include "MachineLoad.h"
#include "MainWindowDriving.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "StallMeter.h"
#include "Verdict.h"
#include "core/main/TfrmMain.h"
#include "core/session/LibraryMsgConnection.h"
#include "core/session/TFIXMSG.h"
#include "core/windows/TSystemLog.h"
#include "platform/widgets/Form.h"

namespace
{

using Clock = std::chrono::steady_clock;

const int kRecords = korzbench::envInt("KORZ_BENCH_RECORDS", 10000);
const int kLogLines = korzbench::envInt("KORZ_BENCH_LOG_LINES", 300000);
// Case 3: a burst of kRate / (1000 / kPacePeriodMs) records every period.
const int kRate = korzbench::envSetting("KORZ_BENCH_RATE", 20000);
const int kPacedSeconds = korzbench::envSetting("KORZ_BENCH_SECONDS", 5);
const int kPacePeriodMs = 25;
const int kPerPace = std::max(1, kRate *kPacePeriodMs / 1000);
const int kPaces = korzbench::smokeRun() ? 4 : kPacedSeconds * 1000 / kPacePeriodMs;
// The paced case's goals: the last record handled within this of korzgw's
// last send, and the main thread's CPU a record within one core's share.
const double kBehindGoalMs = 250;
const double kCpuGoalUs = 1e6 / kRate;
const int kPaced = 3;

// The record of the burst (nothing in the client answers it) and the line
// queued during it (korzgw ignores it).
const char *const kBurstRecord = "0598000000000930000000";
const std::string kProbeLine = std::string("02") + "0598" + "00000000" + "093000" + "0000";

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The library's message channel, with the time at which the polling thread
// hands each probe line to it.
class TimedConnection : public korz::MsgConnection
{
  public:
    explicit TimedConnection(std::shared_ptr<korz::MsgConnection> inner) : inner_(std::move(inner))
    {
    }
    int send(const std::string &name, const std::string &line) override
    {
        if (line == kProbeLine) {
            std::lock_guard<std::mutex> g(mu);
            handed.push_back(Clock::now());
        }
        return inner_->send(name, line);
    }
    int recv(int size, std::string &out) override { return inner_->recv(size, out); }
    int disconnect() override { return inner_->disconnect(); }

    std::mutex mu;
    std::vector<Clock::time_point> handed;

  private:
    std::shared_ptr<korz::MsgConnection> inner_;
};

using korztest::waitFor;

struct Figures {
    double recordsPerSecond = 0, pushSeconds = 0, maxStallMs = 0;
    double lineWaitMedianMs = 0, lineWaitMaxMs = 0;
    int lines = 0;
    bool inOrder = false;
    double fillSeconds = 0, bytesPerLogLine = 0;
    // The paced case: how long after korzgw's last send the last record
    // came, the main thread's CPU time a record, and whether TZ was unset.
    double behindMs = 0, mainCpuUsPerRecord = 0;
    bool zoneUnset = false;
    // The longest stall's CPU time and what it was spent on, and the most
    // CPU time of any gap.
    double maxStallCpuMs = 0, mostCpuMs = 0;
    std::string longestGap;
} g_fig[4], g_figOnX[4];

// While one lives TZ is unset, as on a dealer's machine, unless local time
// is then near midnight, where the library ends its sessions: the bench
// keeps its noon then and says so.
class MachineTimeZone
{
  public:
    MachineTimeZone()
    {
        const char *tz = getenv("TZ");
        if (!tz)
            return;
        const std::string before = tz;
        unsetenv("TZ");
        tzset();
        const time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        const int second = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
        if (second > 30 * 60 && second < 86400 - 30 * 60) {
            old_ = before;
            held_ = true;
            return;
        }
        setenv("TZ", before.c_str(), 1);
        tzset();
    }
    ~MachineTimeZone()
    {
        if (!held_)
            return;
        setenv("TZ", old_.c_str(), 1);
        tzset();
    }
    bool unset() const { return getenv("TZ") == nullptr; }
    MachineTimeZone(const MachineTimeZone &) = delete;
    MachineTimeZone &operator=(const MachineTimeZone &) = delete;

  private:
    bool held_ = false;
    std::string old_;
};

// The variable that makes a run the X server's: its figures go to that file.
const char *const kFiguresTo = "KORZ_BENCH_DISPATCH_FIGURES";

void KorzgwToDispatch(benchmark::State &state)
{
    korzbench::BenchGateway bench;
    if (!bench.started(state))
        return;
    korztest::ProgramFolder &program = bench.program;
    korztest::Gateway &gateway = bench.gateway;
    auto main = std::make_unique<korz::TfrmMain>(program.folders);
    main->LoginSendDelayMs = 0;
    std::shared_ptr<TimedConnection> timed;
    main->FixMsg->Connector = [&timed](const korz::MsgConnectSettings &s, int &code) {
        std::shared_ptr<korz::MsgConnection> c = korz::libraryMsgConnector(s, code);
        if (!c)
            return c;
        timed = std::make_shared<TimedConnection>(c);
        return std::static_pointer_cast<korz::MsgConnection>(timed);
    };
    main->Show();
    QCoreApplication::sendPostedEvents();
    if (!korztest::sendLogin()) {
        state.SkipWithError("no login window");
        return;
    }
    if (!waitFor([&] { return main->LoginState == 3; }, 30000) || !timed) {
        state.SkipWithError("the login did not complete");
        main->DisconnectFix();
        return;
    }
    // What the login still brings (files, answers) settles first.
    waitFor([] { return false; }, 1000);

    // The message log window, which shows every record: minimised as after
    // the login, or on screen as after a notice, then also holding a long
    // day's lines.
    const bool logShown = state.range(0) != 0;
    const bool paced = state.range(0) == kPaced;
    Figures &fig = g_fig[state.range(0)];
    if (state.range(0) == 2 && korz::SystemLog) {
        const long beforeKb = korzbench::statusKb(getpid(), "VmRSS");
        const Clock::time_point fillStart = Clock::now();
        // A run logs its lines from events of their own: what a line leaves
        // for the event loop is done before the memory is read.
        for (int i = 0; i < kLogLines; ++i) {
            korz::SystemLog->AddLog(std::string("Rec:") + kBurstRecord + " #" + std::to_string(i),
                                    0);
            if (i % 1000 == 999)
                QCoreApplication::processEvents();
        }
        fig.fillSeconds = msBetween(fillStart, Clock::now()) / 1000.0;
        fig.bytesPerLogLine =
            double(korzbench::statusKb(getpid(), "VmRSS") - beforeKb) * 1024.0 / kLogLines;
    }
    if (logShown && korz::SystemLog) {
        korz::SystemLog->Show();
        korz::SystemLog->setWindowState(korz::Form::State::Normal);
        waitFor([] { return false; }, 300);
    }
    // Each burst numbers its records from 1.
    const int perBurst = paced ? kPerPace : kRecords;
    const int bursts = paced ? kPaces : 1;
    const int records = perBurst * bursts;
    int arrived = 0;
    int expected = 1;
    bool inOrder = true;
    Clock::time_point last;
    korz::TNotifyReceiveData dispatch = main->FixMsg->OnReceiveData;
    main->FixMsg->OnReceiveData = [&](const std::string &line) {
        if (line.size() >= 14 && line.compare(2, 4, "0598") == 0) {
            inOrder = inOrder && std::atoi(line.substr(6, 8).c_str()) == expected;
            expected = expected % perBurst + 1;
            ++arrived;
            last = Clock::now();
        }
        dispatch(line);
    };
    std::unique_ptr<MachineTimeZone> machineZone;
    if (paced)
        machineZone = std::make_unique<MachineTimeZone>();
    fig.zoneUnset = machineZone && machineZone->unset();

    korzbench::StallMeter stalls;
    std::vector<Clock::time_point> queuedAt;
    QTimer prober;
    QObject::connect(&prober, &QTimer::timeout, [&] {
        queuedAt.push_back(Clock::now());
        main->FixMsg->Send(kProbeLine);
    });

    for (auto _ : state) {
        std::atomic<bool> pushed{false};
        std::string answer;
        Clock::time_point start = Clock::now(), pushEnd;
        const long long cpuStart = korzbench::threadCpuNs();
        stalls.start(start);
        prober.start(10);
        // korzgw's command returns when it has pushed them all: it runs off
        // the event loop, which goes on meanwhile. Paced, a burst starts
        // every period from the start, whatever the one before took.
        std::thread push([&] {
            Clock::time_point next = Clock::now();
            for (int i = 0; i < bursts; ++i) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(kPacePeriodMs);
                answer = gateway.gw.command("burst dealer1 " + std::to_string(perBurst) + " " +
                                            kBurstRecord);
                if (answer.compare(0, 2, "OK") != 0)
                    break;
            }
            pushEnd = Clock::now();
            pushed = true;
        });
        bool all = waitFor([&] { return arrived >= records && pushed; }, 120000);
        const long long cpuNs = korzbench::threadCpuNs() - cpuStart;
        prober.stop();
        // The last probes leave too.
        waitFor(
            [&] {
                std::lock_guard<std::mutex> g(timed->mu);
                return timed->handed.size() >= queuedAt.size();
            },
            2000);
        stalls.stop();
        push.join();
        if (!all || answer.compare(0, 2, "OK") != 0) {
            state.SkipWithError(("the burst did not arrive whole: " + std::to_string(arrived) +
                                 " records, korzgw said " + answer)
                                    .c_str());
            break;
        }
        fig.recordsPerSecond = arrived / (msBetween(start, last) / 1000.0);
        fig.pushSeconds = msBetween(start, pushEnd) / 1000.0;
        fig.behindMs = std::max(0.0, msBetween(pushEnd, last));
        fig.mainCpuUsPerRecord = cpuNs / 1000.0 / arrived;
    }
    machineZone.reset();
    fig.maxStallMs = stalls.maxMs;
    fig.maxStallCpuMs = stalls.maxCpuMs;
    fig.mostCpuMs = stalls.mostCpuMs;
    fig.longestGap = stalls.longestGapText();
    fig.inOrder = inOrder;
    std::vector<double> waits;
    {
        std::lock_guard<std::mutex> g(timed->mu);
        for (size_t i = 0; i < queuedAt.size() && i < timed->handed.size(); ++i)
            waits.push_back(msBetween(queuedAt[i], timed->handed[i]));
    }
    std::sort(waits.begin(), waits.end());
    fig.lines = (int)waits.size();
    if (!waits.empty()) {
        fig.lineWaitMedianMs = waits[waits.size() / 2];
        fig.lineWaitMaxMs = waits.back();
    }
    state.counters["records_per_s"] = fig.recordsPerSecond;
    state.counters["max_stall_ms"] = fig.maxStallMs;
    state.counters["line_wait_max_ms"] = fig.lineWaitMaxMs;
    state.counters["main_cpu_us_per_record"] = fig.mainCpuUsPerRecord;
    main->FixMsg->OnReceiveData = dispatch;
    main->DisconnectFix();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

extern "C" char **environ;

// A program started with posix_spawnp; its id, or -1.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env,
            const posix_spawn_file_actions_t *actions)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// An Xvfb on a free display, for as long as this lives.
class VirtualDisplay
{
  public:
    VirtualDisplay()
    {
        int ready[2];
        if (pipe(ready) != 0) {
            error_ = "no pipe";
            return;
        }
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e)
            env.push_back(*e);
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                      "-nolisten", "tcp", "-noreset"},
                     env, nullptr);
        ::close(ready[1]);
        // Xvfb writes its display's number once it takes connections.
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (pid_ < 0 || number.empty() || c != '\n')
            error_ = "Xvfb did not start (the package xvfb, scripts/packages.sh)";
        else
            display_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    const std::string &display() const { return display_; }
    const std::string &error() const { return error_; }

  private:
    pid_t pid_ = -1;
    std::string display_, error_;
};

// The same bench in a process of its own on an X server, running the case
// of the argument alone; what it prints goes to standard error.
void KorzgwToDispatchOnX(benchmark::State &state)
{
    const int n = int(state.range(0));
    VirtualDisplay x;
    if (!x.error().empty()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    const char *dir = getenv("TMPDIR");
    std::string figures = std::string(dir && *dir ? dir : "/tmp") + "/korz-dispatch-XXXXXX";
    const int fd = mkstemp(figures.data());
    if (fd < 0) {
        state.SkipWithError("no file for the figures");
        return;
    }
    ::close(fd);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("DISPLAY=" + x.display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string(kFiguresTo) + "=" + figures);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    self[len > 0 ? len : 0] = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    int status = -1;
    for (auto _ : state) {
        const pid_t pid =
            spawn({self, "--benchmark_filter=^KorzgwToDispatch/" + std::to_string(n) + "/"}, env,
                  &actions);
        if (pid > 0)
            waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    Figures &fig = g_figOnX[n];
    FILE *f = fopen(figures.c_str(), "r");
    int inOrder = 0;
    int zoneUnset = 0;
    const bool read =
        f && fscanf(f, "%lf %lf %lf %lf %lf %d %d %lf %lf %d %lf %lf ", &fig.recordsPerSecond,
                    &fig.pushSeconds, &fig.maxStallMs, &fig.lineWaitMedianMs, &fig.lineWaitMaxMs,
                    &fig.lines, &inOrder, &fig.behindMs, &fig.mainCpuUsPerRecord, &zoneUnset,
                    &fig.maxStallCpuMs, &fig.mostCpuMs) == 12;
    // Then what the longest stall was spent on, the rest of the file.
    char gap[1024];
    if (read && fgets(gap, sizeof gap, f)) {
        fig.longestGap = gap;
        while (!fig.longestGap.empty() && fig.longestGap.back() == '\n')
            fig.longestGap.pop_back();
    }
    if (f)
        fclose(f);
    unlink(figures.c_str());
    fig.inOrder = inOrder != 0;
    fig.zoneUnset = zoneUnset != 0;
    if (status != 0 || !read) {
        fig = Figures();
        state.SkipWithError(("the run on " + x.display() + " ended with status " +
                             std::to_string(status) + (read ? "" : ", without figures"))
                                .c_str());
        return;
    }
    state.counters["records_per_s"] = fig.recordsPerSecond;
    state.counters["max_stall_ms"] = fig.maxStallMs;
    state.counters["line_wait_max_ms"] = fig.lineWaitMaxMs;
    state.counters["main_cpu_us_per_record"] = fig.mainCpuUsPerRecord;
}

// A run on the X server: the figures of its case for the bench that
// started it.
int writeFigures(const char *to)
{
    FILE *f = fopen(to, "w");
    bool wrote = false;
    for (const Figures &fig : g_fig)
        if (f && !wrote && fig.recordsPerSecond > 0)
            wrote = fprintf(f, "%f %f %f %f %f %d %d %f %f %d %f %f\n%s\n", fig.recordsPerSecond,
                            fig.pushSeconds, fig.maxStallMs, fig.lineWaitMedianMs,
                            fig.lineWaitMaxMs, fig.lines, fig.inOrder ? 1 : 0, fig.behindMs,
                            fig.mainCpuUsPerRecord, fig.zoneUnset ? 1 : 0, fig.maxStallCpuMs,
                            fig.mostCpuMs, fig.longestGap.c_str()) > 0;
    if (f)
        fclose(f);
    return wrote ? 0 : 1;
}

void printFigures(const std::string &name, const Figures &f, bool paced)
{
    if (paced) {
        printf("\n%s: %d records from korzgw to the main window's dispatch, %d a second for "
               "%.2f s (korzgw's sends), TZ %s: %.0f records/s, in order (check: %s)\n",
               name.c_str(), kPerPace * kPaces, kRate, f.pushSeconds,
               f.zoneUnset ? "unset as on a dealer's machine" : "kept: local midnight is near",
               f.recordsPerSecond, korzbench::check(f.inOrder));
        printf("  the last record came %.0f ms after korzgw's last send (goal %.0f: %.2fx, %s)\n",
               f.behindMs, kBehindGoalMs, f.behindMs / kBehindGoalMs,
               korzbench::goal(f.behindMs <= kBehindGoalMs));
        printf("  the main thread's CPU time: %.1f us a record (goal %.0f, one core at %d a "
               "second: %.2fx, %s)\n",
               f.mainCpuUsPerRecord, kCpuGoalUs, kRate, f.mainCpuUsPerRecord / kCpuGoalUs,
               korzbench::goal(f.mainCpuUsPerRecord <= kCpuGoalUs));
    } else {
        printf("\n%s: %d records from korzgw to the main window's dispatch: %.0f records/s "
               "(goal 5000: %.2fx, %s), in order (check: %s); korzgw's push took %.2f s\n",
               name.c_str(), kRecords, f.recordsPerSecond, f.recordsPerSecond / 5000,
               korzbench::goal(f.recordsPerSecond >= 5000), korzbench::check(f.inOrder),
               f.pushSeconds);
        printf("  the main thread's CPU time: %.1f us a record\n", f.mainCpuUsPerRecord);
    }
    printf("  longest stall of the event loop: %.1f ms (goal 50: %.2fx, %s; %.1f ms of it on the "
           "CPU)\n",
           f.maxStallMs, f.maxStallMs / 50, korzbench::goal(f.maxStallMs <= 50), f.maxStallCpuMs);
    if (!f.longestGap.empty())
        printf("    spent on: %s\n", f.longestGap.c_str());
    printf("  the most CPU time between two ticks: %.1f ms (goal %.0f: %.2fx, %s)\n", f.mostCpuMs,
           korzbench::kMostCpuGoalMs, f.mostCpuMs / korzbench::kMostCpuGoalMs,
           korzbench::goal(f.mostCpuMs <= korzbench::kMostCpuGoalMs));
    printf("  a line queued during the burst reached the library after %.2f ms (median), "
           "%.2f ms (longest) of %d (goal 5: %.2fx, %s)\n",
           f.lineWaitMedianMs, f.lineWaitMaxMs, f.lines, f.lineWaitMaxMs / 5,
           korzbench::goal(f.lineWaitMaxMs <= 5));
}

} // namespace

BENCHMARK(KorzgwToDispatch)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(kPaced)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(KorzgwToDispatchOnX)
    ->Arg(0)
    ->Arg(1)
    ->Arg(kPaced)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korzbench::TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool measured = korzbench::runBenchmarks();
    if (const char *to = getenv(kFiguresTo))
        return writeFigures(to);
    if (!measured)
        return korzbench::verdictStatus();
    const std::string cases[4] = {"message log minimised", "message log on screen",
                                  "message log on screen holding " + std::to_string(kLogLines) +
                                      " lines",
                                  "message log on screen, a steady rate"};
    for (int i = 0; i < 4; ++i) {
        const Figures &f = g_fig[i];
        if (f.recordsPerSecond <= 0)
            continue;
        printFigures(cases[i], f, i == kPaced);
        if (i == 2)
            printf("  its %d lines were logged in %.2f s and hold %.0f bytes a line\n", kLogLines,
                   f.fillSeconds, f.bytesPerLogLine);
    }
    for (int i = 0; i < 4; ++i) {
        const Figures &f = g_figOnX[i];
        if (f.recordsPerSecond <= 0)
            continue;
        printFigures(cases[i] + ", on an X server (Xvfb)", f, i == kPaced);
        if (g_fig[i].recordsPerSecond > 0)
            printf("  on the X server %.2fx the records a second of the offscreen run\n",
                   f.recordsPerSecond / g_fig[i].recordsPerSecond);
    }
    return korzbench::verdictStatus();
}
