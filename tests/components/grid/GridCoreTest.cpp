/*
 * Checks GridCore's geometry, scrolling, counts, selection and line moves without a widget: each
 * test builds a core through makeCore, changes it through setters, and compares coordinates,
 * counts and hook calls with values worked out by hand. The geometry cases are tables of expected
 * cell rectangles, hit points and visible counts, run in one loop. Hooks set on core.hooks()
 * record what the core reports, so the tests can also check how often and in what order it calls
 * out.
 */
#include "components/grid/GridCore.h"

#include <Qt>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// 5 x 5, one fixed row and column, 64 x 24 cells, line width 1, 200 x 100 client.
GridCore makeCore(const std::function<void(GridCore &)> &setUp = {})
{
    // The client size is set before setUp runs, so any scrolling or clamping done in a case's
    // setUp already works against the 200 x 100 client.
    GridCore core;
    core.SetClientSize(200, 100);
    if (setUp)
        setUp(core);
    return core;
}

// One expected CellRect result: the rectangle for the cell at col, row, or an empty rectangle when
// the cell is not on screen.
struct RectCase {
    int col, row;
    TRect expected;
};
// One point in client coordinates and the cell MouseToCell should report for it, with -1 where the
// point is outside the cells.
struct HitCase {
    int x, y, col, row;
};
// A named set-up with its rectangles, hit points and expected VisibleColCount and VisibleRowCount,
// checked together on one core.
struct GeometryCase {
    std::string name;
    std::function<void(GridCore &)> setUp;
    std::vector<RectCase> rects;
    std::vector<HitCase> hits;
    int visibleCols, visibleRows;
};

TEST(GridCoreGeometry, CellRectMouseToCellAndVisibleCounts)
{
    // A default TRect is what CellRect is expected to return for hidden, scrolled-away or
    // out-of-range cells.
    const TRect none{};
    // With 64-pixel columns and 1-pixel lines each column starts 65 pixels after the last, so
    // column 3 starts at 195 and is cut to 200; columns 1 and 2 fit fully, giving 2 visible
    // columns, and rows 1 to 3 end at 99, giving 3.
    const std::vector<GeometryCase> cases = {
        {"plain",
         nullptr,
         {{0, 0, {0, 0, 64, 24}},
          {1, 1, {65, 25, 129, 49}},
          {3, 1, {195, 25, 200, 49}}, // cut at the client's right edge
          {4, 1, none},               // past the right edge
          {1, 3, {65, 75, 129, 99}},
          {1, 4, none},
          {5, 1, none},
          {-1, 0, none}},
         {{64, 24, 0, 0}, // the line belongs to the cell before it
          {65, 25, 1, 1},
          {199, 99, 3, 3},
          {200, 50, -1, 2},
          {-1, -1, -1, -1}},
         2,
         3},
        {"hidden column",
         [](GridCore &c) { c.SetColWidths(2, -1); },
         {{2, 1, none}, {3, 1, {130, 25, 194, 49}}, {4, 1, {195, 25, 200, 49}}},
         {{130, 30, 3, 1}, {129, 30, 1, 1}},
         3,
         3},
        {"no lines, scrolled",
         [](GridCore &c) {
             // Without lines, scrolled column 2 starts right at 64 after the fixed column, and
             // columns 2 and 3 end at 192, so 2 columns are counted.
             c.SetGridLineWidth(0);
             c.MoveTopLeft(2, 2);
         },
         {{1, 1, none},
          {2, 2, {64, 24, 128, 48}},
          {0, 2, {0, 24, 64, 48}},
          {2, 0, {64, 0, 128, 24}}},
         {{64, 24, 2, 2}, {63, 23, 0, 0}, {128, 48, 3, 3}},
         2,
         3},
        {"wide lines, no fixed column",
         [](GridCore &c) {
             // With 3-pixel lines each step is 67 pixels, so columns 0 to 2 fit (ending at 198)
             // and rows 1 and 2 fit under the title (ending at 78).
             c.SetGridLineWidth(3);
             c.SetFixedCols(0);
         },
         {{0, 0, {0, 0, 64, 24}}, {1, 1, {67, 27, 131, 51}}, {1, 0, {67, 0, 131, 24}}},
         {{66, 26, 0, 0}, {67, 27, 1, 1}},
         3,
         2},
        {"hidden row and wider column",
         [](GridCore &c) {
             c.SetRowHeights(1, -1);
             c.SetColWidths(1, 150);
         },
         {{1, 1, none}, {1, 2, {65, 25, 200, 49}}, {2, 2, none}},
         {{100, 30, 1, 2}},
         1, // the first scrolling column counts even when it does not fit
         4},
    };
    for (const GeometryCase &gc : cases) {
        // SCOPED_TRACE names the case in every failure inside the loop, since all cases share the
        // same EXPECT lines.
        SCOPED_TRACE(gc.name);
        GridCore core = makeCore(gc.setUp);
        for (const RectCase &rc : gc.rects)
            EXPECT_EQ(core.CellRect(rc.col, rc.row), rc.expected)
                << "cell " << rc.col << "," << rc.row;
        for (const HitCase &h : gc.hits) {
            // Starting at -2 shows a MouseToCell that leaves a coordinate unwritten, since -1 is
            // itself a valid answer.
            int col = -2, row = -2;
            core.MouseToCell(h.x, h.y, col, row);
            EXPECT_EQ(col, h.col) << "point " << h.x << "," << h.y;
            EXPECT_EQ(row, h.row) << "point " << h.x << "," << h.y;
        }
        EXPECT_EQ(core.VisibleColCount(), gc.visibleCols);
        EXPECT_EQ(core.VisibleRowCount(), gc.visibleRows);
    }
}

TEST(GridCoreGeometry, ScrollStopsWhenTheLastRowIsShownAndClampsIntoView)
{
    // Ten rows, so rows 7, 8 and 9 together fill the 75 pixels under the title row.
    GridCore core = makeCore([](GridCore &c) { c.SetRowCount(10); });
    // 75 pixels under the title row hold three rows (the last line may fall off).
    EXPECT_EQ(core.MaxTopRow(), 7);
    // A top row past the limit is clamped, and row 9 then lands at 25 + 2 x 25 = 75.
    core.SetTopRow(9);
    EXPECT_EQ(core.TopRow(), 7);
    EXPECT_EQ(core.CellRect(1, 9), (TRect{65, 75, 129, 99}));

    core.SetTopRow(1);
    // Row 5 below the view scrolls until it is the last full row, giving top row 3 (rows 3, 4, 5);
    // row 2 above the view becomes the top row.
    core.ClampInView(1, 5);
    EXPECT_EQ(core.TopRow(), 3);
    EXPECT_EQ(core.LastFullVisibleRow(), 5);
    core.ClampInView(1, 2);
    EXPECT_EQ(core.TopRow(), 2);

    // A taller client lowers the limit and pulls the top row back.
    core.SetTopRow(7);
    // 275 pixels under the title hold 11 rows, more than the 9 scrolling rows, so the limit drops
    // to 1 and the top row follows.
    core.SetClientSize(200, 300);
    EXPECT_EQ(core.TopRow(), 1);
}

TEST(GridCoreCounts, FixedCountsStayBelowTheCounts)
{
    GridCore core = makeCore();
    // One row leaves no room for a fixed row, so the fixed row count drops to 0 and setting it
    // back to 1 fails.
    core.SetRowCount(1);
    EXPECT_EQ(core.FixedRows(), 0);
    EXPECT_FALSE(core.SetFixedRows(1));
    EXPECT_FALSE(core.SetFixedCols(5));
    EXPECT_FALSE(core.SetFixedCols(-1));
    EXPECT_EQ(core.FixedCols(), 1);
    // A row count of 0 is not taken; the count stays at 1.
    core.SetRowCount(0);
    EXPECT_EQ(core.RowCount(), 1);

    // Shrinking pulls the current cell inside; regrowing gives default widths.
    core.SetColWidths(4, 10);
    // Column 4 is current before the shrink, so the shrink to 3 columns must move it to column 2.
    core.MoveCurrent(4, 0, true, true);
    core.SetColCount(3);
    EXPECT_EQ(core.Col(), 2);
    core.SetColCount(5);
    EXPECT_EQ(core.ColWidths(4), 64);
}

TEST(GridCoreCounts, UpdateRecordsCountsAndChangesSizeOnce)
{
    GridCore core = makeCore();
    std::vector<std::pair<int, int>> sizeChanges;
    core.hooks().sizeChanged = [&](int c, int r) { sizeChanges.push_back({c, r}); };
    // The current cell (4, 4) lies outside the smaller counts set below, so EndUpdate has to clamp
    // it.
    core.MoveCurrent(4, 4, true, true);
    core.BeginUpdate();
    core.SetRowCount(3);
    core.SetRowCount(2);
    core.SetColCount(3);
    EXPECT_TRUE(sizeChanges.empty());
    EXPECT_EQ(core.RowCount(), 2);
    EXPECT_EQ(core.Row(), 4); // the rest waits for the end
    core.EndUpdate();
    EXPECT_FALSE(core.NowUpdating());
    ASSERT_EQ(sizeChanges.size(), 1u);
    EXPECT_EQ(sizeChanges[0], std::make_pair(3, 2)); // the current counts as the old ones
    EXPECT_EQ(core.Row(), 1);
    EXPECT_EQ(core.Col(), 2);
}

TEST(GridCoreSelection, VetoRangeAndRowSelect)
{
    // goTabs lets Tab move between cells, which this test uses to check that the veto also stops
    // Tab.
    GridCore core = makeCore([](GridCore &c) { c.SetOptions(c.Options() | goTabs); });
    std::vector<std::pair<int, int>> asked;
    // The hook is asked for each target cell and vetoes only (2, 1), so both Right and Tab from
    // (1, 1) are refused and the current cell stays put.
    core.hooks().selectCell = [&](int c, int r) {
        asked.push_back({c, r});
        return !(c == 2 && r == 1);
    };
    EXPECT_TRUE(core.NavigateKey(Qt::Key_Right, false, false, false));
    EXPECT_EQ(core.Current(), (TGridCoord{1, 1}));
    EXPECT_TRUE(core.NavigateKey(Qt::Key_Tab, false, false, false));
    EXPECT_EQ(core.Current(), (TGridCoord{1, 1}));
    EXPECT_EQ(asked.size(), 2u);

    // Shift+Down grows the range from the anchor.
    core.NavigateKey(Qt::Key_Down, true, false, false);
    // Shift+Down then Shift+Right goes (1, 1) to (1, 2) to (2, 2); the veto is on (2, 1) only, so
    // the range grows to cover columns 1 to 2 and rows 1 to 2.
    core.NavigateKey(Qt::Key_Right, true, false, false);
    EXPECT_EQ(core.Selection(), (TGridRect{1, 1, 2, 2}));
    core.NavigateKey(Qt::Key_Home, false, true, false);
    EXPECT_EQ(core.Selection(), (TGridRect{1, 1, 1, 1}));

    // goRowSelect drops goAlwaysShowEditor, and the selection then spans every scrolling column of
    // the current row.
    core.SetOptions(core.Options() | goRowSelect | goAlwaysShowEditor);
    EXPECT_FALSE(core.HasOption(goAlwaysShowEditor));
    core.MoveCurrent(3, 3, true, true);
    EXPECT_EQ(core.Selection(), (TGridRect{1, 3, 4, 3}));
    // A letter key is not a navigation key, so NavigateKey reports it as not handled.
    EXPECT_FALSE(core.NavigateKey(Qt::Key_A, false, false, false));
}

// The arrows, Home and End step over hidden columns (width below 0): a
// current cell is always one that can be seen.
TEST(GridCoreSelection, ArrowsStepOverHiddenColumns)
{
    // Hidden columns 2 and 4 leave 1 and 3 as the only visible scrolling columns, with 4 being the
    // last column.
    GridCore core = makeCore([](GridCore &c) {
        c.SetColWidths(2, -1);
        c.SetColWidths(4, -1);
    });
    ASSERT_EQ(core.ColCount(), 5);
    core.MoveCurrent(1, 1, true, true);
    const struct {
        Qt::Key key;
        int col;
    } steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 1},
                 {Qt::Key_Left, 1},  {Qt::Key_End, 3},   {Qt::Key_Home, 1}};
    for (const auto &s : steps) {
        core.NavigateKey(s.key, false, false, false);
        EXPECT_EQ(core.Col(), s.col) << s.key;
    }
}

TEST(GridCoreSelection, TabWalksTabStopsAndWraps)
{
    GridCore core = makeCore([](GridCore &c) {
        c.SetOptions(c.Options() | goTabs);
        // Column 3 loses its tab stop, so Tab from column 2 skips to column 4, and from the last
        // column wraps to column 1 of the next row.
        c.SetTabStops(3, false);
    });
    core.MoveCurrent(2, 1, true, true);
    core.NavigateKey(Qt::Key_Tab, false, false, false);
    EXPECT_EQ(core.Current(), (TGridCoord{4, 1}));
    core.NavigateKey(Qt::Key_Tab, false, false, false);
    EXPECT_EQ(core.Current(), (TGridCoord{1, 2}));
    core.NavigateKey(Qt::Key_Tab, true, false, false);
    EXPECT_EQ(core.Current(), (TGridCoord{4, 1}));
    // Tab from the last cell of the last row wraps to the first scrolling cell, (1, 1).
    core.MoveCurrent(4, 4, true, true);
    core.NavigateKey(Qt::Key_Tab, false, false, false);
    EXPECT_EQ(core.Current(), (TGridCoord{1, 1}));
}

TEST(GridCoreLines, MovesKeepWidthsAndCurrentCell)
{
    GridCore core = makeCore();
    std::vector<std::pair<int, int>> moved;
    core.hooks().columnMoved = [&](int f, int t) { moved.push_back({f, t}); };
    core.SetColWidths(1, 10);
    core.MoveCurrent(1, 1, true, true);
    // The width travels with the moved column, column 2 slides down into place 1 with its default
    // width, and the current cell follows to column 3.
    core.MoveColumn(1, 3);
    EXPECT_EQ(core.ColWidths(3), 10);
    EXPECT_EQ(core.ColWidths(1), 64);
    EXPECT_EQ(core.Col(), 3);
    // The deletion is reported to columnMoved as a move of column 0 to index 4, and the 10-pixel
    // column shifts down to index 2.
    core.DeleteColumn(0);
    EXPECT_EQ(core.ColCount(), 4);
    EXPECT_EQ(core.ColWidths(2), 10);
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1], std::make_pair(0, 4));
}

} // namespace
