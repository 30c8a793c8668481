/*
 * Keeps rate-index code and name pairs in a vector sorted by code, with lookups in both directions
 * and free wrappers that answer "-999" while the global RateIndexList is null.
 */
#include "core/products/TRateIndexList.h"

#include "core/text/CoreText.h"

#include <algorithm>

namespace korz
{

TRateIndexList *RateIndexList = nullptr;

void TRateIndexList::Add(const std::string &Code, const std::string &Name)
{
    TRateIndexRec rec;
    rec.Code = trimText(Code);
    // find gives npos when there is no zero byte, so min yields 15; an earlier zero byte ends the
    // name there.
    rec.Name = Name.substr(0, std::min(Name.find('\0'), static_cast<size_t>(15)));
    // The binary search keeps items sorted by code, and a repeated code keeps the name it was
    // first added with.
    auto at =
        std::lower_bound(items.begin(), items.end(), rec.Code,
                         [](const TRateIndexRec &r, const std::string &c) { return r.Code < c; });
    if (at != items.end() && at->Code == rec.Code)
        return;
    items.insert(at, rec);
}

std::string TRateIndexList::GetRateIndexName(const std::string &Code) const
{
    if (items.empty())
        return "-999";
    // Only the argument needs trimming, because Add trimmed every stored code.
    const std::string code = trimText(Code);
    for (const TRateIndexRec &r : items)
        if (r.Code == code)
            return r.Name;
    return "-9999";
}

std::string TRateIndexList::GetRateIndexCode(const std::string &Name) const
{
    if (items.empty())
        return "-999";
    for (const TRateIndexRec &r : items)
        if (r.Name == Name)
            return r.Code;
    return "-9999";
}

std::string GetRateIndexName(const std::string &Code)
{
    return RateIndexList ? RateIndexList->GetRateIndexName(Code) : "-999";
}

std::string GetRateIndexCode(const std::string &Name)
{
    return RateIndexList ? RateIndexList->GetRateIndexCode(Name) : "-999";
}

} // namespace korz
