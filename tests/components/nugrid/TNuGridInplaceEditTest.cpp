/*
 * Drives TNuGridInplaceEdit, the in-place editor of a shown, focused TNuGrid with goEditing,
 * through simulated keys and mouse clicks. Each test selects a cell with edit(), which turns
 * editor mode on and returns the grid's editor. It then checks how the column's button style, pick
 * list, read-only flag and max length, and the grid's edit mask, shape the editor, its drop-down
 * list and the events it raises. EditMaskFormat is also tested on its own: it turns class-library
 * mask texts into Qt input masks, and edited text into the text handed to the grid.
 */
#include "components/nugrid/TNuGridInplaceEdit.h"
#include "components/nugrid/EditMaskFormat.h"
#include "components/nugrid/TNuGrid.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace korz;

namespace
{

class NuGridEditor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<TNuGrid>();
        grid->resize(420, 200);
        grid->SetOptions(grid->Options() | goEditing);
        grid->show();
        // The window must be active and focused, or the key clicks below would not reach the
        // editor.
        QApplication::setActiveWindow(grid.get());
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    TNuGridInplaceEdit *edit(int col, int row)
    {
        grid->SetCol(col);
        grid->SetRow(row);
        // Editor mode shows the editor on the current cell, and Editor() then returns it.
        grid->SetEditorMode(true);
        return grid->Editor();
    }
    void setList(int col, std::initializer_list<const char *> items)
    {
        std::vector<QString> lines;
        for (const char *i : items)
            lines.push_back(QString::fromLatin1(i));
        grid->Columns().Items(col).SetPickList(&lines);
    }
    std::unique_ptr<TNuGrid> grid;
};

TEST_F(NuGridEditor, StyleFollowsTheColumn)
{
    struct Case {
        const char *name;
        TColumnButtonStyle button;
        std::initializer_list<const char *> list;
        bool readOnly;
        TNuGridInplaceEdit::TEditStyle style;
    };
    // A read-only column, or one with cbsNone, gets a simple editor even when it has a pick list.
    // cbsEllipsis gives an ellipsis editor without one.
    const Case cases[] = {
        {"plain", cbsAuto, {}, false, TNuGridInplaceEdit::esSimple},
        {"pick list", cbsAuto, {"A", "B"}, false, TNuGridInplaceEdit::esPickList},
        {"read-only list", cbsAuto, {""}, true, TNuGridInplaceEdit::esSimple},
        {"ellipsis", cbsEllipsis, {}, false, TNuGridInplaceEdit::esEllipsis},
        {"none", cbsNone, {"A"}, false, TNuGridInplaceEdit::esSimple},
    };
    // Each case edits a different column, cycling 1 to 5, so the previous case's settings do not
    // carry over.
    int col = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetColCount(7);
        TColumn &column = grid->Columns().Items(col);
        column.SetButtonStyle(c.button);
        setList(col, c.list);
        column.SetReadOnly(c.readOnly);
        TNuGridInplaceEdit *e = edit(col, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->EditStyle(), c.style);
        EXPECT_EQ(e->isReadOnly(), c.readOnly);
        col = col % 5 + 1;
    }
}

TEST_F(NuGridEditor, PickListHeightAndLimitToListSearch)
{
    setList(1, {"Apple", "Banana", "Cherry"});
    TNuGridInplaceEdit *e = edit(1, 1);
    ASSERT_EQ(e->EditStyle(), TNuGridInplaceEdit::esPickList);
    e->DropDown();
    ASSERT_TRUE(e->ListVisible());
    // Three items give a height of 3*11+4 = 37.
    EXPECT_EQ(e->PickList()->height(), 3 * 11 + 4);
    e->CloseUp(false);

    std::vector<QString> many;
    for (int i = 0; i < 20; ++i)
        many.push_back(QStringLiteral("item%1").arg(i));
    grid->Columns().Items(2).SetPickList(&many);
    TNuGridInplaceEdit *e2 = edit(2, 1);
    e2->DropDown();
    // Twenty items are capped at the column's default seven drop-down rows: 7*11+4 = 81.
    EXPECT_EQ(e2->PickList()->height(), 7 * 11 + 4);
    e2->CloseUp(false);

    // Typing with LimitToList opens the list; the letter searches it.
    grid->Columns().Items(1).SetLimitToList(true);
    e = edit(1, 2);
    qint64 now = 0;
    // The typed letter opens the list and selects the first item starting with it, instead of
    // being entered as text.
    QTest::keyClick(e, Qt::Key_B);
    ASSERT_TRUE(e->ListVisible());
    // The clock is replaced after the first key, so later search timing comes from now.
    e->PickList()->Clock = [&] { return now; };
    EXPECT_EQ(e->PickList()->currentItem()->text(), QStringLiteral("Banana"));
    EXPECT_TRUE(e->text().isEmpty());
    QTest::keyClick(e, Qt::Key_C); // "bc" matches nothing: stays
    EXPECT_EQ(e->PickList()->currentItem()->text(), QStringLiteral("Banana"));
    // Moving now 2001 past the last key makes the next letter start a new search rather than
    // extend "bc".
    now += 2001; // a pause starts a new search
    QTest::keyClick(e, Qt::Key_C);
    EXPECT_EQ(e->PickList()->currentItem()->text(), QStringLiteral("Cherry"));
    // Return closes the list and writes the chosen item into both the cell and the editor.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(grid->Cells(1, 2), "Cherry");
    EXPECT_EQ(grid->Editor()->text(), QStringLiteral("Cherry"));
}

// The list is as wide as its longest item, its scroll bar beside it when
// not every item shows, whatever the column's width.
TEST_F(NuGridEditor, APickListIsAsWideAsItsLongestItem)
{
    const QString longest = QString::fromUtf8("0001 - 台灣第一銀行");
    for (const int count : {3, 12}) {
        SCOPED_TRACE(count);
        std::vector<QString> items = {QString::fromUtf8("**** - 全市場"), longest};
        // The padding items are short numbers, so the bank name stays the longest item for 3 and
        // 12 items alike. Twelve items exceed the seven visible rows and bring a scroll bar.
        while (int(items.size()) < count)
            items.push_back(QString::number(items.size()));
        // A 40-pixel column is narrower than the longest item, so the list width cannot come from
        // the column.
        grid->SetColWidths(1, 40);
        grid->Columns().Items(1).SetPickList(&items);
        TNuGridInplaceEdit *e = edit(1, 1);
        e->DropDown();
        ASSERT_TRUE(e->ListVisible());
        QListWidget *list = e->PickList();
        // Lets the list lay out before its viewport width is read.
        QCoreApplication::processEvents();
        // The margin is the focus frame's horizontal margin plus one pixel, taken once for each
        // side.
        const int margin =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        EXPECT_GE(list->viewport()->width(),
                  list->fontMetrics().horizontalAdvance(longest) + margin);
        e->CloseUp(false);
    }
}

TEST_F(NuGridEditor, AltDownOpensAndAcceptsAndEscapeDropsTheChoice)
{
    setList(1, {"One", "Two"});
    grid->SetCells(1, 1, "Two");
    TNuGridInplaceEdit *e = edit(1, 1);
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    // Row 1 ("Two") matches the cell's text when the list opens.
    EXPECT_EQ(e->PickList()->currentRow(), 1); // the editor's text
    QTest::keyClick(e, Qt::Key_Up);            // moves in the list
    // A second Alt+Down closes the list and accepts the row Up moved to.
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(grid->Cells(1, 1), "One");
    EXPECT_TRUE(e->Modified()); // closing marks the editor modified

    e = grid->Editor();
    QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(e, Qt::Key_Down);
    // Escape closes the list without taking the row Down moved to, so the cell keeps "One".
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(grid->Cells(1, 1), "One");
    EXPECT_TRUE(e->Modified());
}

TEST_F(NuGridEditor, LengthLimitEllipsisAndReturn)
{
    grid->Columns().Items(1).SetMaxLength(4);
    TNuGridInplaceEdit *e = edit(1, 1);
    // Only the first four typed characters are accepted, and they reach the cell as typed.
    QTest::keyClicks(e, "abcdef");
    EXPECT_EQ(e->text(), QStringLiteral("abcd"));
    EXPECT_EQ(grid->Cells(1, 1), "abcd");

    int buttons = 0;
    int returned = 0;
    grid->OnEditButtonClick = [&](TMyCustomGrid *) { ++buttons; };
    // c*10+r packs column and row, so 21 is column 2, row 1.
    grid->OnCellReturned = [&](QObject *sender, int c, int r) {
        EXPECT_EQ(sender, grid->Editor());
        EXPECT_EQ(c * 10 + r, 21);
        ++returned;
    };
    grid->Columns().Items(2).SetButtonStyle(cbsEllipsis);
    e = edit(2, 1);
    // Ctrl+Return on an ellipsis column counts as a button click and does not raise
    // OnCellReturned.
    QTest::keyClick(e, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(returned, 0);
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(returned, 1);
    // A left click inside ButtonRect also raises OnEditButtonClick.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->ButtonRect().center());
    EXPECT_EQ(buttons, 2);
}

TEST_F(NuGridEditor, CodeWritesReloadTheEditorButItsOwnEditsDoNot)
{
    TNuGridInplaceEdit *e = edit(1, 1);
    QString handed;
    grid->OnSetEditText = [&](TMyCustomGrid *, int, int, const QString &v) { handed = v; };
    QTest::keyClicks(e, "ab");
    EXPECT_EQ(handed, QStringLiteral("ab"));
    // The cursor stays after the typed text, which shows the editor was not reloaded from the
    // cell.
    EXPECT_EQ(e->cursorPosition(), 2); // not reloaded (that would select all)
    // A write from code reloads the editor with the new cell text.
    grid->SetCells(1, 1, "code");
    EXPECT_EQ(grid->Editor()->text(), QStringLiteral("code"));
}

TEST(EditMaskFormat, ClassLibraryMasksInQtNotation)
{
    struct Case {
        const char *mask;
        const char *inputMask; // empty: no mask
        const char *shown;
        const char *handed;
    };
    // The cases show the digit rules 0 and 9 swapping between the two notations, L becoming A, c
    // becoming x, a becoming n and C becoming X. A mask ending in ";0" hands the text back without
    // its literals and with blanks as spaces, so "2026/1_/__" gives "20261   ". With ";1" the
    // literals stay.
    const Case cases[] = {
        {"", "", "abc", "abc"},
        {">", "", "abc", "abc"}, // a case switch alone masks nothing
        {"!99/99/00;1;_", "00/00/99;_", "12/31/26", "12/31/26"},
        {"0000/00/00;0;_", "9999/99/99;_", "2026/1_/__", "20261   "},
        {">LL-000;1; ", ">AA-999; ", "AB-123", "AB-123"},
        {"\\A99", "\\A00;_", "A12", "A12"}, // escaped rule character
        {"<>cc_aa", "!xx nn;_", "ab cd", "ab cd"},
        {"CC:99;0", "XX:00;_", "ab:12", "ab12"},
    };
    for (const Case &c : cases) {
        const EditMaskFormat m(QString::fromLatin1(c.mask));
        EXPECT_EQ(m.InputMask(), QString::fromLatin1(c.inputMask)) << c.mask;
        EXPECT_EQ(m.Text(QString::fromLatin1(c.shown)), QString::fromLatin1(c.handed)) << c.mask;
    }
}

TEST_F(NuGridEditor, EditMaskOfTheGridIsEnforced)
{
    // Only column 1 gets a mask; for other columns the handler leaves mask as it came.
    grid->OnGetEditMask = [](TMyCustomGrid *, int c, int, QString &mask) {
        if (c == 1)
            mask = QStringLiteral("0000/00/00;0;_");
    };
    grid->SetCells(1, 1, "20261214");
    TNuGridInplaceEdit *e = edit(1, 1);
    // The stored digits are shown through the mask, with its slashes.
    EXPECT_EQ(e->displayText(), QStringLiteral("2026/12/14"));
    e->selectAll();
    // The digit positions reject the letters, so only 2, 0, 2, 7, 3, 1 fill the first six slots.
    QTest::keyClicks(e, "2x0y2731");
    EXPECT_EQ(e->displayText(), QStringLiteral("2027/31/__"));
    EXPECT_EQ(grid->Cells(1, 1), "202731  "); // literals dropped, blanks as spaces

    e = edit(2, 1); // no mask in this column
    EXPECT_TRUE(e->inputMask().isEmpty());
    // Without a mask "/" is ordinary text and reaches the cell.
    QTest::keyClicks(e, "x/");
    EXPECT_EQ(grid->Cells(2, 1), "x/");
}

} // namespace
