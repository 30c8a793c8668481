// The FRA deal query against korzgw: opened from its menu item, the dealer's
// sample deals of the day shown with his limit, a deal made on the FRA board
// arriving through the own-deal broadcast, and the next query's file holding
// it too.
#include "MainWindowLogin.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TFra.h"
#include "desks/fra/FraWindows.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class FraDealQueryAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmFraTransactionQuery *openQuery()
    {
        registerFraWindows();
        // The menus open once the login table is read.
        QAction *a = nullptr;
        if (!waitFor([&] {
                a = main->Menu().item("mnuFraTransactionQuery");
                return a && a->isEnabled();
            }))
            return nullptr;
        a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmFraTransactionQuery *>(f))
                return q;
        return nullptr;
    }
    TfrmFraTrade *openTradeWindow()
    {
        QMenu *menu = main->Menu().menu("mnuFraTrade");
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == QStringLiteral("Taibor"))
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
    // The deal numbers shown (the last column).
    static std::vector<std::string> dealNumbers(const QPointer<TfrmFraTransactionQuery> &w)
    {
        std::vector<std::string> out;
        if (!w)
            return out;
        const auto &shown = w->engine().shown();
        for (size_t r = 1; r < shown.size(); ++r)
            out.push_back(shown[r].back());
        return out;
    }
};

TEST_F(FraDealQueryAtGateway, TheDealersDealsAndANewOne)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmFraTransactionQuery> w = openQuery();
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 105);
    // The sample market's deals of dealer1: he bought the first and sold the third.
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 2; })) << logText();
    EXPECT_EQ(w->engine().info(), big5("成交狀況查詢成功！"));
    EXPECT_EQ(w->engine().limit(), "50" + big5(" 億元"));
    EXPECT_EQ(w->engine().total(0), "      5.0");
    EXPECT_EQ(w->engine().total(1), "      2.0");
    EXPECT_TRUE(w->engine().queryEnabled());

    // Another firm sells to dealer1 on the FRA board: his own deal arrives.
    const std::string posted = gw().gw.command("fra-quote 0003 01 0306 S 3 001.6900 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    const std::string traded = gw().gw.command("fra-trade " + posted.substr(3, 5) + " 2 dealer1");
    ASSERT_EQ(traded.compare(0, 3, "OK "), 0) << traded;
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 3; })) << logText();
    EXPECT_EQ(w->engine().total(0), "      7.0");

    // The next query's file holds it as well.
    w->cmdQueryClick();
    ASSERT_TRUE(waitFor([&] { return w->engine().queryEnabled(); })) << logText();
    EXPECT_EQ(dealNumbers(w).size(), 3u);
    EXPECT_EQ(w->engine().ownDeals().size(), 3u);
}

TEST_F(FraDealQueryAtGateway, ADealOnTheFraTradeWindowArrives)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return FraObj && !FraObj->FraQuoteNodes.empty(); })) << logText();
    QPointer<TfrmFraTransactionQuery> q = openQuery();
    ASSERT_TRUE(q) << logText();
    ASSERT_TRUE(waitFor([&] { return dealNumbers(q).size() == 2; })) << logText();

    // dealer1 sells 1 on the sample book's best buy of 6x9 (1.71, firm 0002).
    QPointer<TfrmFraTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    int row = -1;
    ASSERT_TRUE(waitFor([&] {
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == " 6x9 " && rows[r][3] == "1.710")
                row = int(r) + 1;
        return row > 0;
    })) << logText();
    w->TradeInfoGrid->SetCol(3);
    w->TradeInfoGrid->SetRow(row);
    w->TradeInfoGridDblClick();
    QPointer<TFraConTrdFrm> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    d->edtQty->setValue(1);
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return dealNumbers(q).size() == 3; })) << logText();
    const auto &shown = q->engine().shown();
    bool sold = false;
    for (size_t r = 1; r < shown.size(); ++r)
        sold =
            sold || (shown[r][1] == "1.0" && shown[r][9] == "1.710" && shown[r][8] == big5("賣出"));
    EXPECT_TRUE(sold) << logText();
    EXPECT_EQ(q->engine().total(1), "      3.0");
}

// korzgw keeps the day's deals across a restart: after it, the deal query
// shows the sample deals and the one made before, and so does the board.
TEST_F(FraDealQueryAtGateway, TheDaysDealsOutliveARestartOfKorzgw)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmFraTransactionQuery> w = openQuery();
    ASSERT_TRUE(w) << logText();
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 2; })) << logText();
    const std::string posted = gw().gw.command("fra-quote 0003 01 0306 S 3 001.6900 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    ASSERT_EQ(
        gw().gw.command("fra-trade " + posted.substr(3, 5) + " 2 dealer1").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 3; })) << logText();
    const std::vector<std::string> before = dealNumbers(w);

    boxes.answer(mrYes); // the logout's question
    main->Logout();
    ASSERT_TRUE(waitFor([&] { return gw().gw.command("users") == "OK"; }))
        << gw().gw.command("users");
    ASSERT_TRUE(gw().restart()) << gw().error();
    korztest::writeGatewayFixIni(program, gw());
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    w = openQuery();
    ASSERT_TRUE(w) << logText();
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 3; })) << logText();
    EXPECT_EQ(dealNumbers(w), before);
    EXPECT_EQ(w->engine().total(0), "      7.0");

    // The board: Taibor 3x6, the sample's 5 and the 2 of today.
    main->Menu().item("mnuFraMarket")->trigger();
    ASSERT_TRUE(waitFor([&] {
        for (Form *f : Form::mdiChildren())
            if (auto *b = qobject_cast<TfrmFraMarket *>(f))
                for (const auto &row : b->engine().rows())
                    if (row[1] == "Taibor" && row[2] == " 3x 6")
                        return row[3] == "1.690" && row[7] == "7.0";
        return false;
    })) << logText();
}

} // namespace
