// A bench of nothing, for the tests of bench/Verdict.h and of the smoke step:
// it ends in the way its name says (the tests run it through links of those
// names), as a real bench ends through Verdict.h, or as a broken one would.
#include "Verdict.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace
{

std::string g_way;

bool is(const char *way)
{
    return g_way == way;
}

void Case(benchmark::State &state)
{
    if (is("bench_fails_a_case")) {
        state.SkipWithError("the stub's case failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(g_way.size());
}

} // namespace

int main(int argc, char **argv)
{
    const char *slash = strrchr(argv[0], '/');
    g_way = slash ? slash + 1 : argv[0];
    if (!is("bench_measures_nothing"))
        benchmark::RegisterBenchmark("Case", Case)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (!korzbench::runBenchmarks())
        return korzbench::verdictStatus();
    const bool failsACheck = is("bench_fails_a_check") || is("bench_exits_0_after_failing");
    printf("\nwhat the case must do (check: %s)\n", korzbench::check(!failsACheck));
    printf("its speed (goal: %s)\n", korzbench::goal(!is("bench_misses_a_goal")));
    fflush(stdout);
    if (is("bench_crashes")) {
        // As a bench crashes, whatever handler a sanitizer set.
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
    }
    if (is("bench_prints_no_verdict"))
        return 0;
    const int status = korzbench::verdictStatus();
    return is("bench_exits_0_after_failing") ? 0 : status;
}
