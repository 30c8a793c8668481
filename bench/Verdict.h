#pragma once
// A goal's verdict as every bench's summary prints it, "met" or "missed",
// and the bench's exit status. Each "missed" is counted here, and so is
// every case that could not run or measure (benchmark's SkipWithError,
// counted by runBenchmarks(), or failed()); every bench ends with
// verdictStatus(), so that none exits 0 after a missed goal or a failure.
// In a smoke run (BenchSettings.h) a missed goal does not count: its size
// is too small for the goals to mean anything, but a failure does.
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace korzbench
{

inline int &missedGoals()
{
    static int missed = 0;
    return missed;
}

inline int &failures()
{
    static int failed = 0;
    return failed;
}

inline const char *verdict(bool met)
{
    if (!met)
        ++missedGoals();
    return met ? "met" : "missed";
}

// The bench failed: it could not run, or measured nothing.
inline void failed()
{
    ++failures();
}

// The display reporter's runs go on to it; each one that ended in an error
// is a failure.
class FailureCounter : public benchmark::BenchmarkReporter
{
  public:
    explicit FailureCounter(benchmark::BenchmarkReporter &shown) : shown_(shown) {}
    bool ReportContext(const Context &context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.error_occurred)
                failed();
        shown_.ReportRuns(runs);
    }
    void Finalize() override { shown_.Finalize(); }

  private:
    benchmark::BenchmarkReporter &shown_;
};

// benchmark::RunSpecifiedBenchmarks() on the reporter given (else the one
// the flags choose), every case that ends in an error counted as a failure.
inline size_t runBenchmarks(benchmark::BenchmarkReporter *shown = nullptr)
{
    FailureCounter counter(shown ? *shown : *benchmark::CreateDefaultDisplayReporter());
    return benchmark::RunSpecifiedBenchmarks(&counter);
}

// The bench's exit status: 1 after a failure (or the bench's own, true),
// and after a missed goal but in a smoke run; else 0.
inline int verdictStatus(bool failedToo = false)
{
    if (failedToo || failures() > 0)
        return 1;
    return missedGoals() > 0 && !smokeRun() ? 1 : 0;
}

} // namespace korzbench
