/*
 * Keeps a string grid's counts, sizes, options, current cell, anchor and scroll position, and
 * computes its geometry, all without a widget. Setters change this state, re-clamp the top-left
 * through MoveTopLeft and report through the hooks: selection hooks get the selection from before
 * the change, and the layout hook usually comes last. Per-line widths, heights and tab stops live
 * in vectors that changeSize fits to the counts; readers fall back to the defaults past their end.
 * Every pixel walk runs through Axis, so one set of static functions serves both columns and rows.
 */
#include "components/grid/GridCore.h"
#include "platform/VirtualKeys.h"

#include <Qt>

#include <algorithm>
#include <climits>

namespace korz
{

namespace
{
// A width or height that was never set one by one: the default applies.
constexpr int kUnset = INT_MIN;

// Grows the vector with fill so both indices exist, then takes the item out and reinserts it;
// [a,b,c,d] moved from 1 to 3 becomes [a,c,d,b].
template <typename T> void moveEntry(std::vector<T> &v, int from, int to, T fill)
{
    int need = std::max(from, to) + 1;
    if (static_cast<int>(v.size()) < need)
        v.resize(need, fill);
    T item = v[from];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, item);
}
} // namespace

GridCore::GridCore() = default;

// ---- counts -------------------------------------------------------------

void GridCore::SetColCount(int value)
{
    if (value < 1)
        value = 1;
    if (value == colCount_)
        return;
    // Runs before colCount_ changes, so setFixed checks value - 1 against the old, larger count
    // and accepts it; it also resets the top-left and current cell.
    if (value <= fixedCols_)
        SetFixedCols(value - 1);
    int old = colCount_;
    colCount_ = value;
    // While updating, only the count is stored; the per-column vectors, current cell and top-left
    // are fitted later by EndUpdate.
    if (!updating_)
        changeSize(old, rowCount_);
}

void GridCore::SetRowCount(int value)
{
    if (value < 1)
        value = 1;
    if (value == rowCount_)
        return;
    if (value <= fixedRows_)
        SetFixedRows(value - 1);
    int old = rowCount_;
    rowCount_ = value;
    if (!updating_)
        changeSize(colCount_, old);
}

bool GridCore::SetFixedCols(int value)
{
    return setFixed(fixedCols_, colCount_, value);
}

bool GridCore::SetFixedRows(int value)
{
    return setFixed(fixedRows_, rowCount_, value);
}

bool GridCore::setFixed(int &fixed, int count, int value)
{
    // A fixed count must leave at least one scrolling line, so it may go up to count - 1 only.
    if (value < 0 || value >= count)
        return false;
    if (value == fixed)
        return true;
    TGridRect old = Selection();
    // This reset skips the selectCell veto and the currentMoved hook.
    fixed = value;
    // As the class library does: a new fixed count starts the grid over at its
    // first scrolling cell.
    topLeft_ = {fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = current_;
    if (HasOption(goRowSelect))
        anchor_.X = colCount_ - 1;
    notifySelection(old);
    notifyLayout();
    return true;
}

void GridCore::BeginUpdate()
{
    // Calls do not nest: a second BeginUpdate is ignored and the first EndUpdate ends the update.
    if (updating_)
        return;
    updating_ = true;
}

void GridCore::EndUpdate()
{
    if (!updating_)
        return;
    updating_ = false;
    // The size-change step sees the current counts as the old ones.
    changeSize(colCount_, rowCount_);
}

void GridCore::changeSize(int oldCols, int oldRows)
{
    TGridRect oldSel = Selection();
    // New entries read as unset (default size) or as tab stops; a shrink drops the entries of
    // removed lines.
    colWidths_.resize(colCount_, kUnset);
    rowHeights_.resize(rowCount_, kUnset);
    tabStops_.resize(colCount_, true);
    // Current cell and anchor are kept inside the scrolling part, never on a fixed line.
    auto clampCoord = [this](TGridCoord &c) {
        c.X = std::clamp(c.X, fixedCols_, colCount_ - 1);
        c.Y = std::clamp(c.Y, fixedRows_, rowCount_ - 1);
    };
    clampCoord(current_);
    clampCoord(anchor_);
    // Row select keeps its shape after the clamp: current at the first scrolling column, anchor at
    // the last column.
    if (HasOption(goRowSelect)) {
        current_.X = fixedCols_;
        anchor_.X = colCount_ - 1;
    }
    restrictTopLeft();
    if (hooks_.sizeChanged)
        hooks_.sizeChanged(oldCols, oldRows);
    // The selection hook fires only when the rectangle really changed; the layout hook always
    // fires.
    if (Selection() != oldSel)
        notifySelection(oldSel);
    notifyLayout();
}

// ---- sizes ---------------------------------------------------------------

void GridCore::SetDefaultColWidth(int value)
{
    // Every width set one by one is dropped, so all columns read the new default.
    std::fill(colWidths_.begin(), colWidths_.end(), kUnset);
    defaultColWidth_ = value;
    if (hooks_.colWidthsChanged)
        hooks_.colWidthsChanged();
    // Changed widths change how far the grid can scroll, so the top-left is clamped again.
    restrictTopLeft();
    notifyLayout();
}

void GridCore::SetDefaultRowHeight(int value)
{
    std::fill(rowHeights_.begin(), rowHeights_.end(), kUnset);
    defaultRowHeight_ = value;
    if (hooks_.rowHeightsChanged)
        hooks_.rowHeightsChanged();
    restrictTopLeft();
    notifyLayout();
}

int GridCore::ColWidths(int col) const
{
    // Columns past the vector, which can be shorter than the count while updating, read the
    // default.
    if (col < 0 || col >= static_cast<int>(colWidths_.size()) || colWidths_[col] == kUnset)
        return defaultColWidth_;
    return colWidths_[col];
}

int GridCore::RowHeights(int row) const
{
    if (row < 0 || row >= static_cast<int>(rowHeights_.size()) || rowHeights_[row] == kUnset)
        return defaultRowHeight_;
    return rowHeights_[row];
}

void GridCore::SetColWidths(int col, int width)
{
    // kUnset cannot be stored as a real width because it would read back as the default. A width
    // equal to the current one does nothing.
    if (col < 0 || col >= colCount_ || width == kUnset || ColWidths(col) == width)
        return;
    // While updating, the vector can still be shorter than the new count, so it is grown here
    // first.
    if (static_cast<int>(colWidths_.size()) < colCount_)
        colWidths_.resize(colCount_, kUnset);
    colWidths_[col] = width;
    if (hooks_.colWidthsChanged)
        hooks_.colWidthsChanged();
    restrictTopLeft();
    notifyLayout();
}

void GridCore::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= rowCount_ || height == kUnset || RowHeights(row) == height)
        return;
    if (static_cast<int>(rowHeights_.size()) < rowCount_)
        rowHeights_.resize(rowCount_, kUnset);
    rowHeights_[row] = height;
    if (hooks_.rowHeightsChanged)
        hooks_.rowHeightsChanged();
    restrictTopLeft();
    notifyLayout();
}

void GridCore::SetGridLineWidth(int value)
{
    // Negative widths become 0.
    if (value < 0)
        value = 0;
    if (value == gridLineWidth_)
        return;
    gridLineWidth_ = value;
    restrictTopLeft();
    notifyLayout();
}

bool GridCore::TabStops(int col) const
{
    // Columns outside the vector count as tab stops.
    if (col < 0 || col >= static_cast<int>(tabStops_.size()))
        return true;
    return tabStops_[col];
}

void GridCore::SetTabStops(int col, bool value)
{
    if (col < 0 || col >= colCount_)
        return;
    if (static_cast<int>(tabStops_.size()) < colCount_)
        tabStops_.resize(colCount_, true);
    tabStops_[col] = value;
}

void GridCore::SetOptions(TGridOptions value)
{
    // A row selection never shows an editor.
    if (value & goRowSelect)
        value &= ~static_cast<TGridOptions>(goAlwaysShowEditor);
    if (value == options_)
        return;
    options_ = value;
    // Reshapes current and anchor to the whole row without scrolling; the selectCell hook may veto
    // this.
    if (options_ & goRowSelect)
        MoveCurrent(Col(), Row(), true, false);
    notifyLayout();
}

// ---- current cell and selection -------------------------------------------

TGridRect GridCore::Selection() const
{
    TGridRect r;
    // Either corner may be the anchor: current (3,2) with anchor (1,5) gives Left 1, Right 3, Top
    // 2, Bottom 5.
    r.Left = std::min(current_.X, anchor_.X);
    r.Right = std::max(current_.X, anchor_.X);
    r.Top = std::min(current_.Y, anchor_.Y);
    r.Bottom = std::max(current_.Y, anchor_.Y);
    return r;
}

bool GridCore::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        return false;
    // The veto comes before any state changes, so a refused move leaves current, anchor and view
    // as they were.
    if (hooks_.selectCell && !hooks_.selectCell(col, row))
        return false;
    TGridRect old = Selection();
    current_ = {col, row};
    // The anchor stays put only for a range selection without moveAnchor; otherwise the selection
    // collapses to the new cell.
    if (moveAnchor || !HasOption(goRangeSelect)) {
        anchor_ = current_;
        if (HasOption(goRowSelect))
            anchor_.X = colCount_ - 1;
    }
    // In row select the current column is pinned to the first scrolling one, whatever column was
    // asked for.
    if (HasOption(goRowSelect))
        current_.X = fixedCols_;
    if (hooks_.currentMoved)
        hooks_.currentMoved();
    if (show)
        ClampInView(current_.X, current_.Y);
    notifySelection(old);
    return true;
}

void GridCore::MoveAnchor(int col, int row)
{
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_)
        return;
    // Without range selection there is no separate anchor, so this becomes a plain move of the
    // current cell.
    if (!HasOption(goRangeSelect)) {
        MoveCurrent(col, row, true, true);
        return;
    }
    TGridRect old = Selection();
    // Unlike MoveCurrent, no selectCell veto is asked here.
    anchor_ = {col, row};
    if (HasOption(goRowSelect))
        anchor_.X = colCount_ - 1;
    ClampInView(col, row);
    notifySelection(old);
}

void GridCore::SetSelection(const TGridRect &rect)
{
    TGridRect old = Selection();
    // Clamped to the whole grid, fixed lines included: Left/Top become the anchor and Right/Bottom
    // the current cell. There is no veto, no row-select reshaping and no scrolling.
    anchor_ = {std::clamp(rect.Left, 0, colCount_ - 1), std::clamp(rect.Top, 0, rowCount_ - 1)};
    current_ = {std::clamp(rect.Right, 0, colCount_ - 1),
                std::clamp(rect.Bottom, 0, rowCount_ - 1)};
    notifySelection(old);
}

void GridCore::notifySelection(const TGridRect &old)
{
    if (hooks_.selectionMoved)
        hooks_.selectionMoved(old);
}

void GridCore::notifyLayout()
{
    if (hooks_.layoutChanged)
        hooks_.layoutChanged();
}

// ---- scrolling -------------------------------------------------------------

void GridCore::SetLeftCol(int value)
{
    MoveTopLeft(value, topLeft_.Y);
}

void GridCore::SetTopRow(int value)
{
    MoveTopLeft(topLeft_.X, value);
}

void GridCore::MoveTopLeft(int col, int row)
{
    // The top-left stays between the first scrolling line and the largest top-left that still
    // fills the view.
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    // No hooks fire when the clamped position equals the present one.
    if (col == topLeft_.X && row == topLeft_.Y)
        return;
    topLeft_ = {col, row};
    if (hooks_.topLeftChanged)
        hooks_.topLeftChanged();
    notifyLayout();
}

void GridCore::restrictTopLeft()
{
    // Re-clamps the present top-left after sizes, counts or the client area change.
    MoveTopLeft(topLeft_.X, topLeft_.Y);
}

int GridCore::MaxLeftCol() const
{
    return maxFirst(colAxis());
}

int GridCore::MaxTopRow() const
{
    return maxFirst(rowAxis());
}

bool GridCore::ColsFit(int clientWidth) const
{
    Axis a = colAxis();
    // Evaluated on a copy of the axis with a proposed client width; the columns fit when no
    // top-left past the first scrolling column is ever needed.
    a.client = std::max(0, clientWidth);
    return maxFirst(a) <= fixedCols_;
}

bool GridCore::RowsFit(int clientHeight) const
{
    Axis a = rowAxis();
    a.client = std::max(0, clientHeight);
    return maxFirst(a) <= fixedRows_;
}

void GridCore::ClampInView(int col, int row)
{
    MoveTopLeft(firstToShow(colAxis(), col), firstToShow(rowAxis(), row));
}

void GridCore::SetClientSize(int width, int height)
{
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    restrictTopLeft();
}

// ---- geometry ---------------------------------------------------------------

int GridCore::ColExtent(int col) const
{
    int w = ColWidths(col);
    // A hidden column takes no pixels at all, not even its grid line.
    return w < 0 ? 0 : w + gridLineWidth_;
}

int GridCore::RowExtent(int row) const
{
    int h = RowHeights(row);
    return h < 0 ? 0 : h + gridLineWidth_;
}

GridCore::Axis GridCore::colAxis() const
{
    return Axis{colCount_, fixedCols_, topLeft_.X, clientWidth_, this, true};
}

GridCore::Axis GridCore::rowAxis() const
{
    return Axis{rowCount_, fixedRows_, topLeft_.Y, clientHeight_, this, false};
}

int GridCore::fixedBoundary(const Axis &a)
{
    int b = 0;
    // Stops at count as well, so a fixed count at or above the count cannot read past the grid.
    for (int i = 0; i < a.fixed && i < a.count; ++i)
        b += a.extent(i);
    return b;
}

int GridCore::FixedWidth() const
{
    return fixedBoundary(colAxis());
}

int GridCore::FixedHeight() const
{
    return fixedBoundary(rowAxis());
}

int GridCore::linePos(const Axis &a, int line)
{
    if (line < 0 || line >= a.count || a.size(line) < 0)
        return -1;
    int pos = 0;
    int start = 0;
    // Fixed lines are placed from pixel 0. Scrolling lines are placed from the fixed boundary,
    // starting at the first shown line; lines scrolled out before it have no position.
    if (line >= a.fixed) {
        if (line < a.first)
            return -1;
        pos = fixedBoundary(a);
        start = a.first;
    }
    // Example: one fixed column, widths 64 with a 1-pixel line, first = 2: column 3 starts at 65 +
    // 65 = 130, and is reported as -1 when the client is 120 wide.
    for (int i = start; i < line; ++i) {
        pos += a.extent(i);
        if (pos >= a.client)
            return -1;
    }
    return pos < a.client ? pos : -1;
}

int GridCore::coordAt(const Axis &a, int pos)
{
    if (pos < 0 || pos >= a.client)
        return -1;
    int stop = 0;
    // Hidden lines have extent 0, so no pixel ever maps to them.
    for (int i = 0; i < a.fixed && i < a.count; ++i) {
        stop += a.extent(i);
        if (pos < stop)
            return i;
    }
    for (int i = a.first; i < a.count; ++i) {
        stop += a.extent(i);
        if (pos < stop)
            return i;
        // Lines starting at or after the client edge cannot be hit, so the walk stops there.
        if (stop >= a.client)
            break;
    }
    return -1;
}

int GridCore::visibleCount(const Axis &a)
{
    int boundary = fixedBoundary(a);
    // Starts at first even when that line does not fit, so the count is at least 1.
    int last = a.first;
    for (int i = a.first; i < a.count; ++i) {
        int size = a.size(i);
        if (size >= 0 && boundary + size > a.client)
            break;
        last = i;
        boundary += a.extent(i);
    }
    return last - a.first + 1;
}

int GridCore::maxFirst(const Axis &a)
{
    int avail = a.client - fixedBoundary(a);
    int lineWidth = a.core->gridLineWidth_;
    int sum = 0;
    bool seen = false;
    int result = a.count - 1;
    // Walks back from the last line, adding extents until the tail no longer fits the space after
    // the fixed lines. Example: avail 135, three scrolling columns of 64 plus 1: needs 64 and 129
    // fit, 194 does not, so the result is column 2. Hidden trailing lines alone need 0 and always
    // fit.
    for (int i = a.count - 1; i >= a.fixed; --i) {
        sum += a.extent(i);
        if (a.size(i) >= 0)
            seen = true;
        // The last shown line needs no grid line after it.
        int need = seen ? sum - lineWidth : 0;
        if (need > avail)
            break;
        result = i;
    }
    // Never below the first scrolling line.
    return std::max(result, a.fixed);
}

int GridCore::firstToShow(const Axis &a, int line)
{
    // Fixed, outside or hidden lines need no scroll, so the present first line is kept.
    if (line < a.fixed || line >= a.count || a.size(line) < 0)
        return a.first;
    // A line scrolled out before the view becomes the new first line.
    if (line < a.first)
        return line;
    int pos = linePos(a, line);
    if (pos >= 0 && pos + a.size(line) <= a.client)
        return a.first;
    int avail = a.client - fixedBoundary(a);
    int need = a.size(line);
    int first = line;
    for (int k = line - 1; k >= a.fixed; --k) {
        if (need + a.extent(k) > avail)
            break;
        need += a.extent(k);
        first = k;
    }
    // This branch only scrolls forward, never back before the present first line.
    return std::max(first, a.first);
}

TRect GridCore::CellRect(int col, int row) const
{
    Axis ca = colAxis();
    Axis ra = rowAxis();
    int x = linePos(ca, col);
    int y = linePos(ra, row);
    // A cell hidden on either axis gets the all-zero rectangle.
    if (x < 0 || y < 0)
        return TRect{};
    TRect r;
    r.Left = x;
    r.Top = y;
    // The right and bottom edges are cut at the client area, so a partly shown cell gets a
    // narrower rectangle.
    r.Right = std::min(x + ColWidths(col), clientWidth_);
    r.Bottom = std::min(y + RowHeights(row), clientHeight_);
    return r;
}

void GridCore::MouseToCell(int x, int y, int &col, int &row) const
{
    col = coordAt(colAxis(), x);
    row = coordAt(rowAxis(), y);
}

TGridCoord GridCore::MouseCoord(int x, int y) const
{
    TGridCoord c;
    MouseToCell(x, y, c.X, c.Y);
    return c;
}

int GridCore::VisibleColCount() const
{
    return visibleCount(colAxis());
}

int GridCore::VisibleRowCount() const
{
    return visibleCount(rowAxis());
}

// ---- keyboard ------------------------------------------------------------------

int GridCore::nextShownCol(int col, int step) const
{
    // A hidden column (width below 0) is stepped over: the arrows never make
    // a cell current that cannot be seen.
    for (int c = col + step; c >= fixedCols_ && c < colCount_; c += step)
        if (ColWidths(c) >= 0)
            return c;
    // With no shown column in that direction, the current column stays where it is, clamped into
    // the scrolling part.
    return std::clamp(col, fixedCols_, colCount_ - 1);
}

bool GridCore::NavigateKey(int key, bool shift, bool ctrl, bool alt)
{
    // Works on copies; the view is scrolled first and the current cell moved afterwards, so a page
    // key moves both.
    TGridCoord cur = current_;
    TGridCoord topLeft = topLeft_;
    // A page is the number of rows fully shown, never 0.
    const int page = std::max(1, VisibleRowCount());
    const bool rowSelect = HasOption(goRowSelect);
    bool moveAnchor = !shift;
    const VirtualKey vk = VirtualKeyOf(key);
    // Ctrl with an arrow only scrolls the view. Ctrl+PgUp and Ctrl+PgDn go to the top or last full
    // row of the present view, and Ctrl+Home and Ctrl+End go to the grid's first scrolling or last
    // cell.
    if (ctrl) {
        switch (vk) {
        case VK_UP:
            topLeft.Y--;
            break;
        case VK_DOWN:
            topLeft.Y++;
            break;
        case VK_LEFT:
            topLeft.X--;
            break;
        case VK_RIGHT:
            topLeft.X++;
            break;
        case VK_PRIOR:
            cur.Y = topLeft_.Y;
            break;
        case VK_NEXT:
            cur.Y = LastFullVisibleRow();
            break;
        case VK_HOME:
            cur = {fixedCols_, fixedRows_};
            break;
        case VK_END:
            cur = {colCount_ - 1, rowCount_ - 1};
            break;
        default:
            return false;
        }
    } else {
        switch (vk) {
        case VK_UP:
            cur.Y--;
            break;
        case VK_DOWN:
            cur.Y++;
            break;
        case VK_LEFT:
            // In row select, left and right scroll the view instead of moving within the row; Home
            // and End go to the first or last row.
            if (rowSelect)
                topLeft.X--;
            else
                cur.X = nextShownCol(cur.X, -1);
            break;
        case VK_RIGHT:
            if (rowSelect)
                topLeft.X++;
            else
                cur.X = nextShownCol(cur.X, 1);
            break;
        case VK_NEXT:
            cur.Y += page;
            topLeft.Y += page;
            break;
        case VK_PRIOR:
            cur.Y -= page;
            topLeft.Y -= page;
            break;
        case VK_HOME:
            if (rowSelect)
                cur.Y = fixedRows_;
            else
                cur.X = nextShownCol(fixedCols_ - 1, 1);
            break;
        case VK_END:
            if (rowSelect)
                cur.Y = rowCount_ - 1;
            else
                cur.X = nextShownCol(colCount_, -1);
            break;
        case VK_TAB: {
            if (alt || !HasOption(goTabs))
                return false;
            // Qt hands Shift+Tab as a key of its own.
            bool back = shift || key == Qt::Key_Backtab;
            // A Tab move always collapses the selection, even when Shift is held.
            moveAnchor = true;
            // Walk to the next tab-stop column, wrapping into the next row; the
            // walk ends when it comes back to the column it started from.
            do {
                if (back) {
                    if (--cur.X < fixedCols_) {
                        cur.X = colCount_ - 1;
                        if (--cur.Y < fixedRows_)
                            cur.Y = rowCount_ - 1;
                    }
                } else {
                    if (++cur.X >= colCount_) {
                        cur.X = fixedCols_;
                        if (++cur.Y >= rowCount_)
                            cur.Y = fixedRows_;
                    }
                }
            } while (!TabStops(cur.X) && cur.X != current_.X);
            break;
        }
        default:
            return false;
        }
    }
    // MoveTopLeft clamps any overshoot, such as scrolling up past the first row.
    if (topLeft != topLeft_)
        MoveTopLeft(topLeft.X, topLeft.Y);
    // The target is clamped into the scrolling part, so keys at an edge leave the cell in place.
    cur.X = std::clamp(cur.X, fixedCols_, colCount_ - 1);
    cur.Y = std::clamp(cur.Y, fixedRows_, rowCount_ - 1);
    if (cur != current_) {
        if (hooks_.focusCell)
            hooks_.focusCell(cur.X, cur.Y, moveAnchor);
        else
            MoveCurrent(cur.X, cur.Y, moveAnchor, true);
    }
    // The key counts as handled even when nothing moved.
    return true;
}

// ---- moving lines -----------------------------------------------------------

void GridCore::moveAdjust(int &pos, int from, int to)
{
    // Example for from = 1, to = 3: index 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4 stay.
    if (pos == from)
        pos = to;
    else if (from < to && pos > from && pos <= to)
        --pos;
    else if (from > to && pos >= to && pos < from)
        ++pos;
}

void GridCore::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to)
        return;
    TGridRect old = Selection();
    // The width and tab stop travel with the column; missing entries are first filled as unset or
    // as a tab stop.
    moveEntry(colWidths_, from, to, kUnset);
    moveEntry<bool>(tabStops_, from, to, true);
    moveAdjust(current_.X, from, to);
    moveAdjust(anchor_.X, from, to);
    if (hooks_.columnMoved)
        hooks_.columnMoved(from, to);
    if (hooks_.colWidthsChanged)
        hooks_.colWidthsChanged();
    notifySelection(old);
    notifyLayout();
}

void GridCore::MoveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_ || from == to)
        return;
    TGridRect old = Selection();
    moveEntry(rowHeights_, from, to, kUnset);
    moveAdjust(current_.Y, from, to);
    moveAdjust(anchor_.Y, from, to);
    if (hooks_.rowMoved)
        hooks_.rowMoved(from, to);
    if (hooks_.rowHeightsChanged)
        hooks_.rowHeightsChanged();
    notifySelection(old);
    notifyLayout();
}

void GridCore::DeleteColumn(int col)
{
    if (col < 0 || col >= colCount_)
        return;
    // The column is moved to the end and the count cut, so its width and tab stop are dropped by
    // the size change. With a single column nothing is removed, because the count cannot go below
    // 1.
    MoveColumn(col, colCount_ - 1);
    SetColCount(colCount_ - 1);
}

void GridCore::DeleteRow(int row)
{
    if (row < 0 || row >= rowCount_)
        return;
    // The same approach as DeleteColumn: the row is moved last and dropped with the count; during
    // an update it is dropped at EndUpdate.
    MoveRow(row, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

} // namespace korz
