// The bond option quote window on the offscreen platform: its caption, unit
// and blocks, and keys typed into its grid: the four key lists dropped by
// typing or Down, the strike list of the row's bond, the editor on the
// first empty key cell, Enter and Space on the anonymity cells, "E"
// swallowed.
#include "CaptionGlyphs.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "QuoteWindowFixture.h"
#include "ScriptedMessageBoxes.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "desks/bondoption/TfrmOptQuote.h"
#include "platform/Clock.h"
#include "platform/widgets/FormPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class OptQuoteWindowTest : public QuoteWindowFixture<TfrmOptQuote>
{
  protected:
    // Row 2's keys as given (UTF-8; empty: none), keyed when all four stand.
    void row2(const char *bond, const char *strike = "", const char *week = "",
              const char *party = "")
    {
        QuoteWindowEngine &e = window->engine();
        const char *keys[] = {bond, strike, week, party};
        for (int c = 0; c < 4; ++c)
            e.model().cell(c, 2).text = big5(keys[c]);
        if (*party) {
            e.model().row(2).partyKnown = true;
            e.model().row(2).members = e.partyByName(big5(party))->members;
        }
        if (e.model().keyed(2)) {
            e.model().setRowKey(e.model().rowKey(2), 2);
            for (const QuoteSide &s : window->profile().sides)
                e.model().cell(s.quantityColumn, 2).text = "1";
        }
        for (int s = 0; s < 4; ++s)
            e.model().side(2, s).shown = 'Y';
        e.changed();
    }
    // The items of the open editor's list.
    std::vector<std::string> editorList() const
    {
        std::vector<std::string> items;
        auto *ed = dynamic_cast<TRxInplaceEdit *>(grid()->InplaceEditor());
        if (!ed)
            return items;
        for (QListWidget *l : ed->findChildren<QListWidget *>())
            for (int i = 0; i < l->count(); ++i)
                items.push_back(big5(l->item(i)->text().toStdString().c_str()));
        return items;
    }
};

TEST_F(OptQuoteWindowTest, CaptionUnitAndTheTwoBlocks)
{
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券選擇權 - 報價輸入 【單位︰1億元】"));
    EXPECT_EQ(window->lunit->text(), QString::fromUtf8(" 單位︰1億元"));
    EXPECT_EQ(window->pnlFunction->palette().color(QPalette::Window), QColor(0xEA, 0xFF, 0xEA));
    EXPECT_EQ(window->Tag(), 401);
    EXPECT_EQ(grid()->ColCount(), 16);
    EXPECT_EQ(grid()->FixedRows(), 2);
    EXPECT_EQ(unsigned(grid()->FixedColor()), 0x00E9D2FFu);
    struct Block {
        int first, last;
        const char *title;
        unsigned colour, focus;
    } blocks[] = {{4, 9, "CALL", 0x00BBFFFF, 0x00B0FFB0}, {10, 15, "PUT", 0x00FFFFB7, 0x0000FFFF}};
    const char *titles[] = {"隱名", "量", "買", "賣", "量", "隱名"};
    const int widths[] = {38, 20, 58, 58, 20, 38};
    for (const Block &b : blocks)
        for (int c = b.first; c <= b.last; ++c) {
            EXPECT_EQ(grid()->CellProps(c, 0).MergeFirstCol, b.first) << c;
            EXPECT_EQ(grid()->CellProps(c, 0).MergeLastCol, b.last) << c;
            EXPECT_EQ(cell(b.first, 0), b.title) << c;
            EXPECT_EQ(cell(c, 1), big5(titles[c - b.first])) << c;
            EXPECT_EQ(grid()->ColWidths(c), widths[c - b.first]) << c;
            EXPECT_EQ(unsigned(grid()->CellBrush(c, 2).Color()), b.colour) << c;
            TColor begin = 1, end = 1;
            grid()->OnFocusCellColor(grid(), c, 2, begin, end);
            EXPECT_EQ(unsigned(begin), b.focus) << c;
        }
    EXPECT_EQ(grid()->CellProps(0, 0).MergeLastCol, 3);
    const char *keyTitles[] = {"債券代號", "履約利率", "契約期限", "報價對象"};
    // Bond and counterparty take the key colour; strike and week keep the grid's.
    const unsigned keyFocus[] = {0x00FF92C8, 1, 1, 0x00FF92C8};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cell(c, 1), big5(keyTitles[c])) << c;
        EXPECT_EQ(grid()->ColWidths(c), 66) << c;
        TColor begin = 1, end = 1;
        grid()->OnFocusCellColor(grid(), c, 2, begin, end);
        EXPECT_EQ(unsigned(begin), keyFocus[c]) << c;
        // Their titles in the grid's fixed colour.
        for (int r : {0, 1})
            EXPECT_EQ(unsigned(grid()->CellBrush(c, r).Color()), 0x00E9D2FFu) << c << " " << r;
    }
    // The stored layout's columns, all shown, gave the buttons their hints.
    const std::pair<const char *, const char *> buttons[] = {{"wdgC", "隱藏CALL"},
                                                             {"wdgP", "隱藏PUT"}};
    for (const auto &[name, hint] : buttons) {
        auto *w = window->findChild<TWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->Hint(), QString::fromUtf8(hint)) << name;
    }
    EXPECT_EQ(captionGlyphs(*window), (std::vector<std::string>{"wdgC text C", "wdgP text P"}));
}

// Typing into a key cell opens its editor with its list, and Down drops
// it: the bonds descending, the strikes of the row's bond, the terms, the
// groups.
TEST_F(OptQuoteWindowTest, TypingOrDownDropsEachKeyList)
{
    struct Case {
        int col;
        const char *bond;  // row 2's bond before ("" none)
        const char *typed; // the first key typed
        std::vector<const char *> items;
    } cases[] = {
        {0, "", "A", {"B07061", "A140102", "A140101"}},
        {1, "A140102", "2", {"2.00", "2.25"}},
        {1, "A140101", "1", {"1.40", "1.50", "1.60"}},
        {1, "B07061", "3", {"3.10"}},
        {2, "A140101", "0", {"01週", "02週", "03週", "04週"}},
        {3,
         "A140101",
         "*",
         {"**** - 三家", "**** - 全市場", "**** - 全部", "0002 - 大華證券", "0003 - 永昌票券"}},
    };
    for (const Case &c : cases) {
        closeWindow();
        openWindow();
        row2(c.bond);
        grid()->GotoCell(c.col, 2);
        type(c.typed);
        ASSERT_TRUE(grid()->Editing()) << c.col << " " << c.bond;
        std::vector<std::string> expected;
        for (const char *i : c.items)
            expected.push_back(big5(i));
        EXPECT_EQ(editorList(), expected) << c.col << " " << c.bond;
        if (!grid()->EditorListVisible())
            key(Qt::Key_Down);
        EXPECT_TRUE(grid()->EditorListVisible()) << c.col << " " << c.bond;
    }
}

// A bond chosen in the grid: the editor moves to the strike of that bond's
// list, then to the week, then to the counterparty; the row is then keyed.
TEST_F(OptQuoteWindowTest, TheEditorGoesToTheFirstEmptyKeyCell)
{
    row2("", "", "03週");
    grid()->GotoCell(0, 2);
    type("A140102");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(0, 2), "A140102");
    EXPECT_EQ(cell(2, 2), ""); // the new bond emptied the week
    ASSERT_EQ(grid()->Col(), 1);
    ASSERT_TRUE(grid()->Editing());
    type("2.25");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), "2.25");
    ASSERT_EQ(grid()->Col(), 2);
    type("02");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(2, 2), big5("02週"));
    ASSERT_EQ(grid()->Col(), 3);
    type("*");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_TRUE(window->engine().model().keyed(2));
    EXPECT_EQ(grid()->Col(), 5); // the call buy quantity
    EXPECT_TRUE(main.records().empty());
}

// Enter and Space on the anonymity cells 4, 9, 10 and 15; "E" swallowed in a
// quantity and a volatility.
TEST_F(OptQuoteWindowTest, KeysOnTheQuoteCells)
{
    struct Case {
        int col;
        const char *typed;
        Qt::Key key;
        int colAfter;
        char shown; // the side's anonymity after the key
        bool editing;
        const char *text;
    } cases[] = {
        {4, nullptr, Qt::Key_Space, 4, 'N', false, ""},
        {9, nullptr, Qt::Key_Space, 9, 'N', false, ""},
        {10, nullptr, Qt::Key_Space, 10, 'N', false, ""},
        {15, nullptr, Qt::Key_Space, 15, 'N', false, ""},
        {4, nullptr, Qt::Key_Return, 6, 'Y', false, ""},
        {9, nullptr, Qt::Key_Return, 7, 'Y', false, ""},
        {10, nullptr, Qt::Key_Return, 12, 'Y', false, ""},
        {15, nullptr, Qt::Key_Return, 13, 'Y', false, ""},
        {6, "1", Qt::Key_E, 6, 'Y', true, "1"},
        {14, "2", Qt::Key_E, 14, 'Y', true, "2"},
    };
    for (const Case &c : cases) {
        closeWindow();
        openWindow();
        row2("A140101", "1.50", "01週", "三家");
        const int side = window->profile().sideOf(c.col);
        grid()->GotoCell(c.col, 2);
        if (c.typed)
            type(c.typed);
        key(c.key);
        EXPECT_EQ(grid()->Col(), c.colAfter) << c.col;
        EXPECT_EQ(window->engine().model().side(2, side).shown, c.shown) << c.col;
        EXPECT_EQ(grid()->Editing(), c.editing) << c.col;
        if (c.editing) {
            EXPECT_EQ(cell(c.col, 2), c.text) << c.col;
        }
    }
    EXPECT_TRUE(main.records().empty());
}

} // namespace
