#pragma once
// Lines of the quota files as the host writes them: twelve digits per amount
// (units of 10 000 yuan), a quota and its remainder for each of the nine
// quotas, and the three characters of the result.
#include "desks/common/frame/engine/RecordKit.h"

#include <cstdio>
#include <string>
#include <vector>

namespace korztest
{

inline std::string amount12(long long units)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%012lld", units);
    return buf;
}

// The nine quota pairs; a missing remainder is the quota itself.
inline std::string quotaPairs(const std::vector<long long> &quotas,
                              const std::vector<long long> &remaining)
{
    std::string out;
    for (size_t i = 0; i < 9; ++i) {
        const long long q = i < quotas.size() ? quotas[i] : 0;
        out += amount12(q) + amount12(i < remaining.size() ? remaining[i] : q);
    }
    return out;
}

// 246 bytes: firm (4), trader number (5), ID (8), name (10), pairs, result.
inline std::string traderLine(const std::string &firm, const std::string &number,
                              const std::string &id, const std::string &name,
                              const std::vector<long long> &quotas,
                              const std::vector<long long> &remaining = {},
                              const std::string &result = " 00")
{
    return firm + number + korz::fitBig5(id, 8) + korz::fitBig5(name, 10) +
           quotaPairs(quotas, remaining) + result;
}

// 223 bytes: counterparty dealer (4), pairs, result.
inline std::string dealerLine(const std::string &dealer, const std::vector<long long> &quotas,
                              const std::vector<long long> &remaining = {},
                              const std::string &result = " 00")
{
    return dealer + quotaPairs(quotas, remaining) + result;
}

inline std::string crlfLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace korztest
