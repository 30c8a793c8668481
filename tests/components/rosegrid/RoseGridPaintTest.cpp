/*
 * Renders TRoseColoredGrid in a shown, active 700 x 200 window and checks pixels grabbed from its
 * viewport. The checked drawing covers gradient bands in the focused cell, even and odd row
 * gradients, right-justified text across merged cells and a text outline. The same fixture sends
 * mouse events to the viewport to check header click reports and pressed header buttons. It also
 * changes the row count to check scroll bar notifications and thumb dragging. Two helpers measure
 * the image: one counts colour runs along a cell's middle line, the other counts pixels with a
 * grey level below 100 in a rectangle.
 */
#include "components/rosegrid/TRoseColoredGrid.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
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
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    // The tests index this image, and aim mouse events, with CellRect coordinates.
    QImage shot() const { return grid->viewport()->grab().toImage(); }
    // Runs of one colour along the middle line of the cell, inside its edge.
    int runs(const QImage &img, int col, int row) const
    {
        const TRect r = grid->CellRect(col, row);
        const int y = (r.Top + r.Bottom) / 2;
        // n starts at 1 for the first run, and each pixel that differs from its left neighbour
        // starts another. The scan begins two pixels in and stops before Right - 1 to stay off the
        // cell's edges.
        int n = 1;
        for (int x = r.Left + 2; x < r.Right - 1; ++x)
            if (img.pixel(x, y) != img.pixel(x - 1, y))
                ++n;
        return n;
    }
    int darkPixels(const QImage &img, int left, int top, int right, int bottom) const
    {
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
    // The band colours run from yellow at the left edge to white at the right.
    EXPECT_EQ(QColor(img.pixel(r.Left + 2, y)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(img.pixel(r.Right - 3, y)), QColor(Qt::white));

    // 257 - 1 = 256, and 256 mod 256 leaves zero bands.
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
    // Row 2 takes the even pair (red) and row 3 the odd pair (blue). clLime is drawn as Qt::green.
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
    // Before merging, the right-justified text stays inside column 1 and column 3 is blank.
    EXPECT_EQ(darkPixels(img, c3.Left, c3.Top, c3.Right, c3.Bottom), 0);
    grid->MergeCells(1, 3, 2);
    img = shot();
    // Merged, the right-justified text ends in column 3, and column 1's interior is left blank.
    EXPECT_GT(darkPixels(img, c3.Left, c3.Top, c3.Right, c3.Bottom), 0);
    const TRect c1 = grid->CellRect(1, 2);
    EXPECT_EQ(darkPixels(img, c1.Left + 2, c1.Top + 2, c1.Right - 2, c1.Bottom - 2), 0);

    // Its first column hidden, the span is its shown columns: the text still
    // ends in column 3, and column 2 stays blank.
    grid->SetColWidths(1, -1);
    img = shot();
    const TRect c2 = grid->CellRect(2, 2);
    const TRect c3Now = grid->CellRect(3, 2);
    EXPECT_GT(darkPixels(img, c3Now.Left, c3Now.Top, c3Now.Right, c3Now.Bottom), 0);
    EXPECT_EQ(darkPixels(img, c2.Left + 2, c2.Top + 2, c2.Right - 2, c2.Bottom - 2), 0);
}

TEST_F(RosePaint, TextBorderOutlinesTheText)
{
    grid->SetCellText(2, 2, "A");
    grid->FontCell(2, 2).SetColor(clWhite);
    const TRect r = grid->CellRect(2, 2);
    QImage img = shot();
    // White text on the cell leaves no dark pixels to count.
    EXPECT_EQ(darkPixels(img, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 0);
    grid->SetTextBorder(clBlack);
    // Forces a repaint so that the new outline appears in the next grab.
    grid->InvalidateGrid();
    img = shot();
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
    // The corner click is not reported, and OnFixedCellClick is never called without FixedButtons.
    EXPECT_EQ(events, (std::vector<std::string>{"col 2", "row 3"}));
}

TEST_F(RosePaint, HeaderButtonPressesTracksAndClicksOnRelease)
{
    std::vector<std::string> events;
    grid->OnFixedCellClick = [&](TMyCustomGrid *, int c, int r) {
        events.push_back("cell " + std::to_string(c) + "," + std::to_string(r));
    };
    grid->SetFixedButtons(true);
    grid->SetCellText(2, 0, "H");
    auto at = [&](int c, int r) {
        const TRect x = grid->CellRect(c, r);
        return QPoint((x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2);
    };
    QWidget *vp = grid->viewport();
    const int col = grid->Col(), row = grid->Row();
    const TRect h = grid->CellRect(2, 0);
    // Returns the leftmost x of a pixel darker than grey 60 inside header (2, 0), which is the
    // left edge of "H". It returns -1 if there is none.
    auto textLeft = [&](const QImage &img) {
        for (int x = h.Left; x < h.Right; ++x)
            for (int y = h.Top + 1; y < h.Bottom - 1; ++y)
                if (qGray(img.pixel(x, y)) < 60)
                    return x;
        return -1;
    };
    const int raised = textLeft(shot());
    ASSERT_GE(raised, 0);

    // Press, drag off, release off: sunken, raised again, no click.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(2, 0));
    EXPECT_EQ(textLeft(shot()), raised + 1); // the pressed face moves the text
    // A move with the left button held, reaching the data cell (3, 2), takes the press off the
    // header.
    QMouseEvent off(QEvent::MouseMove, QPointF(at(3, 2)), vp->mapToGlobal(QPointF(at(3, 2))),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &off);
    EXPECT_EQ(textLeft(shot()), raised);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(3, 2));
    EXPECT_TRUE(events.empty());

    // Press and release on it: one click; the current cell never moved.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"cell 2,0"}));
    // The header click did not change the current cell.
    EXPECT_EQ(grid->Col(), col);
    EXPECT_EQ(grid->Row(), row);

    // A disabled button still starts no sizing: the press is swallowed.
    grid->OnCheckButton = [](TMyCustomGrid *, int, int, bool &enabled) { enabled = false; };
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2, 0));
    // The swallowed press adds no click, so the count stays at one.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RosePaint, ScrollBarChangesAreReportedAndTheThumbDragsTheCells)
{
    std::vector<std::string> events;
    bool hideVertical = false;
    // Logs the scroll style and the proposed flags for each change. When hideVertical is set, it
    // turns the vertical bar off.
    grid->OnShowScrollBars = [&](TMyCustomGrid *, TScrollStyle style, bool &h, bool &v) {
        events.push_back(std::to_string(int(style)) + (h ? " h" : " -") + (v ? "v" : "-"));
        if (hideVertical)
            v = false;
    };
    grid->SetRowCount(40); // the vertical bar appears
    ASSERT_FALSE(events.empty());
    // Forty rows cannot fit in 200 pixels, so only the vertical bar is proposed.
    EXPECT_EQ(events.back(), std::to_string(int(ssVertical)) + " -v");
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    grid->SetRowCount(5);
    // Five rows fit, so neither bar is proposed.
    EXPECT_EQ(events.back(), std::to_string(int(ssVertical)) + " --");
    hideVertical = true;
    grid->SetRowCount(40); // the handler refuses the bar
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    hideVertical = false;
    // The row count must change for the handler to be asked again, now without its refusal.
    grid->SetRowCount(41);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());

    // Dragging the thumb moves the rows only with RedrawWhileScroll.
    QScrollBar *bar = grid->verticalScrollBar();
    // Holding the slider down stands in for a thumb drag, so without RedrawWhileScroll the top row
    // stays at 1 despite the value 10.
    bar->setSliderDown(true);
    bar->setValue(10);
    EXPECT_EQ(grid->TopRow(), 1);
    grid->SetRedrawWhileScroll(true);
    bar->setValue(12);
    // With RedrawWhileScroll on, the rows follow the thumb at once.
    EXPECT_EQ(grid->TopRow(), 12);
    bar->setSliderDown(false);
}

TEST_F(RosePaint, RowSelectDrawsOneFocusFrameOverTheRow)
{
    // Row selection is on and range selection off. The white background with no selection drawing
    // leaves only the focus frame dark.
    grid->SetOptions((grid->Options() | goRowSelect) & ~TGridOptions(goRangeSelect));
    grid->SetColor(clWhite);
    grid->SetDrawSelection(false);
    const QImage img = shot();
    const TRect r = grid->CellRect(2, 1);
    // The dotted frame runs along the row's top edge, across the cell borders.
    int dark = 0;
    for (int x = r.Left; x < r.Right; ++x)
        if (qGray(img.pixel(x, r.Top)) < 100)
            ++dark;
    // A dotted line darkens at least a quarter of the cell's top edge, but never all of it.
    EXPECT_GE(dark, r.Width() / 4);
    EXPECT_LT(dark, r.Width());
}

} // namespace
