#pragma once
// The widget-free heart of every string grid: counts, fixed counts, column
// widths and row heights, grid lines, options, current cell, anchor and
// selection, the top-left cell and the geometry that follows from them.
// The grid widget owns one and forwards what the core reports through hooks;
// tests drive it directly.
//
// Geometry: a column takes its width plus GridLineWidth pixels (the line lies
// to its right); a width below 0 hides the column completely (no line either).
// Rows likewise. Pixel positions are those of the grid's client area.
#include "components/grid/GridTypes.h"

#include <functional>
#include <vector>

namespace korz
{

class GridCore
{
  public:
    struct Hooks {
        // May the current cell move to (col, row)? Unset: yes.
        std::function<bool(int col, int row)> selectCell;
        // The current cell was allowed to move (before it is scrolled into view).
        std::function<void()> currentMoved;
        // Keyboard navigation moves through this when set (the widget adds its
        // editor update and click); else MoveCurrent(col, row, moveAnchor, true).
        std::function<void(int col, int row, bool moveAnchor)> focusCell;
        std::function<void()> topLeftChanged;
        // Current cell, anchor or selection changed; the old selection is given.
        std::function<void(const TGridRect &oldSelection)> selectionMoved;
        std::function<void(int oldColCount, int oldRowCount)> sizeChanged;
        std::function<void()> colWidthsChanged;
        std::function<void()> rowHeightsChanged;
        std::function<void(int from, int to)> columnMoved;
        std::function<void(int from, int to)> rowMoved;
        // Anything that changes what is shown or the scroll ranges.
        std::function<void()> layoutChanged;
    };

    GridCore();

    Hooks &hooks() { return hooks_; }

    // Counts. Fewer than 1 becomes 1; fixed counts at or above a new count drop
    // to count - 1. While updating only the counts are recorded.
    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    void SetColCount(int value);
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    // Refused (false) when negative or not below the count.
    bool SetFixedCols(int value);
    bool SetFixedRows(int value);

    // Bulk changes: counts are recorded only, the size change runs once at the end.
    bool NowUpdating() const { return updating_; }
    void BeginUpdate();
    void EndUpdate();

    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Setting a default drops every width (height) set one by one.
    void SetDefaultColWidth(int value);
    void SetDefaultRowHeight(int value);
    int ColWidths(int col) const;
    int RowHeights(int row) const;
    void SetColWidths(int col, int width);
    void SetRowHeights(int row, int height);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    bool TabStops(int col) const;
    void SetTabStops(int col, bool value);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    bool HasOption(TGridOption o) const { return (options_ & o) != 0; }

    // Current cell and selection.
    int Col() const { return current_.X; }
    int Row() const { return current_.Y; }
    TGridCoord Current() const { return current_; }
    TGridCoord Anchor() const { return anchor_; }
    TGridRect Selection() const;
    // Moves the current cell when selectCell allows it; false when vetoed or
    // outside the grid. Without moveAnchor the selection grows from the anchor
    // (with goRangeSelect). show scrolls the cell into view.
    bool MoveCurrent(int col, int row, bool moveAnchor, bool show);
    // Moves the anchor only (range selection with Shift and the mouse).
    void MoveAnchor(int col, int row);
    void SetSelection(const TGridRect &rect);

    // Scrolling: the first scrolling column and row shown after the fixed ones.
    int LeftCol() const { return topLeft_.X; }
    int TopRow() const { return topLeft_.Y; }
    void SetLeftCol(int value);
    void SetTopRow(int value);
    void MoveTopLeft(int col, int row);
    int MaxLeftCol() const;
    int MaxTopRow() const;
    // Whether the scrolling columns (rows) all fit a client area of this
    // width (height), nothing changed.
    bool ColsFit(int clientWidth) const;
    bool RowsFit(int clientHeight) const;
    // Scrolls as little as possible so that the cell is fully shown.
    void ClampInView(int col, int row);

    void SetClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    // Pixels a column or row takes, its line included (0 when hidden).
    int ColExtent(int col) const;
    int RowExtent(int row) const;
    // Left (top) pixel of a shown column (row), -1 when it is not shown.
    int ColPos(int col) const { return linePos(colAxis(), col); }
    int RowPos(int row) const { return linePos(rowAxis(), row); }
    int FixedWidth() const;
    int FixedHeight() const;
    // The cell's rectangle in the client area, cut at the client's right and
    // bottom edges; all zero when the cell is not shown.
    TRect CellRect(int col, int row) const;
    // The cell under a client point, -1 for each axis that hits no cell.
    void MouseToCell(int x, int y, int &col, int &row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // Scrolling columns and rows shown in full (at least 1).
    int VisibleColCount() const;
    int VisibleRowCount() const;
    int LastFullVisibleCol() const { return LeftCol() + VisibleColCount() - 1; }
    int LastFullVisibleRow() const { return TopRow() + VisibleRowCount() - 1; }

    // Keyboard navigation of the class library's grid for a Qt key code (arrows,
    // pages, Home, End, Tab with goTabs). True when the key was one of them.
    bool NavigateKey(int key, bool shift, bool ctrl, bool alt);

    // Row and column moves keep widths, tab stops, the current cell and the
    // anchor with the moved line.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    void DeleteColumn(int col);
    void DeleteRow(int row);
    // Where a line index ends up when line from moves to to.
    static void moveAdjust(int &pos, int from, int to);

  private:
    struct Axis {
        int count;
        int fixed;
        int first; // first scrolling line shown
        int client;
        const GridCore *core;
        bool cols;
        int extent(int i) const { return cols ? core->ColExtent(i) : core->RowExtent(i); }
        int size(int i) const { return cols ? core->ColWidths(i) : core->RowHeights(i); }
    };
    Axis colAxis() const;
    Axis rowAxis() const;
    static int fixedBoundary(const Axis &a);
    static int linePos(const Axis &a, int line); // -1 when not shown
    static int coordAt(const Axis &a, int pos);
    // The first shown column from col on in the direction step (+1 or -1),
    // col itself excluded; col (brought into the grid) when there is none.
    int nextShownCol(int col, int step) const;
    static int visibleCount(const Axis &a);
    static int maxFirst(const Axis &a);
    static int firstToShow(const Axis &a, int line);

    bool setFixed(int &fixed, int count, int value);
    void changeSize(int oldCols, int oldRows);
    void restrictTopLeft();
    void notifyLayout();
    void notifySelection(const TGridRect &old);

    Hooks hooks_;
    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    bool updating_ = false;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<bool> tabStops_;
    TGridOptions options_ = kDefaultGridOptions;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

} // namespace korz
