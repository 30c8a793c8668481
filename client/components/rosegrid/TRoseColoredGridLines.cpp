// The coloured grid's operations on whole rows and columns, sorting, the
// clipboard and column sizing. Every operation keeps texts, objects, the
// property tables and the hints in step, and steps still waiting in the queue
// and the editor's cell follow the lines they name.
#include "components/grid/GridClipText.h"
#include "components/grid/GridQuickSort.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"

#include <algorithm>

namespace korz
{

// The editor is hidden only when the change touches its cell and it is showing. The result tells
// the caller to show it again once the lines have moved.
bool TRoseColoredGrid::hideEditorFor(bool affected)
{
    TRxInplaceEdit *ed = RxEditor();
    if (!affected || !ed || !ed->Placed())
        return false;
    HideEditor();
    return true;
}

// map gives a row's new index, or -1 for a removed row. A step or editor whose row is gone also
// loses its column, so both coordinates are negative and the edit handlers skip the cell events.
void TRoseColoredGrid::followRows(const std::function<int(int)> &map)
{
    // Steps whose row is already negative are left as they are, so they stay dropped.
    for (PendingStep &s : pending_)
        if (s.Row >= 0) {
            s.Row = map(s.Row);
            if (s.Row < 0)
                s.Col = -1;
        }
    // The editor's cell follows its row in the same way, so a later CanEditShow compares against
    // where that row now is.
    if (TRxInplaceEdit *ed = RxEditor(); ed && ed->EditorRow >= 0) {
        ed->EditorRow = map(ed->EditorRow);
        if (ed->EditorRow < 0)
            ed->EditorCol = -1;
    }
}

void TRoseColoredGrid::followCols(const std::function<int(int)> &map)
{
    // The same as followRows, for columns: a removed column also clears the row, so the step or
    // editor names no cell at all.
    for (PendingStep &s : pending_)
        if (s.Col >= 0) {
            s.Col = map(s.Col);
            if (s.Col < 0)
                s.Row = -1;
        }
    if (TRxInplaceEdit *ed = RxEditor(); ed && ed->EditorCol >= 0) {
        ed->EditorCol = map(ed->EditorCol);
        if (ed->EditorCol < 0)
            ed->EditorRow = -1;
    }
}

void TRoseColoredGrid::RemoveRow(int ARow)
{
    // Fixed rows, rows out of range and the only non-fixed row are never removed; for example with
    // one fixed row and RowCount 2 nothing happens.
    if (ARow < FixedRows() || ARow >= RowCount() || RowCount() == FixedRows() + 1)
        return;
    TRxInplaceEdit *ed = RxEditor();
    const bool edited = ed && ed->Placed();
    const bool editedHere = edited && ed->EditorRow == ARow;
    // An editor below the removed row is hidden and shown again once the rows have shifted up.
    const bool showAgain = hideEditorFor(edited && ed->EditorRow > ARow);
    // The editor on the removed row is closed without any cancel, accept or leave events.
    if (editedHere) {
        // The edit ends with its row; nothing of it may run on another row.
        HideEditor();
        editing_ = false;
        ed->EditStarted = false;
    }
    props_.DeleteRow(ARow);
    const int last = RowCount() - 1;
    // The removed row's data is moved to the end and cleared, so shrinking the count drops it
    // while the rows below it move up by one.
    Store().MoveRow(ARow, last);
    Store().ClearRow(last);
    // For example, removing row 3 drops steps on row 3, moves row 5 to 4 and leaves row 2 as it
    // is.
    followRows([ARow](int r) { return r == ARow ? -1 : r > ARow ? r - 1 : r; });
    // The cursor row is read before the count shrinks. A cursor below the removed row moves up
    // one, so it stays on the same data.
    const int current = Row();
    SetRowCount(last);
    if (ARow < current)
        MoveColRow(Col(), current - 1, true, false);
    if (showAgain)
        ShowEditor();
    InvalidateGrid();
}

void TRoseColoredGrid::InsertRow(int ARow)
{
    // The position is clamped into the non-fixed rows. RowCount itself appends a row at the end.
    ARow = std::clamp(ARow, FixedRows(), RowCount());
    TRxInplaceEdit *ed = RxEditor();
    const bool showAgain = hideEditorFor(ed && ed->EditorRow >= ARow);
    const int last = RowCount();
    const int current = Row();
    // The grid grows first; the new last row is cleared and then moved to ARow. For example,
    // inserting at 2 in a five-row grid moves the cleared row 5 to 2, and the old rows 2 to 4
    // become 3 to 5.
    SetRowCount(last + 1);
    props_.InsertRow(ARow);
    Store().ClearRow(last);
    Store().MoveRow(last, ARow);
    followRows([ARow](int r) { return r >= ARow ? r + 1 : r; });
    // A cursor at or below the insert point moves down one, so it stays on the same data.
    if (current >= ARow)
        MoveColRow(Col(), current + 1, true, false);
    if (showAgain)
        ShowEditor();
    InvalidateGrid();
}

void TRoseColoredGrid::InsertCol(int ACol)
{
    // The same as InsertRow, for columns: clamped into the non-fixed columns, with ColCount
    // appending at the right.
    ACol = std::clamp(ACol, FixedCols(), ColCount());
    TRxInplaceEdit *ed = RxEditor();
    const bool showAgain = hideEditorFor(ed && ed->EditorCol >= ACol);
    const int last = ColCount();
    const int current = Col();
    SetColCount(last + 1);
    props_.InsertColumn(ACol);
    Store().ClearColumn(last);
    Store().MoveColumn(last, ACol);
    followCols([ACol](int c) { return c >= ACol ? c + 1 : c; });
    if (current >= ACol)
        MoveColRow(current + 1, Row(), true, false);
    if (showAgain)
        ShowEditor();
    InvalidateGrid();
}

void TRoseColoredGrid::SwapRows(int A, int B)
{
    // Equal or negative indices do nothing.
    if (A == B || A < 0 || B < 0)
        return;
    TRxInplaceEdit *ed = RxEditor();
    // The editor is hidden only when it sits in one of the two rows, and shown again after the
    // swap.
    const bool showAgain = hideEditorFor(ed && (ed->EditorRow == A || ed->EditorRow == B));
    props_.SwapRows(A, B);
    Store().ExchangeRows(A, B);
    followRows([A, B](int r) { return r == A ? B : r == B ? A : r; });
    // A cursor on either row follows its data to the other row.
    if (Row() == A || Row() == B)
        MoveColRow(Col(), Row() == A ? B : A, true, false);
    if (showAgain)
        ShowEditor();
    InvalidateGrid();
}

void TRoseColoredGrid::SwapCols(int A, int B)
{
    // Equal or negative indices do nothing. The editor and cursor follow their column as in
    // SwapRows.
    if (A == B || A < 0 || B < 0)
        return;
    TRxInplaceEdit *ed = RxEditor();
    const bool showAgain = hideEditorFor(ed && (ed->EditorCol == A || ed->EditorCol == B));
    props_.SwapColumns(A, B);
    Store().ExchangeColumns(A, B);
    followCols([A, B](int c) { return c == A ? B : c == B ? A : c; });
    if (Col() == A || Col() == B)
        MoveColRow(Col() == A ? B : A, Row(), true, false);
    if (showAgain)
        ShowEditor();
    InvalidateGrid();
}

// Steps still waiting follow their row or column, so that they never act on
// whatever line took the place of the one they name.
void TRoseColoredGrid::RowMoved(int FromIndex, int ToIndex)
{
    // Moving a row onto itself changes nothing, so the property table and queued steps are left
    // alone.
    if (FromIndex == ToIndex)
        return;
    props_.MoveRow(FromIndex, ToIndex);
    TMyStringGrid::RowMoved(FromIndex, ToIndex);
    followRows([FromIndex, ToIndex](int r) {
        GridCore::moveAdjust(r, FromIndex, ToIndex);
        return r;
    });
}

void TRoseColoredGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    // Moving a column onto itself changes nothing.
    if (FromIndex == ToIndex)
        return;
    props_.MoveColumn(FromIndex, ToIndex);
    TMyStringGrid::ColumnMoved(FromIndex, ToIndex);
    followCols([FromIndex, ToIndex](int c) {
        GridCore::moveAdjust(c, FromIndex, ToIndex);
        return c;
    });
}

void TRoseColoredGrid::SortColRow(int ColRow, int From, int To, bool SortRows, bool Ascending)
{
    const int count = SortRows ? RowCount() : ColCount();
    // The range is clamped to existing lines. Fewer than two lines leaves nothing to sort.
    From = std::max(From, 0);
    To = std::min(To, count - 1);
    if (From >= To)
        return;
    // Sorting rows compares by the values in column ColRow, so it uses the column handler, and
    // sorting columns uses the row handler. Without a handler, cell texts are compared.
    const TCompareFunction &handler = SortRows ? OnCompareCol : OnCompareRow;
    auto compare = [&](int a, int b) {
        if (handler)
            return handler(this, ColRow, a, b);
        return SortRows ? compareTexts(Cells(ColRow, a), Cells(ColRow, b))
                        : compareTexts(Cells(a, ColRow), Cells(b, ColRow));
    };
    // Every exchange goes through SwapRows or SwapCols, so properties, stored data, queued steps,
    // the editor and the cursor follow each exchange.
    auto exchange = [&](int a, int b) {
        if (SortRows)
            SwapRows(a, b);
        else
            SwapCols(a, b);
    };
    QuickSortPositions(From, To, compare, Ascending ? rel_less : rel_greater, exchange);
}

// ---- clipboard ---------------------------------------------------------------------------

TGridRect TRoseColoredGrid::completeRange(TGridRect Range) const
{
    // An inverted or negative bound means "to the end". For example, a range of Left -1 and Right
    // -1 covers columns 0 to ColCount-1.
    if (Range.Right < Range.Left || Range.Right < 0)
        Range.Right = ColCount() - 1;
    if (Range.Left < 0)
        Range.Left = 0;
    if (Range.Bottom < Range.Top || Range.Bottom < 0)
        Range.Bottom = RowCount() - 1;
    if (Range.Top < 0)
        Range.Top = 0;
    return Range;
}

QByteArray TRoseColoredGrid::CellsToStream(char Separator, const TGridRect &Range) const
{
    QByteArray stream;
    // Returns a new buffer; the overload below appends to the caller's buffer instead of replacing
    // its contents.
    CellsToStream(stream, Separator, Range);
    return stream;
}

void TRoseColoredGrid::CellsToStream(QByteArray &Stream, char Separator,
                                     const TGridRect &Range) const
{
    const std::string text =
        GridClipText::FromCells([this](int c, int r) -> const std::string & { return Cells(c, r); },
                                completeRange(Range), Separator);
    Stream.append(text.data(), qsizetype(text.size()));
}

void TRoseColoredGrid::streamToCells(const QByteArray &Stream, char Separator, TGridRect Range,
                                     const std::function<void(int, int, const std::string &)> &Set)
{
    // Top and Left are clamped to zero. A Bottom above Top, or a Right left of Left, leaves that
    // direction unbounded.
    Range.Top = std::max(Range.Top, 0);
    Range.Left = std::max(Range.Left, 0);
    const bool rowsBounded = Range.Bottom >= Range.Top;
    const bool colsBounded = Range.Right >= Range.Left;
    const std::vector<std::string> lines =
        GridClipText::Lines(std::string(Stream.constData(), size_t(Stream.size())));
    for (size_t j = 0; j < lines.size(); ++j) {
        // The sums are taken in 64 bits, so a large Top plus the line index does not overflow an
        // int.
        const long long row = Range.Top + (long long)j;
        if (rowsBounded && row > Range.Bottom)
            break;
        // The grid grows one row or column at a time as the text needs it. For example, three
        // lines pasted at Top 2 into a three-row grid add rows 3 and 4.
        if (row >= RowCount())
            SetRowCount(RowCount() + 1);
        const std::vector<std::string> fields = GridClipText::Fields(lines[j], Separator);
        for (size_t k = 0; k < fields.size(); ++k) {
            const long long col = Range.Left + (long long)k;
            if (colsBounded && col > Range.Right)
                break;
            if (col >= ColCount())
                SetColCount(ColCount() + 1);
            Set(int(col), int(row), fields[k]);
        }
    }
}

void TRoseColoredGrid::StreamToCells(const QByteArray &Stream, char Separator,
                                     const TGridRect &Range)
{
    // Here cells are set directly, with no check for editability, limits or validation, and the
    // grid may grow.
    streamToCells(Stream, Separator, Range,
                  [this](int c, int r, const std::string &text) { SetCells(c, r, text); });
}

void TRoseColoredGrid::CopyCellsToClipboard(char Separator, const TGridRect &Range)
{
    GridTools::CopyStreamToClipboard(CellsToStream(Separator, Range));
}

void TRoseColoredGrid::PasteCellsFromClipboard(char Separator, const TGridRect &Range)
{
    QByteArray stream;
    // Pasting from the clipboard this way skips the per-cell checks that WMPaste applies.
    if (GridTools::CopyClipboardToStream(stream))
        StreamToCells(stream, Separator, Range);
}

// Cut and paste change a cell only where typing could: the cell is editable,
// the text passes the cell's limits and list, and OnValidateEdit accepts it
// (else the cell keeps its text); an accepted change fires OnAfterEdit.
bool TRoseColoredGrid::EnterCellText(int ACol, int ARow, const std::string &Text)
{
    // Fixed cells, cells out of range and cells that refuse editing are not changed.
    if (ACol < FixedCols() || ARow < FixedRows() || ACol >= ColCount() || ARow >= RowCount() ||
        !EditCell(ACol, ARow))
        return false;
    // Unchanged text counts as entered and fires no events.
    if (Text == Cells(ACol, ARow))
        return true;
    TEditLimits limits;
    GetCellEditInfo(ACol, ARow, limits);
    // The limits are checked against the text decoded from Big5, the same form that
    // GetCellEditInfo gives its default text in.
    if (!TextWithinLimits(limits, fromBig5(Text)))
        return false;
    // Empty text skips the list check, so a list-bound cell can still be cleared.
    if (!Text.empty() && InquireValidateEditWithList(ACol, ARow)) {
        std::vector<std::string> items;
        GetPickList(ACol, ARow, items);
        if (std::find(items.begin(), items.end(), Text) == items.end())
            return false;
    }
    const std::string old = Cells(ACol, ARow);
    // The new text is in the cell while OnValidateEdit runs, so the handler can read it; a refusal
    // puts the old text back.
    SetCells(ACol, ARow, Text);
    bool valid = true;
    if (OnValidateEdit)
        OnValidateEdit(this, ACol, ARow, valid);
    if (!valid) {
        SetCells(ACol, ARow, old);
        return false;
    }
    if (OnAfterEdit)
        OnAfterEdit(this, ACol, ARow);
    return true;
}

void TRoseColoredGrid::WMCopy()
{
    // Copying takes the current selection as tab-separated text.
    if (clipboardEnabled_)
        CopyCellsToClipboard('\t', Selection());
}

void TRoseColoredGrid::WMCut()
{
    if (!clipboardEnabled_)
        return;
    const TGridRect range = completeRange(Selection());
    // The whole selection is copied, including cells that then refuse to be cleared.
    CopyCellsToClipboard('\t', range);
    for (int r = range.Top; r <= range.Bottom; ++r)
        for (int c = range.Left; c <= range.Right; ++c)
            EnterCellText(c, r, std::string());
}

void TRoseColoredGrid::WMPaste()
{
    if (!clipboardEnabled_)
        return;
    QByteArray stream;
    if (!GridTools::CopyClipboardToStream(stream))
        return;
    TGridRect range = Selection();
    // The pasted block is cut to the selection; the grid never grows here.
    range.Right = std::min(range.Right, ColCount() - 1);
    range.Bottom = std::min(range.Bottom, RowCount() - 1);
    // If the clipped selection is empty there is nothing to paste into.
    if (range.Right < range.Left || range.Bottom < range.Top)
        return;
    streamToCells(stream, '\t', range,
                  [this](int c, int r, const std::string &text) { EnterCellText(c, r, text); });
}

// ---- column sizes ----------------------------------------------------------------------------

int TRoseColoredGrid::cellTextWidth(int ACol, int ARow, CellTextWidths &Widths) const
{
    // The cell's text width plus 4 pixels of padding. Empty text gives 0 instead of 4; for example
    // text 30 pixels wide gives 34.
    const int w = Widths.Width(CellFont(ACol, ARow), Cells(ACol, ARow)) + 4;
    return w > 4 ? w : 0;
}

void TRoseColoredGrid::autoSizeCol(int ACol, CellTextWidths &Widths)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    int width = 0;
    // Fixed rows count too. A column whose cells are all empty is sized to zero.
    for (int r = RowCount() - 1; r >= 0; --r)
        width = std::max(width, cellTextWidth(ACol, r, Widths));
    SetColWidths(ACol, width);
}

void TRoseColoredGrid::AutoSizeCol(int ACol)
{
    CellTextWidths widths;
    autoSizeCol(ACol, widths);
}

void TRoseColoredGrid::AutoSizeCols()
{
    CellTextWidths widths;
    // One width cache is shared by every column in the pass.
    for (int c = ColCount() - 1; c >= 0; --c)
        autoSizeCol(c, widths);
}

bool TRoseColoredGrid::widenCol(int ACol, int ARow, CellTextWidths &Widths)
{
    const int width = cellTextWidth(ACol, ARow, Widths);
    // Widening never narrows a column.
    if (width <= ColWidths(ACol))
        return false;
    SetColWidths(ACol, width);
    return true;
}

bool TRoseColoredGrid::AutoWidenCol(int ACol, int ARow)
{
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        return false;
    CellTextWidths widths;
    return widenCol(ACol, ARow, widths);
}

bool TRoseColoredGrid::AutoWidenCols(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        return false;
    CellTextWidths widths;
    bool wider = false;
    for (int c = 0; c < ColCount(); ++c)
        wider = widenCol(c, ARow, widths) || wider;
    return wider;
}

void TRoseColoredGrid::AdjustLastCol()
{
    const int last = ColCount() - 1;
    int sum = 0;
    // Hidden columns, with negative widths, count as zero. The last column is left out because it
    // takes whatever room is left.
    for (int c = 0; c < last; ++c)
        sum += std::max(0, ColWidths(c));
    const int lines =
        (Options() & (goVertLine | goFixedVertLine)) ? ColCount() * GridLineWidth() : 0;
    const int client = Core().ClientWidth();
    // For example, a 500-pixel client with 400 pixels of columns and five columns with 1-pixel
    // lines gives the last column 95. When the other columns already fill the client, the width is
    // left unchanged.
    if (sum < client)
        SetColWidths(last, std::max(0, client - sum - lines));
}

void TRoseColoredGrid::SetAutoAdjustLastCol(bool v)
{
    autoAdjustLastCol_ = v;
    if (v)
        AdjustLastCol();
}

void TRoseColoredGrid::SetGridLineWidth(int value)
{
    // The comparison is made before the base call, against the old width.
    const bool changed = value != GridLineWidth();
    TMyStringGrid::SetGridLineWidth(value);
    if (changed && autoAdjustLastCol_)
        AdjustLastCol();
}

void TRoseColoredGrid::resizeEvent(QResizeEvent *event)
{
    TMyStringGrid::resizeEvent(event);
    if (autoAdjustLastCol_)
        AdjustLastCol();
}

} // namespace korz
