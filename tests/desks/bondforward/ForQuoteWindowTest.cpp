// The bond forward quote window on the offscreen platform: its caption and
// unit, its two title rows over the four tenors, keys typed into its grid
// (the two-step entry, a duplicate row, zero, no click away mid-entry), the
// tenor buttons with the visibility menu, the caption that flashes while a
// reply is awaited, the stored rows and the close rule.
#include "CaptionGlyphs.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "QuoteWindowFixture.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "components/controls/Widget.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "desks/bondforward/TfrmForQuote.h"
#include "platform/Clock.h"
#include "platform/widgets/FormPlacement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class ForQuoteWindowTest : public QuoteWindowFixture<TfrmForQuote>
{
  protected:
    TWidget *button(const char *name) const
    {
        return window->findChild<TWidget *>(QString::fromLatin1(name));
    }
    void click(int c, int r)
    {
        const TRect rc = grid()->CellRect(c, r);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          QPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
        settle();
    }
    // Row 2 keyed to a bond and a counterparty, without quotes.
    void keyedRow(const char *bond = "A140101", const char *party = "全市場")
    {
        QuoteWindowEngine &e = window->engine();
        e.model().cell(0, 2).text = bond;
        e.model().cell(1, 2).text = big5(party);
        e.model().row(2).partyKnown = true;
        e.model().row(2).members = window->engine().partyByName(big5(party))->members;
        e.model().setRowKey(e.model().rowKey(2), 2);
        for (const QuoteSide &s : window->profile().sides)
            e.model().cell(s.quantityColumn, 2).text = "1";
        e.changed();
    }
    // A live quote on a side of row 2.
    void liveQuote(int side, const char *ticket, const char *rate, const char *qty)
    {
        QuoteWindowEngine &e = window->engine();
        const QuoteSide &s = window->profile().sides[size_t(side)];
        e.model().cell(s.rateColumn, 2).text = rate;
        e.model().cell(s.quantityColumn, 2).text = qty;
        e.model().side(2, side).ticket = ticket;
        e.model().side(2, side).savedRate = rate;
        e.model().side(2, side).savedQty = qty;
        e.model().indexTicket(ticket, 2, side);
        e.changed();
    }
    void menuShow(int col, bool on)
    {
        QAction *a = window->visibilityItems[size_t(col)];
        a->setChecked(on);
        window->PopupMenuItemClick(a);
        settle();
    }
    std::string reply(const std::string &seq, const std::string &qty,
                      const std::string &error = "0000") const
    {
        return "3020" + window->deskFrame().FormID() + "101200" + error + seq + qty;
    }
};

TEST_F(ForQuoteWindowTest, CaptionUnitAndTheFourTenors)
{
    const QString caption = QString::fromUtf8("債券遠期 - 報價輸入    【單位︰5000萬元】");
    EXPECT_EQ(window->Caption(), caption);
    EXPECT_EQ(window->toolTip(), caption); // kept in the Hint at the first show
    EXPECT_EQ(window->lunit->text(), QString::fromUtf8(" 單位︰5000萬元"));
    EXPECT_TRUE(window->lunit->isVisibleTo(window));
    // No rate index bar: the window quotes bonds.
    EXPECT_EQ(window->UP_Panel, nullptr);
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("FutherContentLbl")), nullptr);
    EXPECT_EQ(window->pnlFunction->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xBD));
    EXPECT_EQ(window->Tag(), 301);
    // The system menu alone among the frame's border icons.
    EXPECT_FALSE(window->frame()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->frame()->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(grid()->ColCount(), 26);
    EXPECT_EQ(grid()->FixedRows(), 2);
    EXPECT_EQ(grid()->RowCount(), 3);
    struct Block {
        int first, last;
        const char *title;
        unsigned colour;
    } blocks[] = {{0, 1, "", 0},
                  {2, 7, "1週", 0x00BBFFFF},
                  {8, 13, "2週", 0x00FFFFB7},
                  {14, 19, "3週", 0x00B0FFD8},
                  {20, 25, "4週", 0x00BFDFFF}};
    const char *titles[] = {"隱名", "量", "買", "賣", "量", "隱名"};
    const int widths[] = {38, 20, 58, 58, 20, 38};
    for (const Block &b : blocks)
        for (int c = b.first; c <= b.last; ++c) {
            EXPECT_EQ(grid()->CellProps(c, 0).MergeFirstCol, b.first) << c;
            EXPECT_EQ(grid()->CellProps(c, 0).MergeLastCol, b.last) << c;
            EXPECT_EQ(cell(b.first, 0), big5(b.title)) << c;
            if (b.first < 2)
                continue;
            EXPECT_EQ(cell(c, 1), big5(titles[c - b.first])) << c;
            EXPECT_EQ(grid()->ColWidths(c), widths[c - b.first]) << c;
            for (int r : {1, 2})
                EXPECT_EQ(unsigned(grid()->CellBrush(c, r).Color()), b.colour) << c << " " << r;
        }
    EXPECT_EQ(cell(0, 1), big5("債券代號"));
    EXPECT_EQ(cell(1, 1), big5("報價對象"));
    // Their titles in the grid's fixed colour.
    for (int c : {0, 1})
        for (int r : {0, 1})
            EXPECT_EQ(unsigned(grid()->CellBrush(c, r).Color()), 0x00E6E6FFu) << c << " " << r;
    const std::pair<int, unsigned> focus[] = {
        {0, 0x00FF92C8}, {1, 0x00FF92C8}, {4, 0x00B0FFB0}, {13, 0x00B0FFB0}, {22, 0x00B0FFB0}};
    for (const auto &[col, colour] : focus) {
        TColor begin = 0, end = 0;
        grid()->OnFocusCellColor(grid(), col, 2, begin, end);
        EXPECT_EQ(unsigned(begin), colour) << col;
    }
    // The tenor buttons offer to hide their tenors; the stored layout's
    // columns, all shown, gave them their hints as the menu does.
    const char *buttons[] = {"wdg01", "wdg02", "wdg03", "wdg04"};
    for (int t = 0; t < 4; ++t) {
        ASSERT_TRUE(button(buttons[t])) << buttons[t];
        EXPECT_FALSE(button(buttons[t])->Down()) << buttons[t];
        EXPECT_EQ(button(buttons[t])->Hint(),
                  QString::fromUtf8("隱藏") + QString::number(t + 1) + QString::fromUtf8("週"));
    }
    // Each draws its tenor's digit.
    EXPECT_EQ(captionGlyphs(*window), (std::vector<std::string>{"wdg01 text 1", "wdg02 text 2",
                                                                "wdg03 text 3", "wdg04 text 4"}));
}

// In an area narrower than its columns (a 1024 x 768 screen) the window is
// as wide as the area, never wider, and its grid scrolls: the arrow keys
// and the scroll bar bring every column into view, a click there takes it,
// and a row added below keeps the window and its close button in the area.
TEST_F(ForQuoteWindowTest, NarrowerThanItsColumnsItScrolls)
{
    QWidget *f = window->frame();
    const QWidget *view = area.viewport();
    auto insideTheArea = [&] {
        EXPECT_GE(f->x(), 0);
        EXPECT_LE(f->x() + f->width(), view->width());
        EXPECT_EQ(window->width(), window->room().width());
        EXPECT_EQ(f->contentsRect().width(), window->width());
    };
    auto shown = [&](int col, int row) {
        const TRect rc = grid()->CellRect(col, row);
        return rc.Right > rc.Left && rc.Left >= 0 && rc.Right <= grid()->viewport()->width();
    };
    insideTheArea();
    ASSERT_TRUE(grid()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(shown(25, 2));

    keyedRow();
    grid()->GotoCell(0, 2);
    for (int i = 0; i < 25; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(grid()->Col(), 25);
    EXPECT_TRUE(shown(25, 2));
    for (int i = 0; i < 25; ++i)
        key(Qt::Key_Left);
    EXPECT_EQ(grid()->Col(), 0);
    EXPECT_TRUE(shown(0, 2));
    EXPECT_FALSE(shown(25, 2));

    grid()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    ASSERT_TRUE(shown(24, 2));
    click(24, 2);
    EXPECT_EQ(grid()->Col(), 24);
    EXPECT_EQ(grid()->Row(), 2);

    key(Qt::Key_Down);
    ASSERT_EQ(grid()->RowCount(), 4);
    insideTheArea();
    EXPECT_TRUE(main.records().empty());
}

// The visibility menu: the counterparty, the six items of each tenor with a
// separator between the tenors, and the function panel.
TEST_F(ForQuoteWindowTest, TheVisibilityMenu)
{
    QStringList items;
    for (QAction *a : window->pmVisibility->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QString expected = QString::fromUtf8("報價對象|-");
    for (int t = 1; t <= 4; ++t) {
        const QString w = QString::number(t) + QString::fromUtf8("週");
        expected += "|" + w + QString::fromUtf8("買進隱名|") + w + QString::fromUtf8("買進量|") +
                    w + QString::fromUtf8("買進價|") + w + QString::fromUtf8("賣出價|") + w +
                    QString::fromUtf8("賣出量|") + w + QString::fromUtf8("賣出隱名|-");
    }
    expected += QString::fromUtf8("|功能按鈕");
    EXPECT_EQ(items, expected.split('|'));
}

// Bond and counterparty typed, then a quantity: the editor moves on to the
// yield of the same side, and the yield sends the quote.
TEST_F(ForQuoteWindowTest, QuantityThenYield)
{
    grid()->GotoCell(0, 2);
    type("A140101");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(0, 2), "A140101");
    ASSERT_EQ(grid()->Col(), 1);
    type("*");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 2), big5("三家"));
    for (const QuoteSide &s : window->profile().sides)
        EXPECT_EQ(cell(s.quantityColumn, 2), "1") << s.typeName;
    ASSERT_EQ(grid()->Col(), 3); // the first quote column
    type("5");
    key(Qt::Key_Return);
    EXPECT_TRUE(main.records().empty());
    ASSERT_EQ(grid()->Col(), 4); // on to the 1-week buy yield
    EXPECT_TRUE(grid()->Editing());
    type("1.65");
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(),
              "3001" + window->deskFrame().FormID() +
                  "1011120000N00001Q0001A14010101B005001.6500Y005003000100020004");
    EXPECT_EQ(cell(4, 2), "1.6500");
    EXPECT_FALSE(grid()->HasOption(goEditing));
    SendMessage(window->Handle(), WM_DISPATCHDATA, 240, reply("00001", "005"));
    settle();
    EXPECT_TRUE(grid()->HasOption(goEditing));
    EXPECT_EQ(window->engine().model().side(2, 0).ticket, "Q0001");
    EXPECT_EQ(cell(3, 2), "5");
}

// A yield typed alone goes with the quantity 1; a 0 puts the saved yield back
// and sends nothing.
TEST_F(ForQuoteWindowTest, AYieldAloneAndZero)
{
    struct Case {
        const char *what;
        int col;
        bool quoted; // the side holds a live quote of 1.2000
        const char *typed;
        const char *sent; // the record from position 41 on (tenor to range); null: none
        const char *shown;
    } cases[] = {
        {"a 2-week sell yield alone", 11, false, "1.2", "02S001001.2000Y005", "1.2000"},
        {"0 on a quote", 10, true, "0", nullptr, "1.2000"},
        {"0 without a quote", 16, false, "0", nullptr, ""},
    };
    for (const Case &c : cases) {
        closeWindow();
        main.clear();
        openWindow();
        keyedRow();
        const int side = window->profile().sideOf(c.col);
        if (c.quoted)
            liveQuote(side, "Q0009", "1.2000", "3");
        grid()->GotoCell(c.col, 2);
        type(c.typed);
        key(Qt::Key_Return);
        if (c.sent) {
            ASSERT_EQ(main.records().size(), 1u) << c.what;
            EXPECT_EQ(main.lastRecord().substr(40, 18), c.sent) << c.what;
        } else {
            EXPECT_TRUE(main.records().empty()) << c.what;
        }
        EXPECT_EQ(cell(c.col, 2), c.shown) << c.what;
    }
}

// During the two-step entry a click on another cell is refused; after Esc
// the dealer may go where he likes.
TEST_F(ForQuoteWindowTest, NoClickAwayMidEntry)
{
    keyedRow();
    grid()->GotoCell(9, 2); // the 2-week buy quantity
    type("3");
    key(Qt::Key_Return);
    ASSERT_EQ(grid()->Col(), 10);
    ASSERT_TRUE(grid()->Editing());
    click(17, 2);
    EXPECT_EQ(grid()->Col(), 10);
    key(Qt::Key_Escape);
    click(17, 2);
    EXPECT_EQ(grid()->Col(), 17);
    EXPECT_TRUE(main.records().empty());
}

// A second row typed with the bond and counterparty of the first goes; the
// first becomes current.
TEST_F(ForQuoteWindowTest, ADuplicatePairIsDropped)
{
    keyedRow("A140101", "三家");
    grid()->GotoCell(0, 2);
    key(Qt::Key_Down); // on the last row: a new one
    ASSERT_EQ(grid()->RowCount(), 4);
    ASSERT_EQ(grid()->Row(), 3);
    ASSERT_EQ(grid()->Col(), 0);
    type("A140101");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    type("*");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(grid()->RowCount(), 3);
    EXPECT_EQ(grid()->Row(), 2);
    EXPECT_EQ(cell(0, 2), "A140101");
    EXPECT_EQ(cell(1, 2), big5("三家"));
}

// The keys of a keyed row, each from the same start.
TEST_F(ForQuoteWindowTest, KeysOfTheGrid)
{
    struct Case {
        int col;
        const char *typed;
        Qt::Key key;
        int colAfter;
        char shown; // the 3-week sell's anonymity after the key
        bool editing;
        const char *text; // the cell after the key
    } cases[] = {
        {19, nullptr, Qt::Key_Return, 17, 'Y', false, ""}, // on to the side's yield
        {19, nullptr, Qt::Key_Space, 19, 'N', false, ""},  // the flag toggled
        {17, "1", Qt::Key_E, 17, 'Y', true, "1"},          // "E" swallowed in a yield
        {18, "2", Qt::Key_E, 18, 'Y', true, "2"},          // and in a quantity
    };
    QuoteWindowEngine &e = window->engine();
    for (const Case &c : cases) {
        keyedRow();
        e.model().side(2, 5).shown = 'Y';
        e.changed();
        grid()->GotoCell(c.col, 2);
        if (c.typed)
            type(c.typed);
        key(c.key);
        EXPECT_EQ(grid()->Col(), c.colAfter) << c.col;
        EXPECT_EQ(e.model().side(2, 5).shown, c.shown) << c.col;
        EXPECT_EQ(grid()->Editing(), c.editing) << c.col;
        if (c.editing) {
            EXPECT_EQ(cell(c.col, 2), c.text) << c.col;
        }
        if (grid()->Editing())
            key(Qt::Key_Escape);
    }
    EXPECT_TRUE(main.records().empty());
}

// wdg01 follows the menu: down once the six 1-week items are unticked, up
// again once all six are shown; a click hides or shows the whole tenor.
TEST_F(ForQuoteWindowTest, TheFirstTenorsButton)
{
    TWidget *wdg01 = button("wdg01");
    ASSERT_TRUE(wdg01);
    const auto clickButton = [&] {
        QTest::mouseClick(wdg01->captionWindow(), Qt::LeftButton, {}, wdg01->ButtonRect().center());
        settle();
    };
    struct Case {
        const char *what;
        std::function<void()> act;
        bool shown; // the six 1-week columns
        bool down;
        const char *hint;
    };
    const std::vector<Case> cases = {
        {"the six 1-week items unticked",
         [&] {
             for (int c = 2; c <= 7; ++c)
                 menuShow(c, false);
         },
         false, true, "顯示1週"},
        {"clicked", clickButton, true, false, "隱藏1週報價"},
        {"clicked again", clickButton, false, true, "顯示1週報價"},
        {"the six shown through the menu",
         [&] {
             for (int c = 2; c <= 7; ++c)
                 menuShow(c, true);
         },
         true, false, "隱藏1週"},
        {"one hidden and shown again",
         [&] {
             menuShow(4, false);
             menuShow(4, true);
         },
         true, false, "隱藏1週"},
    };
    for (const Case &c : cases) {
        c.act();
        for (int col = 2; col <= 7; ++col) {
            EXPECT_EQ(grid()->ColWidths(col) != -1, c.shown) << c.what << " " << col;
            EXPECT_EQ(window->visibilityItems[size_t(col)]->isChecked(), c.shown)
                << c.what << " " << col;
        }
        EXPECT_EQ(wdg01->Down(), c.down) << c.what;
        EXPECT_EQ(wdg01->Hint(), QString::fromUtf8(c.hint)) << c.what;
        EXPECT_FALSE(button("wdg02")->Down()) << c.what;
    }
}

// While a reply is awaited the caption bar flashes, every other tick in
// inverted colours; the reply ends it with the window's own colours.
TEST_F(ForQuoteWindowTest, TheWaitFlashesTheCaption)
{
    keyedRow();
    QWidget *f = window->frame();
    const QColor own = f->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inverted(255 - own.red(), 255 - own.green(), 255 - own.blue());
    grid()->GotoCell(4, 2);
    type("1.3");
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    Timer &flash = window->engine().requests().waitingTimer();
    EXPECT_EQ(flash.Interval(), 300);
    flash.trigger();
    EXPECT_EQ(f->palette().color(QPalette::Active, QPalette::Highlight), inverted);
    flash.trigger();
    EXPECT_EQ(f->palette().color(QPalette::Active, QPalette::Highlight), own);
    flash.trigger();
    SendMessage(window->Handle(), WM_DISPATCHDATA, 240, reply("00001", "001"));
    settle();
    EXPECT_EQ(f->palette().color(QPalette::Active, QPalette::Highlight), own);
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券遠期 - 報價輸入    【單位︰5000萬元】"));
}

// A 0048 reply ends the flash on whatever tick it reached: the question
// stands over the caption in the window's own colours.
TEST_F(ForQuoteWindowTest, The0048QuestionFindsTheCaptionInItsOwnColours)
{
    keyedRow();
    QWidget *f = window->frame();
    auto highlight = [f] { return f->palette().color(QPalette::Active, QPalette::Highlight); };
    const QColor own = highlight();
    grid()->GotoCell(4, 2);
    type("1.3");
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    window->engine().requests().waitingTimer().trigger();
    ASSERT_NE(highlight(), own); // the inverted tick
    QColor underTheBox;
    boxes.onShow([&](const MessageBoxRequest &) { underTheBox = highlight(); });
    boxes.answer(mrNo);
    SendMessage(window->Handle(), WM_DISPATCHDATA, 240, reply("00001", "000", "0048"));
    settle();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(underTheBox, own);
    EXPECT_EQ(highlight(), own);
}

// The stored rows come back: a row per known bond and group, the flags (a
// missing one named), the hidden 2-week tenor with wdg02 down, the function
// panel hidden; closing writes them back.
TEST_F(ForQuoteWindowTest, StoredRowsComeBack)
{
    closeWindow();
    writeFileBytes(env.groupIni(), big5("[For_Last_Quotation]\r\nRowCount=3\r\n"
                                        "Row2=全市場,A140102,Y,N,Y,Y,Y,Y,Y\r\n"
                                        "Row3=全市場,Z999999,Y,Y,Y,Y,Y,Y,Y,Y\r\n"
                                        "Row4=三家,B07061\r\n"
                                        "Visibility=T,T,T,T,T,T,T,T,F,F,F,F,F,F\r\n"
                                        "FunctionPanel=F\r\n"));
    openWindow();
    ASSERT_EQ(grid()->RowCount(), 4);
    EXPECT_EQ(cell(0, 2), "A140102");
    EXPECT_EQ(cell(1, 2), big5("全市場"));
    EXPECT_EQ(cell(0, 3), "B07061");
    const QuoteGridModel &m = window->engine().model();
    EXPECT_EQ(m.side(2, 1).shown, 'N');
    EXPECT_EQ(m.side(2, 7).shown, 'N'); // missing: named
    EXPECT_EQ(m.side(3, 0).shown, 'N');
    for (int c = 8; c <= 13; ++c)
        EXPECT_EQ(grid()->ColWidths(c), -1) << c;
    EXPECT_TRUE(button("wdg02")->Down());
    EXPECT_FALSE(window->pnlFunction->isVisibleTo(window));
    EXPECT_EQ(grid()->Row(), 2);
    EXPECT_EQ(grid()->Col(), 3);
    closeWindow();
    const std::string ini = readFileBytes(env.groupIni());
    EXPECT_NE(ini.find(big5("Row2=全市場,A140102,Y,N,Y,Y,Y,Y,Y,N")), std::string::npos);
    EXPECT_NE(ini.find(big5("Row3=三家,B07061,N,N,N,N,N,N,N,N")), std::string::npos);
    EXPECT_NE(ini.find("RowCount=2"), std::string::npos);
    EXPECT_NE(ini.find("Visibility=T,T,T,T,T,T,T,T,F,F,F,F,F,F,T,T,T,T,T,T,T,T,T,T,T,T"),
              std::string::npos);
    EXPECT_NE(ini.find("FunctionPanel=F"), std::string::npos);
}

// Closing while the window holds live quotes only minimises it; closing the
// minimised window restores it; after PrepareClose it goes with its notice.
TEST_F(ForQuoteWindowTest, ClosingMinimisesWhileItHoldsQuotes)
{
    keyedRow();
    liveQuote(0, "Q0001", "1.5000", "1");
    window->frame()->close();
    settle();
    EXPECT_EQ(window->WindowState(), Form::State::Minimized);
    EXPECT_TRUE(window->registered());
    window->Close();
    settle();
    EXPECT_EQ(window->WindowState(), Form::State::Normal);
    const WindowHandle handle = window->Handle();
    window->PrepareClose();
    window->Close();
    EXPECT_FALSE(window->registered());
    const auto closes = main.texts(WM_CHILDREQUEST, 310);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], "301," + std::to_string(handle));
    window = nullptr;
}

} // namespace
