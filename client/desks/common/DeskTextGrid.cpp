/*
 * Sets up a read-only grid with one title row and per-column widths and alignments, titles
 * centred, then fills it from a table whose row 0 holds the titles.
 */
#include "desks/common/DeskTextGrid.h"

namespace korz
{

TRoseColoredGrid *DeskTextGrid::create(QWidget *parent, const char *name,
                                       const std::vector<Column> &columns)
{
    auto *g = new TRoseColoredGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->SetColCount(int(columns.size()));
    g->SetRowCount(2);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetEditable(false);
    for (size_t c = 0; c < columns.size(); ++c) {
        g->SetColWidths(int(c), columns[c].width);
        g->SetFixedAlignCol(int(c), taCenter);
        g->SetAlignCol(int(c), columns[c].align);
    }
    return g;
}

void DeskTextGrid::show(TRoseColoredGrid &grid, const std::vector<std::vector<std::string>> &cells)
{
    // The row count follows the table: a table of three rows gives the title row and two data
    // rows.
    grid.SetRowCount(int(cells.size()));
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c)
            grid.SetCells(int(c), int(r), cells[r][c]);
    grid.update();
}

} // namespace korz
