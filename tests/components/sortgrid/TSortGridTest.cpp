/*
 * Tests TSortGrid as a shown, active widget: sorting with secondary keys and styles, direction
 * cycling by title clicks, filtering, search and flash, CSV export, multi-selection, drag start,
 * proportional scroll bars, check-box cells, cell validation, nested updates and the extended
 * keys. The fixture makes a 3-column grid. fill() writes titles T0 to T2 in row 0 and the data
 * from row 1 on, and column() reads the data rows back. ScriptedMessageBoxes captures the boxes
 * the grid shows, so tests can count them and read their text.
 */
#include "components/sortgrid/TSortGrid.h"
#include "CsvEncodingScope.h"
#include "ScriptedMessageBoxes.h"
#include "components/grid/TInplaceEdit.h"
#include "platform/Big5Text.h"
#include "platform/Timer.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// A shown, active 3-column grid: title row and the data rows given.
class SortGridWidget : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<TSortGrid>();
        grid->resize(400, 300);
        grid->SetColCount(3);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
    }
    // Sets the row count to the data rows plus the title row. Cells past a given row's length are
    // not written, so they keep whatever they held before.
    void fill(const std::vector<std::vector<std::string>> &rows)
    {
        grid->SetRowCount(int(rows.size()) + 1);
        for (int c = 0; c < 3; ++c)
            grid->SetCells(c, 0, "T" + std::to_string(c));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                grid->SetCells(int(c), int(r) + 1, rows[r][c]);
    }
    // Starts at row 1, which leaves out the title row.
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out.push_back(grid->Cells(c, r));
        return out;
    }
    QPoint centre(int col, int row) const
    {
        TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(grid->viewport(), button, mods, centre(col, row));
    }

    // Declared before the grid, so it is destroyed after it; a box shown while the grid is torn
    // down is still captured.
    ScriptedMessageBoxes boxes;
    std::unique_ptr<TSortGrid> grid;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(SortGridWidget, SortsByKeyAndSecondaryIndexStablyWithSelectionFollowing)
{
    fill({{"b", "2", "x"}, {"a", "9", "y"}, {"b", "1", "z"}, {"a", "10", "w"}});
    // The current row is row 3, holding b, 1, z. It must follow its row through the sort.
    grid->GotoCell(0, 3, false); // row "b 1 z" selected
    grid->SortOptions.SecondaryIndex = "1";
    grid->SortOptions.SortStyle = ssAutomatic;
    // Sorting on column 0 with column 1 as the secondary key: the "a" rows order by 9 then 10 (y,
    // w), and the "b" rows by 1 then 2 (z, x). Row z therefore ends at row 3.
    grid->SortByColumn(0);
    EXPECT_EQ(column(2), (V{"y", "w", "z", "x"}));
    // Column 1 was detected as numbers; the style stays what was found last.
    EXPECT_EQ(grid->SortOptions.SortStyle, ssNumeric);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{3}));

    // Equal keys keep their order in both directions.
    grid->SortOptions.SecondaryIndex.clear();
    grid->SortOptions.SortStyle = ssNormal;
    grid->SortOptions.SortDirection = sdDescending;
    // Descending on column 0 alone: the b rows z and x come before the a rows y and w, each pair
    // in its previous order.
    grid->SortByColumn(0);
    EXPECT_EQ(column(2), (V{"z", "x", "y", "w"}));

    // A comparison that answers anything still sorts every row once.
    grid->SortOptions.SortStyle = ssCustom;
    int calls = 0;
    // The answers cycle through 0, 1 and -1 with no consistency. Column 2 must still hold each
    // value once, and SortCompare is expected to be reset after the pass.
    grid->SortOptions.SortCompare = [&](const std::string &, const std::string &) {
        return (++calls % 3) - 1;
    };
    grid->SortByColumn(1);
    V after = column(2);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (V{"w", "x", "y", "z"}));
    EXPECT_FALSE(grid->SortOptions.SortCompare); // cleared after the sort
    EXPECT_FALSE(grid->NowUpdating());
}

TEST_F(SortGridWidget, TitleClicksCycleTheDirection)
{
    fill({{"1", "b"}, {"2", "c"}, {"3", "a"}});
    // A title click sorts that column. Repeated clicks alternate ascending and descending; a
    // different column starts ascending, and a right click sorts descending.
    click(1, 0);
    EXPECT_EQ(grid->SortOptions.SortCol, 1);
    EXPECT_EQ(grid->SortOptions.SortDirection, sdAscending);
    EXPECT_EQ(column(1), (V{"a", "b", "c"}));
    click(1, 0);
    EXPECT_EQ(grid->SortOptions.SortDirection, sdDescending);
    EXPECT_EQ(column(1), (V{"c", "b", "a"}));
    click(1, 0);
    EXPECT_EQ(grid->SortOptions.SortDirection, sdAscending);
    // Another column while descending: ascending; a right click: descending.
    click(1, 0);
    click(0, 0);
    EXPECT_EQ(grid->SortOptions.SortDirection, sdAscending);
    EXPECT_EQ(column(0), (V{"1", "2", "3"}));
    click(0, 0, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(grid->SortOptions.SortDirection, sdDescending);
    EXPECT_EQ(column(0), (V{"3", "2", "1"}));

    // No sorting at all without CanSort.
    grid->SortOptions.CanSort = false;
    click(1, 0);
    EXPECT_EQ(column(0), (V{"3", "2", "1"}));
}

TEST_F(SortGridWidget, FilteringTwiceAndUnfilteringRestoresEveryRow)
{
    fill({{"a1"}, {"b1"}, {"a2"}, {"b2"}, {"a3"}});
    grid->SetModified(false);
    std::string prefix = "a";
    // Accepts rows whose first cell starts with the prefix; rfind with position 0 is a starts-with
    // test.
    grid->OnSetFilter = [&](const V &row, bool &accept) { accept = row[0].rfind(prefix, 0) == 0; };
    grid->SetFiltered(true);
    EXPECT_EQ(column(0), (V{"a1", "a2", "a3"}));
    EXPECT_EQ(grid->HiddenRowCount(), 2);
    prefix = "a2";
    // The second filter sees only rows that are visible, so it hides two more, for 4 in all, and
    // the Modified flag is left alone.
    grid->SetFiltered(true); // filtering the visible rows again
    EXPECT_EQ(column(0), (V{"a2"}));
    EXPECT_EQ(grid->HiddenRowCount(), 4);
    EXPECT_FALSE(grid->Modified());

    grid->SetFiltered(false);
    // Unfiltering puts the hidden rows back after the visible ones, not in their original order.
    // The original a1, b1, a2, b2, a3 therefore comes back as a1, a2, a3, b1, b2.
    EXPECT_EQ(column(0), (V{"a1", "a2", "a3", "b1", "b2"}));
    EXPECT_EQ(grid->HiddenRowCount(), 0);

    // Nothing accepted: the title row and one empty row; all back afterwards.
    grid->OnSetFilter = [](const V &, bool &accept) { accept = false; };
    // When no row is accepted, the grid keeps the title row plus one empty row, which gives a
    // count of 2.
    grid->SetFiltered(true);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_TRUE(grid->IsRowEmpty(1));
    grid->SetFiltered(false);
    EXPECT_EQ(column(0), (V{"a1", "a2", "a3", "b1", "b2"}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SortGridWidget, FindFirstAnswersAtOnceAndFlashesOnATimer)
{
    fill({{"x"}, {"y"}, {"z"}});
    int row = 0;
    EXPECT_FALSE(grid->FindFirst(row)); // no handler
    EXPECT_EQ(row, -1);
    grid->GotoCell(1, 1, false);
    grid->OnSearch = [](const V &r, bool &accept) { accept = r[0] == "q"; };
    // A search that finds nothing returns false, sets row to -1 and leaves the current cell at
    // 1,1.
    EXPECT_FALSE(grid->FindFirst(row));
    EXPECT_EQ(row, -1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);

    grid->OnSearch = [](const V &r, bool &accept) { accept = r[0] == "z"; };
    // A hit moves the current cell to column 0 of the found row and starts the flash timer at a
    // 500 interval.
    EXPECT_TRUE(grid->FindFirst(row));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_TRUE(grid->FlashTimer()->isRunning());
    EXPECT_EQ(grid->FlashTimer()->Interval(), 500);
    // Only the title and row 1 remain, so the flashing row is gone. Five ticks must stop the timer
    // and reset FlashRow to -1.
    grid->SetRowCount(2); // the row goes away while it flashes
    for (int i = 0; i < 5; ++i)
        grid->FlashTimer()->trigger();
    EXPECT_FALSE(grid->FlashTimer()->isRunning());
    EXPECT_EQ(grid->FlashRow(), -1);
    // The window going away takes the timer with it.
    EXPECT_TRUE(grid->FindFirst(row) || row == -1);
    grid.reset();
}

TEST_F(SortGridWidget, SavesCsvAsBig5AndReportsFailure)
{
    fill({{big5("利率"), "a,b", "\"x\""}, {"1", "", "2"}});
    QTemporaryDir dir;
    const QString name = dir.filePath("detail.csv");
    grid->SetFiltered(false);
    {
        // Big5 output has no byte-order mark, includes the title row, and quotes the comma and
        // quote fields exactly as the helper does.
        korztest::CsvEncodingScope big5File("Big5");
        grid->SaveToCSV(name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string expected =
            "T0,T1,T2\r\n" + big5("利率") + ",\"a,b\",\"\"\"x\"\"\"\r\n1,,2\r\n";
        EXPECT_EQ(f.readAll().toStdString(), expected);
    }
    {
        korztest::CsvEncodingScope byDefault("");
        grid->SaveToCSV(name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(),
                  "\xEF\xBB\xBFT0,T1,T2\r\n利率,\"a,b\",\"\"\"x\"\"\"\r\n1,,2\r\n");
    }

    // A missing directory must produce exactly one box, of the Error kind, with the path after a
    // CR.
    grid->SaveToCSV(dir.filePath("missing/detail.csv"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Can't write to file:\r" + dir.filePath("missing/detail.csv"));
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
}

TEST_F(SortGridWidget, MultiSelectWithCtrlAndShift)
{
    fill({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    grid->SetMultiSelect(true);
    int selectedEvents = 0;
    grid->OnRowSelected = [&](TMyCustomGrid *) { ++selectedEvents; };
    click(0, 1);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{1}));
    // Ctrl adds rows to the selection, and the clicked row becomes current.
    click(0, 3, Qt::ControlModifier);
    click(0, 4, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(grid->Row(), 4);
    // Ctrl+click on a selected row drops it; the one selected before is current.
    click(0, 4, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_GT(selectedEvents, 0);

    // Only one row: Ctrl+click keeps it.
    click(0, 2);
    // Ctrl on the only selected row does not clear the selection.
    click(0, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{2}));

    // Shift: the rows from the anchor to the clicked row.
    QTest::keyPress(grid.get(), Qt::Key_Shift);
    click(0, 4, Qt::ShiftModifier);
    QTest::keyRelease(grid.get(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(grid->IsRowSelected(3));
    EXPECT_FALSE(grid->IsRowSelected(1));
}

TEST_F(SortGridWidget, ClearSelectionKeepsOneEmptyOrderEntry)
{
    fill({{"a"}, {"b"}, {"c"}});
    grid->SetMultiSelect(true);
    click(0, 1);
    click(0, 3, Qt::ControlModifier);
    grid->ClearSelection();
    EXPECT_TRUE(grid->SelectedRows().empty());
    // The selection order keeps one NoRow entry. The next plain click fills that entry instead of
    // adding a new one.
    EXPECT_EQ(grid->SelectionOrder(), (std::vector<int>{TSortGrid::NoRow}));
    // The next plain selection fills that entry instead of following it.
    click(0, 2);
    EXPECT_EQ(grid->SelectionOrder(), (std::vector<int>{2}));
}

TEST_F(SortGridWidget, DraggingSelectedRowsStartsPastTenPixels)
{
    fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    grid->SetMultiSelect(true);
    click(0, 1);
    click(0, 3, Qt::ControlModifier);
    std::vector<QString> drags;
    grid->StartDrag = [&](TSortGrid *g) { drags.push_back(g->SelectedRowsText()); };
    // Sends the move event directly so that the held buttons can be set; a move event's own button
    // is NoButton.
    auto move = [&](QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseMove, p, grid->viewport()->mapToGlobal(p), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    const QPoint from = centre(1, 3);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // An offset of 10 on each axis does not pass the threshold, so no drag starts.
    move(from + QPoint(10, -10), Qt::LeftButton);
    EXPECT_TRUE(drags.empty());
    // Another button held with the left one is no drag.
    move(from + QPoint(0, 11), Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(drags.empty());
    // With an 11-pixel offset and only the left button held, one drag starts. The text has the
    // selected rows joined by newline and their cells joined by tab, the empty third column giving
    // the trailing tab.
    move(from + QPoint(0, 11), Qt::LeftButton);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0], QString("a\t1\t\nc\t3\t"));
    // The press point is forgotten: moving on starts nothing more.
    move(from + QPoint(40, 40), Qt::LeftButton);
    EXPECT_EQ(drags.size(), 1u);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, from);

    // A press on an unselected row selects it and remembers no press point.
    grid->ClearSelection();
    drags.clear();
    click(0, 1);
    // The Ctrl press selects the unselected row 2. Since no press point is remembered, a 30-pixel
    // move starts no drag.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0, 2));
    move(centre(0, 2) + QPoint(30, 0), Qt::LeftButton);
    EXPECT_TRUE(drags.empty());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0, 2));
}

TEST_F(SortGridWidget, ProportionalScrollPagesSurviveTheBarRefresh)
{
    // 399 data rows plus the title row give 400 rows.
    fill(std::vector<V>(399, V{"x"}));
    grid->SetProportionalScrollBars(true);
    auto expectProportional = [&] {
        QScrollBar *v = grid->verticalScrollBar();
        // The page step is the visible rows plus one, over the row count, times the bar's range.
        // For instance, 11 visible rows and a range of 0 to 389 give 12/400*390 = 11.7, rounded to
        // 12, with 1 as the minimum.
        const int page = int(std::nearbyint(double(grid->VisibleRowCount() + 1) / grid->RowCount() *
                                            (v->maximum() - v->minimum() + 1)));
        EXPECT_EQ(v->pageStep(), std::max(1, page));
        // The refresh of the base grid would leave the visible row count.
        EXPECT_NE(v->pageStep(), grid->VisibleRowCount());
    };
    expectProportional();
    // Changing the scroll bars and moving the top row both refresh the bar, and the proportional
    // page step must survive each refresh.
    grid->SetScrollBars(ssBoth);
    expectProportional();
    grid->SetTopRow(40);
    expectProportional();
}

TEST_F(SortGridWidget, CheckBoxCellsToggleByClickAndSpace)
{
    fill({{"", "true"}, {"", ""}});
    // Only column 1 data cells are check boxes. A cell reading "true" counts as checked and an
    // empty one as unchecked.
    grid->OnGetCellFormat = [](TMyCustomGrid *, int col, int row, TGridDrawState, TFormatOptions &,
                               bool &checkBox, bool &, bool &) { checkBox = col == 1 && row > 0; };
    std::vector<std::pair<int, bool>> events;
    grid->OnSetChecked = [&](TMyCustomGrid *, int, int row, bool state) {
        events.push_back({row, state});
    };
    EXPECT_TRUE(grid->CellChecked(1, 1));
    EXPECT_FALSE(grid->CellChecked(0, 1)); // no check box there
    click(1, 1);
    EXPECT_EQ(grid->Cells(1, 1), "");
    click(1, 2);
    EXPECT_EQ(grid->Cells(1, 2), "true");
    // Space toggles the current cell, which is 1,2 after the click.
    QTest::keyClick(grid.get(), Qt::Key_Space);
    EXPECT_EQ(grid->Cells(1, 2), "");
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {2, false}}));
    // The cell has no check box, so setting it changes nothing and fires no event.
    grid->SetCellChecked(0, 1, true); // not a check-box cell
    EXPECT_EQ(grid->Cells(0, 1), "");
}

TEST_F(SortGridWidget, InvalidCellGetsItsOldTextAndModifiedBack)
{
    fill({{"old"}, {"other"}});
    // With goAlwaysShowEditor, the editor is already open on 0,1 after the move.
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    grid->GotoCell(0, 1, false);
    grid->SetModified(false);
    std::string seenOld;
    grid->OnCellValidate = [&](TMyCustomGrid *, int, int, const std::string &oldValue,
                               std::string &, bool &valid) {
        seenOld = oldValue;
        valid = false;
    };
    TInplaceEdit *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return); // stores the cell as it is
    editor->selectAll();
    QTest::keyClicks(editor, "new");
    EXPECT_TRUE(grid->Modified());
    // A rejected value brings back both the old text and the Modified state it had before the
    // edit, which was false.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(seenOld, "old");
    EXPECT_EQ(grid->Cells(0, 1), "old");
    EXPECT_FALSE(grid->Modified());

    // A handler that rewrites the value: the rewritten value stands.
    grid->OnCellValidate = [](TMyCustomGrid *, int, int, const std::string &, std::string &newValue,
                              bool &valid) {
        // When the handler accepts the value, whatever it writes into newValue is stored in place
        // of the typed text.
        newValue = "fixed";
        valid = true;
    };
    editor = grid->InplaceEditor();
    editor->selectAll();
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->Cells(0, 1), "fixed");
}

TEST_F(SortGridWidget, UpdatesNestAndEndEvenWhenAHandlerThrows)
{
    fill({{"a"}, {"b"}});
    grid->SortOptions.UpdateOnSizeChange = true;
    int sizeChanges = 0, ends = 0;
    grid->OnSizeChanged = [&](TMyCustomGrid *, int, int) { ++sizeChanges; };
    grid->OnEndUpdate = [&](TMyCustomGrid *) { ++ends; };
    grid->BeginUpdate();
    // Updates nest. While they are open, UpdateOnSizeChange is held off and a row count change
    // fires no OnSizeChanged.
    grid->BeginUpdate();
    EXPECT_FALSE(grid->SortOptions.UpdateOnSizeChange);
    grid->SetRowCount(6);
    grid->EndUpdate();
    EXPECT_TRUE(grid->NowUpdating());
    EXPECT_FALSE(grid->SortOptions.UpdateOnSizeChange); // still inside
    EXPECT_EQ(sizeChanges, 0);
    // The outermost EndUpdate fires one size change and one OnEndUpdate, and restores the flag. An
    // extra EndUpdate after that does nothing.
    grid->EndUpdate();
    EXPECT_FALSE(grid->NowUpdating());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->SortOptions.UpdateOnSizeChange);
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(grid->RowCount(), 6);
    grid->EndUpdate(); // one too many: nothing
    EXPECT_EQ(ends, 1);

    grid->OnSetFilter = [](const V &, bool &) { throw std::runtime_error("handler failed"); };
    // The exception reaches the caller, yet the depth must be back at 0, the grid enabled, and no
    // override cursor left.
    EXPECT_THROW(grid->SetFiltered(true), std::runtime_error);
    EXPECT_FALSE(grid->NowUpdating());
    EXPECT_EQ(grid->UpdateDepth(), 0);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SortGridWidget, TooFewRowsAreReported)
{
    // A count of 1 would leave only the title row, so the grid shows one warning box.
    grid->SetRowCount(1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("行值太小，请谨慎操作!"));
}

TEST_F(SortGridWidget, ExtendedKeysInsertAndDeleteRows)
{
    fill({{"a"}, {"b"}});
    grid->ExtendedKeys = true;
    grid->GotoCell(0, 2, false);
    // Ctrl+Insert on the last row adds an empty row after it and makes that row current.
    QTest::keyClick(grid.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(column(0), (V{"a", "b", ""}));
    EXPECT_EQ(grid->Row(), 3);
    QTest::keyClick(grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    // Two deletes bring the grid down to the title row plus one data row. A third delete leaves
    // that row in place.
    EXPECT_EQ(grid->RowCount(), 2); // the last data row stays
    QTest::keyClick(grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->RowCount(), 2);

    // Typing a letter jumps to the next row whose sort-column text starts with it.
    fill({{"apple"}, {"Berry"}, {"cherry"}, {"banana"}});
    grid->GotoCell(0, 2, false);
    // From row 2, B goes to the next row whose text starts with b, which is banana at row 4. The
    // next B wraps round to Berry at row 2, so the match ignores case.
    QTest::keyClick(grid.get(), Qt::Key_B);
    EXPECT_EQ(grid->Row(), 4);
    QTest::keyClick(grid.get(), Qt::Key_B);
    EXPECT_EQ(grid->Row(), 2);
}
