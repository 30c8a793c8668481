#pragma once
// The editable coloured string grid of the quote, trade, query, announcement
// and public-quote windows: every cell, column, row, fixed column and fixed
// row may carry its own alignment, word wrap, font, brush, selection colours,
// editability and text border; cells carry hint texts; cells of a row merge.
// The per-cell model lives in CellPropertyModel (widget-free); this class
// holds the published properties and events, forwards the array properties
// and reads and writes its keys of a stored window description.
// Texts (cells, hints) are Big5 bytes, as in the base string grid.
#include "components/grid/CellPropertyModel.h"
#include "components/grid/CellTextWidths.h"
#include "components/grid/GridStoredForm.h"
#include "components/grid/GridTools.h"
#include "components/grid/RoseGridTypes.h"
#include "components/grid/TMyStringGrid.h"
#include "components/rosegrid/NextCellWalk.h"
#include "components/rosegrid/RoseEditFilter.h"
#include "platform/FormValue.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class TRxInplaceEdit;

class TRoseColoredGrid : public TMyStringGrid
{
    Q_OBJECT
    friend class TRxInplaceEdit;

  public:
    explicit TRoseColoredGrid(QWidget *parent = nullptr);
    ~TRoseColoredGrid() override;

    CellPropertyModel &Props() { return props_; }
    const CellPropertyModel &Props() const { return props_; }

    // ---- published properties (defaults as in the constructor) ---------------------
    TAlignment Alignment() const { return props_.Alignment(); }
    void SetAlignment(TAlignment v) { props_.SetAlignment(v); }
    TVertAlignment VertAlignment() const { return props_.VertAlignment(); }
    void SetVertAlignment(TVertAlignment v) { props_.SetVertAlignment(v); }
    TColor TextBorder() const { return props_.TextBorder(); }
    void SetTextBorder(TColor v) { props_.SetTextBorder(v); }
    T_Wordwrap Wordwrap() const { return props_.Wordwrap(); }
    void SetWordwrap(T_Wordwrap v) { props_.SetWordwrap(v); }
    // True when graphic buttons, row gradients and the selected-row highlight
    // are all on; writing switches the three together.
    bool Decorated() const { return graphicButtons_ && rowGradient_ && selectedRowHightlight_; }
    void SetDecorated(bool v);
    bool Editable() const { return props_.Editable(); }
    void SetEditable(bool v) { props_.SetEditable(v); }
    bool AutoSwitchEditing() const { return autoSwitchEditing_; }
    void SetAutoSwitchEditing(bool v) { autoSwitchEditing_ = v; }
    bool FixedButtons() const { return fixedButtons_; }
    void SetFixedButtons(bool v) { setRepainting(fixedButtons_, v); }
    bool GraphicButtons() const { return graphicButtons_; }
    void SetGraphicButtons(bool v) { setRepainting(graphicButtons_, v); }
    TColor FocusBeginColor() const { return focusBeginColor_; }
    void SetFocusBeginColor(TColor v) { focusBeginColor_ = v; }
    TColor FocusEndColor() const { return focusEndColor_; }
    void SetFocusEndColor(TColor v) { focusEndColor_ = v; }
    // Also the colour of the fixed cells' brush.
    void SetFixedColor(TColor v) override;
    TColor SelectedCellColor() const { return props_.SelectedCellColor(); }
    void SetSelectedCellColor(TColor v) { props_.SetSelectedCellColor(v); }
    TColor SelectedFontColor() const { return props_.SelectedFontColor(); }
    void SetSelectedFontColor(TColor v) { props_.SetSelectedFontColor(v); }
    bool SelectedRowHightlight() const { return selectedRowHightlight_; }
    void SetSelectedRowHightlight(bool v) { selectedRowHightlight_ = v; }
    TColor RowEvenGradientBeginColor() const { return rowColors_[0]; }
    void SetRowEvenGradientBeginColor(TColor v) { setRepainting(rowColors_[0], v); }
    TColor RowEvenGradientEndColor() const { return rowColors_[1]; }
    void SetRowEvenGradientEndColor(TColor v) { setRepainting(rowColors_[1], v); }
    TColor SelectedRowGradientBeginColor() const { return rowColors_[2]; }
    void SetSelectedRowGradientBeginColor(TColor v) { setRepainting(rowColors_[2], v); }
    TColor SelectedRowGradientEndColor() const { return rowColors_[3]; }
    void SetSelectedRowGradientEndColor(TColor v) { setRepainting(rowColors_[3], v); }
    TColor RowOddGradientBeginColor() const { return rowColors_[4]; }
    void SetRowOddGradientBeginColor(TColor v) { setRepainting(rowColors_[4], v); }
    TColor RowOddGradientEndColor() const { return rowColors_[5]; }
    void SetRowOddGradientEndColor(TColor v) { setRepainting(rowColors_[5], v); }
    bool RowGradient() const { return rowGradient_; }
    void SetRowGradient(bool v) { setRepainting(rowGradient_, v); }
    bool ShowCellHints() const { return showCellHints_; }
    void SetShowCellHints(bool v) { showCellHints_ = v; }
    bool SelectEditText() const { return selectEditText_; }
    void SetSelectEditText(bool v) { selectEditText_ = v; }
    bool EditMultiline() const { return editMultiline_; }
    void SetEditMultiline(bool v) { editMultiline_ = v; }
    bool AutoEditNextCell() const { return autoEditNextCell_; }
    void SetAutoEditNextCell(bool v) { autoEditNextCell_ = v; }
    bool AutoCROnMaxLength() const { return autoCROnMaxLength_; }
    void SetAutoCROnMaxLength(bool v) { autoCROnMaxLength_ = v; }
    T_nextcell NextCellEdit() const { return nextCellEdit_; }
    void SetNextCellEdit(T_nextcell v) { nextCellEdit_ = v; }
    T_nextcell NextCellTab() const { return nextCellTab_; }
    void SetNextCellTab(T_nextcell v) { nextCellTab_ = v; }
    T_lastcell AfterLastCellEdit() const { return afterLastCellEdit_; }
    void SetAfterLastCellEdit(T_lastcell v) { afterLastCellEdit_ = v; }
    T_lastcell AfterLastCellTab() const { return afterLastCellTab_; }
    void SetAfterLastCellTab(T_lastcell v) { afterLastCellTab_ = v; }
    bool DrawSelection() const { return drawSelection_; }
    void SetDrawSelection(bool v);
    bool AutoAdjustLastCol() const { return autoAdjustLastCol_; }
    // Writing True sizes the last column at once (on every write).
    void SetAutoAdjustLastCol(bool v);
    void SetGridLineWidth(int value) override;
    bool RedrawWhileScroll() const { return redrawWhileScroll_; }
    void SetRedrawWhileScroll(bool v) { redrawWhileScroll_ = v; }
    // Public, not published: the quote windows switch it off on their grids.
    bool ClipboardEnabled() const { return clipboardEnabled_; }
    void SetClipboardEnabled(bool v) { clipboardEnabled_ = v; }

    // ---- array properties ------------------------------------------------------------
    bool IsFixedCell(int ACol, int ARow) const { return props_.IsFixedCell(ACol, ARow); }
    TCellProperties &CellProps(int ACol, int ARow) { return props_.CellProps(ACol, ARow); }
    TCellProperties &ColProps(int ACol) { return props_.ColProps(ACol); }
    TCellProperties &RowProps(int ARow) { return props_.RowProps(ARow); }
    TCellProperties &FixedColProps(int ACol) { return props_.FixedColProps(ACol); }
    TCellProperties &FixedRowProps(int ARow) { return props_.FixedRowProps(ARow); }
    TAlignment AlignCell(int ACol, int ARow) const { return props_.AlignCell(ACol, ARow); }
    void SetAlignCell(int ACol, int ARow, TAlignment v) { props_.SetAlignCell(ACol, ARow, v); }
    TAlignment AlignCol(int ACol) const { return props_.AlignCol(ACol); }
    void SetAlignCol(int ACol, TAlignment v) { props_.SetAlignCol(ACol, v); }
    void SetFixedAlignCol(int ACol, TAlignment v) { props_.SetFixedAlignCol(ACol, v); }
    void SetAlignRow(int ARow, TAlignment v) { props_.SetAlignRow(ARow, v); }
    void SetFixedAlignRow(int ARow, TAlignment v) { props_.SetFixedAlignRow(ARow, v); }
    bool EditCell(int ACol, int ARow) const { return props_.EditCell(ACol, ARow); }
    void SetEditCell(int ACol, int ARow, bool v) { props_.SetEditCell(ACol, ARow, v); }
    void SetEditCol(int ACol, bool v) { props_.SetEditCol(ACol, v); }
    void SetEditRow(int ARow, bool v) { props_.SetEditRow(ARow, v); }
    TMyFont &FontCell(int ACol, int ARow) { return props_.FontCell(ACol, ARow); }
    TMyFont &FontCol(int ACol) { return props_.FontLine(CellPropertyModel::ColTable, ACol); }
    TMyFont &FontFixedCol(int ACol)
    {
        return props_.FontLine(CellPropertyModel::FixedColTable, ACol);
    }
    TMyFont &FontRow(int ARow) { return props_.FontLine(CellPropertyModel::RowTable, ARow); }
    TMyFont &FontFixedRow(int ARow)
    {
        return props_.FontLine(CellPropertyModel::FixedRowTable, ARow);
    }
    TMyBrush &BrushCell(int ACol, int ARow) { return props_.BrushCell(ACol, ARow); }
    TMyBrush &BrushCol(int ACol) { return props_.BrushLine(CellPropertyModel::ColTable, ACol); }
    TMyBrush &BrushFixedCol(int ACol)
    {
        return props_.BrushLine(CellPropertyModel::FixedColTable, ACol);
    }
    TMyBrush &BrushRow(int ARow) { return props_.BrushLine(CellPropertyModel::RowTable, ARow); }
    TMyBrush &BrushFixedRow(int ARow)
    {
        return props_.BrushLine(CellPropertyModel::FixedRowTable, ARow);
    }
    TColor ColorCell(int ACol, int ARow) const { return props_.ColorCell(ACol, ARow); }
    void SetColorCell(int ACol, int ARow, TColor v) { props_.SetColorCell(ACol, ARow, v); }
    void SetColorFixedCol(int ACol, TColor v) { props_.SetColorFixedCol(ACol, v); }
    TColor SelectedColorCell(int ACol, int ARow) const
    {
        return props_.SelectedColorCell(ACol, ARow);
    }
    void SetSelectedColorCell(int ACol, int ARow, TColor v)
    {
        props_.SetSelectedColorCell(ACol, ARow, v);
    }
    void SetSelectedColorCol(int ACol, TColor v)
    {
        props_.SetSelectedColorLine(CellPropertyModel::ColTable, ACol, v);
    }
    void SetSelectedColorRow(int ARow, TColor v)
    {
        props_.SetSelectedColorLine(CellPropertyModel::RowTable, ARow, v);
    }
    const std::string &HintCell(int ACol, int ARow) const { return props_.HintCell(ACol, ARow); }
    void SetHintCell(int ACol, int ARow, const std::string &Text)
    {
        props_.SetHintCell(ACol, ARow, Text);
    }
    const TMyFont &CellFont(int ACol, int ARow) const { return props_.CellFont(ACol, ARow); }
    const TMyBrush &CellBrush(int ACol, int ARow) const { return props_.CellBrush(ACol, ARow); }
    void ResetFontCell(int ACol, int ARow) { props_.ResetFontCell(ACol, ARow); }
    void MergeCells(int FromCol, int ToCol, int ARow) { props_.MergeCells(FromCol, ToCol, ARow); }

    // ---- editing flow -------------------------------------------------------------------
    // An edit is in progress.
    bool Editing() const { return editing_; }
    // Esc was pressed and the cancel step has not run yet (desk windows ask).
    bool EditCancelPending() const;
    // Makes [ACol, ARow] current (the anchor stays), scrolled into view, and
    // the only selected cell when it is a non-fixed cell of the grid.
    void GotoCell(int ACol, int ARow);
    bool EditorListVisible() const;
    void ToggleEditorList();
    // One step of the walk to the next cell; (-1, -1) past the end, unless
    // AfterLast starts over or grows the grid.
    void NextCell(T_nextcell Direction, T_lastcell AfterLast, int &ACol, int &ARow);
    void NextEditableCell(int &ACol, int &ARow);
    void StartEdit();
    // Hides the editor (its text stored) and runs the leave step for the
    // current cell.
    void EndEdit();
    // Ends an open cell edit; with Cancel as Esc does (the cell gets back the
    // text it had when the edit began, OnCancelEdit follows from the queue).
    void EndEdit(bool Cancel);
    // Ends an open cell edit as Enter in the editor does (its filters, then
    // the accept step from the queue).
    void AcceptEdit();
    TRxInplaceEdit *RxEditor() const;

    // ---- rows and columns --------------------------------------------------------------
    // Deletes a data row; the last data row stays. The current row stays on its data.
    void RemoveRow(int ARow);
    // An empty line before ARow (ACol); RowCount (ColCount) appends.
    void InsertRow(int ARow);
    void InsertCol(int ACol);
    // Exchange two lines with everything they carry.
    void SwapRows(int A, int B);
    void SwapCols(int A, int B);
    // Sorts rows From..To by column ColRow (SortRows) or columns From..To by
    // row ColRow, through OnCompareCol / OnCompareRow.
    void SortColRow(int ColRow, int From, int To, bool SortRows, bool Ascending);
    // Each column as wide as its widest text (+ 4), 0 when all cells are empty.
    void AutoSizeCol(int ACol);
    void AutoSizeCols();
    // A column made as wide as one cell's text (+ 4) when it is narrower,
    // never narrower: a window that adds a row sizes by the new texts alone.
    // True when the column widened.
    bool AutoWidenCol(int ACol, int ARow);
    // The same for every column by the texts of row ARow.
    bool AutoWidenCols(int ARow);
    // The last column fills the client width left by the others.
    void AdjustLastCol();

    // ---- clipboard -----------------------------------------------------------------------
    // The range's text: each cell followed by Separator, CR LF after each row
    // (a negative or reversed side of Range means the whole grid on that side).
    QByteArray CellsToStream(char Separator, const TGridRect &Range) const;
    void CellsToStream(QByteArray &Stream, char Separator, const TGridRect &Range) const;
    // Cells from such a text from Range's top-left; a reversed side of Range
    // is unbounded and grows the grid as needed.
    void StreamToCells(const QByteArray &Stream, char Separator, const TGridRect &Range);
    void CopyCellsToClipboard(char Separator, const TGridRect &Range);
    void PasteCellsFromClipboard(char Separator, const TGridRect &Range);
    // Copy, cut and paste of the selection (each only with ClipboardEnabled).
    // Cut and paste change only cells that typing could change.
    void WMCopy();
    void WMCut();
    void WMPaste();

    // The steps an edit posts to the grid, run later in the event loop.
    enum EditStep { EditCancel, EditAccept, EditLeave, EditRestore };

    // ---- stored form ---------------------------------------------------------------------
    // The grid's own keys, written after the platform grid's.
    std::vector<FormProperty> WriteStoredKeys() const;
    // Reads one of the grid's keys; NotMine for a key of someone else.
    GridStoredForm::ReadResult ReadStoredKey(const std::string &Key, const FormValue &Value,
                                             std::string *Error = nullptr);
    // After the whole description was read.
    virtual void Loaded();

    // ---- events ---------------------------------------------------------------------------
    using TCellEvent = std::function<void(TMyCustomGrid *Sender, int col, int row)>;
    using TCellEventBool =
        std::function<void(TMyCustomGrid *Sender, int Col, int Row, bool &Result)>;
    std::function<void(TMyCustomGrid *Sender, int col, int row, QString &HintStr, bool &CanShow,
                       THintInfo &HintInfo)>
        OnShowHintCell;
    std::function<void(TMyCustomGrid *Sender, TScrollStyle AScrollStyle, bool &HScrollBar,
                       bool &VScrollBar)>
        OnShowScrollBars;
    TCellEvent OnAfterEdit;
    TCellEvent OnCancelEdit;
    TCellEventBool OnInquireValidateEditWithList;
    TCellEventBool OnInquireCellEditable;
    // All come in as 0 or empty; DefaultText is Big5.
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow, double &MaxValue,
                       double &MinValue, unsigned &MaxIntegerPartLength,
                       unsigned &MaxFractionPartLength, unsigned &MaxTextLength,
                       std::string &DefaultText)>
        OnInquireCellEditInfo;
    TCellEvent OnBeforeEdit;
    TCellEvent OnEditButtonClick;
    TCellEventBool OnValidateEdit;
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow, TAlignment &Alignment)>
        OnGetEditAlign;
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow, TInplaceEditStyle &Style)>
        OnGetEditStyle;
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow, TColor &BeginColor,
                       TColor &EndColor)>
        OnFocusCellColor;
    using TCompareFunction =
        std::function<t_relation(TMyCustomGrid *Sender, int colrow, int compare1, int compare2)>;
    TCompareFunction OnCompareRow;
    TCompareFunction OnCompareCol;
    std::function<void(TMyCustomGrid *Sender)> OnColWidthsChanged;
    std::function<void(TMyCustomGrid *Sender)> OnRowHeightsChanged;
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow, bool &Enabled)> OnCheckButton;
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow)> OnFixedCellClick;
    std::function<void(TMyCustomGrid *Sender, int col)> OnFixedColClick;
    std::function<void(TMyCustomGrid *Sender, int row)> OnFixedRowClick;
    // The handler fills the list (Big5 items).
    std::function<void(TMyCustomGrid *Sender, int ACol, int ARow,
                       std::vector<std::string> &PickList)>
        OnGetPicklist;

  protected:
    // Called once by the constructor: tables, defaults, comparisons, hints.
    virtual void Initialize();
    // Background and text of a cell (the painting of the coloured grid builds on these).
    virtual void DrawCellFrame(int ACol, int ARow, bool Pressed, TGridDrawState State, TRect &Rect);
    virtual void DrawCellText(int ACol, int ARow, bool Pressed, TGridDrawState State, TRect &Rect);
    virtual void CheckFixedButton(int ACol, int ARow, bool &Enabled);
    virtual void FixedCellClicked(int ACol, int ARow);
    virtual TInplaceEditStyle GetCellEditStyle(int ACol, int ARow);
    virtual TAlignment GetCellEditAlign(int ACol, int ARow);
    // The cell hint: the hint for this grid shows the text of the cell under
    // the mouse, 6 pixels below the cell; OnShowHintCell may change it.
    virtual void CellHintHandler(QString &HintStr, bool &CanShow, THintInfo &HintInfo);

    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool CanEditShow() override;
    TInplaceEdit *CreateEditor() override;
    void KeyDown(int &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void WMChar(QChar Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    // The header button looks pressed while the mouse is on the pressed cell.
    void TrackFixedButton(int X, int Y);
    void StopFixedButtonTracking();
    void DoEnter() override;
    void DoExit() override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    bool event(QEvent *e) override;
    // The platform paints with default drawing off (the cells draw
    // themselves by the saved value), then the row-select focus frame.
    void Paint() override;
    // Reports a change of the shown scroll bars through OnShowScrollBars.
    void ScrollBarsShown(bool &HScrollBar, bool &VScrollBar) override;

    // Adapters the editor asks; each event only when assigned.
    void GetPickList(int ACol, int ARow, std::vector<std::string> &Items);
    void EditButtonClick(int ACol, int ARow);
    bool InquireValidateEditWithList(int ACol, int ARow);
    void GetCellEditInfo(int ACol, int ARow, TEditLimits &Limits);
    void PostEditStep(EditStep Step, int ACol, int ARow);
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    // Puts Text into a cell as an accepted edit would: only an editable cell,
    // within its limits and list, through OnValidateEdit and OnAfterEdit.
    bool EnterCellText(int ACol, int ARow, const std::string &Text);

    // ---- where the second build of the grid differs ------------------------------------
    // Before the platform's own mouse-down handling runs.
    virtual void BeforeGridMouseDown(TMouseButton, TShiftState, int /*X*/, int /*Y*/) {}
    // The grid loses the focus with its editor open, just before EndEdit.
    virtual void EditEndingOnExit() {}
    // Whether the leave step acts (the editor still showing).
    virtual bool LeaveRuns();
    // The header button faces (raised and pressed), stretched over a fixed
    // cell: their size (119 x 38) only sets the proportions.
    virtual const QPixmap &ButtonPicture(bool Pressed) const;
    static QPixmap ButtonFace(const QColor &top, const QColor &bottom, const QColor &topLeftEdge,
                              const QColor &bottomRightEdge);
    // Numbers may be typed with a minus sign.
    bool numericMinus_ = false;
    // The editor posts the cancel step when it loses the focus in editor mode.
    bool cancelOnEditorFocusLoss_ = false;

    // The cell [hintCol_, hintRow_] the last hint was shown for; -1 none.
    int hintCol_ = -1;
    int hintRow_ = -1;
    // The fixed cell whose button is pressed; -1 none.
    int pressedCol_ = -1;
    int pressedRow_ = -1;

  private:
    template <typename T> void setRepainting(T &field, T v)
    {
        if (field == v)
            return;
        field = v;
        InvalidateGrid();
    }
    t_relation compareTexts(const std::string &a, const std::string &b) const;
    // A cell's text measured as AutoSizeCol measures it (+ 4, 0 when empty).
    int cellTextWidth(int ACol, int ARow, CellTextWidths &Widths) const;
    void autoSizeCol(int ACol, CellTextWidths &Widths);
    // The column widened to the cell's text where it is narrower; true when it was.
    bool widenCol(int ACol, int ARow, CellTextWidths &Widths);
    struct PendingStep {
        quint64 Id;
        EditStep Step;
        int Col, Row;
    };
    void runEditStep(const PendingStep &step);
    // The merged span [First, Last] the cell lies in; false when none.
    bool mergedSpan(int ACol, int ARow, int &First, int &Last) const;
    // Widths plus grid lines of columns From..To.
    int spanWidth(int From, int To) const;
    void editCancel(int col, int row);
    void editAccept(int col, int row);
    void editLeave(int col, int row);
    void editRestore();
    void validateOrReturn(int col, int row);
    void endSwitchedEditing();
    void tabToNextCell(TShiftState Shift);
    // Hides the editor when the operation touches its line; true: show it again.
    bool hideEditorFor(bool affected);
    // Waiting steps and the editor's cell follow a change of lines (-1: gone).
    void followRows(const std::function<int(int)> &map);
    void followCols(const std::function<int(int)> &map);
    TGridRect completeRange(TGridRect Range) const;
    void streamToCells(const QByteArray &Stream, char Separator, TGridRect Range,
                       const std::function<void(int, int, const std::string &)> &Set);
    TGridExtent extent() const { return {ColCount(), RowCount(), FixedCols(), FixedRows()}; }
    // Default drawing as it was when the paint under way began.
    bool drawDefault() const { return painting_ ? paintDefaultDrawing_ : DefaultDrawing(); }
    // Cells follow the thumb while it is dragged.
    void thumbMoved();

    bool painting_ = false;
    bool paintDefaultDrawing_ = true;
    // Scroll-bar watch: the first report only starts it.
    bool scrollWatchStarted_ = false;
    bool hScrollSeen_ = false;
    bool vScrollSeen_ = false;
    bool trackingButton_ = false;
    bool pressedLook_ = false;
    bool editing_ = false;
    bool switchedEditingOn_ = false;
    bool restoreEdit_ = false;
    int savedSelStart_ = 0;
    int savedSelLength_ = 0;
    std::deque<PendingStep> pending_;
    quint64 nextStepId_ = 1;

    CellPropertyModel props_;
    bool autoSwitchEditing_ = false;
    bool fixedButtons_ = false;
    bool graphicButtons_ = false;
    TColor focusBeginColor_ = clYellow;
    TColor focusEndColor_ = clWhite;
    bool selectedRowHightlight_ = false;
    // Even begin, even end, selected begin, selected end, odd begin, odd end.
    TColor rowColors_[6] = {5263615, clWhite, 16732240, clWhite, clWhite, 5308240};
    bool rowGradient_ = false;
    bool showCellHints_ = true;
    bool selectEditText_ = true;
    bool editMultiline_ = false;
    bool autoEditNextCell_ = false;
    bool autoCROnMaxLength_ = false;
    T_nextcell nextCellEdit_ = nc_rightdown;
    T_nextcell nextCellTab_ = nc_rightdown;
    T_lastcell afterLastCellEdit_ = lc_newcolrow;
    T_lastcell afterLastCellTab_ = lc_first;
    bool drawSelection_ = true;
    bool autoAdjustLastCol_ = false;
    bool redrawWhileScroll_ = false;
    bool clipboardEnabled_ = true;
};

} // namespace korz
