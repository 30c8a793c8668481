#pragma once
// A bench's size taken from the environment, and the median it reports.
//
// KORZ_BENCH_SMOKE=1 (./test.sh's smoke step, scripts/bench_smoke.sh) runs a
// bench once at a small size, to show that it runs: every size a bench takes
// through envInt() is then its smoke size unless its variable is set, and a
// goal missed at that size does not fail it (Verdict.h).
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace korzbench
{

// A smoke run (KORZ_BENCH_SMOKE set, and not to 0).
inline bool smokeRun()
{
    const char *v = getenv("KORZ_BENCH_SMOKE");
    return v && *v && strcmp(v, "0") != 0;
}

// A positive whole number from the variable; else the fallback, or in a
// smoke run the smoke size (by default a hundredth of the fallback, at
// least 1).
inline int envInt(const char *name, int fallback, int smoke = 0)
{
    const char *v = getenv(name);
    if (v && atoi(v) > 0)
        return atoi(v);
    if (!smokeRun())
        return fallback;
    return smoke > 0 ? smoke : std::max(1, fallback / 100);
}

// A setting that is no size (a rate, a period): the same in a smoke run.
inline int envSetting(const char *name, int fallback)
{
    const char *v = getenv(name);
    return v && atoi(v) > 0 ? atoi(v) : fallback;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace korzbench
