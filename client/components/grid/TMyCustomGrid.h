#pragma once
// The base grid widget of the client: a scroll area that paints its own cells,
// with the string grid's behaviour the client's grids are written against
// (fixed rows and columns, hidden -1 columns, current cell with a SelectCell
// veto, range selection, key-down then key-press, in-place editor, update
// brackets). Geometry, selection and scrolling live in GridCore; this class
// adds painting, input and the editor, and calls its virtual hooks in the
// order the derived grids expect.
#include "components/grid/GridCore.h"
#include "components/grid/GridTypes.h"
#include "components/grid/TMyBrush.h"
#include "components/grid/TMyFont.h"

#include <QAbstractScrollArea>
#include <QString>

#include <functional>

class QPainter;

namespace korz
{

class TInplaceEdit;

class TMyCustomGrid : public QAbstractScrollArea
{
    Q_OBJECT
    friend class TInplaceEdit;

  public:
    explicit TMyCustomGrid(QWidget *parent = nullptr);
    ~TMyCustomGrid() override;

    GridCore &Core() { return core_; }
    const GridCore &Core() const { return core_; }

    // ---- string-grid members -------------------------------------------------
    int ColCount() const { return core_.ColCount(); }
    void SetColCount(int value) { core_.SetColCount(value); }
    int RowCount() const { return core_.RowCount(); }
    void SetRowCount(int value) { core_.SetRowCount(value); }
    int FixedCols() const { return core_.FixedCols(); }
    bool SetFixedCols(int value) { return core_.SetFixedCols(value); }
    int FixedRows() const { return core_.FixedRows(); }
    bool SetFixedRows(int value) { return core_.SetFixedRows(value); }
    int DefaultColWidth() const { return core_.DefaultColWidth(); }
    void SetDefaultColWidth(int value) { core_.SetDefaultColWidth(value); }
    int DefaultRowHeight() const { return core_.DefaultRowHeight(); }
    void SetDefaultRowHeight(int value) { core_.SetDefaultRowHeight(value); }
    int ColWidths(int col) const { return core_.ColWidths(col); }
    void SetColWidths(int col, int width) { core_.SetColWidths(col, width); }
    int RowHeights(int row) const { return core_.RowHeights(row); }
    void SetRowHeights(int row, int height) { core_.SetRowHeights(row, height); }
    int GridLineWidth() const { return core_.GridLineWidth(); }
    virtual void SetGridLineWidth(int value) { core_.SetGridLineWidth(value); }
    bool TabStops(int col) const { return core_.TabStops(col); }
    void SetTabStops(int col, bool value) { core_.SetTabStops(col, value); }
    TGridOptions Options() const { return core_.Options(); }
    void SetOptions(TGridOptions value);
    bool HasOption(TGridOption o) const { return core_.HasOption(o); }

    int Col() const { return core_.Col(); }
    void SetCol(int value);
    int Row() const { return core_.Row(); }
    void SetRow(int value);
    TGridRect Selection() const { return core_.Selection(); }
    void SetSelection(const TGridRect &rect) { core_.SetSelection(rect); }
    int LeftCol() const { return core_.LeftCol(); }
    void SetLeftCol(int value) { core_.SetLeftCol(value); }
    int TopRow() const { return core_.TopRow(); }
    void SetTopRow(int value) { core_.SetTopRow(value); }
    int VisibleColCount() const { return core_.VisibleColCount(); }
    int VisibleRowCount() const { return core_.VisibleRowCount(); }
    TRect CellRect(int col, int row) const { return core_.CellRect(col, row); }
    void MouseToCell(int x, int y, int &col, int &row) const { core_.MouseToCell(x, y, col, row); }
    TGridCoord MouseCoord(int x, int y) const { return core_.MouseCoord(x, y); }
    // Scrolls so that the last row is shown; the current cell stays.
    void ScrollToLastRow();

    // Moves the current cell (SelectCell may refuse: false), then places the
    // editor; FocusCell also raises Click. Without moveAnchor a range grows.
    bool MoveColRow(int col, int row, bool moveAnchor, bool show);
    bool FocusCell(int col, int row, bool moveAnchor);

    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    TColor Color() const { return brush_.Color(); }
    void SetColor(TColor value) { brush_.SetColor(value); }
    // The grid's background brush (its colour is Color).
    TMyBrush &Brush() { return brush_; }
    const TMyBrush &Brush() const { return brush_; }
    TColor FixedColor() const { return fixedColor_; }
    virtual void SetFixedColor(TColor value);
    TMyFont &Font() { return font_; }
    const TMyFont &Font() const { return font_; }
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);

    // Lines move with their widths and contents; deleting moves the line to
    // the end and drops it from the count.
    void MoveColumn(int from, int to) { core_.MoveColumn(from, to); }
    void MoveRow(int from, int to) { core_.MoveRow(from, to); }
    virtual void DeleteColumn(int col) { core_.DeleteColumn(col); }
    virtual void DeleteRow(int row) { core_.DeleteRow(row); }

    // Bulk changes: counts only recorded, drawing locked, input off, busy
    // cursor; the first EndUpdate ends it.
    bool NowUpdating() const { return core_.NowUpdating(); }
    virtual void BeginUpdate();
    virtual void EndUpdate();

    // ---- editor ----------------------------------------------------------------
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    void ShowEditor();
    void HideEditor();
    TInplaceEdit *InplaceEditor() const { return editor_; }
    // The cell the editor stands on, -1 when it stands on none.
    int InplaceCol() const { return inplaceCol_; }
    int InplaceRow() const { return inplaceRow_; }
    // Places (or reloads) the editor on the current cell when it may show.
    void UpdateEdit();
    // Reloads the editor's text after the cell changed underneath it.
    void InvalidateEditor();
    // The text a character typed now goes into: the open editor's without
    // its selection, which the character replaces; else the current cell's.
    // A key-press filter that counts digits counts these.
    QString TypedIntoText();
    // Where in TypedIntoText the character goes: the open editor's caret (the
    // start of its selection), else the end of the cell's text.
    int TypedIntoCaret();
    // Right at the end of the editor's text ends the edit and moves to the
    // next cell, as the grid's own Right does (else it stays in the editor).
    bool RightLeavesEditor() const { return rightLeavesEditor_; }
    void SetRightLeavesEditor(bool on) { rightLeavesEditor_ = on; }

    // ---- painting ----------------------------------------------------------------
    // The painter while cells are drawn (inside DrawCell and its events), else null.
    QPainter *Canvas() const { return canvas_; }
    // What DrawCell draws with: set up before each cell as the grid would.
    TMyBrush &CanvasBrush() { return canvasBrush_; }
    TMyFont &CanvasFont() { return canvasFont_; }
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();
    void Repaint() { InvalidateGrid(); }

    // ---- events of every windowed control ------------------------------------------
    std::function<void(TMyCustomGrid *, int &key, TShiftState)> OnKeyDown;
    std::function<void(TMyCustomGrid *, int &key, TShiftState)> OnKeyUp;
    std::function<void(TMyCustomGrid *, QChar &key)> OnKeyPress;
    std::function<void(TMyCustomGrid *, TMouseButton, TShiftState, int x, int y)> OnMouseDown;
    std::function<void(TMyCustomGrid *, TMouseButton, TShiftState, int x, int y)> OnMouseUp;
    std::function<void(TMyCustomGrid *, TShiftState, int x, int y)> OnMouseMove;
    std::function<void(TMyCustomGrid *)> OnClick;
    std::function<void(TMyCustomGrid *)> OnDblClick;
    std::function<void(TMyCustomGrid *)> OnEnter;
    std::function<void(TMyCustomGrid *)> OnExit;
    std::function<void(TMyCustomGrid *)> OnBeginUpdate;

    static TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = {});

  protected:
    // ---- hooks, in the class library's names ------------------------------------
    virtual void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    virtual bool SelectCell(int ACol, int ARow);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void SelectionMoved(const TGridRect &OldSel);
    // After the scroll bars' ranges and pages were set from the grid's size.
    virtual void ScrollBarsUpdated() {}
    // The bars about to be shown (true: shown); a grid may change the choice.
    virtual void ScrollBarsShown(bool & /*HScrollBar*/, bool & /*VScrollBar*/) {}

    // Key-down runs first; a key it leaves at 0 gets no key press. The grid's
    // own navigation runs after OnKeyDown and only for a key still non-zero.
    virtual void KeyDown(int &Key, TShiftState Shift);
    virtual void KeyUp(int &Key, TShiftState Shift);
    // The character message: with goEditing a typed character opens the
    // editor and goes to it; otherwise it becomes a key press.
    virtual void WMChar(QChar Key);
    // OnKeyPress, then Enter toggles the editor (without goAlwaysShowEditor).
    virtual void KeyPress(QChar &Key);
    virtual bool CanGridAcceptKey(int Key, TShiftState Shift);

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Ends any sizing, moving or selecting drag without finishing it.
    void CancelMode();
    virtual void Click();
    virtual void DblClick();
    virtual void DoEnter();
    virtual void DoExit();
    // A column resize with the mouse ends: the width is taken only when above
    // 1 and the column is not hidden (-1).
    virtual void ColumnResized(int ACol, int NewWidth);

    virtual bool CanEditShow();
    virtual bool CanEditModify() { return true; }
    virtual bool CanEditAcceptKey(QChar /*Key*/) { return true; }
    virtual TInplaceEdit *CreateEditor();
    virtual QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    // Most bytes (Big5) the editor takes; 0 means no limit.
    virtual int GetEditLimit() { return 0; }
    // Writes the editor's text to its cell when the user changed it.
    void UpdateText();
    // Hides the editor after storing its text; editor mode stays.
    void HideEdit();
    bool IsActiveControl() const;
    // Frees the editor first thing in a grid's destructor, while the grid it
    // calls into is whole: the focus change of the window closing or of the
    // editor going must not reach a grid that is half destroyed.
    void DestroyEditor();

    // Paints every shown cell, the grid lines and the rest of the client area.
    virtual void Paint();
    // Switches default drawing for the paint under way (no repaint asked).
    void SetPaintDefaultDrawing(bool value) { defaultDrawing_ = value; }

    // Qt plumbing.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

  private:
    enum GridState { gsNormal, gsSelecting, gsColSizing, gsRowSizing, gsColMoving, gsRowMoving };
    void installHooks();
    void layoutChanged();
    void updateScrollBars();
    void scrollBarMoved();
    void placeEditor();
    void focusChanged(QWidget *old, QWidget *now);
    bool sizingAt(int x, int y, GridState &state, int &index) const;
    static QChar charOf(const QKeyEvent *event);
    void mouseEvent(QMouseEvent *event, bool press, bool dbl);

    GridCore core_;
    TScrollStyle scrollBars_ = ssBoth;
    TMyBrush brush_;
    TColor fixedColor_ = clBtnFace;
    TMyFont font_;
    bool defaultDrawing_ = true;
    TInplaceEdit *editor_ = nullptr;
    bool editorMode_ = false;
    bool rightLeavesEditor_ = false;
    int inplaceCol_ = -1;
    int inplaceRow_ = -1;
    QPainter *canvas_ = nullptr;
    TMyBrush canvasBrush_;
    TMyFont canvasFont_;
    GridState gridState_ = gsNormal;
    int sizingIndex_ = -1;
    int sizingOrigin_ = 0;
    int moveIndex_ = -1;
    bool syncingBars_ = false;
    bool inGrid_ = false;
};

} // namespace korz
