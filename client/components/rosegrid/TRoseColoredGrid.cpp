// TRoseColoredGrid: its properties and stored form, the header buttons, the
// cell hints, moving between cells with the keyboard and the mouse, and the
// scroll bars. The editing flow and the painting have files of their own.
#include "components/rosegrid/TRoseColoredGrid.h"

#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QScrollBar>
#include <QToolTip>

namespace korz
{

namespace
{
// The code under which a grid registers its cell-hint handler.
constexpr int kCellHintCode = 1;
} // namespace

// props_ works over the base grid's core, font and brush; both scroll bars report value changes to
// thumbMoved, so a dragged thumb can move the cells.
TRoseColoredGrid::TRoseColoredGrid(QWidget *parent)
    : TMyStringGrid(parent), props_(Core(), Font(), Brush())
{
    props_.SetEditable(true);
    Initialize();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { thumbMoved(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { thumbMoved(); });
}

TRoseColoredGrid::~TRoseColoredGrid()
{
    // The editor goes first, then the hint handler that Initialize registered under kCellHintCode.
    DestroyEditor();
    GridTools::RemoveShowHintHandler(this, kCellHintCode);
}

void TRoseColoredGrid::Initialize()
{
    // Any change of the cell properties repaints the grid; editability queries go to
    // OnInquireCellEditable, and with no handler the result stays as the properties set it.
    props_.OnChange = [this] { InvalidateGrid(); };
    props_.OnInquireCellEditable = [this](int c, int r, bool &result) {
        if (OnInquireCellEditable)
            OnInquireCellEditable(this, c, r, result);
    };
    props_.SetAlignment(taLeftJustify);
    props_.SetVertAlignment(vaCenter);
    props_.SetTextBorder(clNone);
    props_.SetWordwrap(ww_none);
    showCellHints_ = true;
    hintCol_ = hintRow_ = -1;
    props_.SetSelectedCellColor(clActiveCaption);
    props_.SetSelectedFontColor(clWhite);
    autoEditNextCell_ = false;
    autoCROnMaxLength_ = false;
    nextCellEdit_ = nextCellTab_ = nc_rightdown;
    drawSelection_ = true;
    afterLastCellEdit_ = lc_newcolrow;
    afterLastCellTab_ = lc_first;
    selectEditText_ = true;
    // The base grid's fixed colour is copied once here; SetFixedColor keeps both in step
    // afterwards.
    props_.SetFixedColor(FixedColor());
    clipboardEnabled_ = true;
    rowGradient_ = false;
    focusBeginColor_ = clYellow;
    focusEndColor_ = clWhite;
    // Default sorting compares cell texts: for a column sort, rows a and b of column colrow; for a
    // row sort, columns a and b of row colrow.
    OnCompareCol = [this](TMyCustomGrid *, int colrow, int a, int b) {
        return compareTexts(Cells(colrow, a), Cells(colrow, b));
    };
    OnCompareRow = [this](TMyCustomGrid *, int colrow, int a, int b) {
        return compareTexts(Cells(a, colrow), Cells(b, colrow));
    };
    GridTools::AddShowHintHandler(this, kCellHintCode,
                                  [this](QString &hint, bool &canShow, THintInfo &info) {
                                      CellHintHandler(hint, canShow, info);
                                  });
}

t_relation TRoseColoredGrid::compareTexts(const std::string &a, const std::string &b) const
{
    // Byte by byte, with case, a shorter prefix first.
    const int c = a.compare(b);
    return c < 0 ? rel_less : c > 0 ? rel_greater : rel_equal;
}

void TRoseColoredGrid::SetDecorated(bool v)
{
    // Switching on sets all three looks together and replaces the selected-cell colour only while
    // it is still the default from Initialize, so a chosen colour stays. Nothing is repainted when
    // no flag would change.
    if (v) {
        if (Decorated())
            return;
        graphicButtons_ = rowGradient_ = selectedRowHightlight_ = true;
        if (SelectedCellColor() == clActiveCaption)
            props_.SetSelectedCellColor(16711840);
    } else {
        if (!graphicButtons_ && !rowGradient_ && !selectedRowHightlight_)
            return;
        graphicButtons_ = rowGradient_ = selectedRowHightlight_ = false;
    }
    InvalidateGrid();
}

void TRoseColoredGrid::SetFixedColor(TColor v)
{
    TMyStringGrid::SetFixedColor(v);
    props_.SetFixedColor(v);
}

void TRoseColoredGrid::SetDrawSelection(bool v)
{
    drawSelection_ = v;
    InvalidateGrid();
}

std::vector<FormProperty> TRoseColoredGrid::WriteStoredKeys() const
{
    return GridStoredForm::Write(props_, Store(), ColCount(), RowCount());
}

GridStoredForm::ReadResult
TRoseColoredGrid::ReadStoredKey(const std::string &Key, const FormValue &Value, std::string *Error)
{
    return GridStoredForm::Read(props_, Key, Value, Error);
}

void TRoseColoredGrid::Loaded()
{
    // Runs after the stored keys are read: GridStoredForm finishes the properties with the current
    // counts, and when the editor is always shown and its text is selected on entry, the saved
    // selection becomes start 0, length -1 before the editor is hidden.
    GridStoredForm::Loaded(props_, Store(), ColCount(), RowCount());
    restoreEdit_ = HasOption(goAlwaysShowEditor);
    if (restoreEdit_ && selectEditText_) {
        savedSelStart_ = 0;
        savedSelLength_ = -1;
    }
    HideEditor();
    InvalidateGrid();
}

void TRoseColoredGrid::CheckFixedButton(int ACol, int ARow, bool &Enabled)
{
    // Non-fixed cells are never buttons; a fixed cell keeps the caller's value unless
    // OnCheckButton changes it.
    if (!IsFixedCell(ACol, ARow)) {
        Enabled = false;
        return;
    }
    if (OnCheckButton)
        OnCheckButton(this, ACol, ARow, Enabled);
}

void TRoseColoredGrid::FixedCellClicked(int ACol, int ARow)
{
    if (OnFixedCellClick)
        OnFixedCellClick(this, ACol, ARow);
}

void TRoseColoredGrid::CellHintHandler(QString &HintStr, bool &CanShow, THintInfo &HintInfo)
{
    // Only hints for this grid or its viewport are handled. A position on the grid itself is
    // mapped into viewport coordinates, and the cell rectangle is shifted back by the viewport's
    // offset.
    if (!showCellHints_ || (HintInfo.HintControl != viewport() && HintInfo.HintControl != this))
        return;
    QPoint pos = HintInfo.CursorPos;
    if (HintInfo.HintControl == this)
        pos = viewport()->mapFrom(this, pos);
    int col = -1, row = -1;
    MouseToCell(pos.x(), pos.y(), col, row);
    // The hinted cell is kept so MouseMove can hide the tip once the pointer leaves it.
    hintCol_ = col;
    hintRow_ = row;
    const TRect r = CellRect(col, row);
    HintInfo.CursorRect = QRect(r.Left, r.Top, r.Width(), r.Height());
    if (HintInfo.HintControl == this)
        HintInfo.CursorRect.translate(viewport()->pos());
    // The tip sits 6 pixels below the cell and its text is the cell's hint text converted from
    // Big5; OnShowHintCell may still change the text, CanShow and the placement.
    HintInfo.HintPos = viewport()->mapToGlobal(QPoint(r.Left, r.Bottom + 6));
    HintStr = fromBig5(HintCell(col, row));
    if (OnShowHintCell)
        OnShowHintCell(this, col, row, HintStr, CanShow, HintInfo);
}

void TRoseColoredGrid::ColWidthsChanged()
{
    // Sizing changes the cells under a pressed header button, so its tracking ends before the base
    // handler and the event.
    StopFixedButtonTracking();
    TMyStringGrid::ColWidthsChanged();
    if (OnColWidthsChanged)
        OnColWidthsChanged(this);
}

void TRoseColoredGrid::RowHeightsChanged()
{
    StopFixedButtonTracking();
    TMyStringGrid::RowHeightsChanged();
    if (OnRowHeightsChanged)
        OnRowHeightsChanged(this);
}

void TRoseColoredGrid::KeyDown(int &Key, TShiftState Shift)
{
    const VirtualKey vk = VirtualKeyOf(Key);
    // Tab without Alt goes first to OnKeyDown, which can cancel it by zeroing Key; otherwise the
    // grid moves to the next tab stop and returns Key as 0.
    if (vk == VK_TAB && !(Shift & ssAlt)) {
        if (OnKeyDown)
            OnKeyDown(this, Key, Shift);
        if (Key == 0)
            return;
        tabToNextCell(Shift);
        Key = 0;
        return;
    }
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    // Modifiers must match exactly, so Ctrl+Shift+Insert does none of these; the base grid still
    // gets the key after a paste, copy or cut.
    if (vk == VK_INSERT && mods == ssShift)
        WMPaste();
    else if (vk == VK_INSERT && mods == ssCtrl)
        WMCopy();
    else if (vk == VK_DELETE && mods == ssShift)
        WMCut();
    TMyStringGrid::KeyDown(Key, Shift);
}

void TRoseColoredGrid::tabToNextCell(TShiftState Shift)
{
    // Shift walks the opposite way. Example: a 3 by 3 grid with one fixed line each way,
    // nc_rightdown from (1, 1), and column 2 without a tab stop: the walk passes (2, 1) and stops
    // at (1, 2).
    const T_nextcell dir = (Shift & ssShift) ? OppositeDirection(nextCellTab_) : nextCellTab_;
    const int startCol = Col(), startRow = Row();
    int c = startCol, r = startRow;
    // One full pass over the cells at most: no tab stop anywhere ends on the start.
    const long long bound = (long long)ColCount() * RowCount() + 1;
    for (long long i = 0; i < bound; ++i) {
        // With lc_newcolrow, each pass beyond the last cell inserts a line.
        NextCell(dir, afterLastCellTab_, c, r);
        // A walk ended by lc_stop or lc_exit leaves the current cell where it was.
        if (c < 0 || r < 0) {
            c = startCol;
            r = startRow;
            break;
        }
        if ((c == startCol && r == startRow) || TabStops(c))
            break;
        if (i + 1 == bound) {
            c = startCol;
            r = startRow;
        }
    }
    SetCol(c);
    SetRow(r);
}

void TRoseColoredGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    int fc = -1, fr = -1;
    MouseToCell(X, Y, fc, fr);
    // Cells in fixed columns only report OnFixedRowClick and cells in fixed rows only report
    // OnFixedColClick; a corner cell reports neither.
    if (fc >= 0 && fr >= 0) {
        const bool inFixedCol = fc < FixedCols(), inFixedRow = fr < FixedRows();
        if (inFixedCol && !inFixedRow) {
            if (OnFixedRowClick)
                OnFixedRowClick(this, fr);
        } else if (inFixedRow && !inFixedCol) {
            if (OnFixedColClick)
                OnFixedColClick(this, fc);
        }
        // Tracking starts only for enabled buttons, but a left click on any fixed cell returns
        // here while buttons are on.
        if (Button == mbLeft && fixedButtons_ && (inFixedCol || inFixedRow)) {
            // A header button: no cell move, no sizing or moving of lines.
            bool enabled = true;
            CheckFixedButton(fc, fr, enabled);
            if (enabled) {
                trackingButton_ = true;
                pressedCol_ = fc;
                pressedRow_ = fr;
                TrackFixedButton(X, Y);
            }
            return;
        }
    }
    BeforeGridMouseDown(Button, Shift, X, Y);
    TMyStringGrid::MouseDown(Button, Shift, X, Y);
    // A double click on a data cell of a grid without goEditing turns editing on, flags that it
    // did so, and opens the editor.
    if (Button == mbLeft && (Shift & ssDouble) && autoSwitchEditing_ && !HasOption(goEditing)) {
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        if (c >= FixedCols() && r >= FixedRows()) {
            switchedEditingOn_ = true;
            SetOptions(Options() | goEditing);
            StartEdit();
        }
    }
}

void TRoseColoredGrid::NextCell(T_nextcell Direction, T_lastcell AfterLast, int &ACol, int &ARow)
{
    if (NextCellStep(Direction, extent(), ACol, ARow))
        return;
    // Past the end, ACol and ARow are -1; lc_stop and lc_exit leave them so.
    switch (AfterLast) {
    case lc_stop:
        break;
    case lc_exit:
        if (QWidget *w = window()) {
            // The window's next control takes the focus.
            QWidget *next = nextInFocusChain();
            // Skips the grid's own children, widgets without tab focus, hidden or disabled
            // widgets, and widgets of other windows; coming back round to this grid moves no
            // focus.
            while (next && next != this &&
                   (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) ||
                    !next->isVisible() || !next->isEnabled() || next->window() != w))
                next = next->nextInFocusChain();
            if (next && next != this)
                next->setFocus(Qt::TabFocusReason);
        }
        break;
    case lc_first:
        FirstCellOfWalk(Direction, extent(), ACol, ARow);
        break;
    case lc_newcolrow: {
        // The extent is read before the line is inserted, as GrowthOfWalk expects; e.g.
        // nc_rightdown on a 5 by 3 grid inserts row 3 and goes on at (FixedCols, 3).
        const TGrowth g = GrowthOfWalk(Direction, extent());
        if (g.Row)
            InsertRow(g.Index);
        else
            InsertCol(g.Index);
        ACol = g.ACol;
        ARow = g.ARow;
        break;
    }
    }
}

void TRoseColoredGrid::GotoCell(int ACol, int ARow)
{
    MoveColRow(ACol, ARow, false, true);
    if (ACol >= FixedCols() && ACol < ColCount() && ARow >= FixedRows() && ARow < RowCount())
        SetSelection(TGridRect{ACol, ARow, ACol, ARow});
}

void TRoseColoredGrid::TrackFixedButton(int X, int Y)
{
    int c = -1, r = -1;
    const bool inside = viewport()->rect().contains(X, Y);
    if (inside)
        MouseToCell(X, Y, c, r);
    // The button looks pressed only while the pointer is inside the viewport over the pressed
    // cell; rows are repainted only when that look changes, both the pointer's row and the pressed
    // row.
    const bool look = inside && c == pressedCol_ && r == pressedRow_;
    if (look == pressedLook_)
        return;
    pressedLook_ = look;
    if (r >= 0)
        InvalidateRow(r);
    if (pressedRow_ >= 0)
        InvalidateRow(pressedRow_);
}

void TRoseColoredGrid::StopFixedButtonTracking()
{
    if (!trackingButton_)
        return;
    TrackFixedButton(-1, -1);
    trackingButton_ = false;
}

void TRoseColoredGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    if (hintCol_ >= 0 || hintRow_ >= 0) {
        int c = -1, r = -1;
        MouseToCell(X, Y, c, r);
        if (c != hintCol_ || r != hintRow_) {
            QToolTip::hideText();
            hintCol_ = hintRow_ = -1;
        }
    }
    if (trackingButton_)
        TrackFixedButton(X, Y);
    TMyStringGrid::MouseMove(Shift, X, Y);
}

void TRoseColoredGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (trackingButton_ && pressedCol_ >= 0 && pressedRow_ >= 0) {
        int c = -1, r = -1;
        const bool inside = viewport()->rect().contains(X, Y);
        if (inside)
            MouseToCell(X, Y, c, r);
        // A click needs the release on the same cell that was pressed; tracking ends before
        // FixedCellClicked, so the pressed look is already dropped when the handler runs.
        const bool click = inside && c == pressedCol_ && r == pressedRow_;
        StopFixedButtonTracking();
        if (click && c < ColCount() && r < RowCount())
            FixedCellClicked(c, r);
    }
    TMyStringGrid::MouseUp(Button, Shift, X, Y);
    // A column may have been sized with the mouse.
    if (autoAdjustLastCol_)
        AdjustLastCol();
}

bool TRoseColoredGrid::SelectCell(int ACol, int ARow)
{
    const bool ok = TMyStringGrid::SelectCell(ACol, ARow);
    // With row highlighting, a move to another row repaints both the current row and the new one.
    if (ARow != Row() && selectedRowHightlight_) {
        InvalidateRow(Row());
        InvalidateRow(ARow);
    }
    return ok;
}

void TRoseColoredGrid::TopLeftChanged()
{
    StopFixedButtonTracking();
    TMyStringGrid::TopLeftChanged();
}

void TRoseColoredGrid::ScrollBarsShown(bool &HScrollBar, bool &VScrollBar)
{
    TMyStringGrid::ScrollBarsShown(HScrollBar, VScrollBar);
    // The first call only arms the watch. After that, OnShowScrollBars fires when either bar's
    // visibility differs from the last one reported, with a style naming which bar changed.
    if (!scrollWatchStarted_) {
        scrollWatchStarted_ = true;
        return;
    }
    const bool hChanged = HScrollBar != hScrollSeen_, vChanged = VScrollBar != vScrollSeen_;
    if (!hChanged && !vChanged)
        return;
    const TScrollStyle style = hChanged && vChanged ? ssBoth : hChanged ? ssHorizontal : ssVertical;
    if (OnShowScrollBars)
        OnShowScrollBars(this, style, HScrollBar, VScrollBar);
    hScrollSeen_ = HScrollBar;
    vScrollSeen_ = VScrollBar;
}

void TRoseColoredGrid::thumbMoved()
{
    // The base grid follows a dragged thumb only with goThumbTracking.
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    // Acts only while redrawWhileScroll_ is on, a thumb is held down and thumb tracking is off;
    // then the grid's top-left is moved straight to both bar values.
    if (!redrawWhileScroll_ || HasOption(goThumbTracking) ||
        !(h->isSliderDown() || v->isSliderDown()))
        return;
    Core().MoveTopLeft(h->value(), v->value());
}

} // namespace korz
