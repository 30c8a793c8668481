/*
 * Tests the text form in which a coloured grid's settings are stored. StoredForm writes them as
 * "Key = value" lines, and LoadStoredForm reads such text back into a grid, returning false with
 * an error message on a bad line. Writing, loading and writing again must reproduce the same text,
 * and a failed load must name the key at fault and leave the grid unchanged.
 */
#include "components/rosegrid/GridFormProperties.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

TEST(GridFormProperties, ANewGridStoresOnlyDecoratedAndItsPropertyLists)
{
    TRoseColoredGrid grid;
    // A default grid writes only Decorated and the five property lists, each of them empty.
    EXPECT_EQ(GridFormProperties::StoredForm(grid),
              "Decorated = False\nPropCell = ()\nPropCol = ()\nPropRow = ()\n"
              "PropFixedCol = ()\nPropFixedRow = ()\n");
}

TEST(GridFormProperties, AWindowsGridSetUpRoundTrips)
{
    // A quote window's grid as its description holds it.
    const std::string description = "ColCount = 6\n"
                                    "DefaultRowHeight = 18\n"
                                    "FixedColor = 14671839\n"
                                    "RowCount = 3\n"
                                    "Font.Height = -12\n"
                                    "Font.Name = '細明體'\n"
                                    "Font.Style = [fsBold]\n"
                                    "Options = [goFixedVertLine, goFixedHorzLine, goVertLine, "
                                    "goHorzLine, goEditing]\n"
                                    "ScrollBars = ssVertical\n"
                                    "ColWidths = (40 64 -1 64 64 80)\n"
                                    "Alignment = taCenter\n"
                                    "Decorated = True\n"
                                    "RowGradient = False\n"
                                    "SelectedCellColor = clNavy\n"
                                    "AfterLastCellEdit = lc_stop\n"
                                    "Cells = (0 0 '合約' 1 0 '買價')\n"
                                    "PropCol = (1 1 1 0)\n";
    TRoseColoredGrid grid;
    std::string error;
    // The error text is streamed so that a failed load shows its cause.
    ASSERT_TRUE(GridFormProperties::LoadStoredForm(grid, description, &error)) << error;
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColWidths(2), -1);
    // DefaultRowHeight reaches rows with no height of their own, and FixedColor colours cell (3,
    // 0) in the fixed row 0.
    EXPECT_EQ(grid.RowHeights(2), 18);
    EXPECT_EQ(grid.FixedColor(), 14671839);
    EXPECT_EQ(grid.ColorCell(3, 0), 14671839);
    EXPECT_EQ(grid.Font().Name(), big5("細明體"));
    EXPECT_TRUE(grid.Font().HasStyle(fsBold));
    EXPECT_TRUE(grid.HasOption(goEditing));
    EXPECT_FALSE(grid.HasOption(goRangeSelect));
    EXPECT_EQ(grid.ScrollBars(), ssVertical);
    // Decorated came first; the stored RowGradient wins over it.
    EXPECT_TRUE(grid.GraphicButtons());
    EXPECT_FALSE(grid.RowGradient());
    EXPECT_EQ(grid.SelectedCellColor(), clNavy);
    EXPECT_EQ(grid.AfterLastCellEdit(), lc_stop);
    EXPECT_EQ(grid.Cells(1, 0), big5("買價"));
    // Column 1 takes the alignment set by its PropCol entry, while column 2 falls back to the
    // grid's Alignment.
    EXPECT_EQ(grid.AlignCell(1, 1), taRightJustify);
    EXPECT_EQ(grid.AlignCell(2, 1), taCenter);

    // Writing, reading and writing again must give the same text, and the cell texts survive the
    // trip.
    const std::string stored = GridFormProperties::StoredForm(grid);
    TRoseColoredGrid again;
    ASSERT_TRUE(GridFormProperties::LoadStoredForm(again, stored, &error)) << error;
    EXPECT_EQ(GridFormProperties::StoredForm(again), stored);
    EXPECT_EQ(again.Cells(0, 0), big5("合約"));
}

TEST(GridFormProperties, FaultsNameTheKey)
{
    // Each bad line is paired with the key its error must name: an unknown option, a fixed-column
    // count the 5-column default cannot take, a number where a name belongs, an unknown key, a
    // value that is not a boolean, and a list item that is not a number.
    const std::pair<const char *, const char *> cases[] = {
        {"Options = [goEditing, goFlying]\n", "Options"},
        {"FixedCols = 9\n", "FixedCols"},
        {"Alignment = 2\n", "Alignment"},
        {"Colour = clRed\n", "Colour"},
        {"Decorated = Yes\n", "Decorated"},
        {"ColWidths = (64 'a')\n", "ColWidths"},
    };
    for (const auto &c : cases) {
        TRoseColoredGrid grid;
        std::string error;
        EXPECT_FALSE(GridFormProperties::LoadStoredForm(grid, c.first, &error)) << c.first;
        EXPECT_NE(error.find(c.second), std::string::npos) << error;
    }
    TRoseColoredGrid grid;
    std::string error;
    // A line without "=" fails, and the grid keeps its default 5 columns.
    EXPECT_FALSE(GridFormProperties::LoadStoredForm(grid, "ColCount 3", &error));
    EXPECT_EQ(grid.ColCount(), 5);
}

} // namespace
