// How a bench ends (bench/Verdict.h) and what the smoke step makes of it
// (scripts/bench_smoke.sh), on the stub bench run under the name of each way
// a bench can end.
#include "BenchRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{

using benchtest::Ran;

// A folder with the stub bench linked under each name given.
class StubBenches
{
  public:
    // Each link points at the stub bench, which chooses how it ends from the last part of its own
    // path. A failed link is reported for that name, and the rest are still made.
    explicit StubBenches(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            EXPECT_EQ(symlink(KORZ_STUB_BENCH, path(name).c_str()), 0) << name;
    }
    std::string path(const std::string &name) const { return dir_ / name; }
    const std::string &dir() const { return dir_.path(); }

  private:
    uttest::TempDir dir_;
};

// The same stub is run at full size and at smoke size. A missed goal fails only the full size; a
// failed check or a run that measured nothing fails both sizes.
TEST(BenchVerdict, EachWayOfEndingGivesItsStatusAndVerdictAtEitherSize)
{
    struct Case {
        const char *bench;
        const char *settings; // of the environment, and the bench's arguments
        int status;
        const char *verdict;
    };
    const char *passed = "bench verdict: passed";
    const Case cases[] = {
        {"bench_passes", "", 0, passed},
        {"bench_passes", "KORZ_BENCH_SMOKE=1", 0, passed},
        // A goal of size or speed counts at full size only.
        {"bench_misses_a_goal", "", 1, "bench verdict: FAILED: a goal was missed"},
        {"bench_misses_a_goal", "KORZ_BENCH_SMOKE=1", 0, passed},
        // What must happen counts at every size.
        {"bench_fails_a_check", "", 1, "bench verdict: FAILED: a check failed"},
        {"bench_fails_a_check", "KORZ_BENCH_SMOKE=1", 1, "bench verdict: FAILED: a check failed"},
        {"bench_passes", "KORZ_BENCH_SMOKE=1 KORZ_BENCH_FAIL_CHECKS=1", 1,
         "bench verdict: FAILED: a check failed"},
        {"bench_fails_a_case", "KORZ_BENCH_SMOKE=1", 1,
         "bench verdict: FAILED: it measured nothing, a case failed"},
        {"bench_measures_nothing", "", 1, "bench verdict: FAILED: it measured nothing"},
        {"bench_measures_nothing", "KORZ_BENCH_SMOKE=1", 1,
         "bench verdict: FAILED: it measured nothing"},
        {"bench_passes", "--benchmark_filter=^$", 1, "bench verdict: FAILED: it measured nothing"},
    };
    StubBenches stubs({"bench_passes", "bench_misses_a_goal", "bench_fails_a_check",
                       "bench_fails_a_case", "bench_measures_nothing"});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bench) + " " + c.settings);
        const std::string settings = c.settings;
        // Settings that begin with "--" go after the program as its arguments; all others go
        // before it as settings of the environment. "^$" matches no case, so nothing is measured.
        const bool argument = settings.compare(0, 2, "--") == 0;
        const Ran ran = benchtest::run((argument ? "" : settings) + " " + stubs.path(c.bench) +
                                           " " + (argument ? settings : ""),
                                       stubs.dir());
        // The bench's output is shown with any failed check.
        EXPECT_EQ(ran.status, c.status) << ran.output;
        EXPECT_EQ(ran.verdict(), c.verdict) << ran.output;
    }
}

// The smoke step on a list of the stub benches: its status and output.
Ran smokeStep(const StubBenches &stubs, const std::vector<std::string> &listed,
              const std::string &arguments = "")
{
    // The list is written again on each call, one path a line, so each run sees only the benches
    // it names.
    std::string list;
    for (const std::string &name : listed)
        list += stubs.path(name) + "\n";
    korztest::writeFileBytes(stubs.dir() + "/benches.txt", list);
    return benchtest::run("KORZ_BENCH_LIST='" + stubs.dir() +
                              "/benches.txt' KORZ_BENCH_SMOKE_LOGS='" + stubs.dir() +
                              "/logs' '" KORZ_SOURCE_DIR "/scripts/bench_smoke.sh' " + arguments,
                          stubs.dir());
}

TEST(BenchSmokeStep, ABenchThatDoesNotPassFailsTheStepAndTheOthersStillRun)
{
    struct Case {
        const char *bench;
        const char *why; // as the step gives it
    };
    // Each reason begins with "(", so the search checks the text that follows "FAILED " directly.
    const Case cases[] = {
        {"bench_fails_a_check", "(status 1, bench verdict: FAILED: a check failed"},
        {"bench_fails_a_case",
         "(status 1, bench verdict: FAILED: it measured nothing, a case failed"},
        {"bench_measures_nothing", "(status 1, bench verdict: FAILED: it measured nothing"},
        {"bench_crashes", "(it was ended by signal 11 (SEGV), no verdict printed"},
        {"bench_prints_no_verdict", "(it printed no verdict"},
        {"bench_exits_0_after_failing", "(status 0, but verdict: FAILED: a check failed"},
        {"bench_not_built", "(it is not built: no program "},
    };
    // bench_not_built is never linked, so its path in the list names no program.
    std::vector<std::string> names{"bench_passes"};
    for (const Case &c : cases)
        if (std::string(c.bench) != "bench_not_built")
            names.push_back(c.bench);
    StubBenches stubs(names);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bench);
        // The failing bench comes first in the list, so bench_passes running shows that the step
        // goes on past a failure.
        const Ran ran = smokeStep(stubs, {c.bench, "bench_passes"});
        EXPECT_EQ(ran.status, 1) << ran.output;
        EXPECT_NE(ran.output.find(std::string("bench smoke: ") + c.bench + " FAILED " + c.why),
                  std::string::npos)
            << ran.output;
        EXPECT_NE(ran.output.find("bench smoke: bench_passes ran"), std::string::npos)
            << ran.output;
        EXPECT_NE(ran.output.find(std::string("2 benches in ")), std::string::npos);
        // The newline after the name shows it is the only bench listed as failed.
        EXPECT_NE(ran.output.find(std::string(", 1 failed: ") + c.bench + "\n"), std::string::npos)
            << ran.output;
    }
}

TEST(BenchSmokeStep, PassesWhenEveryBenchPassedAGoalMissedAtItsSizeIncluded)
{
    StubBenches stubs({"bench_passes", "bench_misses_a_goal"});
    // At smoke size a missed goal still exits 0, so the step passes.
    const Ran ran = smokeStep(stubs, {"bench_passes", "bench_misses_a_goal"});
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_NE(ran.output.find("bench smoke: bench_misses_a_goal ran"), std::string::npos)
        << ran.output;
    EXPECT_NE(ran.output.find(", 0 failed\n"), std::string::npos) << ran.output;
}

TEST(BenchSmokeStep, ABenchNamedThatTheListLacksOrNoListFailsTheStep)
{
    StubBenches stubs({"bench_passes"});
    // "bench_other" names a bench that the list lacks.
    const Ran named = smokeStep(stubs, {"bench_passes"}, "bench_other");
    EXPECT_EQ(named.status, 1) << named.output;
    EXPECT_NE(named.output.find("bench_other is not a bench of"), std::string::npos)
        << named.output;
    // none.txt is never written, so the step finds no list.
    const Ran none = benchtest::run("KORZ_BENCH_LIST='" + stubs.dir() +
                                        "/none.txt' '" KORZ_SOURCE_DIR "/scripts/bench_smoke.sh'",
                                    stubs.dir());
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("bench smoke: FAILED: no list of the build's benches"),
              std::string::npos)
        << none.output;
}

} // namespace
