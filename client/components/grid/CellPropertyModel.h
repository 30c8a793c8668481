#pragma once
// The coloured grid's sparse cell-property model, free of widgets: the grid's
// own formatting properties, the five tables of property records (cells,
// columns, rows, fixed columns, fixed rows), the hint texts and the look-ups
// that find a cell's effective formatting: cell, then column, then row, then
// the grid. Zero values mean "not set", so a left alignment or a centred
// vertical alignment at cell, column or row level never overrides another.
// Look-ups never create records; the record accessors do.
#include "components/grid/GridCellStore.h"
#include "components/grid/GridCore.h"
#include "components/grid/TCellProperties.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class CellPropertyModel
{
  public:
    enum LineTable { ColTable, RowTable, FixedColTable, FixedRowTable };

    // The grid's core (counts, fixed counts), font and brush; all outlive the model.
    CellPropertyModel(const GridCore &core, const TMyFont &gridFont, const TMyBrush &gridBrush);
    ~CellPropertyModel();

    // Repaint of the grid (every write that the grid shows).
    std::function<void()> OnChange;
    // OnInquireCellEditable(Col, Row, var Result) of the grid.
    std::function<void(int col, int row, bool &result)> OnInquireCellEditable;
    // The record class used for new records (TCellProperties unless replaced).
    std::function<std::unique_ptr<TCellProperties>(std::function<void()> notify)> NewRecord;

    // ---- the grid's own formatting ---------------------------------------------
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TVertAlignment VertAlignment() const { return vertAlignment_; }
    void SetVertAlignment(TVertAlignment v);
    T_Wordwrap Wordwrap() const { return wordwrap_; }
    void SetWordwrap(T_Wordwrap v);
    bool Editable() const { return editable_; }
    void SetEditable(bool v) { editable_ = v; }
    TColor TextBorder() const { return textBorder_; }
    void SetTextBorder(TColor v) { textBorder_ = v; }
    TColor SelectedCellColor() const { return selectedCellColor_; }
    void SetSelectedCellColor(TColor v);
    TColor SelectedFontColor() const { return selectedFontColor_; }
    void SetSelectedFontColor(TColor v);
    // Fixed cells without a font or brush of their own: a plain font (not a
    // copy of the grid's) and a brush in FixedColor.
    TMyFont &FixedFont() { return fixedFont_; }
    TMyBrush &FixedBrush() { return fixedBrush_; }

    bool IsFixedCell(int col, int row) const;

    // ---- records -------------------------------------------------------------------
    // Made when absent and kept at that index. A negative index gives a scratch
    // record whose changes go nowhere.
    TCellProperties &CellProps(int col, int row);
    TCellProperties &LineProps(LineTable table, int index);
    TCellProperties &ColProps(int col) { return LineProps(ColTable, col); }
    TCellProperties &RowProps(int row) { return LineProps(RowTable, row); }
    TCellProperties &FixedColProps(int col) { return LineProps(FixedColTable, col); }
    TCellProperties &FixedRowProps(int row) { return LineProps(FixedRowTable, row); }
    const TCellProperties *FindCellProps(int col, int row) const;
    const TCellProperties *FindLineProps(LineTable table, int index) const;
    // A new record of the record class, not yet in a table.
    std::unique_ptr<TCellProperties> CreateRecord();
    // Replaces (and frees) the record at an index; a null record empties it.
    void SetCellProps(int col, int row, std::unique_ptr<TCellProperties> record);
    void SetLineProps(LineTable table, int index, std::unique_ptr<TCellProperties> record);

    // ---- effective formatting ---------------------------------------------------------
    TAlignment AlignCell(int col, int row) const;
    TVertAlignment VertAlignCell(int col, int row) const;
    T_Wordwrap WordwrapCell(int col, int row) const; // never ww_default
    bool EditCell(int col, int row) const;           // with OnInquireCellEditable
    TColor TextBorderCell(int col, int row) const;
    const TMyFont &CellFont(int col, int row) const;
    const TMyBrush &CellBrush(int col, int row) const;
    TColor SelectedColorCell(int col, int row) const;
    TColor SelectedFontColorCell(int col, int row) const;
    // The column's background gradient, when both its colours are set.
    bool ColumnGradient(int col, TColor &begin, TColor &end) const;

    // ---- array properties -------------------------------------------------------------
    void SetAlignCell(int col, int row, TAlignment v);
    TAlignment AlignCol(int col) const;
    void SetAlignCol(int col, TAlignment v);
    void SetFixedAlignCol(int col, TAlignment v);
    void SetAlignRow(int row, TAlignment v);
    void SetFixedAlignRow(int row, TAlignment v);
    void SetEditCell(int col, int row, bool v); // no repaint
    void SetEditCol(int col, bool v);
    void SetEditRow(int row, bool v);
    // Own fonts and brushes, made on first use as copies of the grid's.
    TMyFont &FontCell(int col, int row);
    TMyFont &FontLine(LineTable table, int index);
    TMyBrush &BrushCell(int col, int row);
    TMyBrush &BrushLine(LineTable table, int index);
    TColor ColorCell(int col, int row) const { return CellBrush(col, row).Color(); }
    void SetColorCell(int col, int row, TColor v) { BrushCell(col, row).SetColor(v); }
    void SetColorFixedCol(int col, TColor v) { BrushLine(FixedColTable, col).SetColor(v); }
    void SetSelectedColorCell(int col, int row, TColor v);
    void SetSelectedColorLine(LineTable table, int index, TColor v);
    // The cell's hint text (Big5), empty when none; writing marks the hints
    // for storing and does not repaint. An empty text removes the hint.
    const std::string &HintCell(int col, int row) const;
    void SetHintCell(int col, int row, const std::string &text);
    // The cell shows its column's, row's or the grid's font again.
    void ResetFontCell(int col, int row);
    // Columns from..to of a row drawn as one cell; ignored when a column is
    // negative or past the last one; given in reverse they are swapped.
    void MergeCells(int fromCol, int toCol, int row);
    void SetFixedColor(TColor v);

    // ---- lines follow row and column operations ------------------------------------------
    // Records of cells, data lines and hints follow; the fixed-line tables stay.
    void MoveRow(int from, int to);
    void MoveColumn(int from, int to);
    // The line's records and hints go; the lines after it move up.
    void DeleteRow(int row);
    void DeleteColumn(int col);
    // An empty entry comes in at the line; the lines from it move on.
    void InsertRow(int row);
    void InsertColumn(int col);
    void SwapRows(int a, int b);
    void SwapColumns(int a, int b);

    // ---- stored-form state --------------------------------------------------------------
    bool HintsStored = false;
    bool CellsStored = false;
    // Texts read from a stored form, until the form is loaded.
    std::unique_ptr<GridCellStore> FormCells;

  private:
    using Table = std::vector<std::unique_ptr<TCellProperties>>;
    Table &table(LineTable t) { return tables_[t]; }
    const Table &table(LineTable t) const { return tables_[t]; }
    static const TCellProperties *find(const Table &t, int index);
    static TCellProperties &at(Table &t, int index, CellPropertyModel &m);
    // The three sources of a cell, highest priority first (null where absent).
    void sources(int col, int row, const TCellProperties *out[3]) const;
    void changed() const;

    const GridCore &core_;
    const TMyFont &gridFont_;
    const TMyBrush &gridBrush_;
    TAlignment alignment_ = taLeftJustify;
    TVertAlignment vertAlignment_ = vaCenter;
    T_Wordwrap wordwrap_ = ww_none;
    bool editable_ = true;
    TColor textBorder_ = clNone;
    TColor selectedCellColor_ = clActiveCaption;
    TColor selectedFontColor_ = clWhite;
    TMyFont fixedFont_;
    TMyBrush fixedBrush_;
    Table tables_[4];
    std::vector<Table> cells_; // by column, then row
    std::vector<std::vector<std::string>> hints_;
    std::unique_ptr<TCellProperties> scratch_;
};

} // namespace korz
