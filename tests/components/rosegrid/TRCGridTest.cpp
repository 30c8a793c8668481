/*
 * Tests the in-place editing and CSV export of two grid builds, TRoseColoredGrid and TRCGrid, by
 * sending real keys and mouse clicks to a shown, active form. The fixture's make() builds either
 * build with editing on and records edit events through RecordEditEvents. It also adds a
 * "validate" entry from OnValidateEdit that holds the grid's current cell at that moment. Tests
 * type into whichever widget has the focus, click cell centres, then call settle() so posted
 * events such as the editor's "cancel" arrive before the recorded sequence is compared.
 */
#include "components/rosegrid/TRCGrid.h"
#include "CsvEncodingScope.h"
#include "RoseEditEvents.h"
#include "ScriptedMessageBoxes.h"
#include "components/rosegrid/GridFormProperties.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korz;

namespace
{

// A form with a coloured grid of either build (5 x 5, one fixed row and
// column, editing on) and a line edit to take the focus away.
class RCGrid : public ::testing::Test
{
  protected:
    // True builds a TRCGrid and false the base TRoseColoredGrid, both owned by the form through
    // their parent. Because ASSERT_TRUE fails inside a void helper, it returns only from make()
    // and not from the calling test.
    void make(bool variant)
    {
        form = std::make_unique<QWidget>();
        grid = variant ? new TRCGrid(form.get()) : new TRoseColoredGrid(form.get());
        other = new QLineEdit(form.get());
        // Placed below the 250-pixel-high grid, so clicks at cell centres always land on the
        // grid's viewport and never on this line edit.
        other->move(0, 260);
        grid->resize(400, 250);
        grid->SetOptions(grid->Options() | goEditing);
        RecordEditEvents(*grid, events);
        // Records both the cell being validated and the grid's Col/Row at that moment. A test can
        // then tell whether validation ran before the current cell moved. The handler always
        // accepts the edit.
        grid->OnValidateEdit = [this](TMyCustomGrid *, int c, int r, bool &ok) {
            events.push_back("validate " + std::to_string(c) + "," + std::to_string(r) + " at " +
                             std::to_string(grid->Col()) + "," + std::to_string(grid->Row()));
            ok = true;
        };
        form->resize(420, 300);
        form->show();
        // The window must be active before the grid can take the focus; without it, key clicks
        // would not reach the grid or its editor.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        grid->setFocus();
    }
    // Midpoint of the cell rectangle. For example, Left 10, Right 74, Top 20 and Bottom 40 give
    // (42, 30).
    QPoint centre(int col, int row) const
    {
        TRect r = grid->CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void type(const char *text)
    {
        // After the first key the in-place editor holds the focus, so later keys go to it. The
        // grid itself is used only when no widget has the focus.
        QWidget *f = QApplication::focusWidget();
        QTest::keyClicks(f ? f : grid, QString::fromUtf8(text));
    }
    void click(int c, int r, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(grid->viewport(), b, Qt::NoModifier, centre(c, r));
    }
    // Delivers only the events posted to the grid, which include the editor's "cancel" that the
    // expected sequences end with.
    void settle() { QCoreApplication::sendPostedEvents(grid); }

    std::unique_ptr<QWidget> form;
    TRoseColoredGrid *grid = nullptr;
    QLineEdit *other = nullptr;
    std::vector<std::string> events;
};

TEST_F(RCGrid, ClickOnAnotherCellValidatesBeforeTheMoveThenTheExtraCancel)
{
    // The first key opens the editor on cell 1,1, the first cell past the fixed row and column.
    // The click must validate while 1,1 is still current, then move the grid; the cancel comes
    // last, only after settle().
    make(true);
    type("7");
    click(2, 2);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "7");
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1", "validate 1,1 at 1,1", "after 1,1",
                                                "cancel 1,1"}));
}

TEST_F(RCGrid, TheFirstBuildDoesNotValidateOnAClick)
{
    // The base build stores the typed text but records nothing past "before", so it neither
    // validates nor ends the edit on a click.
    make(false);
    type("7");
    click(2, 2);
    settle();
    EXPECT_EQ(grid->Cells(1, 1), "7");
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1"}));
}

TEST_F(RCGrid, RightClickOrMouseAfterEditOffLeavesTheEditAlone)
{
    make(true);
    type("7");
    // The press takes the focus to the grid (the editor's cancel follows),
    // but the edit is neither validated nor closed.
    click(3, 3, Qt::RightButton);
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1", "cancel 1,1"}));
    EXPECT_TRUE(grid->RxEditor()->isVisible());
    EXPECT_EQ(grid->Col(), 1);

    events.clear();
    // With MouseAfterEdit off, a left click does not validate. The focus is first given back to
    // the editor so that the click takes it away again.
    static_cast<TRCGrid *>(grid)->SetMouseAfterEdit(false);
    grid->RxEditor()->setFocus();
    click(2, 2);
    settle();
    // No validation; the editor still posts its cancel as it loses the focus.
    EXPECT_EQ(events, (std::vector<std::string>{"cancel 1,1"}));
    EXPECT_EQ(grid->Cells(1, 1), "7");
}

TEST_F(RCGrid, LeavingTheGridValidatesAndTheCancelFollows)
{
    make(true);
    type("5");
    other->setFocus();
    settle();
    EXPECT_EQ(grid->Cells(1, 1), "5");
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1", "validate 1,1 at 1,1", "after 1,1",
                                                "cancel 1,1"}));
}

TEST_F(RCGrid, EndEditWithCancelAndAcceptEdit)
{
    make(true);
    grid->SetCells(1, 1, "old");
    grid->StartEdit();
    grid->RxEditor()->SetText("new");
    // Passing true here discards the typed text and keeps "old"; the cancel shows up only after
    // settle().
    grid->EndEdit(true);
    EXPECT_FALSE(grid->RxEditor()->isVisible());
    EXPECT_EQ(grid->Cells(1, 1), "old");
    settle();
    EXPECT_EQ(events.back(), "cancel 1,1");

    events.clear();
    grid->StartEdit();
    grid->RxEditor()->SetText("new");
    // AcceptEdit stores the text and validates. No "cancel" follows, because the editor still
    // holds the focus.
    grid->AcceptEdit();
    EXPECT_EQ(grid->Cells(1, 1), "new");
    settle();
    EXPECT_EQ(events, (std::vector<std::string>{"before 1,1", "validate 1,1 at 1,1", "after 1,1"}));
}

// A grid that is a window of its own, freed while its editor has the focus:
// the focus the closing window takes from the editor must not reach a grid
// that is half destroyed, and no edit step is left behind.
TEST(RCGridWindow, FreedWhileItsEditorHasTheFocus)
{
    // Each build is its own top-level window here, so destroying it closes the window that holds
    // the editor's focus.
    for (bool variant : {false, true}) {
        SCOPED_TRACE(variant);
        std::vector<std::string> events;
        std::unique_ptr<TRoseColoredGrid> grid(variant ? new TRCGrid : new TRoseColoredGrid);
        grid->resize(400, 200);
        grid->SetOptions(grid->Options() | goEditing);
        RecordEditEvents(*grid, events);
        grid->show();
        QApplication::setActiveWindow(grid.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        QTest::keyClicks(grid.get(), "7");
        QPointer<QWidget> editor = grid->RxEditor();
        ASSERT_TRUE(editor && editor->hasFocus());
        // QPointer becomes null once the editor is deleted along with the grid. Flushing every
        // posted event afterwards makes a late edit event visible in the list.
        grid.reset();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(events, std::vector<std::string>{"before 1,1"});
    }
}

TEST_F(RCGrid, MinusInNumbersOnlyInTheSecondBuild)
{
    for (bool variant : {true, false}) {
        // Each call replaces the previous form, which the unique_ptr deletes. Events are cleared
        // at the end of each pass so the next build starts empty.
        make(variant);
        // A non-zero integer length from this handler is the condition under which only TRCGrid
        // keeps a typed minus sign.
        grid->OnInquireCellEditInfo = [](TMyCustomGrid *, int, int, double &, double &,
                                         unsigned &intLen, unsigned &, unsigned &,
                                         std::string &) { intLen = 3; };
        type("-5");
        EXPECT_EQ(grid->RxEditor()->text(), variant ? "-5" : "5") << variant;
        grid->RxEditor()->SetText("");
        type("-");
        EXPECT_EQ(grid->RxEditor()->text(), variant ? "-" : "") << variant;
        events.clear();
    }
}

TEST_F(RCGrid, SaveToCsvQuotesWhatWouldBreakARow)
{
    make(true);
    grid->SetColCount(3);
    grid->SetRowCount(2);
    grid->SetCells(0, 0, big5("代號"));
    grid->SetCells(1, 0, "a,b");
    grid->SetCells(2, 0, "one\r\nbreak");
    grid->SetCells(0, 1, "two\r\nbreaks\r\nhere");
    grid->SetCells(1, 1, "say \"x\"");
    grid->SetCells(2, 1, "plain");
    QTemporaryDir dir;
    auto *rc = static_cast<TRCGrid *>(grid);
    // Expected output: a comma forces quotes, quotes are doubled, and every row ends in CR LF. As
    // the expected text shows, a cell's first CR LF is dropped and any later one is kept inside
    // quotes.
    const std::string rest =
        ",\"a,b\",onebreak\r\n\"twobreaks\r\nhere\",\"say \"\"x\"\"\",plain\r\n";
    // UTF-8 with a byte-order mark unless the program's ini asks for Big5.
    const struct {
        const char *setting;
        std::string bytes;
    } encodings[] = {
        {"", "\xEF\xBB\xBF" + std::string("代號") + rest},
        {"UTF8", "\xEF\xBB\xBF" + std::string("代號") + rest},
        {"Big5", big5("代號") + rest},
        {"big5", big5("代號") + rest},
    };
    for (const auto &e : encodings) {
        korztest::CsvEncodingScope scope(e.setting);
        rc->SaveToCSV(dir.filePath("board.csv"));
        QFile f(dir.filePath("board.csv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toStdString(), e.bytes) << e.setting;
    }

    // Saving into a directory that does not exist must show exactly one box, with the path after a
    // CR.
    ScriptedMessageBoxes boxes;
    rc->SaveToCSV(dir.filePath("missing/board.csv"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Can't write to file:\r" + dir.filePath("missing/board.csv"));
}

TEST_F(RCGrid, MouseAfterEditIsStored)
{
    make(true);
    auto *rc = static_cast<TRCGrid *>(grid);
    rc->SetMouseAfterEdit(false);
    // The stored form must carry MouseAfterEdit as the word False, and loading it into a fresh
    // TRCGrid must bring the value back.
    const std::string text = GridFormProperties::StoredForm(*rc);
    EXPECT_NE(text.find("MouseAfterEdit = False"), std::string::npos) << text;
    TRCGrid back;
    ASSERT_TRUE(GridFormProperties::LoadStoredForm(back, text));
    EXPECT_FALSE(back.MouseAfterEdit());
}

} // namespace
