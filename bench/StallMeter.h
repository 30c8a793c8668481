#pragma once
// The event loop's longest stall while a bench runs: the longest gap between
// two ticks of a 1 ms precise timer, when it came and how much of it the
// thread spent on the CPU (a gap far longer than its CPU time was the
// machine's), and how many gaps passed 20 ms. Beside it the most CPU time the
// thread spent in one gap: the longest stall of the code's own, which the
// machine's load hardly moves, where the longest gap follows the load.
//
// A bench whose application is a TimedApplication also learns what the
// longest gap was spent on: the events the loop handled in it, each timed
// (those sent from within another count with it), so a stall is profiled as
// the one pass it was, not as an average of the run.
#include "MachineLoad.h"

#include <QApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string>
#include <vector>

namespace korzbench
{

// The goal of the most CPU time between two ticks: the records' slice of the
// main window's dispatch (8 ms) and 10 ms for the repaint that follows it and
// the rest of the pass. A log that set its scroll range and relaid its bars
// once a record spent 17.5 to 24 ms so with the log on screen under a burst;
// the build before it 14 to 16.5.
constexpr double kMostCpuGoalMs = 18;

// One event of the event loop's thread as it was handled: its kind, what
// received it (a timer's receiver is the QTimer: its owner says whose), and
// its time.
struct TimedEvent {
    int type = 0;
    const char *receiver = "";
    const char *owner = "";
    double ms = 0, cpuMs = 0;
};

// The application of a bench that times each event of its thread's loop:
// the longest since reset(), and those since the stall meter last looked.
class TimedApplication : public QApplication
{
  public:
    using Clock = std::chrono::steady_clock;
    using QApplication::QApplication;

    static TimedApplication *timed() { return dynamic_cast<TimedApplication *>(instance()); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth_ > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Named before it runs: a deferred delete frees its receiver.
        TimedEvent e;
        e.type = int(event->type());
        e.receiver = receiver->metaObject()->className();
        e.owner = receiver->parent() ? receiver->parent()->metaObject()->className() : "";
        const Clock::time_point start = Clock::now();
        const long long cpu = threadCpuNs();
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        e.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        e.cpuMs = double(threadCpuNs() - cpu) / 1e6;
        if (e.ms > longestMs) {
            longestMs = e.ms;
            longestCpuMs = e.cpuMs;
        }
        if (keeping_)
            since_.push_back(e);
        return done;
    }
    void reset() { longestMs = longestCpuMs = 0; }
    double longestMs = 0, longestCpuMs = 0;

    // The events since the last take, kept only while a meter runs.
    void keep(bool on)
    {
        keeping_ = on;
        since_.clear();
    }
    void take(std::vector<TimedEvent> &into)
    {
        into.swap(since_);
        since_.clear();
    }

  private:
    int depth_ = 0;
    bool keeping_ = false;
    std::vector<TimedEvent> since_;
};

class StallMeter
{
  public:
    using Clock = std::chrono::steady_clock;

    StallMeter()
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }
    ~StallMeter() { stop(); }

    // Counts from start on; what came before is forgotten.
    void start(Clock::time_point start = Clock::now())
    {
        last_ = runStart_ = start;
        lastCpu_ = threadCpuNs();
        maxMs = maxAtSeconds = maxCpuMs = mostCpuMs = 0;
        ticks = longGaps = 0;
        longestGap.clear();
        if (TimedApplication *app = TimedApplication::timed())
            app->keep(true);
        ticker_.start(1);
    }
    void stop()
    {
        ticker_.stop();
        if (TimedApplication *app = TimedApplication::timed())
            app->keep(false);
    }

    double maxMs = 0, maxAtSeconds = 0, maxCpuMs = 0, mostCpuMs = 0;
    long ticks = 0, longGaps = 0;
    // The events handled within the longest gap (a TimedApplication's).
    std::vector<TimedEvent> longestGap;

    // What the longest gap was spent on, for a summary: its events by kind
    // and receiver, the costliest first ("12.3 ms (11.9 on the CPU) in 1
    // UpdateRequest to korz::TfrmMain"), then the other kinds together.
    std::string longestGapText(size_t shown = 4) const
    {
        if (!TimedApplication::timed())
            return "";
        struct Kind {
            TimedEvent sum;
            int count = 0;
        };
        std::vector<Kind> kinds;
        for (const TimedEvent &e : longestGap) {
            auto same = std::find_if(kinds.begin(), kinds.end(), [&](const Kind &k) {
                return k.sum.type == e.type && k.sum.receiver == e.receiver &&
                       k.sum.owner == e.owner;
            });
            if (same == kinds.end())
                same = kinds.insert(kinds.end(), Kind{{e.type, e.receiver, e.owner, 0, 0}, 0});
            same->sum.ms += e.ms;
            same->sum.cpuMs += e.cpuMs;
            ++same->count;
        }
        std::sort(kinds.begin(), kinds.end(),
                  [](const Kind &a, const Kind &b) { return a.sum.ms > b.sum.ms; });
        std::string text;
        double rest = 0;
        int restCount = 0;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const TimedEvent &e = kinds[i].sum;
            if (i >= shown) {
                rest += e.ms;
                restCount += kinds[i].count;
                continue;
            }
            const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(e.type);
            char one[256];
            snprintf(one, sizeof one, "%s%.1f ms (%.1f on the CPU) in %d %s to %s%s%s%s",
                     text.empty() ? "" : "; ", e.ms, e.cpuMs, kinds[i].count,
                     type ? type : "event", e.receiver, *e.owner ? " (of " : "", e.owner,
                     *e.owner ? ")" : "");
            text += one;
        }
        if (restCount > 0) {
            char tail[96];
            snprintf(tail, sizeof tail, "; %.1f ms in %d others", rest, restCount);
            text += tail;
        }
        return text.empty() ? "no event" : text;
    }

  private:
    static double msBetween(Clock::time_point a, Clock::time_point b)
    {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }
    void tick()
    {
        const Clock::time_point now = Clock::now();
        const long long cpu = threadCpuNs();
        const double gap = msBetween(last_, now);
        TimedApplication *app = TimedApplication::timed();
        if (app)
            app->take(gapEvents_);
        ++ticks;
        longGaps += gap > 20 ? 1 : 0;
        const double cpuMs = double(cpu - lastCpu_) / 1e6;
        mostCpuMs = std::max(mostCpuMs, cpuMs);
        if (gap > maxMs) {
            maxMs = gap;
            maxAtSeconds = msBetween(runStart_, now) / 1000.0;
            maxCpuMs = cpuMs;
            longestGap.swap(gapEvents_);
        }
        gapEvents_.clear();
        last_ = now;
        lastCpu_ = cpu;
    }

    QTimer ticker_;
    Clock::time_point last_, runStart_;
    long long lastCpu_ = 0;
    std::vector<TimedEvent> gapEvents_;
};

} // namespace korzbench
