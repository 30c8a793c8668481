// The FRA quote window on the offscreen platform: keys typed into its grid
// become records, replies and deals show in its cells, the close rule.
#include "DeskTestSupport.h"
#include "FraQuoteRow.h"
#include "LogRecorder.h"
#include "QuoteWindowFixture.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "desks/fra/TfrmFraQuote.h"
#include "platform/Clock.h"
#include "platform/widgets/FormPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

class FraQuoteWindowTest : public QuoteWindowFixture<TfrmFraQuote>
{
  protected:
    FraQuoteWindowTest() { areaWidth = 900; }
    void prepare(TfrmFraQuote &w) override
    {
        w.FutherContentLbl->setText("Taibor");
        w.setToolTip(QString::fromUtf8("遠期利率(Taibor) - 報價輸入"));
    }
};

// Without a stored placement the window opens centred in the main window's
// client area; where the dealer left it, it opens there the next time.
TEST_F(FraQuoteWindowTest, OpensCentredUnlessItHasAPlacement)
{
    const QWidget *f = window->frame();
    EXPECT_EQ(f->geometry().center(), area.viewport()->rect().center());
    window->frame()->move(20, 30);
    const QSize size = f->size();
    closeWindow();
    openWindow();
    EXPECT_EQ(window->frame()->geometry(), QRect(QPoint(20, 30), size));
}

TEST_F(FraQuoteWindowTest, TypedRowAndRateGiveTheNewQuote)
{
    grid()->GotoCell(0, 1);
    type("3");           // the contract's list drops down
    key(Qt::Key_Return); // takes 3x6
    key(Qt::Key_Return); // ends the edit: on to the counterparty
    EXPECT_EQ(cell(0, 1), "3x6");
    ASSERT_EQ(grid()->Col(), 1);
    type("*");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), big5("三家"));
    EXPECT_EQ(cell(3, 1), "1");
    EXPECT_EQ(grid()->Col(), 3); // the first side column
    grid()->GotoCell(4, 1);
    type("1.65");
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), "1001" + window->deskFrame().FormID() +
                                     "1011120000N00001Q00010306B001001.6500Y00501003000100020004");
    EXPECT_EQ(cell(4, 1), "1.650");
    EXPECT_TRUE(grid()->FontCell(4, 1).HasStyle(fsItalic));
    // Input is off while the reply is awaited: keys do nothing.
    EXPECT_FALSE(grid()->HasOption(goEditing));
    EXPECT_FALSE(window->sbDelete->isEnabled());
    type("9");
    EXPECT_EQ(main.records().size(), 1u);
    // The reply through the window's message handler.
    SendMessage(window->Handle(), WM_DISPATCHDATA, 240,
                "1020" + window->deskFrame().FormID() + "1012000000" + "00001" + "001");
    settle();
    EXPECT_TRUE(grid()->HasOption(goEditing));
    EXPECT_FALSE(grid()->FontCell(4, 1).HasStyle(fsItalic));
    EXPECT_EQ(window->engine().model().side(1, 0).ticket, "Q0001");
}

TEST_F(FraQuoteWindowTest, CloseMinimisesWhileItHoldsQuotes)
{
    QuoteWindowEngine &e = window->engine();
    e.model().cell(0, 1).text = "3x6";
    e.model().cell(1, 1).text = big5("全市場");
    e.model().row(1).partyKnown = true;
    e.model().side(1, 0).ticket = "Q0001";
    e.model().indexTicket("Q0001", 1, 0);
    window->frame()->close(); // the title bar's close button
    settle();
    EXPECT_EQ(window->WindowState(), Form::State::Minimized);
    EXPECT_TRUE(window->registered());
    window->Close(); // minimised: back to normal
    settle();
    EXPECT_EQ(window->WindowState(), Form::State::Normal);
    const WindowHandle handle = window->Handle();
    window->setTag(1012); // the main window's tag of the third rate index
    window->PrepareClose();
    window->Close();
    EXPECT_FALSE(window->registered());
    // Its close notice carries its Tag.
    const auto closes = main.texts(WM_CHILDREQUEST, 310);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0], "1012," + std::to_string(handle));
    window = nullptr;
}

TEST_F(FraQuoteWindowTest, DeleteKeysAndTheVisibilityMenu)
{
    QuoteWindowEngine &e = window->engine();
    e.model().cell(0, 1).text = "3x6";
    e.model().cell(1, 1).text = big5("全市場");
    e.model().row(1).partyKnown = true;
    e.model().setRowKey(e.model().rowKey(1), 1);
    e.model().side(1, 1).ticket = "Q0007";
    e.model().side(1, 1).savedRate = "1.700";
    e.model().indexTicket("Q0007", 1, 1);
    e.changed();
    grid()->GotoCell(5, 1);
    key(Qt::Key_Delete);
    window->rxtmButtonTimer(); // the button comes up: clicked
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "1003");
    EXPECT_EQ(main.lastRecord().substr(28), "Q0007");
    // Hiding the buy anonymity column from the menu.
    window->visibilityItems[2]->setChecked(false);
    window->PopupMenuItemClick(window->visibilityItems[2]);
    EXPECT_EQ(grid()->ColWidths(2), -1);
    window->visibilityItems[2]->setChecked(true);
    window->PopupMenuItemClick(window->visibilityItems[2]);
    EXPECT_EQ(grid()->ColWidths(2), 38);
}

// Delete, Shift+Delete and F1 press their buttons also while the cell's
// editor is open; the edit is dropped and the cell keeps the live quote.
TEST_F(FraQuoteWindowTest, ButtonKeysWithTheEditorOpen)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *sent; // the 1003's quote number; null: nothing sent
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "Q0007"},
        {Qt::Key_Delete, Qt::ShiftModifier, "Q0000"},
        {Qt::Key_F1, Qt::NoModifier, nullptr},
        {Qt::Key_Delete, Qt::ControlModifier, nullptr},
    };
    QuoteWindowEngine &e = window->engine();
    e.model().cell(0, 1).text = "3x6";
    e.model().cell(1, 1).text = big5("全市場");
    e.model().row(1).partyKnown = true;
    e.model().setRowKey(e.model().rowKey(1), 1);
    for (const Case &c : cases) {
        e.SetInputEnabled(true);
        e.model().cell(5, 1).text = "1.700";
        e.model().cell(6, 1).text = "2";
        e.model().side(1, 1).ticket = "Q0007";
        e.model().side(1, 1).savedRate = "1.700";
        e.model().side(1, 1).savedQty = "2";
        e.model().indexTicket("Q0007", 1, 1);
        e.changed();
        main.clear();
        grid()->GotoCell(5, 1);
        type("1");
        ASSERT_TRUE(grid()->Editing()) << c.key;
        key(Qt::Key_Backspace);
        ASSERT_TRUE(grid()->Editing());
        window->frame()->resize(window->frame()->width(), 500);
        key(c.key, c.mods);
        window->rxtmButtonTimer(); // the button comes up: clicked
        settle();
        if (c.sent) {
            ASSERT_EQ(main.records().size(), 1u) << c.key << " " << c.mods;
            EXPECT_EQ(main.lastRecord().substr(0, 4), "1003");
            EXPECT_EQ(main.lastRecord().substr(28), c.sent);
        } else {
            EXPECT_TRUE(main.records().empty()) << c.key << " " << c.mods;
        }
        if (c.key == Qt::Key_F1) {
            EXPECT_LT(window->frame()->height(), 500) << "the height is fitted";
        }
        if (c.sent) {
            // The quote is live until the host answers: its cell shows it.
            EXPECT_FALSE(grid()->Editing());
            EXPECT_EQ(cell(5, 1), "1.700") << c.key << " " << c.mods;
        } else if (c.mods == Qt::ControlModifier) {
            EXPECT_TRUE(grid()->Editing()) << "Ctrl+Delete does nothing";
        }
        if (grid()->Editing())
            key(Qt::Key_Escape);
    }
}

// The grid's keys on a keyed row without quotes, each from the same start.
TEST_F(FraQuoteWindowTest, KeysOfTheGrid)
{
    struct Case {
        int col;
        const char *typed; // typed first (opens the editor), or null
        Qt::Key key;
        int rowsAfter;    // RowCount after the key
        int colAfter;     // current column after the key
        char buyShown;    // the buy side's anonymity after the key
        bool editing;     // the editor is open after the key
        const char *rate; // the buy rate cell after the key
    } cases[] = {
        {4, nullptr, Qt::Key_Down, 3, 0, 'Y', false, ""},   // a row added, at its contract
        {2, nullptr, Qt::Key_Space, 2, 2, 'N', false, ""},  // the flag toggled
        {2, nullptr, Qt::Key_Return, 2, 4, 'Y', false, ""}, // on to the side's rate
        {4, "1", Qt::Key_E, 2, 4, 'Y', true, "1"},          // "E" swallowed in a rate
        {4, "1.2", Qt::Key_Escape, 2, 4, 'Y', false, ""},   // the edit cancelled
    };
    QuoteWindowEngine &e = window->engine();
    for (const Case &c : cases) {
        while (e.model().rowCount() > 2)
            e.entry().deleteRow(e.model().rowCount() - 1);
        e.model().cell(0, 1).text = "3x6";
        e.model().cell(1, 1).text = big5("全市場");
        e.model().row(1).partyKnown = true;
        e.model().setRowKey(e.model().rowKey(1), 1);
        e.model().side(1, 0).shown = 'Y';
        e.model().cell(4, 1).text.clear();
        e.changed();
        grid()->GotoCell(c.col, 1);
        if (c.typed)
            type(c.typed);
        key(c.key);
        EXPECT_EQ(grid()->RowCount(), c.rowsAfter) << c.key;
        EXPECT_EQ(grid()->Col(), c.colAfter) << c.key;
        EXPECT_EQ(e.model().side(1, 0).shown, c.buyShown) << c.key;
        EXPECT_EQ(grid()->Editing(), c.editing) << c.key;
        EXPECT_EQ(cell(4, 1), c.rate) << c.key;
        if (grid()->Editing())
            key(Qt::Key_Escape);
    }
    EXPECT_TRUE(main.records().empty());
}

TEST_F(FraQuoteWindowTest, SaveLayoutWritesIntoTheGroupsSection)
{
    QuoteWindowEngine &e = window->engine();
    e.model().cell(0, 1).text = "6x9";
    e.model().cell(1, 1).text = big5("全市場");
    e.changed();
    const std::string file = env.dir.path().toStdString() + "/group1.ini";
    EXPECT_EQ(SendMessage(window->Handle(), WM_DISPATCHDATA, 607, file + ",MDIForm3"), 1);
    const std::string text = readFileBytes(file);
    EXPECT_NE(text.find("[MDIForm3]"), std::string::npos);
    EXPECT_NE(text.find(big5("Row1=全市場,6x9,Y,Y")), std::string::npos);
    EXPECT_NE(text.find("NormPos"), std::string::npos);
}

// After the market-best question is answered No the dealer types on: the
// grid's editor opens again in either side.
TEST_F(FraQuoteWindowTest, TypingGoesOnAfterTheMarketBestQuestion)
{
    env.fra.FindOrAddFraNode("0306", "01")->AddEntry(1, "000820002001.6900003");
    QuoteWindowEngine &e = window->engine();
    keyWholeMarket3x6(e, "5");
    e.model().cell(4, 1).text = "1.670";
    e.model().side(1, 0).ticket = "Q0001";
    e.model().side(1, 0).savedRate = "1.670";
    e.model().side(1, 0).savedQty = "5";
    e.model().cell(6, 1).text = "1";
    e.model().indexTicket("Q0001", 1, 0);
    e.changed();
    grid()->GotoCell(4, 1);
    boxes.answer(mrNo);
    type("1.695");
    key(Qt::Key_Return);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(cell(4, 1), "1.670");
    EXPECT_FALSE(grid()->Editing());
    key(Qt::Key_Right);
    ASSERT_EQ(grid()->Col(), 5);
    type("1.72");
    EXPECT_TRUE(grid()->Editing());
    key(Qt::Key_Return);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord().substr(0, 4), "1001");
}

} // namespace

// A deal reaches the quote while the dealer edits its rate; Esc then shows
// what is left of it at the host, or nothing when it was dealt out.
TEST_F(FraQuoteWindowTest, EscAfterADealDuringTheEditShowsWhatIsLeft)
{
    struct Case {
        const char *error, *dealt;
        const char *rate, *qty, *ticket;
    };
    const Case cases[] = {
        {"0000", "002", "", "1", ""},           // dealt out
        {"0013", "001", "", "1", ""},           // used up
        {"0000", "001", "1.670", "1", "Q0001"}, // one left
    };
    for (const Case &c : cases) {
        TearDown();
        main.clear();
        boxes.clear();
        SetUp();
        QuoteWindowEngine &e = window->engine();
        keyWholeMarket3x6(e, "2");
        e.model().cell(4, 1).text = "1.670";
        e.model().side(1, 0).ticket = "Q0001";
        e.model().side(1, 0).savedRate = "1.670";
        e.model().side(1, 0).savedQty = "2";
        e.model().cell(6, 1).text = "1";
        e.model().indexTicket("Q0001", 1, 0);
        e.changed();
        grid()->GotoCell(4, 1);
        type("1.69");
        ASSERT_TRUE(grid()->Editing()) << c.dealt;
        SendMessage(window->Handle(), WM_DISPATCHDATA, 240,
                    "1220" + window->deskFrame().FormID() + "101600" + c.error + "T0001" + "00517" +
                        "Q0001" + "0002" + c.dealt + "001.6700" + "101559");
        settle();
        key(Qt::Key_Escape);
        EXPECT_FALSE(grid()->Editing()) << c.dealt;
        EXPECT_EQ(cell(4, 1), c.rate) << c.error << c.dealt;
        EXPECT_EQ(cell(3, 1), c.qty) << c.error << c.dealt;
        EXPECT_EQ(e.model().side(1, 0).ticket, c.ticket) << c.error << c.dealt;
        EXPECT_TRUE(main.records().empty()) << c.error << c.dealt;
    }
}
