// Every bench of the build (its own list, bench/CMakeLists.txt) ends failed,
// with its verdict line, when it measured nothing and when a check of what
// must happen failed (KORZ_BENCH_FAIL_CHECKS, bench/Verdict.h). A bench that
// judged what must happen as a goal, or ended past Verdict.h, fails here.
// And none depends on the hour: each passes at the smoke size a minute before
// local midnight.
#include "BenchRun.h"
#include "NoonTimeZone.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using benchtest::Ran;

// The programs the build lists, one a line.
std::vector<std::string> benchesOfTheBuild()
{
    std::vector<std::string> programs;
    std::istringstream in(korztest::readFileBytes(KORZ_BENCH_LIST));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            programs.push_back(line);
    return programs;
}

std::string nameOf(const std::string &program)
{
    return program.substr(program.rfind('/') + 1);
}

TEST(EveryBench, TheBuildListsItsBenchesEachBuilt)
{
    if (!KORZ_BENCHES_BUILT)
        GTEST_SKIP() << "this build leaves the benches out (KORZ_BENCHES=OFF)";
    const std::vector<std::string> programs = benchesOfTheBuild();
    EXPECT_FALSE(programs.empty()) << KORZ_BENCH_LIST;
    for (const std::string &program : programs)
        EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
}

class ABench : public testing::TestWithParam<std::string>
{
  protected:
    // The bench with the settings of the environment given and its
    // arguments, its folders in a temporary one.
    Ran run(const std::string &settings, const std::string &arguments)
    {
        return benchtest::run("TMPDIR='" + dir_.path() + "' " + settings + " timeout 300 '" +
                                  GetParam() + "' " + arguments,
                              dir_.path());
    }

  private:
    uttest::TempDir dir_;
};

TEST_P(ABench, EndsFailedWithItsVerdictWhenItMeasuredNothing)
{
    const Ran ran = run("", "--benchmark_filter=^$");
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_EQ(ran.verdict(), "bench verdict: FAILED: it measured nothing") << ran.output;
}

TEST_P(ABench, EndsFailedWithItsVerdictWhenACheckFailedAtTheSmokeSize)
{
    const Ran ran = run("KORZ_BENCH_SMOKE=1 KORZ_BENCH_FAIL_CHECKS=1", "");
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_NE(ran.verdict().find("a check failed"), std::string::npos) << ran.output;
    EXPECT_EQ(ran.verdict().find("a case failed"), std::string::npos) << ran.output;
}

// The library refuses a session within ten minutes of local midnight and
// korzgw's day ends there: a bench that opens one or runs korzgw takes the
// library's clock or the noon zone (NoonTimeZone.h). The process's local time
// starts at 23:59 and runs on through midnight.
TEST_P(ABench, PassesAtTheSmokeSizeAMinuteBeforeMidnight)
{
    const std::string zone = korztest::zoneWhereLocalTimeIs("LATE", 23, 59);
    const Ran ran = run("KORZ_BENCH_SMOKE=1 TZ='" + zone + "'", "");
    EXPECT_EQ(ran.status, 0) << zone << "\n" << ran.output;
    EXPECT_EQ(ran.verdict(), "bench verdict: passed") << zone << "\n" << ran.output;
}

INSTANTIATE_TEST_SUITE_P(EveryBench, ABench, testing::ValuesIn(benchesOfTheBuild()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return nameOf(info.param);
                         });
// A build without benches lists none.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ABench);

} // namespace
