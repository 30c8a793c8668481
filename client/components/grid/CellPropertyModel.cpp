/*
 * Holds per-cell and per-line formatting overrides for the grid. These live in column-major cell
 * records, in line tables chosen by LineTable, and in a parallel hints table, all grown on demand.
 * Each getter resolves a property from the cell record, then the column record, then the row
 * record, taking the first value that differs from its "unset" value, else the grid-wide setting.
 * Fixed cells read the fixed line tables instead. Records made here report edits through changed()
 * to OnChange. Each line operation applies the same move, delete, insert or swap to the cells,
 * hints and matching line table, keeping them aligned.
 */
#include "components/grid/CellPropertyModel.h"

#include <algorithm>

namespace korz
{

namespace
{
// Moves the entry at from to to, shifting those between. [a,b,c,d] with 1→3 gives [a,c,d,b]; with
// 3→1 it gives [a,d,b,c]. The lower index must lie inside the vector, and the vector grows to
// cover the higher one.
template <typename T> void rotateLine(std::vector<T> &v, int from, int to)
{
    if (from < 0 || to < 0 || from == to || static_cast<int>(v.size()) <= std::min(from, to))
        return;
    if (static_cast<int>(v.size()) <= std::max(from, to))
        v.resize(std::max(from, to) + 1);
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

template <typename T> void eraseLine(std::vector<T> &v, int index)
{
    // An out-of-range index is a no-op.
    if (index >= 0 && index < static_cast<int>(v.size()))
        v.erase(v.begin() + index);
}
// An empty entry at index, where the list reaches it.
template <typename T> void insertLine(std::vector<T> &v, int index)
{
    // An index equal to the size does nothing, since a missing entry already reads as empty.
    if (index >= 0 && index < static_cast<int>(v.size()))
        v.insert(v.begin() + index, T{});
}

template <typename T> void swapLine(std::vector<T> &v, int a, int b)
{
    // Same growth rule as rotateLine: the lower index must exist, and the vector is resized to
    // hold the higher one.
    if (a < 0 || b < 0 || a == b || static_cast<int>(v.size()) <= std::min(a, b))
        return;
    if (static_cast<int>(v.size()) <= std::max(a, b))
        v.resize(std::max(a, b) + 1);
    std::swap(v[a], v[b]);
}
} // namespace

CellPropertyModel::CellPropertyModel(const GridCore &core, const TMyFont &gridFont,
                                     const TMyBrush &gridBrush)
    : core_(core), gridFont_(gridFont), gridBrush_(gridBrush)
{
    // Fixed cells default to the button-face colour. Edits to the fixed font or brush raise
    // changed() through their own OnChange.
    fixedBrush_.SetColor(clBtnFace);
    fixedFont_.OnChange = [this] { changed(); };
    fixedBrush_.OnChange = [this] { changed(); };
}

CellPropertyModel::~CellPropertyModel() = default;

void CellPropertyModel::changed() const
{
    if (OnChange)
        OnChange();
}

// ---- grid properties --------------------------------------------------------

void CellPropertyModel::SetAlignment(TAlignment v)
{
    // The enum setters notify only on a real change, while the selected-colour setters below
    // always notify.
    if (v == alignment_)
        return;
    alignment_ = v;
    changed();
}

void CellPropertyModel::SetVertAlignment(TVertAlignment v)
{
    if (v == vertAlignment_)
        return;
    vertAlignment_ = v;
    changed();
}

void CellPropertyModel::SetWordwrap(T_Wordwrap v)
{
    if (v == wordwrap_)
        return;
    wordwrap_ = v;
    changed();
}

void CellPropertyModel::SetSelectedCellColor(TColor v)
{
    selectedCellColor_ = v;
    changed();
}

void CellPropertyModel::SetSelectedFontColor(TColor v)
{
    selectedFontColor_ = v;
    changed();
}

void CellPropertyModel::SetFixedColor(TColor v)
{
    // No explicit changed(): the brush's OnChange raises it.
    fixedBrush_.SetColor(v);
}

bool CellPropertyModel::IsFixedCell(int col, int row) const
{
    // A cell is fixed if it lies in the fixed columns or in the fixed rows.
    return col < core_.FixedCols() || row < core_.FixedRows();
}

// ---- records ------------------------------------------------------------------

std::unique_ptr<TCellProperties> CellPropertyModel::CreateRecord()
{
    auto notify = [this] { changed(); };
    // NewRecord lets the owner supply its own record type; every record gets the notify callback
    // either way.
    if (NewRecord)
        return NewRecord(notify);
    return std::make_unique<TCellProperties>(notify);
}

const TCellProperties *CellPropertyModel::find(const Table &t, int index)
{
    // Returns null out of range and also for a slot that was grown but never filled.
    if (index < 0 || index >= static_cast<int>(t.size()))
        return nullptr;
    return t[index].get();
}

TCellProperties &CellPropertyModel::at(Table &t, int index, CellPropertyModel &m)
{
    // A negative index yields a fresh scratch record with no notification that is never stored.
    // Writes to it are lost, and the reference lasts only until the next such call.
    if (index < 0) {
        m.scratch_ = m.CreateRecord();
        m.scratch_->SetNotify({});
        return *m.scratch_;
    }
    // Growing leaves null slots; only the requested slot gets a record.
    if (index >= static_cast<int>(t.size()))
        t.resize(index + 1);
    if (!t[index])
        t[index] = m.CreateRecord();
    return *t[index];
}

TCellProperties &CellPropertyModel::CellProps(int col, int row)
{
    if (col < 0 || row < 0) {
        // The throwaway table is never touched, since index −1 takes the scratch path.
        Table none;
        return at(none, -1, *this);
    }
    if (col >= static_cast<int>(cells_.size()))
        cells_.resize(col + 1);
    return at(cells_[col], row, *this);
}

TCellProperties &CellPropertyModel::LineProps(LineTable t, int index)
{
    return at(table(t), index, *this);
}

const TCellProperties *CellPropertyModel::FindCellProps(int col, int row) const
{
    if (col < 0 || col >= static_cast<int>(cells_.size()))
        return nullptr;
    return find(cells_[col], row);
}

const TCellProperties *CellPropertyModel::FindLineProps(LineTable t, int index) const
{
    return find(table(t), index);
}

void CellPropertyModel::SetCellProps(int col, int row, std::unique_ptr<TCellProperties> record)
{
    // Negative coordinates are ignored. A null record clears the slot.
    if (col < 0 || row < 0)
        return;
    if (col >= static_cast<int>(cells_.size()))
        cells_.resize(col + 1);
    Table &t = cells_[col];
    if (row >= static_cast<int>(t.size()))
        t.resize(row + 1);
    // The record is rewired so its edits notify this model.
    if (record)
        record->SetNotify([this] { changed(); });
    t[row] = std::move(record);
}

void CellPropertyModel::SetLineProps(LineTable lt, int index,
                                     std::unique_ptr<TCellProperties> record)
{
    if (index < 0)
        return;
    Table &t = table(lt);
    if (index >= static_cast<int>(t.size()))
        t.resize(index + 1);
    if (record)
        record->SetNotify([this] { changed(); });
    t[index] = std::move(record);
}

// ---- look-ups --------------------------------------------------------------------

void CellPropertyModel::sources(int col, int row, const TCellProperties *out[3]) const
{
    // A fixed cell reads the fixed column and row tables instead of the normal ones.
    const bool fixed = IsFixedCell(col, row);
    out[0] = FindCellProps(col, row);
    out[1] = FindLineProps(fixed ? FixedColTable : ColTable, col);
    out[2] = FindLineProps(fixed ? FixedRowTable : RowTable, row);
}

TAlignment CellPropertyModel::AlignCell(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    // taLeftJustify counts as unset, so a cell set to left with a centred column yields centre.
    for (const TCellProperties *p : src)
        if (p && p->Alignment != taLeftJustify)
            return p->Alignment;
    return alignment_;
}

TVertAlignment CellPropertyModel::VertAlignCell(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    // vaCenter is the unset value here.
    for (const TCellProperties *p : src)
        if (p && p->VertAlignment != vaCenter)
            return p->VertAlignment;
    return vertAlignment_;
}

T_Wordwrap CellPropertyModel::WordwrapCell(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    for (const TCellProperties *p : src)
        if (p && p->Wordwrap != ww_default)
            return p->Wordwrap;
    // An unset grid-wide wrap resolves to ww_none.
    return wordwrap_ == ww_default ? ww_none : wordwrap_;
}

bool CellPropertyModel::EditCell(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    bool result = editable_;
    for (const TCellProperties *p : src) {
        // Editable is tri-state: 0 unset, 1 no, 2 yes. OnInquireCellEditable gets the last word.
        if (p && p->Editable != 0) {
            result = p->Editable == 2;
            break;
        }
    }
    if (OnInquireCellEditable)
        OnInquireCellEditable(col, row, result);
    return result;
}

TColor CellPropertyModel::TextBorderCell(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    // clNone marks an unset text border.
    for (const TCellProperties *p : src)
        if (p && p->TextBorder != clNone)
            return p->TextBorder;
    return textBorder_;
}

const TMyFont &CellPropertyModel::CellFont(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    for (const TCellProperties *p : src)
        if (p && p->Font)
            return *p->Font;
    // With no override, fixed cells use the fixed font and others the grid font.
    return IsFixedCell(col, row) ? fixedFont_ : gridFont_;
}

const TMyBrush &CellPropertyModel::CellBrush(int col, int row) const
{
    const TCellProperties *src[3];
    sources(col, row, src);
    for (const TCellProperties *p : src)
        if (p && p->Brush)
            return *p->Brush;
    return IsFixedCell(col, row) ? fixedBrush_ : gridBrush_;
}

TColor CellPropertyModel::SelectedColorCell(int col, int row) const
{
    // The fixed tables play no part in the selection colours.
    for (const TCellProperties *p :
         {FindCellProps(col, row), FindLineProps(ColTable, col), FindLineProps(RowTable, row)})
        if (p && p->SelectedBrush)
            return p->SelectedBrush->Color();
    return selectedCellColor_;
}

TColor CellPropertyModel::SelectedFontColorCell(int col, int row) const
{
    for (const TCellProperties *p :
         {FindCellProps(col, row), FindLineProps(ColTable, col), FindLineProps(RowTable, row)})
        if (p && p->SelectedFont)
            return p->SelectedFont->Color();
    return selectedFontColor_;
}

bool CellPropertyModel::ColumnGradient(int col, TColor &begin, TColor &end) const
{
    const TCellProperties *p = FindLineProps(ColTable, col);
    // A gradient needs both ends set.
    if (!p || p->GradientBeginColor == clNone || p->GradientEndColor == clNone)
        return false;
    begin = p->GradientBeginColor;
    end = p->GradientEndColor;
    return true;
}

// ---- array properties -------------------------------------------------------------

void CellPropertyModel::SetAlignCell(int col, int row, TAlignment v)
{
    // CellProps creates the record if it is missing.
    CellProps(col, row).Alignment = v;
    changed();
}

TAlignment CellPropertyModel::AlignCol(int col) const
{
    const TCellProperties *p = FindLineProps(ColTable, col);
    // Unlike AlignCell, this returns the column record's value even when it is taLeftJustify.
    return p ? p->Alignment : alignment_;
}

void CellPropertyModel::SetAlignCol(int col, TAlignment v)
{
    ColProps(col).Alignment = v;
    changed();
}

void CellPropertyModel::SetFixedAlignCol(int col, TAlignment v)
{
    FixedColProps(col).Alignment = v;
    changed();
}

void CellPropertyModel::SetAlignRow(int row, TAlignment v)
{
    RowProps(row).Alignment = v;
    changed();
}

void CellPropertyModel::SetFixedAlignRow(int row, TAlignment v)
{
    FixedRowProps(row).Alignment = v;
    changed();
}

void CellPropertyModel::SetEditCell(int col, int row, bool v)
{
    // The edit setters do not raise changed().
    CellProps(col, row).Editable = v ? 2 : 1;
}

void CellPropertyModel::SetEditCol(int col, bool v)
{
    ColProps(col).Editable = v ? 2 : 1;
}

void CellPropertyModel::SetEditRow(int row, bool v)
{
    RowProps(row).Editable = v ? 2 : 1;
}

TMyFont &CellPropertyModel::FontCell(int col, int row)
{
    return CellProps(col, row).OwnFont(gridFont_);
}

TMyFont &CellPropertyModel::FontLine(LineTable t, int index)
{
    return LineProps(t, index).OwnFont(gridFont_);
}

TMyBrush &CellPropertyModel::BrushCell(int col, int row)
{
    return CellProps(col, row).OwnBrush(gridBrush_);
}

TMyBrush &CellPropertyModel::BrushLine(LineTable t, int index)
{
    return LineProps(t, index).OwnBrush(gridBrush_);
}

void CellPropertyModel::SetSelectedColorCell(int col, int row, TColor v)
{
    CellProps(col, row).OwnSelectedBrush(gridBrush_).SetColor(v);
    changed();
}

void CellPropertyModel::SetSelectedColorLine(LineTable t, int index, TColor v)
{
    LineProps(t, index).OwnSelectedBrush(gridBrush_).SetColor(v);
    changed();
}

const std::string &CellPropertyModel::HintCell(int col, int row) const
{
    // Out-of-range reads return a shared empty string.
    static const std::string none;
    if (col < 0 || row < 0 || col >= static_cast<int>(hints_.size()) ||
        row >= static_cast<int>(hints_[col].size()))
        return none;
    return hints_[col][row];
}

void CellPropertyModel::SetHintCell(int col, int row, const std::string &text)
{
    if (col < 0 || row < 0)
        return;
    if (col >= static_cast<int>(hints_.size()))
        hints_.resize(col + 1);
    auto &column = hints_[col];
    if (row >= static_cast<int>(column.size()))
        column.resize(row + 1);
    column[row] = text;
    // HintsStored is set on any write, even of empty text.
    HintsStored = true;
}

void CellPropertyModel::ResetFontCell(int col, int row)
{
    // The guard keeps a reset from creating a record where none exists.
    if (col >= 0 && col < static_cast<int>(cells_.size()) && row >= 0 &&
        row < static_cast<int>(cells_[col].size()) && cells_[col][row])
        cells_[col][row]->DropFont();
    changed();
}

void CellPropertyModel::MergeCells(int fromCol, int toCol, int row)
{
    // Only the columns are checked against the grid. A negative row lands on the scratch record,
    // so the merge is lost.
    const int last = core_.ColCount() - 1;
    if (fromCol < 0 || toCol < 0 || fromCol > last || toCol > last)
        return;
    // Worked example: MergeCells(5, 2, r) marks columns 2 to 5 with first 2 and last 5.
    if (fromCol > toCol)
        std::swap(fromCol, toCol);
    for (int c = fromCol; c <= toCol; ++c) {
        TCellProperties &p = CellProps(c, row);
        p.MergeFirstCol = fromCol;
        p.MergeLastCol = toCol;
    }
    changed();
}

// ---- line operations ----------------------------------------------------------------

void CellPropertyModel::MoveRow(int from, int to)
{
    // Rows move inside every column, in the hints and in RowTable; the column and fixed tables
    // stay as they are.
    for (Table &column : cells_)
        rotateLine(column, from, to);
    for (auto &column : hints_)
        rotateLine(column, from, to);
    rotateLine(table(RowTable), from, to);
    changed();
}

void CellPropertyModel::MoveColumn(int from, int to)
{
    // Whole columns move, with their hints and ColTable entry.
    rotateLine(cells_, from, to);
    rotateLine(hints_, from, to);
    rotateLine(table(ColTable), from, to);
    changed();
}

void CellPropertyModel::DeleteRow(int row)
{
    // Deleting shifts later rows up in every column.
    for (Table &column : cells_)
        eraseLine(column, row);
    for (auto &column : hints_)
        eraseLine(column, row);
    eraseLine(table(RowTable), row);
    changed();
}

void CellPropertyModel::DeleteColumn(int col)
{
    eraseLine(cells_, col);
    eraseLine(hints_, col);
    eraseLine(table(ColTable), col);
    changed();
}

void CellPropertyModel::InsertRow(int row)
{
    // Inserting shifts later rows down by one empty entry.
    for (Table &column : cells_)
        insertLine(column, row);
    for (auto &column : hints_)
        insertLine(column, row);
    insertLine(table(RowTable), row);
    changed();
}

void CellPropertyModel::InsertColumn(int col)
{
    insertLine(cells_, col);
    insertLine(hints_, col);
    insertLine(table(ColTable), col);
    changed();
}

void CellPropertyModel::SwapRows(int a, int b)
{
    // Swapping can grow a column to reach the higher index, as long as the lower one exists.
    for (Table &column : cells_)
        swapLine(column, a, b);
    for (auto &column : hints_)
        swapLine(column, a, b);
    swapLine(table(RowTable), a, b);
    changed();
}

void CellPropertyModel::SwapColumns(int a, int b)
{
    // Column swap follows the same growth rule over the column vectors.
    swapLine(cells_, a, b);
    swapLine(hints_, a, b);
    swapLine(table(ColTable), a, b);
    changed();
}

} // namespace korz
