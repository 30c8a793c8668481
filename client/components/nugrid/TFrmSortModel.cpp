/*
 * Turns the three chosen sort keys into a sort spec string and applies it to the grid. FormShow
 * seeds a working order of the grid's column numbers as text, from 1 to ColCount-1, and resets the
 * keys. The setters record the dialog's choices. Confirm moves the chosen key columns to the front
 * of a copy of that order and adds direction and type characters; the new order and spec are kept
 * only when ApplySortSpec accepts the spec.
 */
#include "components/nugrid/TFrmSortModel.h"

#include "components/nugrid/TNuGrid.h"

#include <algorithm>

namespace korz
{

// The three lists are held by pointer, so they must outlive the model.
TFrmSortModel::TFrmSortModel(TNuGrid &grid, const TSortKeyList &firstKeys,
                             const TSortKeyList &secondKeys, const TSortKeyList &thirdKeys)
    : grid_(grid), lists_{&firstKeys, &secondKeys, &thirdKeys}
{
}

QString TFrmSortModel::NoKeyText()
{
    return QString::fromUtf8("無");
}

const TSortKeyList &TFrmSortModel::list(int k) const
{
    return *lists_[static_cast<size_t>(k)];
}

void TFrmSortModel::FormShow()
{
    order_.clear();
    for (int c = 1; c < grid_.ColCount(); ++c)
        order_.push_back(std::to_string(c));
    keyIndex_ = {0, 0, 0};
}

std::vector<QString> TFrmSortModel::KeyItems(int k) const
{
    std::vector<QString> items{NoKeyText()};
    for (const TSortKeyEntry &e : list(k))
        items.push_back(e.Caption);
    return items;
}

void TFrmSortModel::SetKeyIndex(int k, int index)
{
    const int count = static_cast<int>(list(k).size());
    // An index equal to count is still valid, because 0 stands for none and 1..count map to
    // entries 0..count-1; any other value falls back to none.
    keyIndex_[static_cast<size_t>(k)] = index >= 0 && index <= count ? index : 0;
}

int TFrmSortModel::keyTypeOf(int column) const
{
    // Lists are searched in key order and the first match wins; a column found in no list gives
    // type 0.
    for (int k = 0; k < 3; ++k)
        for (const TSortKeyEntry &e : list(k))
            if (e.Column == column)
                return e.KeyType;
    return 0;
}

bool TFrmSortModel::Confirm()
{
    confirmed_ = false;
    if (keyIndex_ == std::array<int, 3>{0, 0, 0})
        return false;
    std::vector<std::string> order = order_;
    std::string directions;
    // Keys are taken from third to first and each is rotated to the front, so the first key ends
    // up in front. Example: order 1..5, first key column 4, no second key, third key column 2; the
    // third key gives 2,1,3,4,5 and the first then gives 4,2,1,3,5.
    for (int k = 2; k >= 0; --k) {
        const int index = keyIndex_[static_cast<size_t>(k)];
        if (index > 0) {
            const int column = list(k)[static_cast<size_t>(index - 1)].Column;
            auto it = std::find(order.begin(), order.end(), std::to_string(column));
            // A key column that is not a data column of the grid cannot be
            // written into the sort keys.
            if (it == order.end())
                return false;
            std::rotate(order.begin(), it, it + 1);
        }
        // Every key adds a direction character, whether chosen or not, inserted at the front so
        // the string reads first key first: first ascending, second and third descending gives
        // "011".
        directions.insert(directions.begin(), Ascending(k) ? '0' : '1');
    }
    std::string types;
    // Types are taken from the first three entries of the new order and inserted at the front so
    // they read in order. Only types 0 and 1 add a character, and an order shorter than three
    // entries gives fewer characters.
    for (int i = 2; i >= 0; --i) {
        if (i >= static_cast<int>(order.size()))
            continue;
        const int type = keyTypeOf(std::stoi(order[static_cast<size_t>(i)]));
        if (type == 0 || type == 1)
            types.insert(types.begin(), static_cast<char>('0' + type));
    }
    std::string spec;
    for (const std::string &entry : order) {
        // Each column number becomes one character, and the spec is these characters, a comma, the
        // directions, then the types.
        const char ch = SortCharOfColumn(std::stoi(entry));
        if (ch == 0)
            return false; // columns past 20 have no character
        spec += ch;
    }
    spec += ',' + directions + types;
    // When the grid refuses the spec, order_ and spec_ keep their previous values.
    if (!ApplySortSpec(grid_, spec))
        return false;
    order_ = order;
    spec_ = spec;
    confirmed_ = true;
    return true;
}

} // namespace korz
