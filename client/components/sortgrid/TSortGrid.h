#pragma once
// The sortable string grid of the market boards' detail tables: rows sorted by
// a click on a column title (with further key columns), filtered and searched
// through events, per-cell formats from OnGetCellFormat (alignment, colours,
// bevel, check boxes, drop-down lists, ellipsis buttons), its own multi-row
// selection, cell validation, row and column operations from the keyboard and
// a CSV export. Column 0 is a data column; row 0 is the title row.
#include "components/grid/TMyStringGrid.h"
#include "components/sortgrid/SortGridTypes.h"

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QMenu;

namespace korz
{

class Timer;

class TSortGrid : public TMyStringGrid
{
    Q_OBJECT

  public:
    explicit TSortGrid(QWidget *parent = nullptr);
    ~TSortGrid() override;

    // ---- properties ----------------------------------------------------------------
    TSortOptions SortOptions;
    TPrintOptions PrintOptions;
    bool HideRows() const { return hideRows_; }
    void SetHideRows(bool value);
    bool Filtered() const { return filtered_; }
    // Hides the rows OnSetFilter rejects after the visible ones, or brings
    // every hidden row back.
    void SetFiltered(bool value);
    int HiddenRowCount() const { return hiddenCount_; }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    const std::vector<std::string> &UserSettings() const { return userSettings_; }
    void SetUserSettings(const std::vector<std::string> &value);
    TAlignment AlignmentHorz() const { return alignHorz_; }
    void SetAlignmentHorz(TAlignment value);
    SortGrid::TVertAlignment AlignmentVert() const { return alignVert_; }
    void SetAlignmentVert(SortGrid::TVertAlignment value);
    TCellBevelStyle BevelStyle() const { return bevelStyle_; }
    void SetBevelStyle(TCellBevelStyle value);
    bool ProportionalScrollBars() const { return proportional_; }
    void SetProportionalScrollBars(bool value);
    bool ExtendedKeys = false;
    bool AutoAdjustLastCol = false;
    // Shown by a right click on a data row; not owned.
    QMenu *PopupMenu = nullptr;
    bool Modified() const { return modified_; }
    void SetModified(bool value);

    // Column and row font settings (one entry per column and per row). With
    // ColumnSettingsFirst off a row's active setting wins over its column's.
    // A row's setting is read from the row's cell ColCount: "colour,bold,
    // italic,underline,background" with "1" for a style that is on.
    std::vector<TFontSetting> &ColumnFonts() { return colFonts_; }
    std::vector<TFontSetting> &RowFonts() { return rowFonts_; }
    bool ColumnSettingsFirst = false;

    // ---- events (each raised only when assigned) ---------------------------------
    std::function<void(TMyCustomGrid *, int Col, int Row, TGridDrawState, TFormatOptions &,
                       bool &CheckBox, bool &Combobox, bool &Ellipsis)>
        OnGetCellFormat;
    std::function<void(const std::vector<std::string> &ARows, bool &Accept)> OnSetFilter;
    std::function<void(const std::vector<std::string> &ARows, bool &Accept)> OnSearch;
    std::function<void(TMyCustomGrid *)> OnModified;
    std::function<void(TMyCustomGrid *)> OnRowSelected;
    std::function<void(TMyCustomGrid *, int ARow)> OnRowInsert;
    std::function<void(TMyCustomGrid *, int ARow)> OnRowDelete;
    std::function<void(TMyCustomGrid *, int ACol)> OnColumnInsert;
    std::function<void(TMyCustomGrid *, int ACol)> OnColumnDelete;
    std::function<void(TMyCustomGrid *)> OnColumnWidthsChanged;
    std::function<void(TMyCustomGrid *)> OnRowHeightsChanged;
    std::function<void(TMyCustomGrid *, int OldColCount, int OldRowCount)> OnSizeChanged;
    std::function<void(TMyCustomGrid *)> OnEndUpdate;
    std::function<void(TMyCustomGrid *, int Col, TSortStyle &)> OnGetSortStyle;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, const std::string &OldValue,
                       std::string &NewValue, bool &Valid)>
        OnCellValidate;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, bool State)> OnSetChecked;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, std::vector<std::string> &Strs,
                       int &Width, int &Height, bool &Sorted)>
        OnGetComboBox;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, const std::string &Str)> OnSetComboBox;
    std::function<void(TMyCustomGrid *, int ACol, int ARow)> OnSetEllipsis;
    // Before a sort (may change the column) and after it.
    std::function<void(TMyCustomGrid *, int &Col)> OnBeforeSort;
    std::function<void(TMyCustomGrid *, int Col)> OnAfterSort;
    // Starts dragging the selected rows; the default runs a platform drag (QDrag::exec,
    // which blocks in its own loop), so tests put a recorder here.
    std::function<void(TSortGrid *)> StartDrag;
    // The drag payload: the selected rows in row order, cells tab-separated, one per line.
    QString SelectedRowsText() const;

    // ---- updates ----------------------------------------------------------------------
    // Updates nest: only the outermost EndUpdate carries out the size change,
    // restores UpdateOnSizeChange and raises OnEndUpdate.
    void BeginUpdate() override;
    void EndUpdate() override;
    int UpdateDepth() const { return updateDepth_; }

    // ---- cell format ------------------------------------------------------------------
    void GetCellFormat(int ACol, int ARow, TFormatOptions &FormatOptions, bool &CheckBox,
                       bool &Combobox, bool &Ellipsis);

    // ---- sorting, filtering, search, export -----------------------------------------------
    void SortByColumn(int ACol);
    TSortStyle DetectSortStyle(int ACol) const;
    bool FindFirst(int &ARow);
    // The found row becomes current and flashes on FlashTimer() afterwards.
    int FindFrom(int AFromRow);
    Timer *FlashTimer() const { return flashTimer_; }
    int FlashRow() const { return flashRow_; }
    bool SaveToCSV(const QString &FileName); // false: failed, and told
    bool IsRowEmpty(int ARow) const;

    // ---- selection and cells --------------------------------------------------------------
    bool GotoCell(int ACol, int ARow, bool Scroll);
    void ScrollToCell(int ACol, int ARow);
    bool IsRowSelected(int ARow) const;
    const std::vector<int> &SelectedRows() const { return selected_; }
    // Rows in the order they were selected, the last one last. After ClearSelection it
    // holds the single entry NoRow.
    static constexpr int NoRow = -1;
    const std::vector<int> &SelectionOrder() const { return selOrder_; }
    void ClearSelection();
    void AutoSizeColumn(int ACol, bool Force);
    bool CellChecked(int ACol, int ARow);
    void SetCellChecked(int ACol, int ARow, bool Checked);
    bool ShowComboList(int ACol, int ARow);
    QListWidget *ComboList() const { return listBox_; }
    // Writes the list's selected item to its cell and hides the list.
    void TakeComboValue();

    // ---- rows and columns ----------------------------------------------------------------
    void InsertRow(int ARow);
    void InsertColumn(int ACol);
    void DeleteRow(int ARow) override;
    void DeleteColumn(int ACol) override;
    void MoveRow(int FromIndex, int ToIndex);
    void MoveColumn(int FromIndex, int ToIndex);
    void SwapRows(int A, int B);

    // Validates the cell stored on entering (or at the last validation)
    // through OnCellValidate.
    void ValidateCell();

  protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void KeyDown(int &Key, TShiftState Shift) override;
    void KeyUp(int &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void ScrollBarsUpdated() override { updateScrollPages(); }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void DoEnter() override;
    void DoExit() override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // Ends the update it began, also when an event handler throws.
    class UpdateScope
    {
      public:
        explicit UpdateScope(TSortGrid &grid) : grid_(grid) { grid_.BeginUpdate(); }
        ~UpdateScope() { grid_.EndUpdate(); }
        UpdateScope(const UpdateScope &) = delete;
        UpdateScope &operator=(const UpdateScope &) = delete;

      private:
        TSortGrid &grid_;
    };
    struct StoredCell {
        int col = -1;
        int row = -1;
        std::string text;
        bool modified = false;
    };

    TGridDrawState cellState(int ACol, int ARow) const;
    bool editorShown() const;
    std::vector<std::string> rowTexts(int row, int cols) const;
    void writeRow(int row, const std::vector<std::string> &texts);
    void selectOnly(int row);
    void selectRange();
    // Moves the current row without the select-on-move reset.
    void makeCurrentRow(int row);
    void changeOptions(TGridOptions options);
    void hideComboList();
    void flashTick();
    bool rowFontSetting(int row, TFontSetting &setting) const;
    bool nearColumnEdge(int x, int tolerance) const;
    void updateScrollPages();
    void storeCell();
    void runPlatformDrag();

    bool hideRows_ = false;
    bool filtered_ = false;
    int hiddenCount_ = 0;
    bool multiSelect_ = false;
    std::vector<std::string> userSettings_;
    TAlignment alignHorz_ = taLeftJustify;
    SortGrid::TVertAlignment alignVert_ = taTopJustify;
    TCellBevelStyle bevelStyle_ = cbNone;
    bool proportional_ = false;
    bool modified_ = false;
    std::vector<TFontSetting> colFonts_;
    std::vector<TFontSetting> rowFonts_;

    int updateDepth_ = 0;
    bool endingUpdate_ = false;
    bool savedUpdateOnSizeChange_ = false;

    std::vector<int> selected_;
    std::vector<int> selOrder_;
    bool selectOnMove_ = true;
    TGridCoord pressCell_;
    bool havePressPoint_ = false;
    QPoint pressPoint_;
    bool tabDown_ = false;

    QListWidget *listBox_ = nullptr;
    int comboCol_ = -1;
    int comboRow_ = -1;

    StoredCell stored_;
    bool inTheGrid_ = false;

    Timer *flashTimer_ = nullptr;
    int flashRow_ = -1;
    int flashTicks_ = 0;
    TColor flashColor_ = clNone;
};

} // namespace korz
