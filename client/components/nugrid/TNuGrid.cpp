/*
 * Keeps each cell's bytes and object in a GridCellStore and ties the store to the grid: writes
 * repaint the cell, moves of rows and columns move the stored cells, and painting loads the text
 * into paintText_ for the base class. Text is stored as Big5 bytes and converted only in CellText,
 * SetCellText, painting and editing. Editing runs GetEditText and then SetEditText: the first
 * records the source bytes, the second writes back only when the bytes differ and raises
 * OnSetEditText either way.
 */
#include "components/nugrid/TNuGrid.h"

#include "components/nugrid/TNuGridInplaceEdit.h"
#include "platform/Big5Text.h"

namespace korz
{

TNuGrid::TNuGrid(QWidget *parent) : TCustomNuGrid(parent) {}

TNuGrid::~TNuGrid()
{
    DestroyEditor();
}

void TNuGrid::cellChanged(int ACol, int ARow)
{
    // Inside BeginCellUpdate and EndCellUpdate only a flag is set, and EndCellUpdate then repaints
    // the whole grid once.
    if (cellUpdate_ > 0) {
        cellChangedMeanwhile_ = true;
        return;
    }
    InvalidateCell(ACol, ARow);
    // editUpdate_ is raised while SetEditText writes, so the editor is not reloaded with the text
    // it has just produced.
    if (editUpdate_ == 0 && ACol == InplaceCol() && ARow == InplaceRow())
        InvalidateEditor();
}

void TNuGrid::SetCells(int ACol, int ARow, const std::string &Value)
{
    // Negative indexes are ignored; indexes past the counts are stored.
    if (ACol < 0 || ARow < 0)
        return;
    store_.SetText(ACol, ARow, Value);
    cellChanged(ACol, ARow);
}

QString TNuGrid::CellText(int ACol, int ARow) const
{
    return fromBig5(store_.Text(ACol, ARow));
}

void TNuGrid::SetCellText(int ACol, int ARow, const QString &Value)
{
    SetCells(ACol, ARow, toBig5(Value));
}

void TNuGrid::SetObjects(int ACol, int ARow, void *Value)
{
    if (ACol < 0 || ARow < 0)
        return;
    store_.SetObject(ACol, ARow, Value);
    cellChanged(ACol, ARow);
}

void TNuGrid::ClearCells()
{
    store_.Clear();
    InvalidateGrid();
    if (InplaceCol() >= 0 && editUpdate_ == 0)
        InvalidateEditor();
}

std::vector<std::string> TNuGrid::Cols(int ACol) const
{
    std::vector<std::string> out;
    for (int r = 0; r < RowCount(); ++r)
        out.push_back(store_.Text(ACol, r));
    return out;
}

std::vector<std::string> TNuGrid::Rows(int ARow) const
{
    std::vector<std::string> out;
    for (int c = 0; c < ColCount(); ++c)
        out.push_back(store_.Text(c, ARow));
    return out;
}

void TNuGrid::ClearCol(int ACol)
{
    store_.ClearColumn(ACol);
    InvalidateCol(ACol);
}

void TNuGrid::ClearRow(int ARow)
{
    store_.ClearRow(ARow);
    InvalidateRow(ARow);
}

void TNuGrid::EndCellUpdate()
{
    if (cellUpdate_ > 0 && --cellUpdate_ == 0 && cellChangedMeanwhile_) {
        cellChangedMeanwhile_ = false;
        InvalidateGrid();
    }
}

void TNuGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    TCustomNuGrid::DeleteColumn(col);
    // Once the base class has removed the column, ColCount is one less, so it names the old last
    // column index, whose stored cells are cleared: with 5 columns, deleting column 2 empties
    // column 4.
    store_.ClearColumn(ColCount());
}

void TNuGrid::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    TCustomNuGrid::DeleteRow(row);
    // As for columns: after the base call, RowCount is the old last row index, whose stored cells
    // are cleared.
    store_.ClearRow(RowCount());
}

TNuGridInplaceEdit *TNuGrid::Editor() const
{
    // The static cast relies on CreateEditor returning a TNuGridInplaceEdit.
    return static_cast<TNuGridInplaceEdit *>(InplaceEditor());
}

void TNuGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    paintText_ = fromBig5(store_.Text(ACol, ARow));
    // The handler gets the canvas brush and font by reference before the base class draws, so its
    // changes apply to this cell.
    if (OnGetCellColor)
        OnGetCellColor(this, ARow, ACol, AState, CanvasBrush(), CanvasFont());
    TCustomNuGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TNuGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    store_.MoveColumn(FromIndex, ToIndex);
    // A move invalidates the recorded editor origin, so the next SetEditText converts the text
    // from Unicode instead of reusing originBytes_.
    originCol_ = -1;
    TCustomNuGrid::ColumnMoved(FromIndex, ToIndex);
}

void TNuGrid::RowMoved(int FromIndex, int ToIndex)
{
    store_.MoveRow(FromIndex, ToIndex);
    originRow_ = -1;
    TCustomNuGrid::RowMoved(FromIndex, ToIndex);
}

TInplaceEdit *TNuGrid::CreateEditor()
{
    return new TNuGridInplaceEdit(this);
}

QString TNuGrid::GetEditText(int ACol, int ARow)
{
    originCol_ = ACol;
    originRow_ = ARow;
    originBytes_ = store_.Text(ACol, ARow);
    return fromBig5(originBytes_);
}

void TNuGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // When the cell and text are the ones loaded in GetEditText, the original bytes are reused, so
    // bytes that do not survive the round trip through Unicode stay unchanged.
    const std::string bytes =
        (ACol == originCol_ && ARow == originRow_ && Value == fromBig5(originBytes_))
            ? originBytes_
            : toBig5(Value);
    if (bytes != store_.Text(ACol, ARow)) {
        ++editUpdate_;
        SetCells(ACol, ARow, bytes);
        --editUpdate_;
    }
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

int TNuGrid::GetEditLimit()
{
    if (Col() >= 0 && Col() < Columns().Count())
        return std::max(0, Columns().Items(Col()).MaxLength());
    return 0;
}

} // namespace korz
