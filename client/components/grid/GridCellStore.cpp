/*
 * Stores cell texts and object pointers sparsely, each in a plane of columns holding rows, which
 * grows only when a non-empty value is written. Reads past the stored extent return an empty text
 * or null. When rows_ is set, Text reads from it by row and then column instead of from texts_.
 * Every row and column operation is applied to both planes in the same way.
 */
#include "components/grid/GridCellStore.h"

#include <algorithm>

namespace korz
{

namespace
{
// Moves one entry to a new index and shifts those in between by one, e.g. [a,b,c,d] from 1 to 3
// gives [a,c,d,b], and from 3 to 1 gives [a,d,b,c].
template <typename T> void rotateEntry(std::vector<T> &v, int from, int to)
{
    int need = std::max(from, to) + 1;
    if (static_cast<int>(v.size()) <= std::min(from, to))
        return; // only empty entries would move
    // Growing first lets an entry move past the end, where the gap fills with empty values.
    if (static_cast<int>(v.size()) < need)
        v.resize(need);
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}
} // namespace

// Never grows the plane; negative or out-of-range coordinates give null.
template <typename T> const T *GridCellStore::find(const Plane<T> &plane, int col, int row)
{
    if (col < 0 || row < 0 || col >= static_cast<int>(plane.size()))
        return nullptr;
    const std::vector<T> &c = plane[col];
    if (row >= static_cast<int>(c.size()))
        return nullptr;
    return &c[row];
}

template <typename T> T *GridCellStore::cell(Plane<T> &plane, int col, int row)
{
    if (col < 0 || row < 0)
        return nullptr;
    if (col >= static_cast<int>(plane.size()))
        plane.resize(col + 1);
    std::vector<T> &c = plane[col];
    if (row >= static_cast<int>(c.size())) {
        // When a column's capacity is exceeded it reserves the largest of the needed size,
        // rowsHint_ and double the old capacity, e.g. with rowsHint_ 10000 a write to row 5
        // reserves 10000 rows.
        const size_t need = size_t(row) + 1;
        // A title alone takes no room for the rows.
        if (need > c.capacity())
            c.reserve(std::max(
                {need, need > 1 ? size_t(std::max(rowsHint_, 0)) : need, c.capacity() * 2}));
        c.resize(need);
    }
    return &c[row];
}

template <typename T> void GridCellStore::moveRow(Plane<T> &plane, int from, int to)
{
    for (std::vector<T> &c : plane)
        rotateEntry(c, from, to);
}

template <typename T> void GridCellStore::exchangeRows(Plane<T> &plane, int a, int b)
{
    const int need = std::max(a, b) + 1;
    for (std::vector<T> &c : plane) {
        // Columns too short to hold either row are skipped, since both entries there are empty
        // anyway.
        if (static_cast<int>(c.size()) <= std::min(a, b))
            continue;
        if (static_cast<int>(c.size()) < need)
            c.resize(need);
        std::swap(c[a], c[b]);
    }
}

template <typename T> void GridCellStore::exchangeColumns(Plane<T> &plane, int a, int b)
{
    if (static_cast<int>(plane.size()) <= std::min(a, b))
        return;
    if (static_cast<int>(plane.size()) <= std::max(a, b))
        plane.resize(std::max(a, b) + 1);
    std::swap(plane[a], plane[b]);
}

template <typename T> void GridCellStore::clearRow(Plane<T> &plane, int row)
{
    // Entries are reset in place rather than erased, so the rows after them keep their indices.
    for (std::vector<T> &c : plane)
        if (row < static_cast<int>(c.size()))
            c[row] = T{};
}

const std::string &GridCellStore::Text(int col, int row) const
{
    static const std::string empty;
    if (rows_) {
        if (row < 0 || col < 0 || size_t(row) >= rows_->size())
            return empty;
        const std::vector<std::string> &r = (*rows_)[size_t(row)];
        return size_t(col) < r.size() ? r[size_t(col)] : empty;
    }
    const std::string *t = find(texts_, col, row);
    return t ? *t : empty;
}

void GridCellStore::SetText(int col, int row, const std::string &text)
{
    // Writing an empty text to an absent cell creates no room; an existing cell is overwritten
    // with the empty text and keeps its size.
    if (text.empty() && !find(texts_, col, row))
        return;
    if (std::string *t = cell(texts_, col, row))
        *t = text;
}

void *GridCellStore::Object(int col, int row) const
{
    void *const *o = find(objects_, col, row);
    return o ? *o : nullptr;
}

void GridCellStore::SetObject(int col, int row, void *object)
{
    // A null object follows the same rule as an empty text.
    if (!object && !find(objects_, col, row))
        return;
    if (void **o = cell(objects_, col, row))
        *o = object;
}

void GridCellStore::MoveColumn(int from, int to)
{
    // Negative or equal indices change nothing; the outer plane is rotated, so whole columns move.
    if (from < 0 || to < 0 || from == to)
        return;
    rotateEntry(texts_, from, to);
    rotateEntry(objects_, from, to);
}

void GridCellStore::MoveRow(int from, int to)
{
    if (from < 0 || to < 0 || from == to)
        return;
    moveRow(texts_, from, to);
    moveRow(objects_, from, to);
}

void GridCellStore::ExchangeRows(int a, int b)
{
    if (a < 0 || b < 0 || a == b)
        return;
    exchangeRows(texts_, a, b);
    exchangeRows(objects_, a, b);
}

void GridCellStore::ExchangeColumns(int a, int b)
{
    if (a < 0 || b < 0 || a == b)
        return;
    exchangeColumns(texts_, a, b);
    exchangeColumns(objects_, a, b);
}

void GridCellStore::ClearColumn(int col)
{
    // The column's rows are emptied but its slot remains, so later columns keep their indices.
    if (col >= 0 && col < static_cast<int>(texts_.size()))
        texts_[col].clear();
    if (col >= 0 && col < static_cast<int>(objects_.size()))
        objects_[col].clear();
}

void GridCellStore::ClearRow(int row)
{
    if (row < 0)
        return;
    clearRow(texts_, row);
    clearRow(objects_, row);
}

void GridCellStore::Clear()
{
    texts_.clear();
    objects_.clear();
}

} // namespace korz
