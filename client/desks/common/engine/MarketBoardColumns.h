#pragma once
// The market board's column visibility: which price columns are shown, the
// signed visibility counter of each column group and the state of the
// group's caption button, and the visibility text of Group.ini.
//
// Each group's caption button counts as ColumnSetButton says; a click hides
// all of an up button's columns or shows all of a down one's.
#include "desks/common/engine/ColumnSetButton.h"
#include "desks/common/engine/MarketBoardProfile.h"

#include <string>
#include <vector>

namespace korz
{

class MarketBoardColumns
{
  public:
    explicit MarketBoardColumns(const MarketBoardProfile &profile);

    bool IsColumnVisible(int col) const;
    int ColumnWidth(int col) const; // -1 hidden
    // Shows or hides a price column and counts it; false for a fixed column.
    bool SetColumnVisible(int col, bool visible);
    int counter(int group) const;
    int tag(int group) const;
    // "隱藏" or "顯示" and the group's name (UTF-8).
    std::string hint(int group) const;

    // "T,F,..." of every column; the fixed ones "T".
    std::string visibilityText() const;
    // The stored text: a flag per column ("T" shown, anything else hidden, a
    // missing one shown), each applied with SetColumnVisible; an empty text
    // or one of the profile's legacy length shows every column.
    void applyVisibilityText(const std::string &text);

  private:
    void settle();

    const MarketBoardProfile &profile_;
    std::vector<bool> visible_;
    std::vector<ColumnSetButton> buttons_;
};

} // namespace korz
