// TSortGrid: selection, cell controls, validation, mouse and keyboard, and
// the row and column operations.
#include "components/sortgrid/TSortGrid.h"

#include "components/grid/TInplaceEdit.h"
#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/ModalLoops.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace korz
{

namespace
{

// Tells the multi-select key handlers which keys only move the current cell: the arrows, Home,
// End, Page Up and Page Down. Tab, Shift and editing keys are not in the list, so they leave the
// selection rules alone.
bool isNavigationKey(int key)
{
    switch (VirtualKeyOf(key)) {
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

// Takes goAlwaysShowEditor out for a row or column operation.
class EditorOptionOff
{
  public:
    // Takes goAlwaysShowEditor off for the lifetime of the object and puts it back in the
    // destructor, also when the wrapped operation throws. had_ records whether the option was on
    // at the start, so an option that was already off stays off afterwards.
    explicit EditorOptionOff(TMyCustomGrid &grid)
        : grid_(grid), had_(grid.HasOption(goAlwaysShowEditor))
    {
        if (had_)
            grid_.SetOptions(grid_.Options() & ~goAlwaysShowEditor);
    }
    ~EditorOptionOff()
    {
        if (had_)
            grid_.SetOptions(grid_.Options() | goAlwaysShowEditor);
    }
    EditorOptionOff(const EditorOptionOff &) = delete;
    EditorOptionOff &operator=(const EditorOptionOff &) = delete;

  private:
    TMyCustomGrid &grid_;
    bool had_;
};

} // namespace

// The editor counts as shown only when it exists and is placed; an editor that exists but is not
// placed counts as not editing.
bool TSortGrid::editorShown() const
{
    return InplaceEditor() && InplaceEditor()->Placed();
}

// ---- selection ----------------------------------------------------------------------------

bool TSortGrid::IsRowSelected(int ARow) const
{
    // Linear search through the selected rows, in no particular order.
    return std::find(selected_.begin(), selected_.end(), ARow) != selected_.end();
}

// Each previously selected row is repainted before the list is emptied, so its highlight
// disappears.
void TSortGrid::ClearSelection()
{
    for (int r : selected_)
        InvalidateRow(r);
    selected_.clear();
    // Callers write the first entry of the order without checking it is there.
    selOrder_.assign(1, NoRow);
}

// Relies on ClearSelection leaving exactly one NoRow entry in the order, which front() then
// overwrites with the new row.
void TSortGrid::selectOnly(int row)
{
    ClearSelection();
    selected_.push_back(row);
    selOrder_.front() = row;
    InvalidateRow(row);
}

// ClearSelection leaves a NoRow entry, so the order is emptied again before the range is added.
// When the grid's Selection rectangle covers rows 3 to 5, both lists become {3, 4, 5} and the last
// row of the range ends up last in the order.
void TSortGrid::selectRange()
{
    ClearSelection();
    selOrder_.clear();
    const TGridRect sel = Selection();
    for (int r = sel.Top; r <= sel.Bottom; ++r) {
        selected_.push_back(r);
        selOrder_.push_back(r);
        InvalidateRow(r);
    }
}

// SetOptions may move the current cell, which runs SelectCell. Turning selectOnMove_ off keeps
// that move from resetting the multi-row selection. The previous value is restored rather than
// forced to true.
void TSortGrid::changeOptions(TGridOptions options)
{
    // Re-seating the current cell under new options is no move of the user's.
    const bool keep = selectOnMove_;
    selectOnMove_ = false;
    SetOptions(options);
    selectOnMove_ = keep;
}

// MoveColRow goes through SelectCell. With selectOnMove_ off, the caller decides what gets
// selected.
void TSortGrid::makeCurrentRow(int row)
{
    const bool keep = selectOnMove_;
    selectOnMove_ = false;
    MoveColRow(Col(), row, true, true);
    selectOnMove_ = keep;
}

// Row 0 is the title, so the row is clamped to 1 or more; a grid with only a title row refuses. A
// move that the grid refuses or that lands elsewhere returns false and leaves the selection
// unchanged.
bool TSortGrid::GotoCell(int ACol, int ARow, bool Scroll)
{
    if (RowCount() < 2 || ColCount() < 1)
        return false;
    ACol = std::clamp(ACol, 0, ColCount() - 1);
    ARow = std::clamp(ARow, 1, RowCount() - 1);
    if (!MoveColRow(ACol, ARow, true, true) || Col() != ACol || Row() != ARow)
        return false;
    selectOnly(ARow);
    InvalidateGrid();
    if (Scroll)
        ScrollToCell(ACol, ARow);
    return true;
}

// Shifts LeftCol one step at a time until the column is in view. Each loop stops when LeftCol
// stops changing. The target row is placed second from the top. For example, with 50 rows and 10
// visible, row 3 gives TopRow 2, while row 48 gives 47, clamped to 40.
void TSortGrid::ScrollToCell(int ACol, int ARow)
{
    if (RowCount() < 2 || ColCount() < 1)
        return;
    ACol = std::clamp(ACol, 0, ColCount() - 1);
    ARow = std::clamp(ARow, 1, RowCount() - 1);
    MoveColRow(ACol, ARow, true, false);
    while (ACol < LeftCol() && LeftCol() > FixedCols()) {
        const int before = LeftCol();
        SetLeftCol(before - 1);
        if (LeftCol() == before)
            break;
    }
    while (ACol > Core().LastFullVisibleCol()) {
        const int before = LeftCol();
        SetLeftCol(before + 1);
        if (LeftCol() == before)
            break;
    }
    SetTopRow(std::clamp(ARow - 1, 1, std::max(1, RowCount() - VisibleRowCount())));
}

// While the editor is shown, check-box and combo cells are refused (false), so the in-place editor
// never opens on them; a combo cell opens its list instead. The selection resets to the target row
// only for accepted moves made while selectOnMove_ is on.
bool TSortGrid::SelectCell(int ACol, int ARow)
{
    bool accepted = true;
    if (editorShown()) {
        TFormatOptions fo;
        bool checkBox = false, combo = false, ellipsis = false;
        GetCellFormat(ACol, ARow, fo, checkBox, combo, ellipsis);
        if (combo) {
            ShowComboList(ACol, ARow);
            if (tabDown_ && ACol < ColCount() - 2) {
                // Tabbing on: the next cell becomes current once this move is over.
                QMetaObject::invokeMethod(
                    this,
                    [this, ACol, ARow] {
                        if (ARow < RowCount() && ACol + 1 < ColCount())
                            MoveColRow(ACol + 1, ARow, true, true);
                    },
                    Qt::QueuedConnection);
            }
        }
        accepted = !(combo || checkBox) && TMyStringGrid::SelectCell(ACol, ARow);
    } else {
        accepted = TMyStringGrid::SelectCell(ACol, ARow);
    }
    if (accepted && selectOnMove_) {
        selectOnly(ARow);
        if (OnRowSelected)
            OnRowSelected(this);
    }
    // Both the old current row and the target row are repainted, so the highlight moves from one
    // to the other.
    InvalidateRow(Row());
    InvalidateRow(ARow);
    return accepted;
}

// ---- cell controls ------------------------------------------------------------------------

bool TSortGrid::CellChecked(int ACol, int ARow)
{
    TFormatOptions fo;
    bool checkBox = false, combo = false, ellipsis = false;
    GetCellFormat(ACol, ARow, fo, checkBox, combo, ellipsis);
    // A cell counts as checked only if its format makes it a check box and its text is exactly
    // "true".
    return checkBox && Cells(ACol, ARow) == "true";
}

void TSortGrid::SetCellChecked(int ACol, int ARow, bool Checked)
{
    TFormatOptions fo;
    bool checkBox = false, combo = false, ellipsis = false;
    GetCellFormat(ACol, ARow, fo, checkBox, combo, ellipsis);
    if (!checkBox)
        return;
    // Checked is stored as "true" and unchecked as an empty string. Cells that are not check boxes
    // are ignored and raise no event.
    SetCells(ACol, ARow, Checked ? "true" : "");
    InvalidateRow(ARow);
    if (OnSetChecked)
        OnSetChecked(this, ACol, ARow, Checked);
}

bool TSortGrid::ShowComboList(int ACol, int ARow)
{
    TFormatOptions fo;
    bool checkBox = false, combo = false, ellipsis = false;
    GetCellFormat(ACol, ARow, fo, checkBox, combo, ellipsis);
    if (!combo || !OnGetComboBox)
        return false;
    std::vector<std::string> items;
    int width = 0, height = 0;
    // sorted starts true, so the list is sorted unless OnGetComboBox turns that off.
    bool sorted = true;
    OnGetComboBox(this, ACol, ARow, items, width, height, sorted);
    // An empty item list returns false, and the click and Space handlers then hide any open list.
    if (items.empty())
        return false;
    listBox_->clear();
    for (const std::string &item : items)
        listBox_->addItem(fromBig5(item));
    listBox_->setSortingEnabled(sorted);
    if (sorted)
        listBox_->sortItems();
    // The first item is preselected, then the last item whose text equals the cell's text replaces
    // it.
    listBox_->setCurrentRow(0);
    const QString current = CellText(ACol, ARow);
    for (int i = 0; i < listBox_->count(); ++i)
        if (listBox_->item(i)->text() == current)
            listBox_->setCurrentRow(i);
    const TRect cell = CellRect(ACol, ARow);
    const QWidget *host = listBox_->parentWidget();
    // Maps the cell's corner from the viewport into the list's parent widget, through the
    // top-level window when the parent is not the window itself.
    const QPoint at = viewport()->mapTo(host->window(), QPoint(cell.Left + 2, cell.Top + 1));
    const QPoint local = host == host->window() ? at : host->mapFrom(host->window(), at);
    const int itemHeight = std::max(1, listBox_->sizeHintForRow(0));
    // For example, 25 items of 16 pixels give 10 × 16 + 5 = 165 pixels, and 3 items give 53. A
    // width of 0 means the cell width plus one pixel.
    if (height == 0) {
        // Long lists get ten rows and a scroll bar.
        height = std::min<int>(listBox_->count(), 10) * itemHeight + 5;
    }
    listBox_->setGeometry(local.x(), local.y(), width != 0 ? width : cell.Width() + 1, height);
    comboCol_ = ACol;
    comboRow_ = ARow;
    listBox_->show();
    listBox_->raise();
    listBox_->setFocus();
    return true;
}

void TSortGrid::hideComboList()
{
    if (listBox_->isVisible())
        listBox_->hide();
}

// comboCol_ and comboRow_ are cleared before the list is hidden and the focus moves back. The
// FocusOut that this causes then reaches eventFilter and returns early instead of writing the
// value twice. With no current item, the cell is left unchanged and no event is raised.
void TSortGrid::TakeComboValue()
{
    if (!listBox_->isVisible() || comboCol_ < 0 || comboRow_ < 0)
        return;
    const int col = comboCol_, row = comboRow_;
    comboCol_ = comboRow_ = -1;
    QListWidgetItem *item = listBox_->currentItem();
    const std::string value = item ? toBig5(item->text()) : std::string();
    if (item)
        SetCells(col, row, value);
    listBox_->hide();
    InvalidateCol(col);
    setFocus();
    if (item && OnSetComboBox)
        OnSetComboBox(this, col, row, value);
}

// Return or Space released in the list, or the list losing the focus, writes the chosen item to
// the cell. Every event is still passed on to the base filter.
bool TSortGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listBox_) {
        if (event->type() == QEvent::KeyRelease) {
            const VirtualKey key = VirtualKeyOf(static_cast<QKeyEvent *>(event)->key());
            if (key == VK_RETURN || key == VK_SPACE)
                TakeComboValue();
        } else if (event->type() == QEvent::FocusOut) {
            TakeComboValue();
        }
    }
    return TMyStringGrid::eventFilter(watched, event);
}

// A column whose width is -1 is left alone unless Force is set.
void TSortGrid::AutoSizeColumn(int ACol, bool Force)
{
    if (ACol < 0 || ACol >= ColCount() || (ColWidths(ACol) == -1 && !Force))
        return;
    int widest = 0;
    for (int r = 0; r < RowCount(); ++r) {
        TFormatOptions fo;
        bool checkBox = false, combo = false, ellipsis = false;
        // The canvas font is reset for each row, so one row's format cannot carry over into the
        // next.
        CanvasFont() = Font();
        GetCellFormat(ACol, r, fo, checkBox, combo, ellipsis);
        int w = QFontMetrics(fo.Font->ToQFont()).horizontalAdvance(CellText(ACol, r));
        // The title of the sort column gets 12 pixels more than its text needs.
        if (r == 0 && ACol == SortOptions.SortCol && SortOptions.CanSort)
            w += 12;
        widest = std::max(widest, w);
    }
    const QFontMetrics fm(Font().ToQFont());
    // An empty column gets the width of "xx"; otherwise the widest text plus one "X" is used.
    SetColWidths(ACol,
                 widest == 0 ? fm.horizontalAdvance("xx") : fm.horizontalAdvance("X") + widest);
}

// ---- validation ----------------------------------------------------------------------------

void TSortGrid::storeCell()
{
    // Keeps the cell's text and the modified flag, so a rejected edit can roll both back.
    stored_.col = Col();
    stored_.row = Row();
    stored_.text = Cells(Col(), Row());
    stored_.modified = modified_;
}

// Only text that differs from the stored copy is validated. For example, with stored "10" and
// typed "abc", a handler that only clears Valid puts back "10" and the old modified flag; one that
// also sets NewValue to "0" writes "0". The cell is stored again afterwards, so the next check
// compares against this result.
void TSortGrid::ValidateCell()
{
    if (!editorShown())
        return;
    if (stored_.col >= 0 && stored_.row >= 0) {
        // The editor's text counts as the cell's text now.
        UpdateText();
        const std::string now = Cells(stored_.col, stored_.row);
        if (stored_.text != now) {
            std::string newValue = now;
            bool valid = true;
            if (OnCellValidate)
                OnCellValidate(this, stored_.col, stored_.row, stored_.text, newValue, valid);
            if (valid) {
                if (newValue != now)
                    SetCells(stored_.col, stored_.row, newValue);
            } else {
                SetCells(stored_.col, stored_.row, newValue != now ? newValue : stored_.text);
                modified_ = stored_.modified;
            }
        }
    }
    storeCell();
}

void TSortGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // The grid is marked modified only when the editor text, converted to Big5, differs from the
    // stored cell.
    if (toBig5(Value) != Cells(ACol, ARow))
        SetModified(true);
    TMyStringGrid::SetEditText(ACol, ARow, Value);
}

void TSortGrid::DoEnter()
{
    TMyStringGrid::DoEnter();
    // inTheGrid_ lets Click validate only while the grid has the focus.
    inTheGrid_ = true;
    // The editor is placed only after the grid has the focus.
    if (editorShown() || (HasOption(goEditing) && HasOption(goAlwaysShowEditor)))
        storeCell();
}

void TSortGrid::Click()
{
    TMyStringGrid::Click();
    // Each click inside the grid checks the cell edited so far and stores the current one.
    if (inTheGrid_)
        ValidateCell();
}

void TSortGrid::DoExit()
{
    // Click runs while inTheGrid_ is still true, so the last edit is validated before the focus
    // leaves.
    Click();
    TMyStringGrid::DoExit();
    inTheGrid_ = false;
}

// ---- mouse ---------------------------------------------------------------------------------

bool TSortGrid::nearColumnEdge(int x, int tolerance) const
{
    // Looks only at the title-row rectangles; columns with an empty rectangle are skipped.
    for (int c = 0; c < ColCount(); ++c) {
        const TRect r = CellRect(c, 0);
        if (r.IsEmpty())
            continue;
        if (std::abs(x - r.Left) <= tolerance || std::abs(x - r.Right) <= tolerance)
            return true;
    }
    return false;
}

void TSortGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    hideComboList();
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // A press below the last row, but not above the grid, maps to the last row.
    if (r < 0 && Y > 0)
        r = RowCount() - 1;
    pressCell_ = {c, r};
    const bool editing = editorShown();

    // A double click within 5 pixels of a border in the title row sizes a column to fit. A border
    // matching the current column's right edge sizes that column; one matching the previous
    // column's right edge sizes the previous column.
    if ((Shift & ssDouble) && r == 0 && nearColumnEdge(X, 5)) {
        const TRect cell = CellRect(c, 0);
        if (c >= 0 && std::abs(X - cell.Right) <= 3)
            AutoSizeColumn(c, true);
        else if (c > 0 && std::abs(X - CellRect(c - 1, 0).Right) <= 3)
            AutoSizeColumn(c - 1, true);
        else if (c >= 0 && std::abs(X - cell.Left) <= 3 && c > 0)
            AutoSizeColumn(c - 1, true);
    }

    const bool plain = (Shift & (ssShift | ssCtrl | ssAlt)) == 0;
    // In multi-select mode, a plain left press on an unselected data row turns range selection off
    // and selects that row alone.
    if (multiSelect_ && Button == mbLeft && plain && !(Shift & ssDouble) && r >= 1 &&
        !IsRowSelected(r) && !editing) {
        changeOptions(Options() & ~goRangeSelect);
        makeCurrentRow(r);
        selectOnly(r);
        if (OnRowSelected)
            OnRowSelected(this);
    }
    // A press on a selected row records the point where a drag may start.
    if (r >= 1 && IsRowSelected(r)) {
        havePressPoint_ = true;
        pressPoint_ = QPoint(X, Y);
    }
    // In multi-select mode, the base handling runs only for Shift range presses, while editing, or
    // on the title row; other double clicks go straight to DblClick.
    if (!multiSelect_ || (HasOption(goRangeSelect) && Button == mbLeft && (Shift & ssShift)) ||
        editing || r == 0)
        TMyStringGrid::MouseDown(Button, Shift, X, Y);
    else if (Button == mbLeft && (Shift & ssDouble))
        DblClick();
}

void TSortGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    // A drag starts when only the left button is held and the mouse moves more than 10 pixels on
    // either axis. Clearing havePressPoint_ allows one drag per press.
    if (havePressPoint_ && (Shift & (ssLeft | ssRight | ssMiddle)) == ssLeft &&
        (std::abs(X - pressPoint_.x()) > 10 || std::abs(Y - pressPoint_.y()) > 10)) {
        havePressPoint_ = false;
        if (StartDrag)
            StartDrag(this);
        return;
    }
    TMyStringGrid::MouseMove(Shift, X, Y);
}

QString TSortGrid::SelectedRowsText() const
{
    // A sorted copy is used, so the text follows row order, not the order of selection; rows
    // outside the grid are skipped.
    std::vector<int> rows = selected_;
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int r : rows) {
        if (r < 0 || r >= RowCount())
            continue;
        QStringList cells;
        for (int c = 0; c < ColCount(); ++c)
            cells << fromBig5(Cells(c, r));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void TSortGrid::runPlatformDrag()
{
    // QDrag is parented to the grid and takes ownership of the mime data given to setMimeData.
    auto *mime = new QMimeData;
    mime->setText(SelectedRowsText());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The drag's loop runs the records: a forced logout frees the board
    // only once the drag is over, and ends the drag.
    execDrag(*drag, Qt::CopyAction, this);
}

void TSortGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The drag point is dropped on every release, so a later move with no press starts no drag.
    havePressPoint_ = false;
    setFocus();
    TMyStringGrid::MouseUp(Button, Shift, X, Y);
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    if (r < 0 && Y > 0)
        r = RowCount() - 1;
    const TGridCoord press = pressCell_;
    pressCell_ = TGridCoord{};

    // Right clicks on data rows show PopupMenu at the mouse position; right clicks on the title
    // row are left to the sort code.
    if (Button == mbRight && r >= 1 && PopupMenu)
        PopupMenu->popup(viewport()->mapToGlobal(QPoint(X, Y)));
    // Cell controls react only when the press and the release fall on the same data cell. The
    // ellipsis button reacts only in the rightmost 16 pixels of the cell.
    if (c >= 0 && c == press.X && r == press.Y && r >= 1) {
        TFormatOptions fo;
        bool checkBox = false, combo = false, ellipsis = false;
        GetCellFormat(c, r, fo, checkBox, combo, ellipsis);
        if (checkBox) {
            SetCellChecked(c, r, !CellChecked(c, r));
        } else if (combo) {
            if (!ShowComboList(c, r))
                hideComboList();
        } else if (ellipsis && X >= CellRect(c, r).Right - 16 && OnSetEllipsis) {
            OnSetEllipsis(this, c, r);
        }
    }
    // A click on a title releases over the column it was pressed on, away from a border. A
    // descending sort switches to ascending. Otherwise a second click on the sort column sorts
    // descending and any other column sorts ascending. A right click always sorts descending.
    if (r == 0 && c >= 0 && c == press.X && press.Y == 0 && !nearColumnEdge(X, 5) &&
        SortOptions.CanSort) {
        TSortDirection dir = sdAscending;
        if (SortOptions.SortDirection == sdDescending)
            dir = sdAscending;
        else if (c == SortOptions.SortCol)
            dir = sdDescending;
        if (Button == mbRight)
            dir = sdDescending;
        SortOptions.SortDirection = dir;
        SortByColumn(c);
    }
    if (multiSelect_ && r >= 1 && press.Y >= 1 && !editorShown() && Button == mbLeft) {
        // Ctrl toggles a row in or out. The only selected row cannot be removed. After a removal,
        // the last row left in the order becomes current.
        if (Shift & ssCtrl) {
            if (!IsRowSelected(r)) {
                selected_.push_back(r);
                selOrder_.push_back(r);
                makeCurrentRow(r);
            } else if (selected_.size() > 1) {
                selected_.erase(std::find(selected_.begin(), selected_.end(), r));
                selOrder_.erase(std::remove(selOrder_.begin(), selOrder_.end(), r),
                                selOrder_.end());
                if (!selOrder_.empty() && selOrder_.back() != NoRow)
                    makeCurrentRow(selOrder_.back());
            }
            changeOptions(Options() & ~goRangeSelect);
        } else if (Shift & ssShift) {
            // Shift selects the whole rectangle of the grid's own range selection.
            selectRange();
        } else {
            makeCurrentRow(r);
            selectOnly(r);
        }
        InvalidateGrid();
        if (OnRowSelected)
            OnRowSelected(this);
    }
}

void TSortGrid::wheelEvent(QWheelEvent *event)
{
    // Accepting the event keeps parents from scrolling too. Each event moves two rows, whatever
    // the size of the delta.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta != 0)
        ScrollToCell(Col(), TopRow() + (delta < 0 ? 2 : -2));
}

// ---- keyboard ------------------------------------------------------------------------------

void TSortGrid::KeyDown(int &Key, TShiftState Shift)
{
    const bool editing = editorShown();
    // selectOnMove_ is off while a key is down, except for navigation keys. Pressing Shift turns
    // range selection on and clears the selection. Other keys pressed with Shift make the current
    // row the first entry of the order.
    if (multiSelect_ && !editing) {
        selectOnMove_ = false;
        if (VirtualKeyOf(Key) == VK_SHIFT) {
            changeOptions(Options() | goRangeSelect);
            ClearSelection();
        } else if (Shift & ssShift) {
            if (selOrder_.empty())
                selOrder_.push_back(Row());
            else
                selOrder_.front() = Row();
        }
        if (isNavigationKey(Key))
            selectOnMove_ = true;
    }
    // Ctrl+Ins inserts a row and Ctrl+Shift+Ins inserts a column. Ctrl+Del deletes the row but
    // keeps the title and one data row. Ctrl+Shift+Del deletes the column while more than one
    // column is left.
    if (ExtendedKeys && !editing && (Shift & ssCtrl)) {
        const bool shift = Shift & ssShift;
        if (VirtualKeyOf(Key) == VK_INSERT) {
            if (shift)
                InsertColumn(Col());
            else
                InsertRow(Row());
        } else if (VirtualKeyOf(Key) == VK_DELETE) {
            if (shift && ColCount() > 1)
                DeleteColumn(Col());
            else if (!shift && RowCount() > 2)
                DeleteRow(Row());
        }
    }
    // tabDown_ is true only during the base handling, so SelectCell can tell that a move came from
    // Tab.
    tabDown_ = VirtualKeyOf(Key) == VK_TAB;
    TMyStringGrid::KeyDown(Key, Shift);
    tabDown_ = false;
}

void TSortGrid::KeyUp(int &Key, TShiftState Shift)
{
    // Space works like a click on the current cell's control: it opens the list, toggles the check
    // box, or calls OnSetEllipsis.
    if (VirtualKeyOf(Key) == VK_SPACE) {
        TFormatOptions fo;
        bool checkBox = false, combo = false, ellipsis = false;
        GetCellFormat(Col(), Row(), fo, checkBox, combo, ellipsis);
        if (combo) {
            if (!ShowComboList(Col(), Row()))
                hideComboList();
        } else if (checkBox) {
            SetCellChecked(Col(), Row(), !CellChecked(Col(), Row()));
        } else if (ellipsis && OnSetEllipsis) {
            OnSetEllipsis(this, Col(), Row());
        }
    }
    if (multiSelect_ && !editorShown()) {
        selectOnMove_ = true;
        const bool nav = isNavigationKey(Key) && !(Shift & ssShift);
        // After a navigation key without Shift, range selection is turned off and the range is the
        // single current row. Releasing Shift with nothing selected selects the range built while
        // it was held.
        if ((VirtualKeyOf(Key) == VK_SHIFT && selected_.empty()) || nav) {
            if (nav)
                changeOptions(Options() & ~goRangeSelect);
            selectRange();
            InvalidateGrid();
        }
        if (OnRowSelected)
            OnRowSelected(this);
    }
    TMyStringGrid::KeyUp(Key, Shift);
}

void TSortGrid::KeyPress(QChar &Key)
{
    if (Key.unicode() == kCharReturn)
        ValidateCell();
    if (!editorShown()) {
        // Only ASCII lower-case letters are upper-cased before they are compared with the
        // upper-cased first letter of a cell.
        if (Key >= QChar('a') && Key <= QChar('z'))
            Key = Key.toUpper();
        const int col = SortOptions.SortCol;
        const int count = RowCount();
        if (Key.unicode() >= 32 && col >= 0 && col < ColCount() && count > 1) {
            // For example, with 6 rows (data rows 1 to 5) and row 3 current, the search order is
            // 4, 5, 1, 2, 3.
            for (int i = 1; i < count; ++i) {
                // From the row after the current one round to the current one.
                const int r = (Row() - 1 + i) % (count - 1) + 1;
                const QString text = CellText(col, r);
                if (!text.isEmpty() && text[0].toUpper() == Key) {
                    GotoCell(col, r, true);
                    break;
                }
            }
        }
    }
    TMyStringGrid::KeyPress(Key);
}

// ---- rows and columns ------------------------------------------------------------------------

void TSortGrid::InsertRow(int ARow)
{
    // The new row is appended at the end and moved to ARow, unless ARow is the last data row. With
    // 5 rows, ARow 2 is cleared as the new row 2; ARow 4 leaves the new row at 5, after the old
    // last row.
    SetRowCount(RowCount() + 1);
    int row = ARow + 1;
    if (ARow < RowCount() - 2) {
        TMyStringGrid::MoveRow(RowCount() - 1, ARow);
        row = ARow;
    }
    Store().ClearRow(row);
    InvalidateRow(row);
    makeCurrentRow(row);
    selectOnly(row);
    if (OnRowInsert)
        OnRowInsert(this, row);
}

void TSortGrid::InsertColumn(int ACol)
{
    // The new last column is moved to ACol and cleared, then ACol becomes the current column.
    SetColCount(ColCount() + 1);
    TMyStringGrid::MoveColumn(ColCount() - 1, ACol);
    Store().ClearColumn(ACol);
    InvalidateCol(ACol);
    MoveColRow(ACol, Row(), true, true);
    if (OnColumnInsert)
        OnColumnInsert(this, ACol);
}

void TSortGrid::DeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    EditorOptionOff off(*this);
    SetModified(true);
    // With only the title and one data row left, row 1 is blanked instead of removed, so the grid
    // keeps a data row.
    if (RowCount() < 3) {
        for (int c = 0; c < ColCount(); ++c)
            SetCells(c, 1, "");
    } else {
        // The row's font setting is erased together with the row, so the remaining settings stay
        // aligned with their rows.
        if (ARow < int(rowFonts_.size()))
            rowFonts_.erase(rowFonts_.begin() + ARow);
        TMyStringGrid::DeleteRow(ARow);
    }
    if (OnRowDelete)
        OnRowDelete(this, ARow);
}

void TSortGrid::DeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    EditorOptionOff off(*this);
    Store().ClearColumn(ACol);
    TMyStringGrid::DeleteColumn(ACol);
    if (OnColumnDelete)
        OnColumnDelete(this, ACol);
}

void TSortGrid::MoveRow(int FromIndex, int ToIndex)
{
    EditorOptionOff off(*this);
    TMyStringGrid::MoveRow(FromIndex, ToIndex);
}

void TSortGrid::MoveColumn(int FromIndex, int ToIndex)
{
    EditorOptionOff off(*this);
    TMyStringGrid::MoveColumn(FromIndex, ToIndex);
}

void TSortGrid::SwapRows(int A, int B)
{
    // The first move puts B at A and pushes A down to A+1; the second carries it to B. For
    // example, with A=2 and B=5, rows 2..5 go from [a,b,c,d] to [d,a,b,c] and then to [d,b,c,a].
    if (A < B) {
        MoveRow(B, A);
        MoveRow(A + 1, B);
    } else if (A > B) {
        MoveRow(A, B);
        MoveRow(B + 1, A);
    }
}

void TSortGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    TMyStringGrid::ColumnMoved(FromIndex, ToIndex);
    if (FromIndex < int(colFonts_.size()) && ToIndex < int(colFonts_.size()))
        std::swap(colFonts_[FromIndex], colFonts_[ToIndex]);
    SetModified(true);
    int &sortCol = SortOptions.SortCol;
    // The sort column follows the row being moved, or shifts by one when it lies in between. For
    // example, moving 5 to 2 turns sort column 3 into 4, and moving 2 to 5 turns 3 into 2.
    if (sortCol == FromIndex)
        sortCol = ToIndex;
    else if (ToIndex <= sortCol && sortCol <= FromIndex)
        ++sortCol;
    else if (FromIndex <= sortCol && sortCol <= ToIndex)
        --sortCol;
}

void TSortGrid::RowMoved(int FromIndex, int ToIndex)
{
    TMyStringGrid::RowMoved(FromIndex, ToIndex);
    // Font settings are swapped only when both indexes have an entry.
    if (FromIndex < int(rowFonts_.size()) && ToIndex < int(rowFonts_.size()))
        std::swap(rowFonts_[FromIndex], rowFonts_[ToIndex]);
}

} // namespace korz
