#pragma once
// The grid a desk's display shows a table of text in: read-only, a title row
// over columns of fixed widths and alignments (the titles centred), and
// filled whole from the engine's table of cells, its title row included. The
// view holds the grid; how it is set up and filled is here.
#include "components/rosegrid/TRoseColoredGrid.h"

#include <string>
#include <vector>

namespace korz
{

class DeskTextGrid
{
  public:
    struct Column {
        int width;
        TAlignment align;
    };

    static TRoseColoredGrid *create(QWidget *parent, const char *name,
                                    const std::vector<Column> &columns);
    // The rows of cells from the title row down; the grid has as many rows.
    static void show(TRoseColoredGrid &grid, const std::vector<std::vector<std::string>> &cells);
};

} // namespace korz
