/*
 * Paints a TRoseColoredGrid in a shown, active window and checks its pixels: the focused cell's
 * gradient bands, the even and odd row gradients, text spanning merged cells and the text outline.
 * It also checks which header clicks reach the fixed-cell handlers. The fixture grabs the viewport
 * as an image and locates cells through CellRect. It then counts colour changes along a cell's
 * middle line, or pixels darker than a grey threshold.
 */
#include "components/TRoseColoredGrid.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korz;

namespace
{

class RosePaint : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<TRoseColoredGrid>();
        grid->resize(700, 200);
        grid->show();
        // Activation and focus come first so that the focused cell paints as focused; the assert
        // ends the case if the window never becomes active.
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    QImage shot() const { return grid->viewport()->grab().toImage(); }
    // Runs of one colour along the middle line of the cell, inside its edge.
    int runs(const QImage &img, int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        const int y = (r.Top + r.Bottom) / 2;
        // The first pixel opens a run, so a cell of one colour gives 1. Pixels from Left+1 to
        // Right-2 are compared, which leaves out the cell's border columns.
        int n = 1;
        for (int x = r.Left + 2; x < r.Right - 1; ++x)
            if (img.pixel(x, y) != img.pixel(x - 1, y))
                ++n;
        return n;
    }
    int darkPixels(const QImage &img, int left, int top, int right, int bottom) const
    {
        // Dark means a grey value below 100; right and bottom are exclusive.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ++n;
        return n;
    }
    std::unique_ptr<TRoseColoredGrid> grid;
};

TEST_F(RosePaint, FocusedCellGradientBands)
{
    grid->SetColWidths(1, 300);
    QImage img = shot();
    EXPECT_EQ(runs(img, 1, 1), 43); // (300 - 1) mod 256 bands
    const TRect r = grid->CellRect(1, 1);
    const int y = (r.Top + r.Bottom) / 2;
    // The bands run from the yellow begin colour at the left to the white end colour at the right.
    EXPECT_EQ(QColor(img.pixel(r.Left + 2, y)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(img.pixel(r.Right - 3, y)), QColor(Qt::white));

    grid->SetColWidths(1, 257); // no bands: the begin colour alone
    img = shot();
    EXPECT_EQ(runs(img, 1, 1), 1);
    EXPECT_EQ(QColor(img.pixel(grid->CellRect(1, 1).Left + 5, y)), QColor(Qt::yellow));

    // With the editor always shown the cell keeps its brush.
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    grid->HideEditor();
    img = shot();
    EXPECT_NE(QColor(img.pixel(grid->CellRect(1, 1).Left + 5, y)), QColor(Qt::yellow));
}

TEST_F(RosePaint, RowGradientUsesTheEvenAndOddPairs)
{
    grid->SetRowGradient(true);
    grid->SetRowEvenGradientBeginColor(clRed);
    grid->SetRowEvenGradientEndColor(clRed);
    grid->SetRowOddGradientBeginColor(clBlue);
    grid->SetRowOddGradientEndColor(clBlue);
    grid->SetColorCell(3, 3, clLime); // an own brush: no gradient
    const QImage img = shot();
    auto mid = [&](int c, int r) {
        const TRect x = grid->CellRect(c, r);
        return QColor(img.pixel((x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2));
    };
    // Row 2 takes the even pair and row 3 the odd pair; each pair has equal ends, so the whole
    // cell is one colour.
    EXPECT_EQ(mid(2, 2), QColor(Qt::red));
    EXPECT_EQ(mid(2, 3), QColor(Qt::blue));
    EXPECT_EQ(mid(3, 3), QColor(Qt::green));
}

TEST_F(RosePaint, MergedSpanWritesAcrossItsColumns)
{
    grid->SetCellText(1, 2, "WWW");
    grid->SetAlignCell(1, 2, taRightJustify);
    QImage img = shot();
    const TRect c3 = grid->CellRect(3, 2);
    // Before merging, the right-justified text stays in column 1 and leaves column 3 free of dark
    // pixels.
    EXPECT_EQ(darkPixels(img, c3.Left, c3.Top, c3.Right, c3.Bottom), 0);
    grid->MergeCells(1, 3, 2);
    img = shot();
    // After merging, the text sits at the right end of the span in column 3, and the inside of
    // column 1 stays clear.
    EXPECT_GT(darkPixels(img, c3.Left, c3.Top, c3.Right, c3.Bottom), 0);
    const TRect c1 = grid->CellRect(1, 2);
    EXPECT_EQ(darkPixels(img, c1.Left + 2, c1.Top + 2, c1.Right - 2, c1.Bottom - 2), 0);
}

TEST_F(RosePaint, TextBorderOutlinesTheText)
{
    grid->SetCellText(2, 2, "A");
    grid->FontCell(2, 2).SetColor(clWhite);
    const TRect r = grid->CellRect(2, 2);
    QImage img = shot();
    // White text leaves the cell with no dark pixels, so any dark pixel later comes from the
    // outline.
    EXPECT_EQ(darkPixels(img, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 0);
    grid->SetTextBorder(clBlack);
    grid->InvalidateGrid();
    img = shot();
    // More than 10 dark pixels are required, so a few stray pixels do not pass for an outline.
    EXPECT_GT(darkPixels(img, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 10);
}

TEST_F(RosePaint, HeaderClicksNameTheirColumnOrRow)
{
    std::vector<std::string> events;
    grid->OnFixedCellClick = [&](TMyCustomGrid *, int c, int r) {
        events.push_back("cell " + std::to_string(c) + "," + std::to_string(r));
    };
    grid->OnFixedColClick = [&](TMyCustomGrid *, int c) {
        events.push_back("col " + std::to_string(c));
    };
    grid->OnFixedRowClick = [&](TMyCustomGrid *, int r) {
        events.push_back("row " + std::to_string(r));
    };
    auto at = [&](int c, int r) {
        const TRect x = grid->CellRect(c, r);
        return QPoint((x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2);
    };
    QWidget *vp = grid->viewport();
    // Without FixedButtons the header still reports column and row clicks; the corner neither.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2, 0));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(0, 3));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(0, 0));
    // The corner click at (0,0) adds nothing, and no click is reported as a fixed cell.
    EXPECT_EQ(events, (std::vector<std::string>{"col 2", "row 3"}));
}

} // namespace
