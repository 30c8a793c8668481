/*
 * Qt scroll area that hosts the grid. GridCore holds the layout, the current cell and the
 * selection, and calls back through the hooks installed in the constructor. This class turns Qt
 * key, mouse, wheel, focus and paint events into the virtuals that subclasses override: KeyDown,
 * KeyPress, MouseDown, DrawCell and others. The in-place editor is made on first need and placed
 * on the current cell by UpdateEdit. inplaceCol_ and inplaceRow_ hold the cell it edits and are -1
 * while it is on none; HideEdit writes its text back before clearing them. The scroll bars mirror
 * core_'s top-left cell, and scrollBarMoved maps them back.
 */
#include "components/grid/TMyCustomGrid.h"

#include "components/grid/TInplaceEdit.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/NumericEditKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace korz
{

// Both bars start off; updateScrollBars turns them on as the content needs.
TMyCustomGrid::TMyCustomGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A font change sets the widget's font too, so text measured through Qt matches what is
    // painted.
    font_.OnChange = [this] {
        setFont(font_.ToQFont());
        InvalidateGrid();
    };
    setFont(font_.ToQFont());
    brush_.SetColor(clWindow);
    brush_.OnChange = [this] { InvalidateGrid(); };
    installHooks();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollBarMoved(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrollBarMoved(); });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] { scrollBarMoved(); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { scrollBarMoved(); });
    connect(qApp, &QApplication::focusChanged, this, &TMyCustomGrid::focusChanged);
    // core_ needs the viewport's size before it can lay out or answer any position question.
    core_.SetClientSize(viewport()->width(), viewport()->height());
}

TMyCustomGrid::~TMyCustomGrid()
{
    // Hooks call virtuals; none may run while the object is half destroyed.
    core_.hooks() = GridCore::Hooks{};
    // Stops focusChanged from running while the editor is deleted and the focus it holds moves.
    disconnect(qApp, nullptr, this, nullptr);
    DestroyEditor();
    // BeginUpdate sets the wait cursor only on its outermost call, so one restore here balances
    // it.
    if (NowUpdating())
        QApplication::restoreOverrideCursor();
}

void TMyCustomGrid::installHooks()
{
    GridCore::Hooks &h = core_.hooks();
    // Lets a subclass refuse a cell before core_ moves onto it.
    h.selectCell = [this](int c, int r) { return SelectCell(c, r); };
    // Moving the current cell closes an open edit unless the editor is always shown.
    h.currentMoved = [this] {
        if (!HasOption(goAlwaysShowEditor))
            HideEditor();
    };
    h.focusCell = [this](int c, int r, bool moveAnchor) { FocusCell(c, r, moveAnchor); };
    h.topLeftChanged = [this] { TopLeftChanged(); };
    h.selectionMoved = [this](const TGridRect &old) { SelectionMoved(old); };
    h.sizeChanged = [this](int oc, int orows) { SizeChanged(oc, orows); };
    h.colWidthsChanged = [this] { ColWidthsChanged(); };
    h.rowHeightsChanged = [this] { RowHeightsChanged(); };
    h.columnMoved = [this](int f, int t) {
        // The editor's cell index follows the moved column (through moveAdjust), so it stays on
        // the same cell, before the subclass hears of the move.
        if (inplaceCol_ >= 0)
            GridCore::moveAdjust(inplaceCol_, f, t);
        ColumnMoved(f, t);
    };
    h.rowMoved = [this](int f, int t) {
        if (inplaceRow_ >= 0)
            GridCore::moveAdjust(inplaceRow_, f, t);
        RowMoved(f, t);
    };
    h.layoutChanged = [this] { layoutChanged(); };
}

// ---- members -------------------------------------------------------------

void TMyCustomGrid::SetOptions(TGridOptions value)
{
    core_.SetOptions(value);
    // While an edit is open, an options change leaves it as it is. Otherwise goAlwaysShowEditor
    // decides whether the editor opens or closes.
    if (!editorMode_) {
        if (HasOption(goAlwaysShowEditor))
            ShowEditor();
        else
            HideEditor();
    }
    InvalidateGrid();
}

void TMyCustomGrid::SetCol(int value)
{
    // Setting the current column again is a no-op, so it raises no Click.
    if (value != Col())
        FocusCell(value, Row(), true);
}

void TMyCustomGrid::SetRow(int value)
{
    if (value != Row())
        FocusCell(Col(), value, true);
}

void TMyCustomGrid::ScrollToLastRow()
{
    // Scrolls as far down as core_ allows, so the last row comes into view.
    core_.SetTopRow(core_.MaxTopRow());
}

bool TMyCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    bool moved = core_.MoveCurrent(col, row, moveAnchor, show);
    // Runs even when core_ refused the move, so the editor follows whatever cell is current.
    UpdateEdit();
    return moved;
}

bool TMyCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    bool moved = MoveColRow(col, row, moveAnchor, true);
    // Click is raised even when the move did not happen.
    Click();
    return moved;
}

void TMyCustomGrid::SetScrollBars(TScrollStyle value)
{
    scrollBars_ = value;
    updateScrollBars();
}

void TMyCustomGrid::SetFixedColor(TColor value)
{
    fixedColor_ = value;
    InvalidateGrid();
}

void TMyCustomGrid::SetDefaultDrawing(bool value)
{
    defaultDrawing_ = value;
    InvalidateGrid();
}

void TMyCustomGrid::BeginUpdate()
{
    // Only the outermost call sets the wait cursor and turns off painting and input. OnBeginUpdate
    // is raised on every call.
    bool already = NowUpdating();
    core_.BeginUpdate();
    if (!already) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setUpdatesEnabled(false);
        setEnabled(false);
    }
    if (OnBeginUpdate)
        OnBeginUpdate(this);
}

void TMyCustomGrid::EndUpdate()
{
    // Does nothing when no update is open.
    if (!NowUpdating())
        return;
    core_.EndUpdate();
    setUpdatesEnabled(true);
    InvalidateGrid();
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // A broadcast may update a grid in another window: only a grid in the
    // active window takes the focus.
    if (parentWidget() && isActiveWindow())
        setFocus();
}

// ---- editor ------------------------------------------------------------------

void TMyCustomGrid::SetEditorMode(bool value)
{
    if (!value) {
        HideEditor();
        return;
    }
    ShowEditor();
    // UpdateEdit selected the whole text. Deselect leaves the caret at its end, so F2 opens an
    // edit ready to append.
    if (editor_)
        editor_->Deselect();
}

void TMyCustomGrid::ShowEditor()
{
    editorMode_ = true;
    UpdateEdit();
}

void TMyCustomGrid::HideEditor()
{
    editorMode_ = false;
    HideEdit();
}

void TMyCustomGrid::UpdateEdit()
{
    auto placeOnCurrent = [this] {
        // The cell is recorded before the text loads, so later edits go to it. The whole text is
        // then selected so that typing replaces it.
        inplaceCol_ = Col();
        inplaceRow_ = Row();
        editor_->UpdateContents();
        editor_->SelectAll();
    };
    if (!CanEditShow())
        return;
    // The text is reloaded only when the editor is new or the current cell has changed. Otherwise
    // an open edit keeps its text and only its position is refreshed.
    if (!editor_) {
        editor_ = CreateEditor();
        placeOnCurrent();
    } else if (Col() != inplaceCol_ || Row() != inplaceRow_) {
        // Writes the old cell's edited text back before the editor moves on.
        HideEdit();
        placeOnCurrent();
    }
    if (CanEditShow())
        editor_->Move(CellRect(Col(), Row()));
}

void TMyCustomGrid::InvalidateEditor()
{
    // With no cell recorded, UpdateEdit reloads from the current cell without writing the editor's
    // text back first.
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    UpdateEdit();
}

QString TMyCustomGrid::TypedIntoText()
{
    if (editor_ && editor_->Placed())
        return NumericEditKeys::typedInto(editor_);
    // With no open editor, this is the cell's own text with the caret at its end (the next
    // function gives that length).
    return GetEditText(Col(), Row());
}

int TMyCustomGrid::TypedIntoCaret()
{
    if (editor_ && editor_->Placed())
        return NumericEditKeys::typedAt(editor_);
    return int(GetEditText(Col(), Row()).size());
}

void TMyCustomGrid::UpdateText()
{
    // Writes only a modified text that differs from the cell's, so an unchanged cell never gets
    // SetEditText.
    if (editor_ && inplaceCol_ >= 0 && inplaceRow_ >= 0 && editor_->Modified() &&
        GetEditText(inplaceCol_, inplaceRow_) != editor_->EditText())
        SetEditText(inplaceCol_, inplaceRow_, editor_->EditText());
}

void TMyCustomGrid::HideEdit()
{
    if (!editor_)
        return;
    UpdateText();
    // Cleared so that the next UpdateEdit places and loads the editor anew.
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    editor_->Hide();
}

void TMyCustomGrid::DestroyEditor()
{
    // The grid is going: its exit handling does not run for the focus the editor takes along.
    disconnect(qApp, nullptr, this, nullptr);
    // editor_ is cleared before the delete, so nothing reached during the deletion sees the old
    // pointer.
    delete std::exchange(editor_, nullptr);
}

bool TMyCustomGrid::IsActiveControl() const
{
    // The grid counts as active while it or its editor has the focus.
    return hasFocus() || (editor_ && editor_->hasFocus());
}

bool TMyCustomGrid::CanEditShow()
{
    // goEditing must be set without goRowSelect. With both set, the masked value is
    // goEditing|goRowSelect, not goEditing, so the editor never shows.
    return (Options() & (goRowSelect | goEditing)) == goEditing && editorMode_ &&
           (HasOption(goAlwaysShowEditor) || IsActiveControl());
}

TInplaceEdit *TMyCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

// With no cell data in the base class, the text is empty; subclasses that hold text override this
// and SetEditText.
QString TMyCustomGrid::GetEditText(int, int)
{
    return QString();
}

void TMyCustomGrid::SetEditText(int, int, const QString &) {}

void TMyCustomGrid::placeEditor()
{
    // Only moves an editor already on a cell to the cell's current rectangle, after a resize or
    // layout change. It does not reload the text.
    if (editor_ && editorMode_ && editor_->Placed() && inplaceCol_ >= 0) {
        TRect r = CellRect(Col(), Row());
        editor_->setGeometry(r.Left, r.Top, r.Width(), r.Height());
    }
}

// ---- hooks ------------------------------------------------------------------------

void TMyCustomGrid::DrawCell(int, int, const TRect &, TGridDrawState) {}

bool TMyCustomGrid::SelectCell(int, int)
{
    // The base grid accepts every cell.
    return true;
}

void TMyCustomGrid::TopLeftChanged() {}

void TMyCustomGrid::ColWidthsChanged() {}

void TMyCustomGrid::RowHeightsChanged() {}

void TMyCustomGrid::SizeChanged(int, int) {}

void TMyCustomGrid::ColumnMoved(int, int) {}

void TMyCustomGrid::RowMoved(int, int) {}

void TMyCustomGrid::SelectionMoved(const TGridRect &)
{
    // The whole grid is repainted, because both the old and new selection rectangles change
    // colour.
    InvalidateGrid();
}

void TMyCustomGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMyCustomGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TMyCustomGrid::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TMyCustomGrid::DoExit()
{
    if (OnExit)
        OnExit(this);
    // OnExit runs before the editor closes, so a handler still finds the edit open.
    if (!HasOption(goAlwaysShowEditor))
        HideEditor();
}

void TMyCustomGrid::ColumnResized(int ACol, int NewWidth)
{
    // Ignores widths of 1 or less and hidden columns, whose width is -1.
    if (NewWidth > 1 && ColWidths(ACol) != -1)
        SetColWidths(ACol, NewWidth);
}

// ---- keyboard ------------------------------------------------------------------------

TShiftState TMyCustomGrid::ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    TShiftState s = 0;
    if (mods & Qt::ShiftModifier)
        s |= ssShift;
    if (mods & Qt::AltModifier)
        s |= ssAlt;
    if (mods & Qt::ControlModifier)
        s |= ssCtrl;
    if (buttons & Qt::LeftButton)
        s |= ssLeft;
    if (buttons & Qt::RightButton)
        s |= ssRight;
    if (buttons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

QChar TMyCustomGrid::charOf(const QKeyEvent *event)
{
    return KeyCharOf(event->key(), event->text());
}

bool TMyCustomGrid::CanGridAcceptKey(int, TShiftState)
{
    return true;
}

void TMyCustomGrid::KeyDown(int &Key, TShiftState Shift)
{
    // OnKeyDown sees each key first; a handler that sets Key to 0 stops all further handling,
    // including the key press.
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    // F2 alone opens an edit; Ctrl+F2 goes on to navigation.
    if (VirtualKeyOf(Key) == VK_F2 && !(Shift & ssCtrl)) {
        SetEditorMode(true);
        return;
    }
    if (VirtualKeyOf(Key) == VK_ESCAPE) {
        // A plain string grid drops the edit: the cell gets back the text it
        // had when the editor opened.
        if (editorMode_ && !HasOption(goAlwaysShowEditor) && editor_ && editor_->Placed()) {
            if (editor_->Modified())
                editor_->SetText(editor_->LoadedText());
            HideEditor();
        }
        return;
    }
    // Every remaining key goes to core_'s navigation with its modifier flags.
    core_.NavigateKey(Key, Shift & ssShift, Shift & ssCtrl, Shift & ssAlt);
}

void TMyCustomGrid::KeyUp(int &Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TMyCustomGrid::WMChar(QChar Key)
{
    // Backspace or a printable character opens the editor and is typed into it. When the editor
    // cannot show, the character goes to the grid's KeyPress instead.
    if (HasOption(goEditing) && (Key.unicode() == kCharBack || Key.unicode() >= 32)) {
        ShowEditor();
        if (editor_ && editor_->Placed()) {
            editor_->ReceiveChar(Key);
            return;
        }
    }
    KeyPress(Key);
}

void TMyCustomGrid::KeyPress(QChar &Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    // Enter toggles the editor unless it is always shown. The key is cleared so nothing else
    // handles it.
    if (!HasOption(goAlwaysShowEditor) && Key.unicode() == kCharReturn) {
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        Key = QChar(0);
    }
}

void TMyCustomGrid::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    int key = event->key();
    TShiftState shift = ShiftFromQt(event->modifiers());
    // Qt's own codes for Shift+Tab and the keypad's Enter become the keys
    // they are (the key-down handlers see Tab with Shift, and Enter).
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift |= ssShift;
    } else if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
    }
    // A character without a key (composed input) has no key-down.
    if (key != 0) {
        KeyDown(key, shift);
        // A key-down handler that cleared the key also suppresses its character.
        if (key == 0)
            return;
    }
    QChar ch = charOf(event);
    if (!ch.isNull())
        WMChar(ch);
}

void TMyCustomGrid::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    int key = event->key();
    KeyUp(key, ShiftFromQt(event->modifiers()));
}

bool TMyCustomGrid::focusNextPrevChild(bool next)
{
    // Returning false keeps Tab from moving focus, so it arrives as a key and the grid moves with
    // it.
    if (HasOption(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TMyCustomGrid::focusChanged(QWidget *old, QWidget *now)
{
    // The grid or any widget inside it, the editor among them.
    auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    const bool isIn = inside(now);
    // The keys lent to another window (a box, a dialog, another child, the
    // main window, the frame of this one minimised) and given back are no
    // leaving and entering of the grid: an edit stays open, as a window's
    // focused control keeps its place while another window is active. So
    // are the keys passed on as this window goes out of sight: minimised
    // alone, its contents hide and Qt hands them to the next control there,
    // one that cannot be seen, before its frame takes them.
    if (!isIn && (!now || !now->isVisible() || Form::windowOf(now) != Form::windowOf(this)))
        return;
    // inGrid_ tracks entering and leaving apart from Qt's focus, so a move between the grid and
    // its editor raises no DoExit or DoEnter.
    const bool wasIn = inGrid_;
    if (!wasIn && isIn) {
        inGrid_ = true;
        DoEnter();
    } else if (wasIn && !isIn) {
        inGrid_ = false;
        DoExit();
    }
    // Focus coming to the grid from elsewhere reopens the editor. Focus coming back from the
    // editor, as when Hide passes it to the grid, does not.
    if (now == this && (!editor_ || old != editor_))
        UpdateEdit();
    // Entering or leaving changes IsActiveControl, which decides the focus rectangle and selection
    // colours.
    if (wasIn != isIn)
        InvalidateGrid();
}

// ---- mouse -----------------------------------------------------------------------------

bool TMyCustomGrid::sizingAt(int x, int y, GridState &state, int &index) const
{
    // Near the right (bottom) edge of a shown line, inside the fixed part.
    const int tolerance = 2;
    // The last shown line whose edge lies within 2 pixels of the point wins. A line ending at 100
    // matches x from 98 to 102. A negative position or size marks a line that is not shown.
    auto find = [tolerance](int count, int at, auto posOf, auto sizeOf) {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            int pos = posOf(i);
            if (pos < 0 || sizeOf(i) < 0)
                continue;
            if (std::abs(at - (pos + sizeOf(i))) <= tolerance)
                found = i;
        }
        return found;
    };
    // Columns can be resized only from the fixed rows' band, and rows only from the fixed columns'
    // band.
    if (HasOption(goColSizing) && y >= 0 && y < core_.FixedHeight()) {
        index = find(
            ColCount(), x, [this](int i) { return core_.ColPos(i); },
            [this](int i) { return ColWidths(i); });
        if (index >= 0) {
            state = gsColSizing;
            return true;
        }
    }
    if (HasOption(goRowSizing) && x >= 0 && x < core_.FixedWidth()) {
        index = find(
            RowCount(), y, [this](int i) { return core_.RowPos(i); },
            [this](int i) { return RowHeights(i); });
        if (index >= 0) {
            state = gsRowSizing;
            return true;
        }
    }
    return false;
}

void TMyCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A double click raises only DblClick; it starts neither sizing nor selecting.
    if (Button == mbLeft && (Shift & ssDouble)) {
        DblClick();
    } else if (Button == mbLeft) {
        GridState state;
        int index;
        if (sizingAt(X, Y, state, index)) {
            gridState_ = state;
            sizingIndex_ = index;
            // The press coordinate is kept, and MouseUp adds the drag distance to the old size.
            sizingOrigin_ = state == gsColSizing ? X : Y;
        } else {
            TGridCoord hit = MouseCoord(X, Y);
            if (hit.X >= FixedCols() && hit.Y >= FixedRows()) {
                // With goEditing, a click on the current cell opens the editor and a click
                // elsewhere moves the current cell. gridState_ stays normal either way, so
                // dragging selects no range.
                if (HasOption(goEditing)) {
                    if (hit.X == Col() && hit.Y == Row())
                        ShowEditor();
                    else
                        MoveColRow(hit.X, hit.Y, true, true);
                    Click();
                } else {
                    gridState_ = gsSelecting;
                    // Shift moves core_'s anchor instead of the current cell.
                    if (Shift & ssShift)
                        core_.MoveAnchor(hit.X, hit.Y);
                    else
                        core_.MoveCurrent(hit.X, hit.Y, true, true);
                }
            } else if (HasOption(goRowMoving) && hit.X >= 0 && hit.X < FixedCols() &&
                       hit.Y >= FixedRows()) {
                // Pressing a data row's fixed cell starts a row move, and pressing a data column's
                // fixed cell (below) starts a column move.
                gridState_ = gsRowMoving;
                moveIndex_ = hit.Y;
            } else if (HasOption(goColMoving) && hit.Y >= 0 && hit.Y < FixedRows() &&
                       hit.X >= FixedCols()) {
                gridState_ = gsColMoving;
                moveIndex_ = hit.X;
            }
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TMyCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    if (gridState_ == gsSelecting) {
        TGridCoord hit = MouseCoord(X, Y);
        // Drags over fixed cells or past the last line are ignored.
        if (hit.X >= FixedCols() && hit.Y >= FixedRows() && hit.X < ColCount() &&
            hit.Y < RowCount()) {
            // With goRangeSelect the drag moves the anchor. Without it, the current cell follows
            // the mouse.
            if (HasOption(goRangeSelect))
                core_.MoveAnchor(hit.X, hit.Y);
            else if (hit != core_.Current())
                core_.MoveCurrent(hit.X, hit.Y, true, true);
        }
    }
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TMyCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    GridState state = gridState_;
    // Reset before the handlers run, so any virtual called from them sees a normal state.
    gridState_ = gsNormal;
    switch (state) {
    case gsSelecting:
        // Set back for one call so that MouseMove applies the release position before the
        // selection ends.
        gridState_ = gsSelecting;
        MouseMove(Shift, X, Y);
        gridState_ = gsNormal;
        UpdateEdit();
        Click();
        break;
    case gsColSizing:
        // The new width is the old width plus the drag. A width of 64 pressed at x=200 and
        // released at x=230 becomes 94.
        ColumnResized(sizingIndex_, ColWidths(sizingIndex_) + X - sizingOrigin_);
        break;
    case gsRowSizing: {
        int height = RowHeights(sizingIndex_) + Y - sizingOrigin_;
        // The height must stay positive, and a hidden row (height -1) keeps its height.
        if (height > 0 && RowHeights(sizingIndex_) >= 0)
            SetRowHeights(sizingIndex_, height);
        break;
    }
    case gsRowMoving: {
        int target = MouseCoord(X, Y).Y;
        // Dropping on a fixed row or on the row itself does nothing.
        if (target >= FixedRows() && target != moveIndex_)
            MoveRow(moveIndex_, target);
        break;
    }
    case gsColMoving: {
        int target = MouseCoord(X, Y).X;
        if (target >= FixedCols() && target != moveIndex_)
            MoveColumn(moveIndex_, target);
        break;
    }
    case gsNormal:
        break;
    }
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TMyCustomGrid::CancelMode()
{
    gridState_ = gsNormal;
    // Releases the grab only when the grid or its viewport holds it.
    if (QWidget::mouseGrabber() == this || QWidget::mouseGrabber() == viewport())
        QWidget::mouseGrabber()->releaseMouse();
}

void TMyCustomGrid::mouseEvent(QMouseEvent *event, bool press, bool dbl)
{
    event->accept();
    // Any button other than right or middle counts as the left button.
    TMouseButton button = event->button() == Qt::RightButton    ? mbRight
                          : event->button() == Qt::MiddleButton ? mbMiddle
                                                                : mbLeft;
    // On a press, the pressed button is added to the held buttons. The release call passes
    // buttons() alone, which no longer holds the released button.
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons() | event->button());
    if (dbl)
        shift |= ssDouble;
    const QPoint pos = event->position().toPoint();
    if (press) {
        // A click takes the focus only when neither the grid nor its editor already has it, so an
        // open editor keeps its focus.
        if (focusPolicy() != Qt::NoFocus && !IsActiveControl())
            setFocus(Qt::MouseFocusReason);
        MouseDown(button, shift, pos.x(), pos.y());
    } else {
        MouseUp(button, ShiftFromQt(event->modifiers(), event->buttons()), pos.x(), pos.y());
    }
}

void TMyCustomGrid::mousePressEvent(QMouseEvent *event)
{
    mouseEvent(event, true, false);
}

void TMyCustomGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    mouseEvent(event, true, true);
}

void TMyCustomGrid::mouseReleaseEvent(QMouseEvent *event)
{
    mouseEvent(event, false, false);
}

void TMyCustomGrid::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    MouseMove(ShiftFromQt(event->modifiers(), event->buttons()), pos.x(), pos.y());
}

void TMyCustomGrid::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // One notch is 120 units. A smaller, high-resolution delta still counts as one step. A delta
    // of 240 moves up two rows, and a delta of 40 moves up one.
    int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        notches = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
    // As the class library's grid: the wheel moves the current row.
    for (; notches > 0; --notches)
        if (Row() > FixedRows())
            SetRow(Row() - 1);
    for (; notches < 0; ++notches)
        if (Row() < RowCount() - 1)
            SetRow(Row() + 1);
}

// ---- layout and painting -------------------------------------------------------------

void TMyCustomGrid::layoutChanged()
{
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TMyCustomGrid::updateScrollBars()
{
    // Setting ranges and values below fires valueChanged; the flag makes scrollBarMoved ignore
    // those, and it blocks re-entry.
    if (syncingBars_)
        return;
    syncingBars_ = true;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const int hExtent = h->sizeHint().height();
    const int vExtent = v->sizeHint().width();
    // Chosen from the room inside the frame, the bars not counted: a bar shown
    // now would otherwise keep itself by the room it takes. Showing a bar
    // shrinks the client area, which may need the other bar.
    const QRect room = contentsRect().marginsRemoved(viewportMargins());
    const int width = room.width();
    const int height = room.height();
    bool showH = false;
    bool showV = false;
    // Each pass tests one bar with the room the other bar takes. The second pass tests the
    // horizontal bar again once the vertical one may have taken width.
    for (int pass = 0; pass < 2; ++pass) {
        showH = (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) &&
                !core_.ColsFit(width - (showV ? vExtent : 0));
        showV = (scrollBars_ == ssVertical || scrollBars_ == ssBoth) &&
                !core_.RowsFit(height - (showH ? hExtent : 0));
    }
    ScrollBarsShown(showH, showV);
    setHorizontalScrollBarPolicy(showH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(showV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    core_.SetClientSize(viewport()->width(), viewport()->height());
    // Bar values are cell indices. They run from the first scrollable line to the largest top-left
    // index core_ allows.
    h->setRange(FixedCols(), std::max(FixedCols(), core_.MaxLeftCol()));
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setValue(LeftCol());
    v->setRange(FixedRows(), std::max(FixedRows(), core_.MaxTopRow()));
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setValue(TopRow());
    syncingBars_ = false;
    ScrollBarsUpdated();
}

void TMyCustomGrid::scrollBarMoved()
{
    if (syncingBars_)
        return;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // Without goThumbTracking, a dragged thumb moves the grid only when it is released
    // (sliderReleased).
    if ((h->isSliderDown() || v->isSliderDown()) && !HasOption(goThumbTracking))
        return;
    core_.MoveTopLeft(h->value(), v->value());
}

void TMyCustomGrid::scrollContentsBy(int, int)
{
    // Deliberately empty: a moved bar sets the top-left cell (scrollBarMoved)
    // and the grid repaints from it; the default would also shift the
    // viewport's pixels, drawing the cells a second time out of place.
}

void TMyCustomGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Set before updateScrollBars and placeEditor, since both read positions from core_.
    core_.SetClientSize(viewport()->width(), viewport()->height());
    updateScrollBars();
    placeEditor();
}

void TMyCustomGrid::InvalidateCell(int col, int row)
{
    TRect r = CellRect(col, row);
    // The area is widened by the grid line width to include the cell's right and bottom lines.
    if (!r.IsEmpty())
        viewport()->update(r.Left, r.Top, r.Width() + GridLineWidth(),
                           r.Height() + GridLineWidth());
}

void TMyCustomGrid::InvalidateRow(int row)
{
    // Any shown column gives the row's top and height: column 0 if fixed columns exist, else the
    // left column. The update spans the full viewport width.
    TRect r = CellRect(FixedCols() > 0 ? 0 : LeftCol(), row);
    if (r.Bottom > r.Top)
        viewport()->update(0, r.Top, viewport()->width(), r.Height() + GridLineWidth());
}

void TMyCustomGrid::InvalidateCol(int col)
{
    TRect r = CellRect(col, FixedRows() > 0 ? 0 : TopRow());
    if (r.Right > r.Left)
        viewport()->update(r.Left, 0, r.Width() + GridLineWidth(), viewport()->height());
}

void TMyCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

void TMyCustomGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // canvas_ points at a live painter only during the paint; Paint and DrawCell draw through it.
    canvas_ = &p;
    Paint();
    canvas_ = nullptr;
}

void TMyCustomGrid::Paint()
{
    QPainter &p = *canvas_;
    const int cw = core_.ClientWidth();
    const int ch = core_.ClientHeight();
    const int lw = GridLineWidth();
    // The grid brush fills the whole viewport, including the area past the last line.
    p.fillRect(QRect(0, 0, viewport()->width(), viewport()->height()),
               ColorToQColor(brush_.Color()));

    struct Line {
        int index;
        int pos;
        int size;
    };
    // Lists the shown lines: fixed lines first, then scrollable lines from the first visible
    // index. A negative size hides a line and takes no room. With widths of 64, a line width of 1
    // and a limit of 200, lines start at 0, 65, 130 and 195, and the fourth is drawn in part.
    auto shown = [](int count, int fixed, int first, int limit, auto sizeOf, int lineWidth) {
        std::vector<Line> out;
        int pos = 0;
        auto add = [&](int i) {
            int s = sizeOf(i);
            if (s < 0)
                return;
            if (pos < limit)
                out.push_back({i, pos, s});
            pos += s + lineWidth;
        };
        for (int i = 0; i < fixed && i < count; ++i)
            add(i);
        for (int i = first; i < count && pos < limit; ++i)
            add(i);
        return out;
    };
    const auto cols = shown(
        ColCount(), FixedCols(), LeftCol(), cw, [this](int i) { return ColWidths(i); }, lw);
    const auto rows = shown(
        RowCount(), FixedRows(), TopRow(), ch, [this](int i) { return RowHeights(i); }, lw);

    const TGridRect sel = Selection();
    const bool focused = IsActiveControl();
    const QColor fixedLine = Qt::black;
    const QColor line = ColorToQColor(clSilver);
    for (const Line &r : rows) {
        for (const Line &c : cols) {
            const bool fixed = c.index < FixedCols() || r.index < FixedRows();
            TGridDrawState state = 0;
            if (fixed) {
                state |= gdFixed;
            } else {
                if (focused && c.index == Col() && r.index == Row())
                    state |= gdFocused;
                if (sel.Contains(c.index, r.index))
                    state |= gdSelected;
            }
            // Clipped to the client size, so the last partial line is cut off.
            TRect where{c.pos, r.pos, std::min(c.pos + c.size, cw), std::min(r.pos + r.size, ch)};
            QRect qr(where.Left, where.Top, where.Width(), where.Height());
            // Reset for each cell so that changes made in one DrawCell do not reach the next.
            canvasFont_ = font_;
            if (fixed) {
                canvasBrush_.SetColor(fixedColor_);
            } else if ((state & gdSelected) &&
                       (!(state & gdFocused) ||
                        (Options() & (goDrawFocusSelected | goRowSelect)) != 0)) {
                // Selected cells take the highlight colours. The focused cell is the exception
                // unless goDrawFocusSelected or goRowSelect is set.
                canvasBrush_.SetColor(clHighlight);
                canvasFont_.SetColor(clHighlightText);
            } else {
                canvasBrush_.SetColor(brush_.Color());
            }
            if (defaultDrawing_)
                p.fillRect(qr, ColorToQColor(canvasBrush_.Color()));
            p.save();
            // The clip keeps DrawCell inside its cell, and save/restore undoes the clip and any
            // pen DrawCell set.
            p.setClipRect(qr);
            DrawCell(c.index, r.index, where, state);
            p.restore();
            // Fixed cells get a raised border when fixed grid lines are on.
            if (defaultDrawing_ && fixed && (Options() & (goFixedVertLine | goFixedHorzLine)) &&
                qr.width() > 1 && qr.height() > 1) {
                p.setPen(ColorToQColor(clBtnHighlight));
                p.drawLine(qr.left(), qr.top(), qr.right(), qr.top());
                p.drawLine(qr.left(), qr.top(), qr.left(), qr.bottom());
                p.setPen(ColorToQColor(clBtnShadow));
                p.drawLine(qr.left(), qr.bottom(), qr.right(), qr.bottom());
                p.drawLine(qr.right(), qr.top(), qr.right(), qr.bottom());
            }
            // The dotted focus rectangle is left out when the editor is always shown over the
            // cell, and under row select.
            if (defaultDrawing_ && (state & gdFocused) &&
                (Options() & (goEditing | goAlwaysShowEditor)) !=
                    (goEditing | goAlwaysShowEditor) &&
                !HasOption(goRowSelect)) {
                QPen pen(Qt::black, 1, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(qr.adjusted(0, 0, -1, -1));
            }
            if (lw > 0) {
                const bool vert = HasOption(fixed ? goFixedVertLine : goVertLine);
                const bool horz = HasOption(fixed ? goFixedHorzLine : goHorzLine);
                const QColor &lc = fixed ? fixedLine : line;
                // Lines lie right of and below each cell, lw pixels thick: black for fixed cells
                // and silver for the others.
                if (vert)
                    p.fillRect(QRect(c.pos + c.size, r.pos, lw, r.size + lw), lc);
                if (horz)
                    p.fillRect(QRect(c.pos, r.pos + r.size, c.size + lw, lw), lc);
            }
        }
    }
}

} // namespace korz
