// The bond forward trade window against korzgw: opened from its menu item,
// another dealer's 2-week sell (a second program on its own terminal) shown
// as the best of the bond's row, bought through the confirmation dialog with
// the password, one unit dealt in korzgw's book, the owner told with his deal
// notice and deal line, and ForObj and the board following; a quote withdrawn
// while the dialog is open is refused with 0007, the box saying so, and
// nothing else leaves the book.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFor.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace korz;

namespace
{

using korztest::waitFor;

// The board's 2-week sell: its yield (the column a double click picks) and
// its quantity.
constexpr int kForTradeW2SellYield = 10;
constexpr int kForTradeW2SellQty = 11;

class ForTradeAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmForTrade *openTradeWindow()
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("552"); })) << logText();
        registerBondForwardWindows();
        if (QAction *item = main->Menu().item("mnuForTrade"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmForTrade *>(f))
                return t;
        return nullptr;
    }
    static TForConTrdFrm *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TForConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    static int rowOf(const QPointer<TfrmForTrade> &w, const char *bond)
    {
        if (!w)
            return -1;
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == bond)
                return int(r) + 1;
        return -1;
    }
    static std::string cell(const QPointer<TfrmForTrade> &w, int row, int col)
    {
        return w && row > 0 && size_t(row) <= w->engine().rows().size()
                   ? w->engine().rows()[size_t(row - 1)][size_t(col)]
                   : std::string();
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // One side of for-book's answer ("01B" ... "04S"), each quote " ticket
    // firm user yield quantity".
    std::string bookSide(const std::string &side)
    {
        const std::string book = command("for-book A140101");
        const size_t at = book.find(side + ":");
        if (book.compare(0, 3, "OK ") != 0 || at == std::string::npos)
            return "no side " + side + " in: " + book;
        const size_t end = book.find(" |", at);
        return book.substr(at + side.size() + 1, end == std::string::npos
                                                     ? std::string::npos
                                                     : end - at - side.size() - 1);
    }
    // The book ticket of the side's quote of the firm.
    std::string ticketOf(const std::string &side, const std::string &firm)
    {
        const std::string s = bookSide(side);
        const size_t at = s.find(" " + firm + " ");
        return at == std::string::npos || at < 5 ? std::string() : s.substr(at - 5, 5);
    }
    // The best 2-week sell of A140101 in ForObj, as 0553 left it.
    static std::string bestTwoWeekSell()
    {
        const TQNode *n = ForObj ? ForObj->FindNode("A140101", "02", "", "") : nullptr;
        return n && !n->SellList.empty() ? n->SellList.front() : std::string();
    }
    std::string gatewayLog() { return korztest::readFileBytes(gw().root() + "korzgw.log"); }
    // How often korzgw logged the text.
    int logged(const std::string &what)
    {
        const std::string log = gatewayLog();
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    }
    // dealer2 posts a 2-week sell of A140101 shown to every firm.
    static void postTwoWeekSell(korztest::SecondDealer &owner, const char *qty, const char *yield)
    {
        owner.send("300100000201" + std::string("101500") + "0000N00001Q0001A14010102S" + qty +
                   yield + "N000000");
    }
    // The double click on the row's 2-week sell: the dialog it opens.
    QPointer<TForConTrdFrm> pickTwoWeekSell(const QPointer<TfrmForTrade> &w, int row)
    {
        w->TradeInfoGrid->SetCol(kForTradeW2SellYield);
        w->TradeInfoGrid->SetRow(row);
        w->TradeInfoGridDblClick();
        QPointer<TForConTrdFrm> d;
        EXPECT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
        return d;
    }
};

TEST_F(ForTradeAtGateway, ADealerBuysAnotherFirmsTwoWeekSellWithHisPassword)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    QPointer<TfrmForTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 302);
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(w, "A140101")) > 0; })) << logText();

    // dealer2 sells 3 of 2 weeks at 1.23, above the sample book's 1.22.
    postTwoWeekSell(owner, "003", "001.2300");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "A140101");
        return cell(w, row, kForTradeW2SellYield) == "1.2300" &&
               cell(w, row, kForTradeW2SellQty) == "3";
    })) << bookSide("02S")
        << " board " << cell(w, row, kForTradeW2SellYield) << "|"
        << cell(w, row, kForTradeW2SellQty) << (owner.errors.empty() ? "" : owner.errors[0])
        << logText();
    const std::string ticket = ticketOf("02S", "0002");
    ASSERT_FALSE(ticket.empty()) << bookSide("02S");

    QPointer<TForConTrdFrm> d = pickTwoWeekSell(w, row);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("己方買進"));
    EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8("2週"));
    EXPECT_EQ(d->LabBond_Id->text(), QStringLiteral("A140101"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText() << logText();

    // One unit dealt: 2 left of dealer2's quote, still the best.
    EXPECT_NE(bookSide("02S").find(ticket + " 0002 dealer2 001.2300 002"), std::string::npos)
        << bookSide("02S");
    EXPECT_EQ(logged("KORZT011 recv 023201"), 1);
    ASSERT_TRUE(waitFor([&] {
        return owner.countOf("3220/0000") == 1 && owner.countOf("0562/0000") == 1 &&
               owner.countOf("0556/0000") == 1;
    })) << owner.records.size();
    ASSERT_TRUE(waitFor([&] { return bestTwoWeekSell() == ticket + "0002001.2300002"; }))
        << bestTwoWeekSell() << logText();
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "A140101");
        return cell(w, row, kForTradeW2SellQty) == "2";
    })) << cell(w, row, kForTradeW2SellQty);
    EXPECT_TRUE(w->engine().openTrades().empty());
}

TEST_F(ForTradeAtGateway, AWithdrawnQuoteIsRefusedWithItsBoxAndNothingElseLeaves)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    QPointer<TfrmForTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    int row = -1;
    postTwoWeekSell(owner, "001", "001.2300");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "A140101");
        return cell(w, row, kForTradeW2SellYield) == "1.2300";
    })) << logText();
    const std::string gone = ticketOf("02S", "0002");
    ASSERT_FALSE(gone.empty()) << bookSide("02S");

    // dealer1 picks it; before he sends the trade dealer2 withdraws it.
    QPointer<TForConTrdFrm> d = pickTwoWeekSell(w, row);
    ASSERT_TRUE(d);
    owner.send("300300000201" + std::string("101500") + "0000N00002Q0001");
    ASSERT_TRUE(waitFor([&] { return bookSide("02S").find(gone) == std::string::npos; }))
        << bookSide("02S");
    const std::string before = command("for-book A140101");
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the failure box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    // The refusal was the withdrawal's, and its box says so; it offers no
    // deletion, so the dialog sends none.
    const std::string log = gatewayLog();
    const std::string notice = "KORZT011 send 023220";
    ASSERT_NE(log.find(notice), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find(notice) + notice.size() + 14, 4), "0007") << log;
    EXPECT_NE(shownText().find("報價已撤銷"), std::string::npos) << shownText();
    // It names the other party as a deal would.
    EXPECT_NE(shownText().find("交易對象：大華證券"), std::string::npos) << shownText();
    EXPECT_EQ(shownText().find("是否刪除此筆報價"), std::string::npos) << shownText();
    korztest::settle();
    EXPECT_EQ(logged("KORZT011 recv 023221"), 0);
    EXPECT_EQ(command("for-book A140101"), before);
}

// Ctrl+W typed into the trade window inside the main window's work area
// reaches the window, which shows its work tables; the window stays open
// (the work area's sub-window closes with Ctrl+F4 only).
TEST_F(ForTradeAtGateway, CtrlWShowsTheWorkTablesAndClosesNothing)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmForTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    w->BringToFront();
    w->TradeInfoGrid->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->TradeInfoGrid->hasFocus());
    ASSERT_NE(w->MemGrid, nullptr);
    EXPECT_FALSE(w->MemGrid->isVisible());
    QTest::keyClick(w->TradeInfoGrid, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w && w->Visible() && Form::mdiChildren().contains(w.data()));
    EXPECT_TRUE(w->MemGrid->isVisible());
    // Ctrl+F4 closes it, as a child window of the work area closes.
    QTest::keyClick(w->TradeInfoGrid, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w && Form::mdiChildren().contains(w.data()));
}

} // namespace
