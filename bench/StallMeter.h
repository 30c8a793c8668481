#pragma once
// The event loop's longest stall while a bench runs: the longest gap between
// two ticks of a 1 ms precise timer, when it came and how much of it the
// thread spent on the CPU (a gap far longer than its CPU time was the
// machine's), and how many gaps passed 20 ms.
#include "MachineLoad.h"

#include <QObject>
#include <QTimer>
#include <chrono>

namespace korzbench
{

class StallMeter
{
  public:
    using Clock = std::chrono::steady_clock;

    StallMeter()
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { tick(); });
    }

    // Counts from start on; what came before is forgotten.
    void start(Clock::time_point start = Clock::now())
    {
        last_ = runStart_ = start;
        lastCpu_ = threadCpuNs();
        maxMs = maxAtSeconds = maxCpuMs = 0;
        ticks = longGaps = 0;
        ticker_.start(1);
    }
    void stop() { ticker_.stop(); }

    double maxMs = 0, maxAtSeconds = 0, maxCpuMs = 0;
    long ticks = 0, longGaps = 0;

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
        ++ticks;
        longGaps += gap > 20 ? 1 : 0;
        if (gap > maxMs) {
            maxMs = gap;
            maxAtSeconds = msBetween(runStart_, now) / 1000.0;
            maxCpuMs = double(cpu - lastCpu_) / 1e6;
        }
        last_ = now;
        lastCpu_ = cpu;
    }

    QTimer ticker_;
    Clock::time_point last_, runStart_;
    long long lastCpu_ = 0;
};

} // namespace korzbench
