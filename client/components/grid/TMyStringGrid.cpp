/*
 * Keeps the cell texts as Big5 bytes in a GridCellStore and draws or edits them as Unicode,
 * converting only at its own boundary. Writes repaint the cell, or are counted while a cell-update
 * batch is open. The in-place editor is reloaded when its cell changes, except while the editor's
 * own text is being committed. The edit hooks remember the bytes the editor was loaded from, so an
 * unchanged edit writes back the same bytes. Moves and deletes shift or clear the store to match
 * the grid.
 */
#include "components/grid/TMyStringGrid.h"

#include "components/grid/TInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QPainter>

namespace korz
{

TMyStringGrid::TMyStringGrid(QWidget *parent) : TMyDrawGrid(parent) {}

void TMyStringGrid::SetCells(int ACol, int ARow, const std::string &Value)
{
    // Negative indices are ignored, but there is no upper check: indices past the counts are
    // stored.
    if (ACol < 0 || ARow < 0)
        return;
    store_.SetText(ACol, ARow, Value);
    // Inside a batch, only the flag is set; EndCellUpdate then repaints the whole grid once.
    if (cellUpdate_ > 0)
        cellChangedMeanwhile_ = true;
    else
        InvalidateCell(ACol, ARow);
    // Skipped while SetEditText commits, so the editor is not reloaded with the text it has just
    // written.
    if (!settingEditText_ && ACol == InplaceCol() && ARow == InplaceRow())
        InvalidateEditor();
}

void TMyStringGrid::ShowRows(const GridCellStore::Rows *rows)
{
    // The store may now show other rows entirely, so the whole grid and the editor are refreshed.
    store_.ShowRows(rows);
    InvalidateGrid();
    InvalidateEditor();
}

void TMyStringGrid::EndCellUpdate()
{
    // Only the outermost End repaints. An End without a Begin, at count 0, does nothing.
    if (cellUpdate_ > 0 && --cellUpdate_ == 0 && cellChangedMeanwhile_) {
        cellChangedMeanwhile_ = false;
        InvalidateGrid();
    }
}

QString TMyStringGrid::CellText(int ACol, int ARow) const
{
    return fromBig5(store_.Text(ACol, ARow));
}

void TMyStringGrid::SetCellText(int ACol, int ARow, const QString &Value)
{
    SetCells(ACol, ARow, toBig5(Value));
}

void TMyStringGrid::DeleteColumn(int col)
{
    if (col < 0 || col >= ColCount())
        return;
    TMyDrawGrid::DeleteColumn(col);
    // After the base deletes the column, ColCount() is the first index past the rest; from 5
    // columns, store column 4 is cleared, so growing again shows it empty.
    store_.ClearColumn(ColCount());
}

void TMyStringGrid::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    TMyDrawGrid::DeleteRow(row);
    // Same as for columns: from 8 rows, row 7 of the store is cleared.
    store_.ClearRow(RowCount());
}

void TMyStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    // Default text is drawn only when default drawing is on and a painter is active.
    if (DefaultDrawing() && Canvas()) {
        const std::string &text = store_.Text(ACol, ARow);
        if (!text.empty()) {
            QPainter &p = *Canvas();
            p.setFont(CanvasFont().ToQFont());
            p.setPen(ColorToQColor(CanvasFont().Color()));
            // Inset by 2 at the left and top; the width and height shrink by 2 only, so the text
            // can reach the right and bottom edges.
            p.drawText(QRect(ARect.Left + 2, ARect.Top + 2, ARect.Width() - 2, ARect.Height() - 2),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fromBig5(text));
        }
    }
    // OnDrawCell runs after the default text, so a handler draws over it.
    TMyDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TMyStringGrid::GetEditText(int ACol, int ARow)
{
    // Records where the editor's text came from, for SetEditText's comparison.
    originCol_ = ACol;
    originRow_ = ARow;
    originBytes_ = store_.Text(ACol, ARow);
    QString value = fromBig5(originBytes_);
    // A handler may replace the editor's text; the recorded bytes stay the store's.
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TMyStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // If the edit ends on the same cell with exactly the text it was loaded from, the original
    // bytes are reused. A Big5 to Unicode and back round trip need not give the same bytes.
    std::string bytes =
        (ACol == originCol_ && ARow == originRow_ && Value == fromBig5(originBytes_))
            ? originBytes_
            : toBig5(Value);
    // An equal result writes nothing: no repaint and no editor reload.
    if (bytes != store_.Text(ACol, ARow)) {
        settingEditText_ = true;
        SetCells(ACol, ARow, bytes);
        settingEditText_ = false;
    }
    // OnSetEditText is raised with the Unicode text, whether or not the store changed.
    TMyDrawGrid::SetEditText(ACol, ARow, Value);
}

void TMyStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // The store moves with the column. The origin is reset because its column index may now point
    // elsewhere, and a later edit then converts its text.
    store_.MoveColumn(FromIndex, ToIndex);
    if (originCol_ >= 0)
        originCol_ = -1;
    TMyDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TMyStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    TMyDrawGrid::SizeChanged(OldColCount, OldRowCount);
    // After the base has resized, the store is told the new row count.
    store_.SetRowsHint(RowCount());
}

void TMyStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    store_.MoveRow(FromIndex, ToIndex);
    if (originRow_ >= 0)
        originRow_ = -1;
    TMyDrawGrid::RowMoved(FromIndex, ToIndex);
}

} // namespace korz
