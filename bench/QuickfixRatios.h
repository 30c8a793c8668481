#pragma once
// What the benches that put the library beside QuickFIX doing the same work
// share (bench_fixcodec, bench_recordconv): their runs interleaved and
// repeated, the CPU time of every repetition kept, and a summary line per
// step with the ratio QuickFIX's time / ours and the goal met or missed.
//
// KORZ_BENCH_ITERATIONS=N runs every part exactly N times once: counted by
// callgrind, the instructions per message then do not change with the
// machine's load (scripts/bench_instructions.sh).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include "Verdict.h"
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace korzbench
{

// CPU time per iteration of every repetition (steadier than wall time on a
// shared machine); the console shows the aggregates only.
class RepetitionTimes : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::vector<Run> shown;
        for (const Run &r : runs) {
            // By the name the step was registered under and its arguments:
            // the full name also holds a fixed count of iterations.
            const benchmark::BenchmarkName &n = r.run_name;
            if (r.run_type == Run::RT_Iteration)
                ns_[n.args.empty() ? n.function_name : n.function_name + "/" + n.args].push_back(
                    r.GetAdjustedCPUTime());
            if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1)
                shown.push_back(r);
        }
        ConsoleReporter::ReportRuns(shown);
    }
    // The fastest repetition (the least disturbed by other work).
    double least(const std::string &name) const
    {
        const auto v = ns_.find(name);
        return v == ns_.end() || v->second.empty()
                   ? 0
                   : *std::min_element(v->second.begin(), v->second.end());
    }
    double median(const std::string &name) const
    {
        const auto found = ns_.find(name);
        if (found == ns_.end() || found->second.empty())
            return 0;
        std::vector<double> v = found->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }

  private:
    std::map<std::string, std::vector<double>> ns_;
};

// KORZ_BENCH_ITERATIONS, or 0 when unset (1000 in a smoke run).
inline long fixedIterations()
{
    return envInt("KORZ_BENCH_ITERATIONS", 0, 1000);
}

inline void registered(benchmark::internal::Benchmark *b)
{
    if (fixedIterations() > 0)
        b->Iterations(fixedIterations());
}

// Runs of both sides interleaved and repeated, so that a busy machine weighs
// on both alike; flags given on the command line come after these and win.
inline void initialize(int &argc, char **&argv, std::vector<char *> &args)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=9";
    static char once[] = "--benchmark_repetitions=1";
    static char minTime[] = "--benchmark_min_time=0.1";
    args.assign(argv, argv + argc);
    if (fixedIterations() > 0)
        args.insert(args.begin() + 1, once);
    else
        args.insert(args.begin() + 1, {interleave, repetitions, minTime});
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
}

// "Parse Logon  2.60x (ours 304 ns, QuickFIX 790 ns)  median 2.55x: met" for
// the goal of QuickFIX's time at least goal times ours, judged on the
// fastest repetitions; several parts are taken together (a round trip).
// False when missed; a step left out (--benchmark_filter) has no verdict.
inline bool ratioLine(const RepetitionTimes &times, const std::string &label,
                      const std::vector<std::string> &ours,
                      const std::vector<std::string> &quickfix, double goal)
{
    double o = 0, q = 0, om = 0, qm = 0;
    for (const std::string &n : ours) {
        o += times.least(n);
        om += times.median(n);
    }
    for (const std::string &n : quickfix) {
        q += times.least(n);
        qm += times.median(n);
    }
    if (o <= 0 || q <= 0) {
        printf("%-24s not run\n", label.c_str());
        return true;
    }
    const bool met = q / o >= goal;
    printf("%-24s %6.2fx (ours %5.0f ns, QuickFIX %5.0f ns)   median %6.2fx: %s\n", label.c_str(),
           q / o, o, q, om > 0 ? qm / om : 0.0, korzbench::goal(met));
    return met;
}

} // namespace korzbench
