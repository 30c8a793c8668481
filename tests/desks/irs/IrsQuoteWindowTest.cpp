// The IRS quote window on the offscreen platform: its two title rows and
// fourteen columns, keys typed into its grid, its set buttons in the caption
// bar with the visibility menu, and what differs from the FRA window.
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "QuoteWindowFixture.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "desks/irs/TfrmIrsQuote.h"
#include "platform/Clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class IrsQuoteWindowTest : public QuoteWindowFixture<TfrmIrsQuote>
{
  protected:
    void prepare(TfrmIrsQuote &w) override
    {
        w.FutherContentLbl->setText("Taibor");
        w.setToolTip(QString::fromUtf8("利率交換(Taibor) - 報價輸入"));
    }
    TWidget *button(const char *name) const
    {
        return window->findChild<TWidget *>(QString::fromLatin1(name));
    }
    // Row 2 keyed to tenor 05 and the whole market, without quotes.
    void keyedRow()
    {
        QuoteWindowEngine &e = window->engine();
        e.model().cell(0, 2).text = "05";
        e.model().cell(1, 2).text = big5("全市場");
        e.model().row(2).partyKnown = true;
        e.model().row(2).members = {"A"};
        e.model().setRowKey(e.model().rowKey(2), 2);
        for (int c : {3, 6, 9, 12})
            e.model().cell(c, 2).text = "1";
        e.changed();
    }
    // Shows or hides a column through its visibility menu item.
    void menuShow(int col, bool on)
    {
        QAction *a = window->visibilityItems[size_t(col)];
        a->setChecked(on);
        window->PopupMenuItemClick(a);
    }
};

TEST_F(IrsQuoteWindowTest, TwoTitleRowsAndFourteenColumns)
{
    EXPECT_EQ(grid()->ColCount(), 14);
    EXPECT_EQ(grid()->FixedRows(), 2);
    EXPECT_EQ(grid()->RowCount(), 3);
    // Row 0: the blank cell over tenor and counterparty, and the two sets.
    const std::tuple<int, int, const char *> merged[] = {{0, 1, ""}, {2, 7, "3億"}, {8, 13, "5億"}};
    for (const auto &[first, last, title] : merged)
        for (int c = first; c <= last; ++c) {
            EXPECT_EQ(grid()->CellProps(c, 0).MergeFirstCol, first) << c;
            EXPECT_EQ(grid()->CellProps(c, 0).MergeLastCol, last) << c;
            EXPECT_EQ(cell(first, 0), big5(title)) << c;
        }
    const char *titles[] = {"契約年期", "報價對象", "隱名", "量", "買", "賣", "量",
                            "隱名",     "隱名",     "量",   "買", "賣", "量", "隱名"};
    const int widths[] = {66, 100, 38, 20, 58, 58, 20, 38, 38, 20, 58, 58, 20, 38};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(cell(c, 1), big5(titles[c])) << c;
        EXPECT_EQ(grid()->ColWidths(c), widths[c]) << c;
    }
    EXPECT_FALSE(window->lunit->isVisibleTo(window));
    // The focused cell's gradient starts by the column's set.
    const std::pair<int, unsigned> focus[] = {
        {0, 0x00CECEFF}, {1, 0x00CECEFF}, {4, 0x00DDFFFF}, {7, 0x00DDFFFF}, {10, 0x00FDF9EC}};
    for (const auto &[col, colour] : focus) {
        TColor begin = 0, end = 0;
        grid()->OnFocusCellColor(grid(), col, 2, begin, end);
        EXPECT_EQ(unsigned(begin), colour) << col;
        EXPECT_EQ(unsigned(end), 0x00FFFFFFu) << col;
    }
}

TEST_F(IrsQuoteWindowTest, TypedRowAndRateGiveTheNewQuote)
{
    grid()->GotoCell(0, 2);
    type("05");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(0, 2), "05");
    ASSERT_EQ(grid()->Col(), 1);
    type("*");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), big5("三家"));
    for (int c : {3, 6, 9, 12})
        EXPECT_EQ(cell(c, 2), "1") << c;
    EXPECT_EQ(grid()->Col(), 3);
    grid()->GotoCell(11, 2);
    type("1.65");
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), "2001" + window->deskFrame().FormID() +
                                     "1011120000N00001Q000105S05001001.6500Y00501003000100020004");
    // Input is off while the reply is awaited, the set buttons too.
    EXPECT_FALSE(grid()->HasOption(goEditing));
    EXPECT_FALSE(button("wdg1")->Enabled());
    EXPECT_FALSE(button("wdg5")->Enabled());
    SendMessage(window->Handle(), WM_DISPATCHDATA, 240,
                "2020" + window->deskFrame().FormID() + "1012000000" + "00001" + "001");
    settle();
    EXPECT_TRUE(grid()->HasOption(goEditing));
    EXPECT_TRUE(button("wdg1")->Enabled());
    EXPECT_TRUE(button("wdg5")->Enabled());
    EXPECT_EQ(window->engine().model().side(2, 3).ticket, "Q0001");
}

// A rate typed on each of the four sides goes out in 2001 under its own side
// and quote set (positions 36-38).
TEST_F(IrsQuoteWindowTest, EachSideQuotesInItsOwnSet)
{
    const std::pair<int, const char *> cases[] = {{4, "B03"}, {5, "S03"}, {10, "B05"}, {11, "S05"}};
    for (const auto &[col, sideAndSet] : cases) {
        closeWindow();
        openWindow();
        keyedRow();
        main.clear();
        grid()->GotoCell(col, 2);
        type("1.65");
        key(Qt::Key_Return);
        ASSERT_EQ(main.records().size(), 1u) << col;
        EXPECT_EQ(main.lastRecord().substr(35, 3), sideAndSet) << col;
    }
}

// The keys of a keyed row in the 5億 set, each from the same start.
TEST_F(IrsQuoteWindowTest, KeysOfThe5億Set)
{
    struct Case {
        int col;
        const char *typed;
        Qt::Key key;
        int colAfter;
        char shown; // the 5億 buy side's anonymity after the key
        bool editing;
        const char *text; // the cell after the key
    } cases[] = {
        {8, nullptr, Qt::Key_Return, 10, 'Y', false, ""}, // on to the side's rate
        {8, nullptr, Qt::Key_Space, 8, 'N', false, ""},   // the flag toggled
        {10, "1", Qt::Key_E, 10, 'Y', true, "1"},         // "E" swallowed in a rate
        {12, "2", Qt::Key_E, 12, 'Y', true, "2"},         // and in a quantity
    };
    QuoteWindowEngine &e = window->engine();
    for (const Case &c : cases) {
        keyedRow();
        e.model().side(2, 2).shown = 'Y';
        e.changed();
        grid()->GotoCell(c.col, 2);
        if (c.typed)
            type(c.typed);
        key(c.key);
        EXPECT_EQ(grid()->Col(), c.colAfter) << c.col;
        EXPECT_EQ(e.model().side(2, 2).shown, c.shown) << c.col;
        EXPECT_EQ(grid()->Editing(), c.editing) << c.col;
        if (c.editing) {
            EXPECT_EQ(cell(c.col, 2), c.text) << c.col;
        }
        if (grid()->Editing())
            key(Qt::Key_Escape);
    }
    EXPECT_TRUE(main.records().empty());
}

// A double-click on the top title row toggles nothing; on a data row it
// toggles the current anonymity cell.
TEST_F(IrsQuoteWindowTest, DoubleClickOnTheTopRowDoesNothing)
{
    keyedRow();
    grid()->GotoCell(8, 2);
    const auto centre = [&](int c, int r) {
        const TRect rc = grid()->CellRect(c, r);
        return QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    };
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, centre(8, 0));
    settle();
    EXPECT_EQ(window->engine().model().side(2, 2).shown, 'Y');
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, centre(8, 2));
    settle();
    EXPECT_EQ(window->engine().model().side(2, 2).shown, 'N');
}

// The set buttons in the caption bar: a click hides or shows the whole set,
// the menu's changes move them too.
TEST_F(IrsQuoteWindowTest, SetButtons)
{
    TWidget *wdg1 = button("wdg1");
    TWidget *wdg5 = button("wdg5");
    ASSERT_TRUE(wdg1 && wdg5);
    EXPECT_EQ(wdg1->Glyph(), QLatin1Char('u'));
    EXPECT_EQ(wdg5->Glyph(), QLatin1Char('y'));
    EXPECT_EQ(wdg1->Font().family(), QStringLiteral("Wingdings 2"));
    // All shown at the start: the buttons offer to hide.
    EXPECT_FALSE(wdg5->Down());
    EXPECT_EQ(wdg5->Hint(), QString::fromUtf8("隱藏5億"));
    const int width = window->frame()->width();

    struct Case {
        const char *what;
        std::function<void()> act;
        TWidget *button;
        bool hidden; // the button's set hidden after it
        bool down;
        const char *hint;
    };
    const std::vector<Case> cases = {
        {"wdg5 with the 5億 set shown", [&] { wdg5->Click(); }, wdg5, true, true, "顯示5億報價"},
        {"wdg5 again", [&] { wdg5->Click(); }, wdg5, false, false, "隱藏5億報價"},
        {"the six 3億 columns hidden through the menu",
         [&] {
             for (int c = 2; c <= 7; ++c)
                 menuShow(c, false);
         },
         wdg1, true, true, "顯示3億"},
    };
    for (const Case &c : cases) {
        c.act();
        settle();
        const int first = c.button == wdg5 ? 8 : 2;
        for (int col = first; col < first + 6; ++col) {
            EXPECT_EQ(grid()->ColWidths(col) == -1, c.hidden) << c.what << " " << col;
            EXPECT_EQ(window->visibilityItems[size_t(col)]->isChecked(), !c.hidden)
                << c.what << " " << col;
        }
        EXPECT_EQ(c.button->Down(), c.down) << c.what;
        EXPECT_EQ(c.button->Tag(), c.down ? 1 : 0) << c.what;
        EXPECT_EQ(c.button->Hint(), QString::fromUtf8(c.hint)) << c.what;
    }
    // The frame follows the shown columns: the six 3億 columns and their lines.
    EXPECT_EQ(window->frame()->width(), width - (38 + 20 + 58 + 58 + 20 + 38 + 6));
}

// A set button narrows the window from its left edge: the buttons stay where
// they were, so a second click at the same place shows the set again.
TEST_F(IrsQuoteWindowTest, ASecondClickAtTheSamePlaceShowsTheSetAgain)
{
    QWidget *f = window->frame();
    f->move(100, 20);
    const int right = f->geometry().right();
    for (const char *name : {"wdg5", "wdg1"}) {
        TWidget *b = button(name);
        const int first = b == button("wdg5") ? 8 : 2;
        // The place on the MDI area, taken once.
        const QPoint at = f->mapToParent(b->ButtonRect().center());
        for (const bool hidden : {true, false}) {
            QTest::mouseClick(b->captionWindow(), Qt::LeftButton, {}, f->mapFromParent(at));
            settle();
            EXPECT_EQ(grid()->ColWidths(first) == -1, hidden) << name;
            EXPECT_EQ(f->geometry().right(), right) << name;
            EXPECT_TRUE(b->ButtonRect().contains(f->mapFromParent(at))) << name;
        }
    }
}

// A stored layout with the 5億 set hidden opens with wdg5 down.
TEST_F(IrsQuoteWindowTest, AStoredLayoutWithASetHidden)
{
    closeWindow();
    writeFileBytes(env.groupIni(), big5("[Irs_Last_QUOTATION]\r\nRowCount=1\r\n"
                                        "Row2=全市場,05,Y,N,Y,Y\r\n"
                                        "Visibility=T,T,T,T,T,T,T,T,F,F,F,F,F,F\r\n"
                                        "FunctionPanel=T\r\n"));
    openWindow();
    EXPECT_EQ(cell(0, 2), "05");
    EXPECT_EQ(cell(1, 2), big5("全市場"));
    EXPECT_EQ(window->engine().model().side(2, 1).shown, 'N');
    for (int c = 8; c <= 13; ++c)
        EXPECT_EQ(grid()->ColWidths(c), -1) << c;
    EXPECT_TRUE(button("wdg5")->Down());
    EXPECT_EQ(button("wdg5")->Hint(), QString::fromUtf8("顯示5億"));
    EXPECT_FALSE(button("wdg1")->Down());
    EXPECT_EQ(button("wdg1")->Hint(), QString::fromUtf8("隱藏3億"));
    EXPECT_EQ(grid()->Row(), 2);
    // Written back under the same section, rows from Row2.
    closeWindow();
    const std::string ini = readFileBytes(env.groupIni());
    EXPECT_NE(ini.find(big5("Row2=全市場,05,Y,N,Y,Y")), std::string::npos);
    EXPECT_NE(ini.find("Visibility=T,T,T,T,T,T,T,T,F,F,F,F,F,F"), std::string::npos);
}

// A 3億 set stored hidden opens with wdg1 down; clicked, it shows the set;
// the six 3億 items unticked in the menu hide it again and leave wdg1 down
// offering to show it, which the next click does.
TEST_F(IrsQuoteWindowTest, ASetButtonFollowsTheColumnsItShows)
{
    closeWindow();
    writeFileBytes(env.groupIni(), "[Irs_Last_QUOTATION]\r\nRowCount=0\r\n"
                                   "Visibility=T,T,F,F,F,F,F,F,T,T,T,T,T,T\r\n");
    openWindow();
    TWidget *wdg1 = button("wdg1");
    const auto click = [&] {
        QTest::mouseClick(wdg1->captionWindow(), Qt::LeftButton, {}, wdg1->ButtonRect().center());
        settle();
    };
    const auto expectSet = [&](const char *what, bool shown, const char *hint) {
        for (int c = 2; c <= 7; ++c)
            EXPECT_EQ(grid()->ColWidths(c) != -1, shown) << what << " " << c;
        EXPECT_EQ(wdg1->Down(), !shown) << what;
        EXPECT_EQ(wdg1->Hint(), QString::fromUtf8(hint)) << what;
    };
    expectSet("stored hidden", false, "顯示3億");
    click();
    expectSet("clicked", true, "隱藏3億報價");
    for (int c = 2; c <= 7; ++c)
        window->visibilityItems[size_t(c)]->trigger();
    expectSet("unticked in the menu", false, "顯示3億");
    click();
    expectSet("clicked again", true, "隱藏3億報價");
}

// The visibility menu: thirteen columns and the function panel, separated
// after the counterparty, after the 3億 set and before the panel.
TEST_F(IrsQuoteWindowTest, TheVisibilityMenu)
{
    QStringList items;
    for (QAction *a : window->pmVisibility->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    const QStringList expected =
        QString::fromUtf8("報價對象|-|買進隱名(3億)|買進量(3億)|買進價(3億)|賣出價(3億)|"
                          "賣出量(3億)|賣出隱名(3億)|-|買進隱名(5億)|買進量(5億)|"
                          "買進價(5億)|賣出價(5億)|賣出量(5億)|賣出隱名(5億)|-|功能按鈕")
            .split('|');
    EXPECT_EQ(items, expected);
}

// The window opens as wide as its fourteen columns with their lines, the
// frame around it: every column of both sets can be seen.
TEST_F(IrsQuoteWindowTest, OpensAsWideAsItsColumns)
{
    const int columns = 66 + 100 + 2 * (38 + 20 + 58 + 58 + 20 + 38);
    EXPECT_EQ(window->width(), columns + 14 * grid()->GridLineWidth() + 4);
    EXPECT_EQ(window->frame()->contentsRect().width(), window->width());
}

// Window command 3 widens the window by the width it carries, no more.
TEST_F(IrsQuoteWindowTest, WidenByTheWidthOnly)
{
    const int width = window->frame()->width();
    window->WMQuoteCommand(qcWiden, std::intptr_t(40) << 16);
    EXPECT_EQ(window->frame()->width(), width + 40);
}

} // namespace

namespace
{
// The 3億 set hidden and shown again with its caption-bar button: the window
// grows back, and its two panels are painted across the whole width.
TEST_F(IrsQuoteWindowTest, ThePanelsArePaintedAcrossTheWindowGrownBack)
{
    // The rate index's colours, on the panel and its label, as the main window sets them.
    for (QWidget *w : {window->UP_Panel, static_cast<QWidget *>(window->FutherContentLbl)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(41, 27, 109));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    TWidget *wdg1 = button("wdg1");
    const int fullWidth = window->width();
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(wdg1->captionWindow(), Qt::LeftButton, {}, wdg1->ButtonRect().center());
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    }
    ASSERT_EQ(window->width(), fullWidth);
    // What is on the screen, not what the panels would paint now.
    const QImage shown = area.screen()->grabWindow(area.window()->winId()).toImage();
    for (QWidget *panel : {window->UP_Panel, static_cast<QWidget *>(window->pnlFunction)}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        const QPoint left = panel->mapTo(area.window(), QPoint(1, 1));
        const QRgb colour = shown.pixel(left);
        for (int x = panel->width() / 2; x < panel->width() - 2; x += 6)
            ASSERT_EQ(shown.pixel(left + QPoint(x, 0)), colour) << x;
    }
}
} // namespace
