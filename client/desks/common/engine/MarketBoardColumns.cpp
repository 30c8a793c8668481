/*
 * Tracks which board columns are shown and keeps each column group's caption button in step with
 * them. Fixed columns always count as shown, and the price columns carry a flag in visible_. Every
 * change made through SetColumnVisible calls settle, which recounts the shown price columns of
 * every group and hands that count to the group's button. visibilityText and applyVisibilityText
 * turn the flags into the stored comma text and back; applying goes through SetColumnVisible, so
 * the buttons follow.
 */
#include "desks/common/engine/MarketBoardColumns.h"

#include "core/text/CoreText.h"

namespace korz
{

// Every column starts shown, with one button per group. profile_ is a reference, so the profile
// must outlive this object.
MarketBoardColumns::MarketBoardColumns(const MarketBoardProfile &profile)
    : profile_(profile), visible_(profile.columns.size(), true), buttons_(profile.groups.size())
{
}

bool MarketBoardColumns::IsColumnVisible(int col) const
{
    // Any index below fixedColumns counts as shown, negative ones included. An index past visible_
    // counts as hidden.
    if (col < profile_.fixedColumns)
        return true;
    return col < int(visible_.size()) && visible_[size_t(col)];
}

int MarketBoardColumns::ColumnWidth(int col) const
{
    // An index off the board gives -1, the same as a hidden column.
    if (col < 0 || col >= int(profile_.columns.size()))
        return -1;
    return IsColumnVisible(col) ? profile_.columns[size_t(col)].width : -1;
}

bool MarketBoardColumns::SetColumnVisible(int col, bool visible)
{
    // A refusal returns false, which lets the engine skip refitting the window.
    if (col < profile_.fixedColumns || col >= int(visible_.size()))
        return false;
    visible_[size_t(col)] = visible;
    // Each change recounts every group, not only the group that holds col.
    settle();
    return true;
}

void MarketBoardColumns::settle()
{
    // Each group spans one column per price, starting at its firstColumn. With 3 prices and
    // firstColumn 5, columns 5 to 7 are counted; if two of them are shown, the button gets
    // count(2, 3).
    const int n = int(profile_.prices.size());
    for (size_t g = 0; g < buttons_.size(); ++g) {
        const int first = profile_.groups[g].firstColumn;
        int shown = 0;
        for (int c = first; c < first + n; ++c)
            shown += IsColumnVisible(c) ? 1 : 0;
        buttons_[g].count(shown, n);
    }
}

int MarketBoardColumns::counter(int group) const
{
    // A group index out of range gives 0, and so does tag.
    return group >= 0 && group < int(buttons_.size()) ? buttons_[size_t(group)].counter : 0;
}

int MarketBoardColumns::tag(int group) const
{
    return group >= 0 && group < int(buttons_.size()) ? buttons_[size_t(group)].Tag : 0;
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
    // With four columns, where only the third is hidden, the text is "T,T,F,T".
    for (size_t c = 0; c < profile_.columns.size(); ++c)
        flags += std::string(c ? "," : "") + (IsColumnVisible(int(c)) ? "T" : "F");
    return flags;
}

void MarketBoardColumns::applyVisibilityText(const std::string &stored)
{
    std::string flags = stored;
    // A text exactly as long as the legacy length is dropped whole, so every column is shown, as
    // for an empty text.
    if (profile_.legacyVisibilityLength > 0 && int(flags.size()) == profile_.legacyVisibilityLength)
        flags.clear();
    std::vector<std::string> parts;
    // Splits the text at commas and trims each piece. "T, F,,T" gives "T", "F", "", "T"; the empty
    // piece hides its column.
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
