#include "components/grid/CellPropertyModel.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

// A grid of 6 columns and 4 rows with one fixed row and column.
class PropertyModel : public ::testing::Test
{
  protected:
    PropertyModel() : model(core, font, brush)
    {
        core.SetColCount(6);
        core.SetRowCount(4);
        brush.SetColor(clWindow);
        model.OnChange = [this] { ++repaints; };
    }
    GridCore core;
    TMyFont font;
    TMyBrush brush;
    CellPropertyModel model;
    int repaints = 0;
};

TEST_F(PropertyModel, NewGridAnswersWithItsOwnProperties)
{
    model.SetAlignment(taRightJustify);
    model.SetWordwrap(ww_default);
    EXPECT_EQ(model.AlignCell(3, 2), taRightJustify);
    EXPECT_EQ(model.AlignCol(3), taRightJustify);
    EXPECT_EQ(model.VertAlignCell(3, 2), vaCenter);
    EXPECT_EQ(model.WordwrapCell(3, 2), ww_none); // the grid's ww_default counts as none
    EXPECT_TRUE(model.EditCell(3, 2));
    EXPECT_EQ(model.TextBorderCell(3, 2), clNone);
    EXPECT_EQ(&model.CellFont(3, 2), &font);
    EXPECT_EQ(&model.CellBrush(3, 2), &brush);
    EXPECT_EQ(model.SelectedColorCell(3, 2), clActiveCaption);
    EXPECT_EQ(model.SelectedFontColorCell(3, 2), clWhite);
    // Fixed cells use the fixed-cell font and brush, not the grid's.
    EXPECT_EQ(&model.CellFont(0, 2), &model.FixedFont());
    EXPECT_EQ(model.CellBrush(3, 0).Color(), clBtnFace);
    // Look-ups made no records.
    EXPECT_EQ(model.FindCellProps(3, 2), nullptr);
    EXPECT_EQ(model.FindLineProps(CellPropertyModel::ColTable, 3), nullptr);
}

TEST_F(PropertyModel, CellThenColumnThenRowAndNotSetNeverOverrides)
{
    model.SetAlignCol(2, taCenter);
    model.SetAlignCell(2, 1, taLeftJustify); // "not set": the column still wins
    EXPECT_EQ(model.AlignCell(2, 1), taCenter);
    model.SetAlignRow(1, taRightJustify);
    EXPECT_EQ(model.AlignCell(2, 1), taCenter);
    EXPECT_EQ(model.AlignCell(3, 1), taRightJustify);
    model.SetAlignCell(3, 1, taCenter);
    EXPECT_EQ(model.AlignCell(3, 1), taCenter);
    // AlignCol reads the column's own value once it has a record, also left.
    model.SetAlignment(taRightJustify);
    model.SetAlignCol(4, taLeftJustify);
    EXPECT_EQ(model.AlignCol(4), taLeftJustify);
    EXPECT_EQ(model.AlignCol(5), taRightJustify);

    // A header cell takes its fixed column before its fixed row; a data cell
    // of that column ignores the fixed tables.
    model.SetAlignment(taLeftJustify);
    model.SetFixedAlignRow(0, taCenter);
    model.SetFixedAlignCol(5, taRightJustify);
    EXPECT_EQ(model.AlignCell(5, 0), taRightJustify);
    EXPECT_EQ(model.AlignCell(4, 0), taCenter);
    EXPECT_EQ(model.AlignCell(5, 2), taLeftJustify);
    // The selection colours never come from the fixed tables.
    model.SetSelectedColorLine(CellPropertyModel::FixedColTable, 1, clRed);
    model.SetSelectedColorLine(CellPropertyModel::RowTable, 2, clLime);
    EXPECT_EQ(model.SelectedColorCell(1, 1), clActiveCaption);
    EXPECT_EQ(model.SelectedColorCell(1, 2), clLime);
    model.SetSelectedColorCell(1, 2, clBlue);
    EXPECT_EQ(model.SelectedColorCell(1, 2), clBlue);
}

TEST_F(PropertyModel, OwnFontsAndBrushesAreCopiesThatRepaint)
{
    font.SetColor(clNavy);
    model.SetAlignCol(1, taCenter); // a column record without a font
    int before = repaints;
    model.FontCell(1, 1).SetColor(clRed);
    EXPECT_GT(repaints, before);
    EXPECT_EQ(model.CellFont(1, 1).Color(), clRed);
    EXPECT_EQ(model.CellFont(1, 2).Color(), clNavy);
    EXPECT_EQ(font.Color(), clNavy);
    model.FontLine(CellPropertyModel::ColTable, 1).SetStyleBit(fsBold, true);
    model.ResetFontCell(1, 1);
    EXPECT_TRUE(model.CellFont(1, 1).HasStyle(fsBold)); // the column's font again
    EXPECT_EQ(model.CellFont(1, 1).Color(), clNavy);
    model.ResetFontCell(3, 3); // no record: nothing breaks
    EXPECT_EQ(model.FindCellProps(3, 3), nullptr);

    model.SetColorCell(2, 2, clYellow);
    EXPECT_EQ(model.ColorCell(2, 2), clYellow);
    EXPECT_EQ(model.ColorCell(2, 1), clWindow);
    model.SetColorFixedCol(2, clAqua);
    EXPECT_EQ(model.ColorCell(2, 0), clAqua);
    EXPECT_EQ(model.BrushCell(3, 3).Color(), clWindow); // a copy of the grid's brush
    model.SetFixedColor(clGray);
    EXPECT_EQ(model.ColorCell(0, 3), clGray);
}

TEST_F(PropertyModel, EditabilityWithTheInquiry)
{
    model.SetEditCell(2, 2, false);
    EXPECT_FALSE(model.EditCell(2, 2));
    model.SetEditRow(3, false);
    model.SetEditCell(2, 3, true);
    EXPECT_TRUE(model.EditCell(2, 3));
    EXPECT_FALSE(model.EditCell(1, 3));
    model.SetEditable(false);
    EXPECT_FALSE(model.EditCell(4, 1));
    std::vector<bool> cameIn;
    model.OnInquireCellEditable = [&](int c, int r, bool &result) {
        cameIn.push_back(result);
        if (c == 2 && r == 2)
            result = true;
    };
    EXPECT_TRUE(model.EditCell(2, 2));
    EXPECT_FALSE(model.EditCell(4, 1));
    EXPECT_EQ(cameIn, (std::vector<bool>{false, false}));
    int before = repaints;
    model.SetEditCol(1, true);
    EXPECT_EQ(repaints, before); // editability writes do not repaint
}

TEST_F(PropertyModel, MergeHintsAndLineMoves)
{
    model.MergeCells(5, 2, 0);
    for (int c = 2; c <= 5; ++c) {
        ASSERT_NE(model.FindCellProps(c, 0), nullptr);
        EXPECT_EQ(model.FindCellProps(c, 0)->MergeFirstCol, 2);
        EXPECT_EQ(model.FindCellProps(c, 0)->MergeLastCol, 5);
    }
    EXPECT_EQ(model.FindCellProps(1, 0), nullptr);
    model.MergeCells(-1, 2, 1);
    model.MergeCells(2, 6, 1); // past the last column
    EXPECT_EQ(model.FindCellProps(2, 1), nullptr);

    EXPECT_FALSE(model.HintsStored);
    model.SetHintCell(1, 1, "first");
    model.SetHintCell(1, 1, "second");
    EXPECT_EQ(model.HintCell(1, 1), "second");
    EXPECT_TRUE(model.HintsStored);
    model.SetHintCell(-1, 1, "nowhere");
    EXPECT_EQ(model.HintCell(-1, 1), "");

    // Removing a row takes its records and hints; later rows move up.
    model.SetAlignCell(1, 2, taCenter);
    model.SetAlignRow(3, taRightJustify);
    model.SetHintCell(1, 3, "row 3");
    model.DeleteRow(1);
    EXPECT_EQ(model.HintCell(1, 1), "");
    EXPECT_EQ(model.AlignCell(1, 1), taCenter);
    EXPECT_EQ(model.HintCell(1, 2), "row 3");
    EXPECT_EQ(model.AlignCell(2, 2), taRightJustify);
    model.MoveColumn(1, 3);
    EXPECT_EQ(model.AlignCell(3, 1), taCenter);
    EXPECT_EQ(model.HintCell(3, 2), "row 3");
}

TEST(CellProperties, CopyFromAndIsDefaultFollowTheirFields)
{
    TCellProperties a;
    EXPECT_TRUE(a.IsDefault());
    a.MergeFirstCol = 1;
    a.MergeLastCol = 3;
    a.GradientBeginColor = clRed;
    EXPECT_TRUE(a.IsDefault()); // span and gradient do not count
    a.VertAlignment = vaBottom;
    EXPECT_FALSE(a.IsDefault());

    TCellProperties b;
    b.Alignment = taCenter;
    b.TextBorder = clRed;
    b.OwnFont(TMyFont()).SetColor(clBlue);
    a.CopyFrom(&b);
    EXPECT_EQ(a.Alignment, taCenter);
    EXPECT_EQ(a.VertAlignment, vaBottom); // left unchanged
    EXPECT_EQ(a.TextBorder, clNone);      // left unchanged
    EXPECT_EQ(a.MergeFirstCol, -1);       // copied
    ASSERT_TRUE(a.Font);
    EXPECT_NE(a.Font.get(), b.Font.get());
    EXPECT_EQ(a.Font->Color(), clBlue);
    auto c = a.Clone();
    EXPECT_EQ(c->Alignment, taCenter);
    EXPECT_EQ(c->VertAlignment, vaCenter);

    a.MergeFirstCol = 4;
    a.CopyFrom(nullptr);
    EXPECT_TRUE(a.IsDefault());
    EXPECT_EQ(a.MergeFirstCol, 4);
}

} // namespace
