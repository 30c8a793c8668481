// The bond option trade window against korzgw: opened from its menu item,
// another dealer's put sell of one series (a second program on its own
// terminal) shown as the best of its strike's row, bought through the
// confirmation dialog with the password, one unit dealt in korzgw's book,
// the owner told with his deal notice, OptObj, the board and the deal panel
// following; a quote withdrawn while the dialog is open is refused with its
// box; a trade beyond the dealer's bond option quota (20億) is refused with
// the quota's box, whose offered 4221 takes nothing off the book, and one
// within it deals; a strike list change refills the bond combo, the bond
// shown kept.
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TOpt.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/bondoption/TOptConTrdFrm.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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

// The board's put sell: its volatility (the column a double click picks)
// and its quantity.
constexpr int kOptTradePutSellVol = 11;
constexpr int kOptTradePutSellQty = 12;

class OptTradeAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmOptTrade *openTradeWindow()
    {
        EXPECT_TRUE(waitFor([this] { return fileDownloaded("572"); })) << logText();
        EXPECT_TRUE(waitFor([] { return OptObj && !OptObj->TradeBonds.empty(); })) << logText();
        registerBondOptionWindows();
        if (QAction *item = main->Menu().item("mnuOptTrade"))
            item->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *t = qobject_cast<TfrmOptTrade *>(f))
                return t;
        return nullptr;
    }
    // The bond chosen in the window: every strike of its first week.
    static void chooseBond(TfrmOptTrade &w, const char *bond)
    {
        const auto &items = w.engine().items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == bond)
                w.engine().CboBondChange(int(i));
    }
    static TOptConTrdFrm *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TOptConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    // The row of the strike in the bond's view.
    static int rowOf(const QPointer<TfrmOptTrade> &w, const char *strike)
    {
        if (!w)
            return -1;
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][1] == strike)
                return int(r) + 1;
        return -1;
    }
    static std::string cell(const QPointer<TfrmOptTrade> &w, int row, int col)
    {
        return w && row > 0 && size_t(row) <= w->engine().rows().size()
                   ? w->engine().rows()[size_t(row - 1)][size_t(col)]
                   : std::string();
    }
    std::string command(const std::string &line) { return gw().gw.command(line); }
    std::string book() { return command("opt-book A140101 01"); }
    // The book ticket of the firm's entry at this volatility ("" none).
    std::string ticketAt(const std::string &firmAndVol)
    {
        const std::string b = book();
        const size_t at = b.find(firmAndVol);
        return at == std::string::npos || at < 6 ? std::string() : b.substr(at - 6, 5);
    }
    std::string gatewayLog() { return korztest::readFileBytes(gw().root() + "korzgw.log"); }
    int logged(const std::string &what)
    {
        const std::string log = gatewayLog();
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    }
    // dealer2 sells puts of A140101, strike 1.50, one week, to every firm.
    static void postPutSell(korztest::SecondDealer &owner, const char *qty, const char *vol)
    {
        owner.send("400100000201" + std::string("101500") + "0000N00001Q0001A14010101001.50PS" +
                   qty + vol + "N000000");
    }
    QPointer<TOptConTrdFrm> pickPutSell(const QPointer<TfrmOptTrade> &w, int row)
    {
        w->TradeInfoGrid->SetCol(kOptTradePutSellVol);
        w->TradeInfoGrid->SetRow(row);
        w->TradeInfoGridDblClick();
        QPointer<TOptConTrdFrm> d;
        EXPECT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
        return d;
    }
};

TEST_F(OptTradeAtGateway, ADealerBuysAnotherFirmsPutWithHisPassword)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    QPointer<TfrmOptTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 402);
    chooseBond(*w, "A140101");
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = rowOf(w, "1.50")) > 0; })) << logText();

    // dealer2 sells 3 puts at 16.05, under the sample book's best.
    postPutSell(owner, "003", "016.0500");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "1.50");
        return cell(w, row, kOptTradePutSellVol) == "16.05" &&
               cell(w, row, kOptTradePutSellQty) == "3";
    })) << book()
        << " board " << cell(w, row, kOptTradePutSellVol) << "|"
        << cell(w, row, kOptTradePutSellQty) << logText();
    const std::string ticket = ticketAt("0002 dealer2 016.0500 003");
    ASSERT_FALSE(ticket.empty()) << book();

    QPointer<TOptConTrdFrm> d = pickPutSell(w, row);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->LabBuySale->text(), QString::fromUtf8("己方買進"));
    EXPECT_EQ(d->lblRight->text(), QString::fromUtf8("賣權Put"));
    EXPECT_EQ(d->lbAmount->text(), QString::fromUtf8("1週"));
    EXPECT_EQ(d->LabRate->text(), QStringLiteral("16.05"));
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText() << logText();

    // One unit dealt: 2 left of dealer2's quote.
    EXPECT_NE(book().find(ticket + " 0002 dealer2 016.0500 002"), std::string::npos) << book();
    EXPECT_EQ(logged("KORZT011 recv 024201"), 1);
    ASSERT_TRUE(waitFor([&] { return owner.countOf("4220/0000") == 1; })) << owner.records.size();
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "1.50");
        return cell(w, row, kOptTradePutSellQty) == "2";
    })) << cell(w, row, kOptTradePutSellQty);
    const TQNode *n = OptObj->QuoteNodes.FindNode("A140101", "01", "001.50", "P");
    ASSERT_NE(n, nullptr);
    ASSERT_FALSE(n->SellList.empty());
    EXPECT_EQ(n->SellList.front(), ticket + "0002016.0500002");
    EXPECT_NE(main->State.DealPanels[0].find("A140101"), std::string::npos)
        << fromBig5(main->State.DealPanels[0]).toStdString();
    EXPECT_TRUE(w->engine().openTrades().empty());
}

TEST_F(OptTradeAtGateway, AWithdrawnQuoteIsRefusedWithItsBox)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    QPointer<TfrmOptTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    chooseBond(*w, "A140101");
    int row = -1;
    postPutSell(owner, "001", "016.0500");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "1.50");
        return cell(w, row, kOptTradePutSellVol) == "16.05";
    })) << book()
        << logText();
    const std::string gone = ticketAt("0002 dealer2 016.0500 001");
    ASSERT_FALSE(gone.empty()) << book();

    // dealer1 picks it; before he sends the trade dealer2 withdraws it.
    QPointer<TOptConTrdFrm> d = pickPutSell(w, row);
    ASSERT_TRUE(d);
    owner.send("400300000201" + std::string("101500") + "0000N00002Q0001");
    ASSERT_TRUE(waitFor([&] { return book().find(gone) == std::string::npos; })) << book();
    const std::string before = book();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the failure box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    EXPECT_NE(shownText().find("報價單號：" + gone), std::string::npos) << shownText();
    EXPECT_NE(shownText().find("報價已撤銷"), std::string::npos) << shownText();
    korztest::settle();
    // No deletion was offered; the other firms' quotes of the sample book stay.
    EXPECT_EQ(logged("KORZT011 recv 024221"), 0);
    EXPECT_EQ(book(), before);
}

// dealer1's bond option quota is 20億, none of it used yet, and the dialog
// trades one unit: after 19 dealt for him by the control, the twentieth
// deals and the next is refused with 0010, its box asking whether to delete
// the quote, and the 4221 of his Yes takes nothing off dealer2's quote.
TEST_F(OptTradeAtGateway, ATradeBeyondTheQuotaIsRefusedAndOneWithinItDeals)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();
    QPointer<TfrmOptTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    chooseBond(*w, "A140101");
    int row = -1;
    postPutSell(owner, "022", "016.0500");
    std::string ticket;
    ASSERT_TRUE(waitFor([&] { return !(ticket = ticketAt("0002 dealer2 016.0500 022")).empty(); }))
        << book();
    EXPECT_EQ(command("opt-trade " + ticket + " 19 dealer1").substr(0, 4), "OK K");
    ASSERT_TRUE(waitFor([&] {
        row = rowOf(w, "1.50");
        return cell(w, row, kOptTradePutSellVol) == "16.05" &&
               cell(w, row, kOptTradePutSellQty) == "3";
    })) << book()
        << logText();
    auto trade = [&] {
        QPointer<TOptConTrdFrm> d = pickPutSell(w, row);
        ASSERT_TRUE(d);
        QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
        d->BtnOKClick();
        ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();
    };

    boxes.answer(mrOk); // the deal box
    trade();
    EXPECT_NE(shownText().find("成交"), std::string::npos) << shownText();
    EXPECT_NE(book().find(ticket + " 0002 dealer2 016.0500 002"), std::string::npos) << book();

    boxes.clear();
    boxes.answer(mrYes); // "是否刪除此筆報價"
    boxes.answer(mrOk);  // the error text
    trade();
    ASSERT_EQ(boxes.count(), 2) << shownText();
    const std::string asked = boxes.shown()[0].request.text.toStdString();
    EXPECT_NE(asked.find("[超過交易額度]"), std::string::npos) << asked;
    EXPECT_NE(asked.find("是否刪除此筆報價"), std::string::npos) << asked;
    EXPECT_EQ(boxes.shown()[1].request.text.toStdString(), "超過交易額度");
    ASSERT_TRUE(waitFor([&] { return logged("KORZT011 recv 024221") == 1; })) << logText();
    korztest::settle();
    EXPECT_NE(book().find(ticket + " 0002 dealer2 016.0500 002"), std::string::npos) << book();
    EXPECT_EQ(owner.countOf("4220/0000"), 2);
}

TEST_F(OptTradeAtGateway, AStrikeListChangeRefillsTheBondCombo)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmOptTrade> w = openTradeWindow();
    ASSERT_TRUE(w) << logText();
    chooseBond(*w, "A140101");
    korztest::settle();
    const int count = w->CboBond->count();
    ASSERT_EQ(w->cboRate->count(), 4);
    EXPECT_EQ(command("opt-strikes A140101 Y 001.40 001.50 001.60 001.70").compare(0, 3, "OK "), 0);
    ASSERT_TRUE(waitFor([&] {
        const auto it = OptObj->TradeBonds.find("A140101");
        return it != OptObj->TradeBonds.end() && it->second.Strikes.size() == 4;
    })) << logText();
    korztest::settle();
    EXPECT_EQ(w->CboBond->count(), count);
    EXPECT_EQ(w->CboBond->currentText(), QStringLiteral("A140101"));
    // The window took the 0585: nothing unknown logged.
    EXPECT_EQ(logText().find("[0585]"), std::string::npos) << logText();
    // A bond chosen again offers the new strike.
    chooseBond(*w, "A140101");
    korztest::settle();
    EXPECT_EQ(w->cboRate->count(), 5);
}

} // namespace
