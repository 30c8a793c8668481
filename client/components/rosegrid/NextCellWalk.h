#pragma once
// The coloured grid's walk to the next cell after an edit or on Tab: one step
// in a direction, wrapping to the next line; past the end (-1, -1).
#include "components/grid/RoseGridTypes.h"

namespace korz
{

struct TGridExtent {
    int ColCount = 0;
    int RowCount = 0;
    int FixedCols = 0;
    int FixedRows = 0;
};

// One step; false (and ACol = ARow = -1) past the end of the grid.
bool NextCellStep(T_nextcell Direction, const TGridExtent &Grid, int &ACol, int &ARow);
// Where the direction's walk begins (lc_first).
void FirstCellOfWalk(T_nextcell Direction, const TGridExtent &Grid, int &ACol, int &ARow);
// The direction with Shift held on Tab.
T_nextcell OppositeDirection(T_nextcell Direction);

// How the grid grows for lc_newcolrow: a line is added (row or column) at
// Index (a row or column index; the count when appended), and the walk goes
// on at the cell (ACol, ARow) of the grown grid.
struct TGrowth {
    bool Row = true;
    int Index = 0;
    int ACol = 0;
    int ARow = 0;
};
// Grid holds the extent before growing.
TGrowth GrowthOfWalk(T_nextcell Direction, const TGridExtent &Grid);

} // namespace korz
