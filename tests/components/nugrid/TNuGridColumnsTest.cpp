/*
 * Exercises TColumn and TNuGridColumns inside TNuGrid. A column without an explicit value falls
 * back to its grid's color, fixed color, font and goEditing option, or to fixed defaults when it
 * has no grid. AssignedValues records which values were set explicitly, and the Is...Stored checks
 * report only those that differ from the default. The grid's column collection tracks ColCount,
 * passes widths both ways, moves with MoveColumn, and is copied by SetColumns and Assign. The last
 * tests cover a freed popup menu and a never-shown grid used as a plain table of cells.
 */
#include "components/nugrid/TNuGridColumns.h"
#include "components/nugrid/TColumn.h"
#include "components/nugrid/TNuGrid.h"

#include <QMenu>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace korz;

namespace
{

TEST(ColumnDefaults, FallbacksWithAndWithoutAGrid)
{
    TColumn loose;
    TNuGrid grid;
    grid.SetColor(clAqua);
    grid.SetFixedColor(clYellow);
    grid.Font().SetHeight(-15);
    TColumn &inGrid = grid.Columns().Items(1);

    struct Case {
        const char *name;
        TColumn *column;
        TColor color;
        TColor titleColor;
        bool readOnly;
        int fontHeight;
    };
    // Without a grid the column uses fixed colors and font height -11; inside one it picks up the
    // grid's Color, FixedColor and font height set above.
    const Case cases[] = {
        {"no grid", &loose, clWindow, clBtnFace, true, -11},
        {"grid", &inGrid, clAqua, clYellow, true, -15}, // no goEditing yet
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.column->Color(), c.color);
        EXPECT_EQ(c.column->Title().Color(), c.titleColor);
        EXPECT_EQ(c.column->ReadOnly(), c.readOnly);
        EXPECT_EQ(c.column->Font().Height(), c.fontHeight);
        EXPECT_EQ(c.column->Title().Font().Height(), c.fontHeight);
        // The remaining values are the same in both cases, with no flag set in AssignedValues.
        EXPECT_EQ(c.column->Width(), 64);
        EXPECT_EQ(c.column->Alignment(), taLeftJustify);
        EXPECT_EQ(c.column->Title().Alignment(), taCenter);
        EXPECT_TRUE(c.column->Title().Caption().isEmpty());
        EXPECT_TRUE(c.column->WordWrap());
        EXPECT_TRUE(c.column->AutoFitColWidth());
        EXPECT_EQ(c.column->DropDownRows(), 7u);
        EXPECT_EQ(c.column->ButtonStyle(), cbsAuto);
        EXPECT_EQ(c.column->Format(), cfString);
        EXPECT_EQ(c.column->MaxLength(), 0);
        EXPECT_EQ(c.column->InternalCol(), 0);
        EXPECT_TRUE(c.column->PickList().empty());
        EXPECT_EQ(c.column->AssignedValues(), 0u);
    }

    // goEditing makes every column without an explicit value editable.
    inGrid.SetReadOnly(true);
    grid.SetOptions(grid.Options() | goEditing);
    EXPECT_FALSE(grid.Columns().Items(2).ReadOnly());
    EXPECT_TRUE(inGrid.ReadOnly());
    // The fallbacks follow the grid until set.
    grid.SetColor(clLime);
    // Column 2 never had a color set, so it follows the grid's later change too.
    EXPECT_EQ(grid.Columns().Items(2).Color(), clLime);
}

TEST(ColumnSetters, ExplicitFlagsAndStoredValues)
{
    TNuGrid grid;
    TColumn &c = grid.Columns().Items(1);

    // Setting the width to 64 while it is not yet explicit leaves the cvWidth flag clear.
    c.SetWidth(64); // the default: not explicit, not stored
    EXPECT_EQ(c.AssignedValues() & cvWidth, 0u);
    EXPECT_FALSE(c.IsWidthStored());
    c.SetWidth(65);
    // Going to 65 sets the flag, and it stays set after 64 comes back. IsWidthStored is still
    // false, since 64 is the default.
    c.SetWidth(64); // explicit once set: stays explicit
    EXPECT_NE(c.AssignedValues() & cvWidth, 0u);
    EXPECT_EQ(c.Width(), 64);
    EXPECT_FALSE(c.IsWidthStored());

    // Unlike the width, setting the default alignment does set the flag. It is still not stored,
    // because it equals the default.
    c.SetAlignment(taLeftJustify);
    EXPECT_NE(c.AssignedValues() & cvAlignment, 0u);
    EXPECT_FALSE(c.IsAlignmentStored());
    c.Title().SetAlignment(taRightJustify);
    EXPECT_TRUE(c.Title().IsAlignmentStored());
    c.Title().SetCaption(QStringLiteral("Rate"));
    EXPECT_TRUE(c.Title().IsCaptionStored());

    // true is the default word wrap and leaves the flag clear; false differs and is stored.
    c.SetWordWrap(true);
    EXPECT_EQ(c.AssignedValues() & cvWordWrap, 0u);
    c.SetWordWrap(false);
    EXPECT_FALSE(c.WordWrap());
    EXPECT_TRUE(c.IsWordWrapStored());

    c.SetDisplayMask(QStringLiteral("F2"));
    // Only a change to a different format clears the display mask.
    c.SetFormat(cfString); // same format keeps the mask
    EXPECT_EQ(c.DisplayMask(), QStringLiteral("F2"));
    c.SetFormat(cfNumber);
    EXPECT_TRUE(c.DisplayMask().isEmpty());

    // A change made through the font reference marks it explicit.
    EXPECT_FALSE(c.IsFontStored());
    c.Font().SetStyleBit(fsBold, true);
    EXPECT_TRUE(c.IsFontStored());
    // Column 1's font is now explicit, so the grid's new height reaches column 2 but not column 1.
    grid.Font().SetHeight(-20);
    EXPECT_NE(c.Font().Height(), -20);
    EXPECT_EQ(grid.Columns().Items(2).Font().Height(), -20);

    const std::vector<QString> lines{QStringLiteral("A"), QStringLiteral("B")};
    c.SetPickList(&lines);
    EXPECT_EQ(c.PickList().size(), 2u);
    // A null list empties the pick list.
    c.SetPickList(nullptr);
    EXPECT_TRUE(c.PickList().empty());

    c.SetButtonStyle(cbsEllipsis);
    // RestoreDefaults drops every explicit value, including the title caption and the font, which
    // again follows the grid's -20.
    c.RestoreDefaults();
    EXPECT_EQ(c.AssignedValues(), 0u);
    EXPECT_EQ(c.ButtonStyle(), cbsAuto);
    EXPECT_TRUE(c.Title().Caption().isEmpty());
    EXPECT_EQ(c.Font().Height(), -20);
}

TEST(ColumnAssign, CopiesTheDocumentedValuesOnly)
{
    TNuGrid grid;
    TColumn &src = grid.Columns().Items(1);
    src.SetWidth(90);
    src.SetAlignment(taRightJustify);
    src.Title().SetCaption(QStringLiteral("Buy|Rate"));
    src.Title().SetSortMarker(smUpEh);
    src.SetMaxLength(8);
    src.SetDisplayMask(QStringLiteral("R4"));
    src.SetDropDownRows(3);
    src.SetReadOnly(true);

    TColumn &dst = grid.Columns().Items(2);
    dst.SetColor(clRed);
    // Assign first restores dst's defaults, which drops its red color. It then copies width,
    // alignment, caption, sort marker, drop-down rows and read-only. Max length and display mask
    // stay at their defaults.
    dst.Assign(src);
    EXPECT_EQ(dst.Width(), 90);
    EXPECT_EQ(dst.Alignment(), taRightJustify);
    EXPECT_EQ(dst.Title().Caption(), QStringLiteral("Buy|Rate"));
    EXPECT_EQ(dst.Title().SortMarker(), smUpEh);
    EXPECT_EQ(dst.DropDownRows(), 3u);
    EXPECT_TRUE(dst.ReadOnly());
    EXPECT_EQ(dst.AssignedValues() & cvColor, 0u); // restored first
    EXPECT_EQ(dst.MaxLength(), 0);                 // not copied
    EXPECT_TRUE(dst.DisplayMask().isEmpty());
    // The copied width also reaches the grid's ColWidths for column 2.
    EXPECT_EQ(grid.ColWidths(2), 90);

    // The grid's collection takes a copy of another one, and the grid follows.
    TNuGridColumns other;
    other.Add()->Title().SetCaption(QStringLiteral("A"));
    other.Add()->SetWidth(30);
    // SetColumns copies the two columns of other, so the grid's ColCount becomes 2 and column 1's
    // width of 30 reaches ColWidths.
    grid.SetColumns(other);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Columns().Items(0).Title().Caption(), QStringLiteral("A"));
    EXPECT_EQ(grid.ColWidths(1), 30);
}

TEST(NuGridColumns, FollowColCountAndReportIndexErrors)
{
    TNuGrid grid;
    // A new grid has five columns.
    EXPECT_EQ(grid.Columns().Count(), 5);
    TColumn *kept = &grid.Columns().Items(2);
    grid.SetColCount(3);
    EXPECT_EQ(grid.Columns().Count(), 3);
    // Shrinking to three keeps the same TColumn object at index 2.
    EXPECT_EQ(&grid.Columns().Items(2), kept);
    grid.SetColCount(7);
    EXPECT_EQ(grid.Columns().Count(), 7);
    EXPECT_EQ(grid.Columns().Items(6).AssignedValues(), 0u);
    // Valid indexes run from 0 to Count()-1; outside them Items throws std::out_of_range.
    EXPECT_THROW(grid.Columns().Items(7), std::out_of_range);
    EXPECT_THROW(grid.Columns().Items(-1), std::out_of_range);

    // Adding a column through the collection raises the grid's ColCount from 7 to 8.
    grid.Columns().Add();
    EXPECT_EQ(grid.ColCount(), 8);

    // Widths come back from the grid into the columns.
    grid.SetColWidths(3, 120);
    EXPECT_EQ(grid.Columns().Items(3).Width(), 120);
    grid.Columns().Items(4).SetWidth(-1);
    // Widths pass from a column to the grid as well, -1 included.
    EXPECT_EQ(grid.ColWidths(4), -1);

    // Moving a grid column moves its TColumn and its cells.
    grid.Columns().Items(1).Title().SetCaption(QStringLiteral("one"));
    grid.SetCells(1, 1, "x");
    int moved = 0;
    // from*10+to packs both arguments into one number, so 13 means a move from 1 to 3.
    grid.OnColumnMoved = [&](TMyCustomGrid *, int from, int to) { moved = from * 10 + to; };
    grid.MoveColumn(1, 3);
    EXPECT_EQ(grid.Columns().Items(3).Title().Caption(), QStringLiteral("one"));
    EXPECT_EQ(grid.Cells(3, 1), "x");
    EXPECT_EQ(moved, 13);
}

TEST(NuGridColumns, FreedPopupMenuLeavesNoColumnWithIt)
{
    TNuGrid grid;
    auto *menu = new QMenu;
    grid.Columns().Items(1).SetPopupMenu(menu);
    grid.Columns().Items(2).SetPopupMenu(menu);
    // Deleting the menu must clear it from both columns that shared it.
    delete menu;
    EXPECT_EQ(grid.Columns().Items(1).PopupMenu(), nullptr);
    EXPECT_EQ(grid.Columns().Items(2).PopupMenu(), nullptr);
}

TEST(NuGridTable, ANeverShownGridServesAsATable)
{
    // As the query windows use it: column definitions and cells, never shown.
    TNuGrid table;
    table.SetColCount(4);
    table.SetRowCount(3);
    table.Columns().Items(1).Title().SetCaption(QString::fromUtf8("成交價"));
    table.Columns().Items(1).SetAlignment(taRightJustify);
    table.Columns().Items(1).SetMaxLength(9);
    table.Columns().Items(1).SetDisplayMask(QStringLiteral("2"));
    table.SetCells(1, 1, "98.50");
    // Column 9 is past ColCount 4, yet the text is kept and read back below.
    table.SetCells(9, 2, "parked");    // past the last column: kept
    EXPECT_EQ(table.Cells(3, 40), ""); // never written
    // Reading an unwritten or negative-index cell gives an empty string.
    EXPECT_EQ(table.Cells(-1, -1), "");
    EXPECT_EQ(table.Cells(9, 2), "parked");
    EXPECT_EQ(table.Columns().Items(1).MaxLength(), 9);
    EXPECT_EQ(table.Columns().Items(1).DisplayMask(), QStringLiteral("2"));

    int deleted = -1;
    table.OnRowDelete = [&](TMyCustomGrid *, int row) { deleted = row; };
    table.SetCells(1, 2, "99.00");
    // Deleting row 1 raises OnRowDelete with 1, drops RowCount to 2 and moves row 2's "99.00" up.
    table.DeleteRow(1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cells(1, 1), "99.00");

    // ClearCells empties every cell but keeps the column and row counts.
    table.ClearCells();
    EXPECT_EQ(table.Cells(1, 1), "");
    EXPECT_EQ(table.ColCount(), 4);
    EXPECT_EQ(table.RowCount(), 2);
}

} // namespace
