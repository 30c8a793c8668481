#pragma once
// Sorting the data rows of a column grid by up to three keys while moving
// the key columns to the front. A sort is written as a short text:
//
//   column order "," three directions three key types     e.g. "912345678ab,100000"
//
// The column order names every data column once (1-9 as digits, 10-20 as
// "a"-"k"); the first three named columns are the keys. Directions: "0"
// ascending, "1" descending; key types: "0" text (letter case ignored), "1"
// number ("#" sorts after every number ascending, before them descending).
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace korz
{

class TNuGrid;

// One column the user may pick as a key in the sort dialog.
struct TSortKeyEntry {
    QString Caption;
    int Column = 0;
    int KeyType = 0; // 0 text, 1 number
};
using TSortKeyList = std::vector<TSortKeyEntry>;

// Sorts and rearranges the grid. Sort keys that cannot be read (a
// column character that is no column, fewer columns than the grid's data
// columns, a column the grid does not have) are refused before anything is
// written: false, and the grid is as it was.
bool ApplySortSpec(TNuGrid &grid, const std::string &spec);

// Shows the modal dialog "排序" over the window that asks (owner; closed
// meanwhile, the dialog ends as cancelled). When the user confirms a sort the
// grid is sorted and spec receives the sort as text (columns, directions,
// types); otherwise spec stays.
void ShowSortDialog(TNuGrid &grid, std::string &spec, const TSortKeyList &firstKeys,
                    const TSortKeyList &secondKeys, const TSortKeyList &thirdKeys,
                    QWidget *owner = nullptr);

// The column number of an order character (digits, "a"-"k", "A"-"K"); -1
// for any other character.
int SortColumnOfChar(char ch);
// The order character of a column number 0-20; 0 for any other number.
char SortCharOfColumn(int column);

} // namespace korz
