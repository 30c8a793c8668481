// The FRA quote window against korzgw: opened from its menu item, a quote
// posted, seen in korzgw's book and back as 0513 in FraObj, traded by
// korzgw's other dealer, the deal in the row and the main window's panel.
#include "MainWindowLogin.h"
#include "QuoteWindowDriving.h"
#include "components/grid/TInplaceEdit.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFra.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TfrmFraQuote.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::archiveFiles;
using korztest::waitFor;

class FraQuoteAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    // The window of the rate index, as its menu item opens it, once the
    // login's FRA quote file is in: a file that lands after a deal would show
    // the book from before it.
    TfrmFraQuote *openQuoteWindow(const QString &index)
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("512"); })) << logText();
        registerFraWindows();
        QMenu *menu = main->Menu().menu("mnuFraQuote");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmFraQuote *>(f))
                return q;
        return nullptr;
    }
    // An edit of the window's grid as the grid hands it over.
    static void edit(TfrmFraQuote &w, int col, int row, const char *text)
    {
        editQuoteCell(w.engine(), col, row, text);
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
};

TEST_F(FraQuoteAtGateway, APostedQuoteIsInTheBookAndADealOnItShows)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmFraQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr) << logText();
    EXPECT_EQ(w->Caption(), QString::fromUtf8("遠期利率(Taibor) - 報價輸入"));
    EXPECT_EQ(w->Tag(), 1010);
    EXPECT_EQ(w->lunit->text(), QString::fromUtf8(" 單位︰1億元"));

    edit(*w, 0, 1, "3x6");
    edit(*w, 1, 1, "**** - 全市場");
    edit(*w, 3, 1, "5");
    edit(*w, 4, 1, "1.66");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] { return !m.side(1, 0).ticket.empty(); })) << logText();
    EXPECT_EQ(m.side(1, 0).ticket, "Q0001");
    EXPECT_EQ(m.side(1, 0).savedQty, "5");
    EXPECT_TRUE(w->engine().inputEnabled());

    // korzgw's book holds it, best of the buy side, and FraObj has it back.
    const std::string book = command("fra-book 01 0306");
    ASSERT_EQ(book.compare(0, 6, "OK B: "), 0) << book;
    EXPECT_EQ(book.substr(11, 29), " 0001 dealer1 001.6600 005 00");
    const std::string ticket = book.substr(6, 5);
    ASSERT_TRUE(waitFor([&] {
        const TFraQNode *n = FraObj->FindOrAddFraNode("0306", "01");
        return !n->BuyList.empty() && n->BuyList.front() == ticket + "0001001.6600005";
    })) << logText();

    // Another dealer trades 2 of it: the deal number after the sample's
    // seven deals of every desk.
    EXPECT_EQ(command("fra-trade " + ticket + " 2"), "OK K0001 000008");
    ASSERT_TRUE(waitFor([&] { return m.side(1, 0).savedQty == "3"; })) << logText();
    EXPECT_EQ(m.text(3, 1), "3");
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" 確定買進 3x6 1.6600 0002")), std::string::npos) << panel;
    ASSERT_TRUE(waitFor([&] {
        return FraObj->FindOrAddFraNode("0306", "01")->BuyList.front() ==
               ticket + "0001001.6600003";
    }));

    // Withdrawn: the book no longer has it.
    w->engine().cellSelected(4, 1);
    w->engine().entry().deleteClick();
    ASSERT_TRUE(waitFor([&] { return m.side(1, 0).ticket.empty(); })) << logText();
    EXPECT_EQ(command("fra-book 01 0306").find("dealer1"), std::string::npos);
    EXPECT_EQ(boxes.count(), 0) << shownText();
}

// One click on a quote's rate cell opens its editor; Delete then withdraws
// the quote at korzgw, and the cell never looks empty while it is live.
TEST_F(FraQuoteAtGateway, DeleteFromTheCellsEditorWithdrawsTheQuote)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmFraQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr) << logText();
    edit(*w, 0, 1, "3x6");
    edit(*w, 1, 1, "**** - 全市場");
    edit(*w, 4, 1, "1.66");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] { return !m.side(1, 0).ticket.empty(); })) << logText();
    ASSERT_NE(command("fra-book 01 0306").find("dealer1"), std::string::npos);

    // The dealer typed the rate in its cell: the cursor stands there.
    w->engine().moveTo(4, 1);
    TRoseColoredGrid *g = w->DataGrid;
    w->frame()->activateWindow();
    QApplication::setActiveWindow(w->frame());
    g->setFocus();
    const TRect r = g->CellRect(4, 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    QWidget *editor = g->InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible()) << "one click opens the editor";
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(m.text(4, 1), "1.660");
    ASSERT_TRUE(waitFor([&] { return m.side(1, 0).ticket.empty(); })) << logText();
    EXPECT_EQ(command("fra-book 01 0306").find("dealer1"), std::string::npos);
    EXPECT_EQ(boxes.count(), 0) << shownText();
}

// A changed rate is held to the dealer's quote range (5 bp in the sample
// Group.ini) as a new one is: korzgw refuses it with 0048, the window asks,
// and No leaves the quote at its rate, at korzgw too.
TEST_F(FraQuoteAtGateway, AChangedRateOutsideTheQuoteRangeIsAskedAbout)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmFraQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr) << logText();
    // Buy 3x6 at 1.66: 4 bp from the sample book's best sell of 1.70.
    edit(*w, 0, 1, "3x6");
    edit(*w, 1, 1, "**** - 全市場");
    edit(*w, 3, 1, "2");
    edit(*w, 4, 1, "1.66");
    const QuoteGridModel &m = w->engine().model();
    ASSERT_TRUE(waitFor([&] { return !m.side(1, 0).ticket.empty(); })) << logText();
    EXPECT_EQ(boxes.count(), 0) << shownText();

    // 1.64 lies 6 bp from it.
    boxes.answer(mrNo);
    edit(*w, 4, 1, "1.64");
    ASSERT_TRUE(waitFor([&] { return boxes.count() == 1 && w->engine().inputEnabled(); }))
        << logText();
    EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("確定以 1.640 申報 ?"))) << shownText();
    EXPECT_EQ(m.side(1, 0).savedRate, "1.660");
    EXPECT_EQ(m.text(4, 1), "1.660");
    EXPECT_NE(command("fra-book 01 0306").find("dealer1 001.6600 002"), std::string::npos)
        << command("fra-book 01 0306");

    // 1.65 lies within the range: changed without a question.
    edit(*w, 4, 1, "1.65");
    ASSERT_TRUE(waitFor([&] { return m.side(1, 0).savedRate == "1.650"; })) << logText();
    EXPECT_EQ(boxes.count(), 1) << shownText();
    EXPECT_NE(command("fra-book 01 0306").find("dealer1 001.6500 002"), std::string::npos)
        << command("fra-book 01 0306");
}

// The quotes leave the book; the rows come back at the next login from the
// profile korzgw keeps, which leaves before the windows close.
TEST_F(FraQuoteAtGateway, ALogoutTakesTheDealersQuotesOffTheBookAndKeepsHisRows)
{
    logIn("0001", "dealer1", "pass1111");
    TfrmFraQuote *w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr);
    edit(*w, 0, 1, "6x9");
    edit(*w, 1, 1, "**** - 全市場");
    edit(*w, 5, 1, "1.75");
    ASSERT_TRUE(waitFor([&] { return !w->engine().model().side(1, 1).ticket.empty(); }));
    EXPECT_NE(command("fra-book 01 0609").find("dealer1"), std::string::npos);
    boxes.answer(mrYes); // the logout's question
    main->Logout();
    ASSERT_TRUE(
        waitFor([&] { return command("fra-book 01 0609").find("dealer1") == std::string::npos; }));

    // korzgw's copy of the profile holds the rows: another machine gets them too.
    const std::string group = archiveFiles(storedProfile("dealer1"))["Group.ini"];
    EXPECT_NE(group.find("Row1=" + big5("全市場") + ",6x9"), std::string::npos) << group;

    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    w = openQuoteWindow("Taibor");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->engine().model().text(0, 1), "6x9") << logText();
    EXPECT_EQ(w->engine().model().side(1, 1).ticket, "");
}

} // namespace
