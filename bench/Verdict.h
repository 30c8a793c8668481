#pragma once
// What every bench judges, and how it ends: the one place for both.
//
// A bench judges two kinds of things, each on a line of its summary:
//   - a goal, a size or a speed it aims at: goal(met), "met" or "missed".
//     At a smoke run's size (BenchSettings.h) the goals mean nothing: a
//     missed goal fails the bench at full size only;
//   - a check, what must happen at every size (the session ended, every
//     deal shown, the board as korzgw's book): check(held), "held" or
//     "FAILED". A failed check fails the bench at every size.
// A case that could not run or measure (benchmark's SkipWithError, counted
// by runBenchmarks()) fails it at every size too, and so does a bench that
// measured nothing (no case ran through, e.g. a filter that matches none).
// Every bench ends with verdictStatus(), which prints its verdict line,
// "bench verdict: passed ..." or "bench verdict: FAILED ...", at every size,
// and gives the exit status; the smoke step (scripts/bench_smoke.sh) reads
// that line.
//
// KORZ_BENCH_FAIL_CHECKS=1 fails every check, as though what it checks had
// not happened: the tests run each bench so, to see that a failed check
// fails it.
#include "BenchSettings.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace korzbench
{

struct Tally {
    int measured = 0, failedCases = 0;
    int goalsMet = 0, goalsMissed = 0;
    int checksHeld = 0, checksFailed = 0;
};

inline Tally &tally()
{
    static Tally t;
    return t;
}

inline bool checksFailOnPurpose()
{
    const char *v = getenv("KORZ_BENCH_FAIL_CHECKS");
    return v && *v && strcmp(v, "0") != 0;
}

// A goal of size or speed: "met" or "missed".
inline const char *goal(bool met)
{
    ++(met ? tally().goalsMet : tally().goalsMissed);
    return met ? "met" : "missed";
}

// A check of what must happen at every size; what it held, as counted.
inline bool holds(bool held)
{
    held = held && !checksFailOnPurpose();
    ++(held ? tally().checksHeld : tally().checksFailed);
    return held;
}

// A check's outcome as a summary says it.
inline const char *checkWord(bool held)
{
    return held ? "held" : "FAILED";
}

// A check counted, as its summary says it: "held" or "FAILED".
inline const char *check(bool held)
{
    return checkWord(holds(held));
}

// A case that could not measure what the summary needs, found after the run
// (its figures missing): a failed case.
inline void caseFailed()
{
    ++tally().failedCases;
}

// The display reporter's runs go on to it; a case that ended in an error is
// a failed case, one that ran through is measured (once, whatever its
// repetitions).
class CaseCounter : public benchmark::BenchmarkReporter
{
  public:
    explicit CaseCounter(benchmark::BenchmarkReporter &shown) : shown_(shown) {}
    bool ReportContext(const Context &context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                caseFailed();
            else if (r.run_type == Run::RT_Iteration && r.repetition_index <= 0)
                ++tally().measured;
        }
        shown_.ReportRuns(runs);
    }
    void Finalize() override { shown_.Finalize(); }

  private:
    benchmark::BenchmarkReporter &shown_;
};

// benchmark::RunSpecifiedBenchmarks() on the reporter given (else the one
// the flags choose), the cases counted. False when no case was measured:
// the bench then has no figures to sum up and ends with verdictStatus().
inline bool runBenchmarks(benchmark::BenchmarkReporter *shown = nullptr)
{
    CaseCounter counter(shown ? *shown : *benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&counter);
    return tally().measured > 0;
}

// The verdict line, printed, and the bench's exit status: 1 when it
// measured nothing, a case failed, a check failed, or a goal was missed
// outside a smoke run; else 0.
inline int verdictStatus()
{
    const Tally &t = tally();
    const bool goalsJudged = !smokeRun();
    std::string why;
    auto because = [&why](bool fails, const char *what) {
        if (fails)
            why += (why.empty() ? ": " : ", ") + std::string(what);
    };
    because(t.measured == 0, "it measured nothing");
    because(t.failedCases > 0, "a case failed");
    because(t.checksFailed > 0, "a check failed");
    because(goalsJudged && t.goalsMissed > 0, "a goal was missed");
    printf("\nbench verdict: %s%s (cases: %d measured, %d failed; checks: %d held, %d failed; "
           "goals: %d met, %d missed%s)%s\n",
           why.empty() ? "passed" : "FAILED", why.c_str(), t.measured, t.failedCases, t.checksHeld,
           t.checksFailed, t.goalsMet, t.goalsMissed,
           goalsJudged ? "" : ", not judged at a smoke run's size",
           checksFailOnPurpose() ? " KORZ_BENCH_FAIL_CHECKS: every check failed on purpose" : "");
    fflush(stdout);
    return why.empty() ? 0 : 1;
}

} // namespace korzbench
