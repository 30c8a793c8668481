// The times of the steps that bench_fixcodec and bench_recordconv hold beside
// QuickFIX's (bench/QuickfixRatios.h), found under the names the steps were
// registered with, however benchmark names their runs.
#include "QuickfixRatios.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using BenchRun = benchmark::BenchmarkReporter::Run;

// A run of the step as benchmark reports it (repeated by the flag, which
// leaves the name as it is): nsPerIteration of CPU time.
BenchRun runOf(const std::string &step, const std::string &iterations, int repetitions, int index,
               double nsPerIteration)
{
    BenchRun r;
    r.run_name.function_name = step;
    r.run_name.iterations = iterations;
    r.run_type = BenchRun::RT_Iteration;
    r.repetitions = repetitions;
    r.repetition_index = index;
    r.iterations = 1000;
    r.cpu_accumulated_time = nsPerIteration * 1000 / 1e9;
    r.real_accumulated_time = r.cpu_accumulated_time;
    return r;
}

TEST(RepetitionTimes, FindsEachStepUnderItsRegisteredNameWithItsFastestAndMedian)
{
    struct Case {
        const char *iterations; // as the full name holds a fixed count
        int repetitions;
    };
    // Repeated and interleaved (a full run), a fixed count once (a smoke run,
    // KORZ_BENCH_ITERATIONS), and both.
    const Case cases[] = {{"", 9}, {"iterations:1000", 1}, {"iterations:1000", 3}, {"", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.iterations) + " x" + std::to_string(c.repetitions));
        std::stringstream shown;
        korzbench::RepetitionTimes times;
        times.SetOutputStream(&shown);
        times.SetErrorStream(&shown);
        std::vector<BenchRun> runs;
        for (int i = 0; i < c.repetitions; ++i)
            runs.push_back(runOf("Parse/ours/Logon", c.iterations, c.repetitions, i, 300 - 10 * i));
        times.ReportRuns(runs);
        EXPECT_NEAR(times.least("Parse/ours/Logon"), 300 - 10 * (c.repetitions - 1), 1e-6);
        EXPECT_NEAR(times.median("Parse/ours/Logon"), 300 - 10 * (c.repetitions / 2), 1e-6);
        EXPECT_EQ(times.least("Parse/quickfix/Logon"), 0);
    }
}

} // namespace
