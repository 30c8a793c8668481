#pragma once
// The column grid: a grid whose columns are described by TColumn objects,
// with titles of one or more levels (captions split at "|"), automatic
// fitting of the column widths to the client width, row heights from fonts
// or fixed values, sort markers in titles and click events. Cell texts live
// in TNuGrid.
#include "components/grid/TMyCustomGrid.h"
#include "components/nugrid/NuGridTitleTree.h"
#include "components/nugrid/NuGridTypes.h"
#include "components/nugrid/TNuGridColumns.h"

#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

namespace korz
{

class TCustomNuGrid : public TMyCustomGrid
{
    Q_OBJECT

  public:
    explicit TCustomNuGrid(QWidget *parent = nullptr);
    ~TCustomNuGrid() override;

    TNuGridColumns &Columns() { return *columns_; }
    const TNuGridColumns &Columns() const { return *columns_; }
    // Copies another collection into the grid's.
    void SetColumns(const TNuGridColumns &value) { columns_->Assign(value); }

    TNgOptions NgOptions() const { return ngOptions_; }
    void SetNgOptions(TNgOptions value);
    bool HasNgOption(TNgOption o) const { return (ngOptions_ & o) != 0; }
    TMyFont &TitleFont() { return titleFont_; }
    const TMyFont &TitleFont() const { return titleFont_; }
    void SetTitleFont(const TMyFont &value);
    // While on, a change of the parent widget's font becomes the grid's Font
    // and TitleFont. A change of Font or TitleFont that the grid did not make
    // itself turns it off (outside loading, where the stored value decides);
    // turning it on takes the parent's font at once.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    int TitleHeight() const { return titleHeight_; }
    void SetTitleHeight(int value);
    int TitleLines() const { return titleLines_; }
    void SetTitleLines(int value);
    int VTitleMargin() const { return vTitleMargin_; }
    void SetVTitleMargin(int value);
    bool UseMultiTitle() const { return useMultiTitle_; }
    void SetUseMultiTitle(bool value);
    bool AutoFitColWidths() const { return autoFitColWidths_; }
    void SetAutoFitColWidths(bool value);
    int MinAutoFitWidth() const { return minAutoFitWidth_; }
    void SetMinAutoFitWidth(int value);
    int RowsHeight() const { return rowsHeight_; }
    void SetRowsHeight(int value);
    int RowLines() const { return rowLines_; }
    void SetRowLines(int value);
    bool RowSizingAllowed() const { return HasOption(goRowSizing); }
    void SetRowSizingAllowed(bool value);
    int FooterRowCount() const { return footerRowCount_; }
    // Negative counts are refused (false).
    bool SetFooterRowCount(int value);
    // The grid's own right-click menu; a column's menu comes first over its
    // cells (not owned: menus belong to the window).
    QMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu *menu) { popupMenu_ = menu; }
    // Dynamic property of a menu shown by the grid: the grid that showed it.
    static constexpr const char *kPopupComponent = "PopupComponent";
    bool UseQuote() const { return useQuote_; }
    void SetUseQuote(bool value) { useQuote_ = value; }

    // Loading from a stored form description: layouts wait until EndLoad.
    bool Loading() const { return loading_; }
    void BeginLoad() { loading_ = true; }
    void EndLoad();

    // The layout lock batches column changes into one layout pass.
    void BeginLayout();
    void EndLayout();
    bool InLayout() const { return layoutLock_ > 0; }
    // Runs the layout pass now, or when the outermost lock is released.
    void LayoutChanged();
    // A column (or all of them: null) changed.
    void ColumnsUpdate(TColumn *item);

    // 1 while multi-level titles are on: rows below it are data rows.
    int TitleOffset() const { return titleOffset_; }
    const NuGridTitleTree &TitleTree() const { return titleTree_; }
    // Data rows may word-wrap (set by the layout pass).
    bool RowsWordWrap() const { return rowsWordWrap_; }

    void DeleteColumn(int col) override;
    void DeleteRow(int row) override;

    // ---- events ----------------------------------------------------------------
    std::function<void(TMyCustomGrid *, int ACol, int ARow, const TRect &, TGridDrawState)>
        OnDrawCell;
    // Row before column; the handler may change the brush and font.
    std::function<void(TMyCustomGrid *, int ARow, int ACol, TGridDrawState, TMyBrush &ABrush,
                       TMyFont &AFont)>
        OnGetCellColor;
    std::function<void(int ACol, int ARow)> OnCellClick;
    std::function<void(int ACol, int ARow)> OnTitleClick;
    std::function<void(TMyCustomGrid *, int ACol, TColumn *Column)> OnTitleBtnClick;
    std::function<void(TMyCustomGrid *, int ACol, int ARow, bool &CanSelect)> OnSelectCell;
    std::function<void(TMyCustomGrid *)> OnTopLeftChanged;
    std::function<void(TMyCustomGrid *, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(TMyCustomGrid *, int FromIndex, int ToIndex)> OnRowMoved;
    std::function<void(TMyCustomGrid *, int Index)> OnRowDelete;
    std::function<void(TMyCustomGrid *, int Index)> OnColumnDelete;
    // Kept for the forms that bind them; the grid never raises them.
    std::function<void(TMyCustomGrid *, const TRect &, int DataCol, TColumn *, TGridDrawState)>
        OnDrawColumnCell;
    std::function<void(TMyCustomGrid *)> OnColEnter;
    std::function<void(TMyCustomGrid *)> OnColExit;

  protected:
    // The text of the cell about to be painted (set by TNuGrid).
    QString paintText_;

    // Runs the steps of the layout pass.
    virtual void InternalLayout();

    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    void Paint() override;
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool CanEditShow() override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The parent's font changed.
    virtual void ParentFontChanged();

    // Writes a text into a rectangle of the canvas (see the .cpp).
    void WriteCellText(const TRect &ARect, bool fill, int dx, int dy, const QString &text,
                       TAlignment alignment, bool wordWrap, bool vCenter);

  private:
    void autoFit();
    void buildTitleTree();
    int measureTextHeight(const TMyFont &font, const QString &text, int width) const;
    void drawSortMarker(TColumn &column, const TRect &cell);
    void drawHostBand(THeadTreeNode *node, const TRect &nodeRect, int inset, bool raised);
    void drawRaised(const QRect &r);
    void rowSizingDone();
    bool popUp(QMenu *menu, int X, int Y);

    std::unique_ptr<TNuGridColumns> columns_;
    NuGridTitleTree titleTree_;
    TNgOptions ngOptions_ = dgTitles;
    TMyFont titleFont_;
    int titleHeight_ = 0;
    int titleLines_ = 0;
    int vTitleMargin_ = 10;
    bool useMultiTitle_ = false;
    bool autoFitColWidths_ = false;
    int minAutoFitWidth_ = 0;
    int rowsHeight_ = 0;
    int rowLines_ = 0;
    int footerRowCount_ = 0;
    bool useQuote_ = false;

    int titleOffset_ = 0;
    bool rowsWordWrap_ = false;
    int layoutLock_ = 0;
    int updateLock_ = 0;
    bool loading_ = false;
    bool sizingRows_ = false;
    bool parentFont_ = true;
    // The grid itself is changing Font or TitleFont (following its parent).
    bool followingParent_ = false;
    QPointer<QWidget> watchedParent_;
    QPixmap markerDown_;
    QPixmap markerUp_;
    QPointer<QMenu> popupMenu_;
};

} // namespace korz
