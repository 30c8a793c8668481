#include "components/grid/TMyStringGrid.h"
#include "CutTexts.h"
#include "components/grid/TInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace korz;

namespace
{

class LimitedGrid : public TMyStringGrid
{
  public:
    int limit = 0;

  protected:
    int GetEditLimit() override { return limit; }
};

// A shown, focused 5 x 5 grid (one fixed row and column) of 64 x 24 cells.
class GridWidget : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<LimitedGrid>();
        grid->resize(340, 160);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        ASSERT_TRUE(grid->hasFocus());
    }
    QPoint centre(int col, int row) const
    {
        TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void click(int col, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(col, row));
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    // Characters without a key code, as composed input arrives.
    static void typeText(QWidget *w, const QString &text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }

    std::unique_ptr<LimitedGrid> grid;
};

TEST_F(GridWidget, TextsSurviveOutsideTheCounts)
{
    grid->SetCells(2, 2, "x");
    grid->SetCells(7, 1, "parked"); // past the last column: kept, not shown
    grid->SetCells(-1, 0, "lost");
    grid->SetColCount(2);
    grid->SetRowCount(2);
    EXPECT_EQ(grid->Cells(2, 2), "x");
    grid->SetColCount(8);
    grid->SetRowCount(5);
    EXPECT_EQ(grid->Cells(2, 2), "x");
    EXPECT_EQ(grid->Cells(7, 1), "parked");
    EXPECT_EQ(grid->Cells(-1, 0), "");

    // Deleting a row moves the rows below up; its text does not come back.
    grid->SetCells(1, 1, "a");
    grid->SetCells(1, 2, "b");
    grid->SetCells(1, 4, "d");
    grid->DeleteRow(1);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(1, 1), "b");
    EXPECT_EQ(grid->Cells(1, 3), "d");
    grid->SetRowCount(5);
    EXPECT_EQ(grid->Cells(1, 4), "");
}

// A table shown without a copy: its texts, as it stands, are the cells';
// what is written meanwhile waits unseen and the objects stay the grid's.
TEST_F(GridWidget, AShownTableIsTheCellsTexts)
{
    int marker = 0;
    grid->SetCells(1, 1, "own");
    grid->SetObjects(1, 1, &marker);
    GridCellStore::Rows rows = {{"t0", "t1"}, {"a", "b"}, {"c"}};
    grid->ShowRows(&rows);
    EXPECT_EQ(grid->Cells(0, 0), "t0");
    EXPECT_EQ(grid->Cells(1, 1), "b");
    EXPECT_EQ(grid->Cells(1, 2), ""); // past its row's end
    EXPECT_EQ(grid->Cells(0, 4), ""); // past its rows
    EXPECT_EQ(grid->Cells(-1, 0), "");
    EXPECT_EQ(grid->Objects(1, 1), &marker);
    rows[2].push_back("d");
    EXPECT_EQ(grid->Cells(1, 2), "d");
    grid->SetCells(0, 1, "written");
    EXPECT_EQ(grid->Cells(0, 1), "a");
    grid->ShowRows(nullptr);
    EXPECT_EQ(grid->Cells(1, 1), "own");
    EXPECT_EQ(grid->Cells(0, 1), "written");
    EXPECT_EQ(grid->Cells(0, 0), "");
}

TEST_F(GridWidget, SelectCellVetoHoldsAgainstArrowsTabAndClicks)
{
    grid->SetOptions(grid->Options() | goTabs);
    std::vector<std::pair<int, int>> asked;
    grid->OnSelectCell = [&](TMyCustomGrid *, int c, int r, bool &can) {
        asked.push_back({c, r});
        if (c == 2 && r == 1)
            can = false;
    };
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->hasFocus()); // Tab stayed in the grid
    click(2, 1);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    grid->SetCol(2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(asked.size(), 4u);

    click(3, 2);
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridWidget, KeyDownRunsFirstAndAZeroKeySuppressesTheKeyPress)
{
    std::vector<std::string> seen;
    grid->OnKeyDown = [&](TMyCustomGrid *, int &key, TShiftState) {
        seen.push_back("down " + std::to_string(key));
        if (key == Qt::Key_A || key == Qt::Key_Down)
            key = 0;
    };
    grid->OnKeyPress = [&](TMyCustomGrid *, QChar &key) {
        seen.push_back(std::string("press ") + key.toLatin1());
    };
    QTest::keyClick(grid.get(), Qt::Key_A);
    QTest::keyClick(grid.get(), Qt::Key_B);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 1); // the grid's own handling was zeroed too
    const std::vector<std::string> expected = {"down " + std::to_string(Qt::Key_A),
                                               "down " + std::to_string(Qt::Key_B), "press b",
                                               "down " + std::to_string(Qt::Key_Down)};
    EXPECT_EQ(seen, expected);

    // A key-press handler may replace or drop the character.
    grid->OnKeyDown = nullptr;
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnKeyPress = [](TMyCustomGrid *, QChar &key) {
        if (key == QChar('x'))
            key = QChar(0);
        else if (key == QChar('a'))
            key = QChar('A');
    };
    QTest::keyClicks(grid.get(), "axb");
    ASSERT_TRUE(grid->InplaceEditor());
    EXPECT_EQ(grid->InplaceEditor()->text(), "Ab");
}

TEST_F(GridWidget, TypingOpensTheEditorAndEnterOrEscEndsIt)
{
    grid->SetOptions(grid->Options() | goEditing);
    std::vector<QString> setTexts;
    grid->OnSetEditText = [&](TMyCustomGrid *, int, int, const QString &v) {
        setTexts.push_back(v);
    };
    grid->SetCells(1, 1, "old");
    QTest::keyClick(grid.get(), Qt::Key_7);
    TInplaceEdit *editor = grid->InplaceEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "7"); // the typed key replaced the selected text
    EXPECT_EQ(grid->Cells(1, 1), "7");
    QTest::keyClick(focus(), Qt::Key_5);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "75");
    EXPECT_EQ(setTexts.back(), "75");
    EXPECT_TRUE(grid->hasFocus());

    // Down from the editor moves the grid and stores the text on the way.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClick(focus(), Qt::Key_0);
    QTest::keyClick(focus(), Qt::Key_Left); // stays in the editor
    EXPECT_EQ(grid->Col(), 1);
    QTest::keyClick(focus(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "750");

    // Esc drops the edit.
    grid->SetCells(1, 2, "ab");
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClick(focus(), Qt::Key_X);
    EXPECT_EQ(grid->Cells(1, 2), "abx");
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(grid->Cells(1, 2), "ab");
}

TEST_F(GridWidget, EditorCountsBig5BytesAndKeepsBytesItDidNotChange)
{
    grid->SetOptions(grid->Options() | goEditing);
    grid->limit = 4;
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->InplaceEditor());
    typeText(focus(), QString::fromUtf8("中文字"));
    EXPECT_EQ(grid->Cells(1, 1), big5("中文"));
    QTest::keyClick(focus(), Qt::Key_Return);

    // A field cut to its byte width ends in half a character: an edit that
    // changes nothing gives the same bytes back.
    const std::string cut = big5("中") + big5("文").substr(0, 1);
    grid->limit = 0;
    grid->SetCells(1, 2, cut);
    grid->SetRow(2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QTest::keyClick(focus(), Qt::Key_A);
    QTest::keyClick(focus(), Qt::Key_Backspace);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(grid->Cells(1, 2), cut);
}

TEST_F(GridWidget, ScrollsToTheLastRowAndReportsTopLeftChanges)
{
    int topLeftChanges = 0;
    grid->OnTopLeftChanged = [&](TMyCustomGrid *) { ++topLeftChanges; };
    grid->SetRowCount(40);
    grid->ScrollToLastRow();
    EXPECT_EQ(topLeftChanges, 1);
    EXPECT_EQ(grid->TopRow() + grid->VisibleRowCount(), 40);
    EXPECT_FALSE(grid->CellRect(1, 39).IsEmpty());
    EXPECT_EQ(grid->Row(), 1);

    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->TopRow(), 2); // the new current row was scrolled into view
}

// The bars follow the room the cells need: a grid made too small for them
// shows both, and grown again to their exact size shows neither (the room
// the bars took is counted back).
TEST_F(GridWidget, ScrollBarsGoWhenTheGridHoldsItsCellsAgain)
{
    grid->SetDefaultRowHeight(24);
    grid->SetDefaultColWidth(64);
    const int line = grid->GridLineWidth();
    const QSize cells(5 * (64 + line) - line + 2 * grid->frameWidth(),
                      5 * (24 + line) - line + 2 * grid->frameWidth());
    const struct {
        QSize size;
        bool horizontal, vertical;
    } sizes[] = {
        {cells, false, false},
        {cells - QSize(10, 10), true, true},
        {cells, false, false},
        {cells - QSize(10, 0), true, true},
        {cells, false, false},
        {cells + QSize(grid->verticalScrollBar()->sizeHint().width(), -1), false, true},
        {cells, false, false},
    };
    for (const auto &s : sizes) {
        grid->resize(s.size);
        EXPECT_EQ(grid->horizontalScrollBar()->isVisible(), s.horizontal) << s.size.width();
        EXPECT_EQ(grid->verticalScrollBar()->isVisible(), s.vertical) << s.size.height();
    }
}

// The tests' check of cut texts sees a cell's text run beyond its column as
// the grid paints it, and not a text that fits, nor a cell the grid's edge
// cuts while it scrolls sideways.
TEST_F(GridWidget, CutTextsNamesACellItsTextRunsBeyond)
{
    grid->SetDefaultColWidth(64);
    grid->SetCells(1, 1, "a text longer than its column");
    grid->SetCells(2, 1, "fits");
    grid->SetCells(4, 2, "fits");
    grid->SetColWidths(3, 0);
    grid->SetCells(3, 2, "in a hidden column");
    const QStringList cut = korztest::cutCells(*grid);
    ASSERT_EQ(cut.size(), 1) << cut.join('|').toStdString();
    EXPECT_TRUE(cut[0].startsWith(" cell \"a text longer than its column\" "))
        << cut[0].toStdString();
    grid->SetCells(1, 1, "fits");
    grid->resize(4 * 65, grid->height());
    ASSERT_TRUE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(korztest::cutCells(*grid).join('|').toStdString(), "");
}

TEST_F(GridWidget, MouseResizeLeavesHiddenColumnsAlone)
{
    grid->SetOptions(grid->Options() | goColSizing);
    grid->SetColWidths(2, -1);
    // Column 1's right edge (which is also where hidden column 2 sits).
    const int edge = grid->CellRect(1, 0).Right;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, 10));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 20, 10));
    EXPECT_EQ(grid->ColWidths(1), 84);
    EXPECT_EQ(grid->ColWidths(2), -1);
    // Narrowing to 1 pixel or less is not taken.
    const int edge3 = grid->CellRect(3, 0).Right;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge3, 10));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge3 - 63, 10));
    EXPECT_EQ(grid->ColWidths(3), 64);
}

} // namespace

namespace
{

TEST_F(GridWidget, PaintsShownCellsWithTheirDrawState)
{
    grid->SetColWidths(2, -1);
    grid->SetCells(1, 1, big5("中文"));
    std::map<std::pair<int, int>, TGridDrawState> drawn;
    grid->OnDrawCell = [&](TMyCustomGrid *g, int c, int r, const TRect &rect, TGridDrawState s) {
        EXPECT_NE(g->Canvas(), nullptr);
        EXPECT_EQ(rect, g->CellRect(c, r));
        drawn[{c, r}] = s;
    };
    QImage image = grid->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(grid->Canvas(), nullptr);
    EXPECT_EQ(drawn.count({2, 1}), 0u); // hidden
    EXPECT_EQ(drawn.count({4, 1}), 1u);
    auto state = [&](int c, int r) { return drawn[std::make_pair(c, r)]; };
    EXPECT_EQ(state(0, 1), TGridDrawState(gdFixed));
    EXPECT_EQ(state(1, 0), TGridDrawState(gdFixed));
    EXPECT_EQ(state(1, 1), TGridDrawState(gdSelected | gdFocused));
    EXPECT_EQ(state(3, 2), TGridDrawState(0));
}

} // namespace

namespace
{

class CountingGrid : public TMyStringGrid
{
  public:
    std::vector<std::pair<int, int>> sizeChanges;

  protected:
    void SizeChanged(int oldCols, int oldRows) override
    {
        sizeChanges.push_back({oldCols, oldRows});
    }
};

TEST(GridUpdate, BulkChangesWaitForTheEndAndTheGridComesBack)
{
    QWidget form;
    auto *grid = new CountingGrid;
    grid->setParent(&form);
    form.resize(400, 200);
    int began = 0;
    grid->OnBeginUpdate = [&](TMyCustomGrid *) { ++began; };
    grid->BeginUpdate();
    grid->BeginUpdate(); // no depth: the first EndUpdate ends it
    EXPECT_TRUE(grid->NowUpdating());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    grid->SetRowCount(50);
    grid->SetRowCount(40);
    EXPECT_TRUE(grid->sizeChanges.empty());
    grid->EndUpdate();
    EXPECT_EQ(began, 2);
    EXPECT_FALSE(grid->NowUpdating());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(grid->sizeChanges.size(), 1u);
    EXPECT_EQ(grid->sizeChanges[0], std::make_pair(5, 40));
    grid->SetRowCount(41);
    EXPECT_EQ(grid->sizeChanges.back(), std::make_pair(5, 40));
}

TEST_F(GridWidget, MouseSelectsRangesWithShiftAndDragging)
{
    click(1, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(3, 2));
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 2}));
    EXPECT_EQ(grid->Col(), 1); // Shift moves the anchor, the current cell stays
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(2, 1));
    QMouseEvent move(QEvent::MouseMove, centre(4, 3), grid->viewport()->mapToGlobal(centre(4, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(4, 3));
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 1, 4, 3}));
    // Without range selection a drag only moves the current cell.
    grid->SetOptions(grid->Options() & ~static_cast<TGridOptions>(goRangeSelect));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(1, 3));
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 3, 1, 3}));
}

} // namespace
