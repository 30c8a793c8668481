#pragma once
// A bench's size taken from the environment, and the median it reports.
#include <algorithm>
#include <stdlib.h>
#include <vector>

namespace korzbench
{

// A positive whole number from the variable, else the fallback.
inline int envInt(const char *name, int fallback)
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
