#include "components/grid/GridCellStore.h"

#include <algorithm>

namespace korz
{

namespace
{
template <typename T> void rotateEntry(std::vector<T> &v, int from, int to)
{
    int need = std::max(from, to) + 1;
    if (static_cast<int>(v.size()) <= std::min(from, to))
        return; // only empty entries would move
    if (static_cast<int>(v.size()) < need)
        v.resize(need);
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}
} // namespace

const GridCellStore::Cell *GridCellStore::find(int col, int row) const
{
    if (col < 0 || row < 0 || col >= static_cast<int>(columns_.size()))
        return nullptr;
    const Column &c = columns_[col];
    if (row >= static_cast<int>(c.size()))
        return nullptr;
    return &c[row];
}

GridCellStore::Cell *GridCellStore::cell(int col, int row)
{
    if (col < 0 || row < 0)
        return nullptr;
    if (col >= static_cast<int>(columns_.size()))
        columns_.resize(col + 1);
    Column &c = columns_[col];
    if (row >= static_cast<int>(c.size()))
        c.resize(row + 1);
    return &c[row];
}

const std::string &GridCellStore::Text(int col, int row) const
{
    static const std::string empty;
    const Cell *c = find(col, row);
    return c ? c->text : empty;
}

void GridCellStore::SetText(int col, int row, const std::string &text)
{
    if (text.empty() && !find(col, row))
        return;
    if (Cell *c = cell(col, row))
        c->text = text;
}

void *GridCellStore::Object(int col, int row) const
{
    const Cell *c = find(col, row);
    return c ? c->object : nullptr;
}

void GridCellStore::SetObject(int col, int row, void *object)
{
    if (!object && !find(col, row))
        return;
    if (Cell *c = cell(col, row))
        c->object = object;
}

void GridCellStore::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from == to)
        return;
    rotateEntry(columns_, from, to);
}

void GridCellStore::MoveRow(int from, int to)
{
    if (from < 0 || to < 0 || from == to)
        return;
    for (Column &c : columns_)
        rotateEntry(c, from, to);
}

void GridCellStore::ExchangeRows(int a, int b)
{
    if (a < 0 || b < 0 || a == b)
        return;
    int need = std::max(a, b) + 1;
    for (Column &c : columns_) {
        if (static_cast<int>(c.size()) <= std::min(a, b))
            continue;
        if (static_cast<int>(c.size()) < need)
            c.resize(need);
        std::swap(c[a], c[b]);
    }
}

void GridCellStore::ExchangeColumns(int a, int b)
{
    if (a < 0 || b < 0 || a == b || static_cast<int>(columns_.size()) <= std::min(a, b))
        return;
    if (static_cast<int>(columns_.size()) <= std::max(a, b))
        columns_.resize(std::max(a, b) + 1);
    std::swap(columns_[a], columns_[b]);
}

void GridCellStore::ClearColumn(int col)
{
    if (col >= 0 && col < static_cast<int>(columns_.size()))
        columns_[col].clear();
}

void GridCellStore::ClearRow(int row)
{
    if (row < 0)
        return;
    for (Column &c : columns_)
        if (row < static_cast<int>(c.size()))
            c[row] = Cell{};
}

void GridCellStore::Clear()
{
    columns_.clear();
}

} // namespace korz
