#pragma once
// Fixed-width record fields: cut or blank-filled to their width.
#include <string>

namespace korztest
{

inline std::string pad(const std::string &s, size_t n)
{
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}

} // namespace korztest
