/*
 * Moves a cell position one step along one of eight walks over the non-fixed cells, wrapping to
 * the next line at an edge and giving false with (-1, -1) past the last line. FirstCellOfWalk
 * gives the corner a walk starts from, OppositeDirection reverses a walk, and GrowthOfWalk says
 * which line to insert and where to go on when the grid grows at the end. All four read only the
 * TGridExtent passed in and keep no state.
 */
#include "components/rosegrid/NextCellWalk.h"

namespace korz
{

bool NextCellStep(T_nextcell Direction, const TGridExtent &g, int &c, int &r)
{
    bool end = false;
    switch (Direction) {
    // Example, nc_rightdown with ColCount 5, FixedCols 1, RowCount 3: (4, 1) becomes (1, 2); from
    // (4, 2) the row reaches 3 and the walk ends.
    case nc_rightdown:
        if (++c >= g.ColCount) {
            c = g.FixedCols;
            end = ++r >= g.RowCount;
        }
        break;
    case nc_downright:
        if (++r >= g.RowCount) {
            r = g.FixedRows;
            end = ++c >= g.ColCount;
        }
        break;
    case nc_leftdown:
        if (--c < g.FixedCols) {
            c = g.ColCount - 1;
            end = ++r >= g.RowCount;
        }
        break;
    case nc_downleft:
        if (++r >= g.RowCount) {
            r = g.FixedRows;
            end = --c < g.FixedCols;
        }
        break;
    case nc_leftup:
        if (--c < g.FixedCols) {
            c = g.ColCount - 1;
            end = --r < g.FixedRows;
        }
        break;
    case nc_upleft:
        if (--r < g.FixedRows) {
            r = g.RowCount - 1;
            end = --c < g.FixedCols;
        }
        break;
    case nc_rightup:
        if (++c >= g.ColCount) {
            c = g.FixedCols;
            end = --r < g.FixedRows;
        }
        break;
    case nc_upright:
        if (--r < g.FixedRows) {
            r = g.RowCount - 1;
            end = ++c >= g.ColCount;
        }
        break;
    }
    // Both are set to -1, so a caller can test either one for the end.
    if (end)
        c = r = -1;
    return !end;
}

// Walks that move right start at the first non-fixed column, the others at the last column; walks
// that move down start at the first non-fixed row, the others at the last row.
void FirstCellOfWalk(T_nextcell Direction, const TGridExtent &g, int &c, int &r)
{
    const bool fromLeft = Direction == nc_rightdown || Direction == nc_downright ||
                          Direction == nc_rightup || Direction == nc_upright;
    const bool fromTop = Direction == nc_rightdown || Direction == nc_downright ||
                         Direction == nc_leftdown || Direction == nc_downleft;
    c = fromLeft ? g.FixedCols : g.ColCount - 1;
    r = fromTop ? g.FixedRows : g.RowCount - 1;
}

// Each direction maps to the one that reverses both the horizontal and the vertical move while
// keeping which axis moves first; a value outside the enum comes back unchanged.
T_nextcell OppositeDirection(T_nextcell d)
{
    switch (d) {
    case nc_rightdown:
        return nc_leftup;
    case nc_leftup:
        return nc_rightdown;
    case nc_downright:
        return nc_upleft;
    case nc_upleft:
        return nc_downright;
    case nc_leftdown:
        return nc_rightup;
    case nc_rightup:
        return nc_leftdown;
    case nc_downleft:
        return nc_upright;
    case nc_upright:
        return nc_downleft;
    }
    return d;
}

TGrowth GrowthOfWalk(T_nextcell Direction, const TGridExtent &g)
{
    // Indexes of the grown grid.
    const int lastCol = g.ColCount, lastRow = g.RowCount;
    // Example, a 5 by 3 grid with one fixed line each way: nc_rightdown appends row 3 and goes on
    // at (1, 3); nc_leftup inserts a row at index 1 and goes on at (4, 1).
    switch (Direction) {
    case nc_rightdown:
        return {true, g.RowCount, g.FixedCols, lastRow};
    case nc_downright:
        return {false, g.ColCount, lastCol, g.FixedRows};
    case nc_leftdown:
        return {true, g.RowCount, g.ColCount - 1, lastRow};
    case nc_downleft:
        return {false, g.FixedCols, g.FixedCols, g.FixedRows};
    case nc_leftup:
        return {true, g.FixedRows, g.ColCount - 1, g.FixedRows};
    case nc_upleft:
        return {false, g.FixedCols, g.FixedCols, g.RowCount - 1};
    case nc_rightup:
        return {true, g.FixedRows, g.FixedCols, g.FixedRows};
    case nc_upright:
        return {false, g.ColCount, lastCol, g.RowCount - 1};
    }
    return {};
}

} // namespace korz
