#include "desks/common/engine/MarketBoardColumns.h"

#include "core/text/CoreText.h"

namespace korz
{

MarketBoardColumns::MarketBoardColumns(const MarketBoardProfile &profile)
    : profile_(profile), visible_(profile.columns.size(), true),
      counters_(profile.groups.size(), 0), tags_(profile.groups.size(), 0)
{
}

bool MarketBoardColumns::IsColumnVisible(int col) const
{
    if (col < profile_.fixedColumns)
        return true;
    return col < int(visible_.size()) && visible_[size_t(col)];
}

int MarketBoardColumns::ColumnWidth(int col) const
{
    if (col < 0 || col >= int(profile_.columns.size()))
        return -1;
    return IsColumnVisible(col) ? profile_.columns[size_t(col)].width : -1;
}

bool MarketBoardColumns::SetColumnVisible(int col, bool visible)
{
    if (col < profile_.fixedColumns || col >= int(visible_.size()))
        return false;
    visible_[size_t(col)] = visible;
    settle();
    return true;
}

void MarketBoardColumns::settle()
{
    // The counter is the number of the group's columns shown, counted anew:
    // counting every show and hide let it drift (a hide of a hidden column,
    // a button's own count reset by another group's change), and the button
    // then said "隱藏" over a group that was all hidden.
    const int n = int(profile_.prices.size());
    for (size_t g = 0; g < counters_.size(); ++g) {
        const int first = profile_.groups[g].firstColumn;
        int shown = 0;
        for (int c = first; c < first + n; ++c)
            shown += IsColumnVisible(c) ? 1 : 0;
        counters_[g] = shown;
        if (shown == n)
            tags_[g] = 0;
        else if (shown == 0)
            tags_[g] = 1;
    }
}

int MarketBoardColumns::counter(int group) const
{
    return group >= 0 && group < int(counters_.size()) ? counters_[size_t(group)] : 0;
}

int MarketBoardColumns::tag(int group) const
{
    return group >= 0 && group < int(tags_.size()) ? tags_[size_t(group)] : 0;
}

std::string MarketBoardColumns::hint(int group) const
{
    if (group < 0 || group >= int(profile_.groups.size()))
        return std::string();
    return std::string(tag(group) ? "顯示" : "隱藏") + profile_.groups[size_t(group)].name;
}

std::string MarketBoardColumns::visibilityText() const
{
    std::string flags;
    for (size_t c = 0; c < profile_.columns.size(); ++c)
        flags += std::string(c ? "," : "") + (IsColumnVisible(int(c)) ? "T" : "F");
    return flags;
}

void MarketBoardColumns::applyVisibilityText(const std::string &stored)
{
    std::string flags = stored;
    if (profile_.legacyVisibilityLength > 0 && int(flags.size()) == profile_.legacyVisibilityLength)
        flags.clear();
    std::vector<std::string> parts;
    for (size_t from = 0; !flags.empty();) {
        const size_t comma = flags.find(',', from);
        parts.push_back(
            trimText(flags.substr(from, comma == std::string::npos ? comma : comma - from)));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    for (size_t c = 0; c < profile_.columns.size(); ++c)
        SetColumnVisible(int(c), c >= parts.size() || parts[c] == "T");
}

} // namespace korz
