#pragma once
// Texts and objects of a string grid's cells, at any index: a cell outside the
// grid's counts keeps what was written to it, so texts survive a shrink and
// come back when the grid grows again (windows park data in columns past the
// last one).
//
// Texts are Big5 bytes, not QString: records, the clipboard and CSV files
// carry Big5, editor limits count Big5 bytes, and a field cut to its byte
// width may end in half a character, which must come back out unchanged.
// Widgets convert with fromBig5/toBig5 when they show or take a text.
// Objects are the window's own; the store never frees them.
#include <string>
#include <vector>

namespace korz
{

class GridCellStore
{
  public:
    const std::string &Text(int col, int row) const;
    void SetText(int col, int row, const std::string &text);
    void *Object(int col, int row) const;
    void SetObject(int col, int row, void *object);

    // Lines move with their texts and objects; cells between shift by one.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    void ExchangeRows(int a, int b);
    void ExchangeColumns(int a, int b);
    void ClearColumn(int col);
    void ClearRow(int row);
    void Clear();
    // A table shown without a copy of it (rows of column texts, row 0 the
    // first): while it is set, its texts are the cells' and the texts written
    // here wait unseen until it is let go (nullptr); lines moved or cleared
    // here leave it as it is, its owner keeps it as the grid's lines stand.
    // Its owner lets it go before the table goes. A view showing its
    // engine's ten thousand rows shows them, not a second copy of them.
    using Rows = std::vector<std::vector<std::string>>;
    void ShowRows(const Rows *rows) { rows_ = rows; }
    const Rows *ShownRows() const { return rows_; }
    // The rows the grid has: a column that grows past its room takes room
    // for all of them at once (a window filling ten thousand rows grows
    // each column once, not by doubling).
    void SetRowsHint(int rows) { rowsHint_ = rows; }

  private:
    // Texts and objects apart: few grids hold objects, and a text cell of a
    // ten-thousand-row fill is then a string, not a string and a pointer.
    template <typename T> using Plane = std::vector<std::vector<T>>;
    template <typename T> static const T *find(const Plane<T> &plane, int col, int row);
    template <typename T> T *cell(Plane<T> &plane, int col, int row);
    template <typename T> static void moveRow(Plane<T> &plane, int from, int to);
    template <typename T> static void exchangeRows(Plane<T> &plane, int a, int b);
    template <typename T> static void exchangeColumns(Plane<T> &plane, int a, int b);
    template <typename T> static void clearRow(Plane<T> &plane, int row);

    Plane<std::string> texts_;
    Plane<void *> objects_;
    int rowsHint_ = 0;
    const Rows *rows_ = nullptr;
};

} // namespace korz
