/*
 * Tests the coloured grid's editing by driving a real, focused window with QTest keys and clicks.
 * The fixture records before, validate, after and cancel events as "name col,row", and the tests
 * check their order along with cell text, caret and the current cell. Enter and Esc post their
 * accept or cancel step, so tests call settle to run it. A posted step follows its row when rows
 * move and is dropped when its row is removed. Later tests cover pick lists, Tab walks, the
 * direction-by-direction cell walk and leaving the grid after its last cell.
 */
#include "RoseEditEvents.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRosePopupListbox.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// A shown, focused 5 x 5 coloured grid (one fixed row and column) that
// records the names of its edit events.
class RoseEdit : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<TRoseColoredGrid>();
        grid->resize(400, 200);
        // With editing on, a typed key opens the in-place editor.
        grid->SetOptions(grid->Options() | goEditing);
        RecordEditEvents(*grid, events);
        // Validation records its cell and answers with valid, which a test sets to false to refuse
        // the edit.
        grid->OnValidateEdit = [this](TMyCustomGrid *, int c, int r, bool &ok) {
            events.push_back("validate " + std::to_string(c) + "," + std::to_string(r));
            ok = valid;
        };
        grid->show();
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        // Keys need a focused, active window; without the wait the first keys could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    // The centre of a cell, used as the point of mouse clicks on the viewport.
    QPoint centre(int col, int row) const
    {
        TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Keys go to the focused widget, which is the editor once it is open, or else to the grid, as
    // a real keystroke would.
    QWidget *target() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : grid.get();
    }
    void type(const char *text) { QTest::keyClicks(target(), QString::fromUtf8(text)); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(target(), k, m);
    }
    // Runs the grid's posted events, which is where Enter and Esc carry out their accept or
    // cancel.
    void settle() { QCoreApplication::sendPostedEvents(grid.get()); }
    TRxInplaceEdit *editor() const { return grid->RxEditor(); }
    std::string cell(int c, int r) const { return grid->CellText(c, r).toStdString(); }

    std::unique_ptr<TRoseColoredGrid> grid;
    std::vector<std::string> events;
    bool valid = true;
};

TEST_F(RoseEdit, TypingOpensTheEditorEnterValidatesAndAfterEdit)
{
    grid->SetCol(2);
    grid->SetRow(3);
    type("7");
    ASSERT_TRUE(editor() && editor()->isVisible());
    EXPECT_EQ(editor()->text(), "7");
    EXPECT_TRUE(grid->Editing());
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(cell(2, 3), "7");
    // Enter validates and then reports after, and the editor closes.
    EXPECT_EQ(events, (std::vector<std::string>{"before 2,3", "validate 2,3", "after 2,3"}));
    EXPECT_FALSE(grid->Editing());
}

TEST_F(RoseEdit, ReadOnlyCellGivesTheKeyToTheGrid)
{
    // (1, 1) is the starting cell, the first one past the fixed row and column; made read-only, it
    // passes the key to OnKeyPress and no edit starts.
    grid->SetEditCell(1, 1, false);
    QString pressed;
    grid->OnKeyPress = [&](TMyCustomGrid *, QChar &k) { pressed += k; };
    type("7");
    EXPECT_TRUE(!editor() || !editor()->isVisible());
    EXPECT_EQ(pressed, "7");
    EXPECT_TRUE(events.empty());
}

TEST_F(RoseEdit, EscCancelsAndPutsBackTheStartText)
{
    grid->SetCellText(1, 1, "old");
    type("x");
    EXPECT_EQ(editor()->text(), "x");
    key(Qt::Key_Escape);
    // Esc only marks the cancel as pending; the cancel runs with the posted events and restores
    // the text held when editing began.
    EXPECT_TRUE(grid->EditCancelPending());
    settle();
    EXPECT_FALSE(grid->EditCancelPending());
    EXPECT_EQ(cell(1, 1), "old");
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1", "cancel 1,1"}));
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(RoseEdit, InvalidEditReopensTheCell)
{
    valid = false;
    grid->SetCol(3);
    grid->SetRow(2);
    type("5");
    key(Qt::Key_Return);
    settle();
    // A refused validation gives no after event, and the same cell is reopened with a new before.
    EXPECT_EQ(events, (std::vector<std::string>{"before 3,2", "validate 3,2", "before 3,2"}));
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(grid->Editing());
}

TEST_F(RoseEdit, AutoEditNextCellGrowsTheGridAfterTheLastCell)
{
    grid->SetAutoEditNextCell(true);
    grid->SetCol(4);
    grid->SetRow(4);
    type("9");
    key(Qt::Key_Return);
    settle();
    // Enter on the last cell (4, 4) of the 5 × 5 grid adds row 5 and opens its first non-fixed
    // cell, (1, 5).
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(events,
              (std::vector<std::string>{"before 4,4", "validate 4,4", "after 4,4", "before 1,5"}));
}

TEST_F(RoseEdit, AutoEditNextCellWithNoOtherEditableCellReopensTheSame)
{
    grid->SetAutoEditNextCell(true);
    // lc_first would wrap to the first editable cell, but only (2, 2) is editable, so the walk
    // comes back to it and reopens it.
    grid->SetAfterLastCellEdit(lc_first);
    grid->SetEditable(false);
    grid->OnInquireCellEditable = [](TMyCustomGrid *, int c, int r, bool &ok) {
        ok = c == 2 && r == 2;
    };
    grid->SetCol(2);
    grid->SetRow(2);
    type("1");
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(editor()->isVisible());
}

TEST_F(RoseEdit, AutoSwitchEditingTurnsEditingOnForOneEdit)
{
    // Editing starts off; AutoSwitchEditing turns it on for the typed key and off again once the
    // edit is accepted.
    grid->SetOptions(grid->Options() & ~TGridOptions(goEditing));
    grid->SetAutoSwitchEditing(true);
    type("a");
    EXPECT_TRUE(grid->HasOption(goEditing));
    ASSERT_TRUE(editor() && editor()->isVisible());
    EXPECT_EQ(editor()->text(), "a");
    key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(grid->HasOption(goEditing));
    EXPECT_EQ(cell(1, 1), "a");

    // Double-click on a non-fixed cell opens it too.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(2, 2));
    EXPECT_TRUE(grid->HasOption(goEditing));
    EXPECT_TRUE(editor()->isVisible());
}

TEST_F(RoseEdit, PostedStepFollowsItsRowAndIsDroppedWithIt)
{
    grid->SetCol(2);
    grid->SetRow(3);
    type("4");
    key(Qt::Key_Return);
    // The row holding the edit moves to 1 before the step runs, and the step's validate and after
    // then name row 1.
    grid->MoveRow(3, 1); // before the accept step runs
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"before 2,3", "validate 2,1", "after 2,1"}));

    events.clear();
    grid->SetCol(2);
    grid->SetRow(4);
    type("4");
    key(Qt::Key_Return);
    // Removing row 4 drops its pending step, so no validate or after follows.
    grid->SetRowCount(4);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"before 2,4"}));
}

TEST_F(RoseEdit, NumericLimitsFilterTypedKeysAndCompleteTheEntry)
{
    grid->SetAutoEditNextCell(true);
    grid->SetAutoCROnMaxLength(true);
    // Every cell allows up to 3 integer and 3 fraction digits, with a maximum of 999.999.
    grid->OnInquireCellEditInfo = [](TMyCustomGrid *, int, int, double &maxV, double &,
                                     unsigned &intLen, unsigned &fracLen, unsigned &,
                                     std::string &) {
        maxV = 999.999;
        intLen = 3;
        fracLen = 3;
    };
    // The minus is refused and "3058" gets its point as in the filter table, leaving the caret at
    // 5.
    type("3-058");
    EXPECT_EQ(editor()->text(), "30.58");
    EXPECT_EQ(editor()->cursorPosition(), 5);
    // The third fraction digit fills the entry, and AutoCROnMaxLength turns that into an accept,
    // which settle then runs.
    type("1");
    settle();
    EXPECT_EQ(cell(1, 1), "30.581");
    EXPECT_EQ(grid->Col(), 2); // the full entry ended as Enter and moved on
    EXPECT_TRUE(editor()->isVisible());
}

TEST_F(RoseEdit, ListRestrictedPickListsCompleteInTheirDirection)
{
    // Column 1 sorts its list ascending and the other columns descending, and every list restricts
    // the entry to its items.
    grid->OnGetEditStyle = [](TMyCustomGrid *, int c, int, TInplaceEditStyle &s) {
        s = c == 1 ? iePickList : ieDescendingPickList;
    };
    grid->OnInquireValidateEditWithList = [](TMyCustomGrid *, int, int, bool &r) { r = true; };
    grid->OnGetPicklist = [](TMyCustomGrid *, int, int, std::vector<std::string> &items) {
        items = {"100", "10", "1000"};
    };
    type("1");
    key(Qt::Key_Return);
    settle();
    // "1" completes to the first item in ascending order, which is "10".
    EXPECT_EQ(cell(1, 1), "10");

    grid->SetCol(2);
    type("5");
    // No item begins with "5", so the key is refused and the text stays empty; "1" then completes
    // in descending order to "1000".
    EXPECT_EQ(editor()->text(), "");
    type("1");
    key(Qt::Key_Return);
    settle();
    EXPECT_EQ(cell(2, 1), "1000");
}

// While a list-restricted cell's list is open, Left and Right move the caret
// one place, with Ctrl too: the editor's own key, not a word step.
TEST_F(RoseEdit, AnOpenRestrictedListMovesTheCaretOnePlaceAlsoWithCtrl)
{
    grid->OnGetEditStyle = [](TMyCustomGrid *, int, int, TInplaceEditStyle &s) { s = iePickList; };
    grid->OnInquireValidateEditWithList = [](TMyCustomGrid *, int, int, bool &r) { r = true; };
    grid->OnGetPicklist = [](TMyCustomGrid *, int, int, std::vector<std::string> &items) {
        items = {"100", "10", "1000"};
    };
    type("1");
    editor()->SetText("1000");
    // Alt+Down opens the list of the open editor.
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(grid->EditorListVisible());
    editor()->setCursorPosition(4);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(editor()->cursorPosition(), 3);
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor()->cursorPosition(), 4);
    // Adding Shift still moves the caret one place and selects nothing.
    EXPECT_FALSE(editor()->hasSelectedText());
}

TEST_F(RoseEdit, ToggleEditorListOpensAndTakesTheSelectedItem)
{
    grid->OnGetEditStyle = [](TMyCustomGrid *, int, int, TInplaceEditStyle &s) { s = iePickList; };
    grid->OnGetPicklist = [](TMyCustomGrid *, int, int, std::vector<std::string> &items) {
        items = {"apple", big5("pear")};
    };
    type("p");
    ASSERT_TRUE(editor()->isVisible());
    // Toggling opens the list with the item that begins with "p" selected, and focus stays in the
    // editor.
    grid->ToggleEditorList();
    EXPECT_TRUE(grid->EditorListVisible());
    EXPECT_EQ(editor()->PickList()->currentRow(), 1); // the item beginning with the text
    EXPECT_EQ(QApplication::focusWidget(), editor());
    // Toggling again closes the list and takes the selected item as the text.
    grid->ToggleEditorList();
    EXPECT_FALSE(grid->EditorListVisible());
    EXPECT_EQ(editor()->text(), "pear");

    // Closing accepting with nothing selected keeps the text.
    editor()->SetText("zz");
    grid->ToggleEditorList();
    editor()->PickList()->setCurrentRow(-1);
    grid->ToggleEditorList();
    EXPECT_EQ(editor()->text(), "zz");
}

// The list is as wide as its longest item, however narrow the cell: a
// counterparty's whole name shows, with no sideways scroll bar, beside the
// scroll bar of a list longer than it shows.
TEST_F(RoseEdit, APickListIsAsWideAsItsLongestItem)
{
    grid->OnGetEditStyle = [](TMyCustomGrid *, int, int, TInplaceEditStyle &s) { s = iePickList; };
    grid->OnGetPicklist = [](TMyCustomGrid *, int, int, std::vector<std::string> &items) {
        items = {big5("**** - 全市場"), big5("0001 - 台灣第一銀行"), "0002"};
        // Pads the list to 12 items, so it is longer than it shows and has its vertical scroll
        // bar.
        while (items.size() < 12)
            items.push_back("9" + std::to_string(items.size()));
    };
    // A 40-wide column is far narrower than the longest item.
    grid->SetColWidths(1, 40);
    grid->GotoCell(1, 1);
    type("0");
    ASSERT_TRUE(editor()->isVisible());
    grid->ToggleEditorList();
    ASSERT_TRUE(grid->EditorListVisible());
    QListWidget *list = editor()->PickList();
    // Lets the opened list lay out before its widths are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    EXPECT_GE(list->viewport()->width(),
              list->fontMetrics().horizontalAdvance(QString::fromUtf8("0001 - 台灣第一銀行")));
}

TEST_F(RoseEdit, TabWalksToTheNextStopAndWrapsOrStops)
{
    grid->SetOptions(grid->Options() | goTabs);
    grid->SetCol(4);
    grid->SetRow(4);
    // From the last cell Tab wraps to the first non-fixed cell, and Backtab wraps back.
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 4);

    // With lc_stop, Tab stays on the last cell.
    grid->SetAfterLastCellTab(lc_stop);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 4);

    // No tab stop anywhere and a growing walk: one pass, then the start cell.
    grid->SetAfterLastCellTab(lc_newcolrow);
    // Clears the tab stop of every column, fixed ones included.
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetTabStops(c, false);
    grid->SetCol(2);
    grid->SetRow(2);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(RoseEdit, GotoCellSelectsOnlyThatCell)
{
    grid->SetRowCount(40);
    // GotoCell moves to the cell, selects only it, and scrolls so that row 30 of 40 is in view.
    grid->GotoCell(2, 30);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 30);
    const TGridRect s = grid->Selection();
    EXPECT_EQ(s, (TGridRect{2, 30, 2, 30}));
    EXPECT_GE(30, grid->TopRow());
    EXPECT_LT(30, grid->TopRow() + grid->VisibleRowCount());
}

TEST(NextCellWalk, EveryDirectionWrapsAndEnds)
{
    // Four columns and four rows with one fixed of each, so the non-fixed cells run from 1 to 3.
    const TGridExtent g{4, 4, 1, 1};
    struct Case {
        T_nextcell dir;
        // The start cell and the expected next cell; −1, −1 marks the end of the walk.
        int c, r, ec, er;
    } cases[] = {
        {nc_rightdown, 3, 1, 1, 2}, {nc_rightdown, 3, 3, -1, -1}, {nc_downright, 1, 3, 2, 1},
        {nc_leftdown, 1, 1, 3, 2},  {nc_downleft, 2, 3, 1, 1},    {nc_downleft, 1, 3, -1, -1},
        {nc_leftup, 1, 2, 3, 1},    {nc_upleft, 2, 1, 1, 3},      {nc_rightup, 3, 2, 1, 1},
        {nc_upright, 3, 1, -1, -1},
    };
    for (const Case &k : cases) {
        int c = k.c, r = k.r;
        // Right-then-down from (3, 1) wraps to (1, 2), and from the last cell (3, 3) the walk
        // ends.
        NextCellStep(k.dir, g, c, r);
        EXPECT_EQ(c, k.ec) << k.dir;
        EXPECT_EQ(r, k.er) << k.dir;
        // Directions pair up as opposites, so applying OppositeDirection twice gives back the
        // direction.
        EXPECT_EQ(OppositeDirection(OppositeDirection(k.dir)), k.dir);
    }
    int c = 0, r = 0;
    // An up-left walk starts from the bottom-right non-fixed cell.
    FirstCellOfWalk(nc_upleft, g, c, r);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 3);
}

TEST(RoseWalk, ExitAfterTheLastCellMovesTheFocusToTheNextControl)
{
    QWidget form;
    auto *grid = new TRoseColoredGrid(&form);
    auto *next = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    int c = grid->ColCount() - 1, r = grid->RowCount() - 1;
    // With lc_exit, the last cell ends the walk and hands focus to the next widget in the form.
    grid->NextCell(nc_rightdown, lc_exit, c, r);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(next->hasFocus());
}

} // namespace
