#pragma once
// Rows of text cells sorted by up to three keys, as the grids' sort keys
// text orders them: "column order , three directions three key
// types" (e.g. "912345678ab,100000"). Directions: "0" ascending, "1"
// descending; key types: "0" text (ASCII letter case ignored), "1" number ("#"
// sorts after every number ascending, before them descending; a value that is
// no number compares as equal). Without widgets, so the windows' engines sort
// their rows the way the column grid does.
#include <array>
#include <string>
#include <vector>

namespace korz
{

struct TextRowSortKeys {
    std::array<bool, 3> descending{{false, false, false}};
    std::array<int, 3> type{{0, 0, 0}}; // 0 text, 1 number
};

// The column number of an order character (digits, "a"-"k", "A"-"K"); -1 for
// any other character.
int TextRowSortColumn(char ch);

// The directions and key types of the part after the comma. A digit other than
// "0" or "1" keeps the setting of the sort keys read before it (process
// wide, as the sort dialog's unit keeps it).
TextRowSortKeys ReadTextRowSortKeys(const std::string &afterComma);

// Sorts rows whose cells 0, 1 and 2 are the first, second and third key; rows
// with equal keys keep their order.
void SortTextRows(std::vector<std::vector<std::string>> &rows, const TextRowSortKeys &keys);

// The comparison the sort orders by, of rows whose keys are cells first to
// first + 2: < 0 when a comes before b, > 0 after, 0 equal. So a row can be
// put into rows already sorted where the sort would put it.
int CompareTextRows(const std::vector<std::string> &a, const std::vector<std::string> &b,
                    const TextRowSortKeys &keys, size_t first = 0);

} // namespace korz
