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

  private:
    struct Cell {
        std::string text;
        void *object = nullptr;
    };
    using Column = std::vector<Cell>;
    const Cell *find(int col, int row) const;
    Cell *cell(int col, int row);

    std::vector<Column> columns_;
};

} // namespace korz
