// The FRA trade window against korzgw: opened from its menu item, the sample
// book and a quote korzgw's other dealer posts shown, a trade through the
// confirmation dialog with the password, one deal in korzgw's book, and the
// board and the deal panel following.
#include "MainWindowLogin.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFra.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraTrade.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace korz;

namespace
{

using korztest::waitFor;

class FraTradeAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmFraTrade *openTradeWindow(const QString &index)
    {
        registerFraWindows();
        QMenu *menu = main->Menu().menu("mnuFraTrade");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmFraTrade *>(f))
                return t;
        return nullptr;
    }
    static TFraConTrdFrm *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TFraConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    // The data row of the board that shows the contract.
    static int rowOf(const QPointer<TfrmFraTrade> &w, const char *contract)
    {
        if (!w)
            return -1;
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == contract)
                return int(r) + 1;
        return -1;
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    // The tickets of the client's buy quotes of a contract, best first.
    static std::vector<std::string> buyTickets(const std::string &index,
                                               const std::string &contract)
    {
        std::vector<std::string> tickets;
        if (!FraObj)
            return tickets;
        for (const auto &n : FraObj->FraQuoteNodes)
            if (n->RateIndex == index && n->Key1 == contract)
                for (const std::string &e : n->BuyList)
                    tickets.push_back(e.substr(0, 5));
        return tickets;
    }
};

TEST_F(FraTradeAtGateway, ADealerTradesOnAQuoteWithHisPassword)
{
    logIn("0001", "dealer1", "pass1111");
    // The sample book comes as a file after the login.
    ASSERT_TRUE(waitFor([] { return FraObj && !FraObj->FraQuoteNodes.empty(); })) << logText();
    QPointer<TfrmFraTrade> w = openTradeWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 102);
    // The sample book: 3x6 of Taibor, best buy 1.65, best sell 1.70.
    ASSERT_TRUE(waitFor([&] { return rowOf(w, " 3x6 ") > 0; }))
        << w->engine().rows().size() << "[" << w->engine().rows()[0][0] << "] nodes "
        << FraObj->FraQuoteNodes.size() << " label " << w->FutherContentLbl->text().toStdString()
        << logText();
    int row = rowOf(w, " 3x6 ");
    EXPECT_EQ(w->engine().rows()[size_t(row - 1)][3], "1.650");
    EXPECT_EQ(w->engine().rows()[size_t(row - 1)][4], "1.700");
    EXPECT_EQ(w->Caption(), QString::fromUtf8("遠期利率交易(Taibor) [全部契約]"));

    // Korzgw's other dealer sells lower: the board follows.
    const std::string posted = command("fra-quote 0003 01 0306 S 3 001.6900 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    const std::string ticket = posted.substr(3, 5);
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, " 3x6 ");
        return row > 0 && w->engine().rows()[size_t(row - 1)][4] == "1.690";
    })) << logText();

    // The dealer buys 2 of it.
    w->TradeInfoGrid->SetCol(4);
    w->TradeInfoGrid->SetRow(row);
    w->TradeInfoGridDblClick();
    QPointer<TFraConTrdFrm> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) && d->edtQty->maximum() == 3; }));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->edtQty->setValue(2);
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText() << logText();

    // One deal in korzgw's book: 1 of the 3 left.
    const std::string book = command("fra-book 01 0306");
    EXPECT_NE(book.find(ticket + " 0003 - 001.6900 001"), std::string::npos) << book;
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, " 3x6 ");
        return row > 0 && w->engine().rows()[size_t(row - 1)][5] == "1";
    })) << logText();
    const std::string panel = main->State.DealPanels[0];
    EXPECT_NE(panel.find(big5(" 買進  3x6  1.6900 ")), std::string::npos) << panel;
    EXPECT_TRUE(w->engine().openTrades().empty());
}

// Two quotes at the same rate: the earlier is the best, shown on the board
// and dealt on when the dealer picks the best buy.
TEST_F(FraTradeAtGateway, AtEqualRatesTheEarlierQuoteIsShownAndDealt)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return FraObj && !FraObj->FraQuoteNodes.empty(); })) << logText();
    QPointer<TfrmFraTrade> w = openTradeWindow("Taibor");
    ASSERT_TRUE(w) << logText();
    ASSERT_TRUE(waitFor([&] { return rowOf(w, " 3x6 ") > 0; })) << logText();

    // 0003 bids 1.66 for 4 first, then 0002 bids 1.66 for 6.
    const std::string first = command("fra-quote 0003 01 0306 B 4 001.6600 N");
    ASSERT_EQ(first.compare(0, 3, "OK "), 0) << first;
    const std::string second = command("fra-quote 0002 01 0306 B 6 001.6600 N");
    ASSERT_EQ(second.compare(0, 3, "OK "), 0) << second;
    // Both bids are in the client's book (and so on the board, which gets each
    // broadcast with it) before the board is read: the order korzgw gives them
    // is what is shown.
    const std::vector<std::string> bids{first.substr(3, 5), second.substr(3, 5)};
    std::vector<std::string> buys;
    ASSERT_TRUE(waitFor([&] {
        buys = buyTickets("01", "0306");
        return std::count(buys.begin(), buys.end(), bids[0]) &&
               std::count(buys.begin(), buys.end(), bids[1]);
    })) << logText();
    ASSERT_EQ(std::vector<std::string>(buys.begin(), buys.begin() + 2), bids);
    int row = rowOf(w, " 3x6 ");
    ASSERT_GT(row, 0);
    EXPECT_EQ(w->engine().rows()[size_t(row - 1)][3], "1.660");
    EXPECT_EQ(w->engine().rows()[size_t(row - 1)][2], "4");

    // dealer1 sells 1 on the best buy: 0003's quote is dealt.
    w->TradeInfoGrid->SetCol(3);
    w->TradeInfoGrid->SetRow(row);
    w->TradeInfoGridDblClick();
    QPointer<TFraConTrdFrm> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) && d->edtQty->maximum() == 4; }));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->edtQty->setValue(1);
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    const std::string book = command("fra-book 01 0306");
    EXPECT_NE(book.find(first.substr(3, 5) + " 0003 - 001.6600 003"), std::string::npos) << book;
    EXPECT_NE(book.find(second.substr(3, 5) + " 0002 - 001.6600 006"), std::string::npos) << book;
}

} // namespace
