// The bond forward deal query and market board against korzgw: dealer1's
// sample deal of the day in his query and its bond on the board; a 2-week
// sell of another firm bought through the trade window arriving in the query
// through the own-deal broadcast, on the board through the market broadcast,
// and in the detail of its bond and term.
#include "CutTexts.h"
#include "MainWindowLogin.h"
#include "SecondDealer.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/TfrmMain.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/bondforward/TfrmForTransactionQuery.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace korz;

namespace formarkete2e
{

using korztest::waitFor;

// The trade board's 2-week sell yield; the market board's 2-week latest.
constexpr int kTradeTwoWeekSell = 10;
constexpr int kBoardTwoWeekLatest = 8;

class ForMarketAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void registerDeskWindows() override { registerBondForwardWindows(); }
    static std::vector<std::vector<std::string>> deals(const QPointer<TfrmForTransactionQuery> &w)
    {
        std::vector<std::vector<std::string>> out;
        if (!w)
            return out;
        const auto &shown = w->engine().shown();
        for (size_t r = 1; r < shown.size(); ++r)
            if (!shown[r].back().empty())
                out.push_back(shown[r]);
        return out;
    }
    static int boardRow(const QPointer<TfrmForMarket> &b, const char *bond)
    {
        if (!b)
            return -1;
        const auto &rows = b->engine().rows();
        for (size_t r = 2; r < rows.size(); ++r)
            if (rows[r][1] == bond)
                return int(r);
        return -1;
    }
    static TForConTrdFrm *dialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TForConTrdFrm *>(w))
                if (d->registered())
                    return d;
        return nullptr;
    }
    static int tradeRow(const QPointer<TfrmForTrade> &w, const char *bond)
    {
        if (!w)
            return -1;
        const auto &rows = w->engine().rows();
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][0] == bond && rows[r][size_t(kTradeTwoWeekSell)] == "1.2300")
                return int(r) + 1;
        return -1;
    }
};

TEST_F(ForMarketAtGateway, ATradeWindowDealInTheQueryOnTheBoardAndInItsDetail)
{
    logIn("0001", "dealer1", "pass1111");
    korztest::SecondDealer owner(gw(), "KORZT021", gw().root() + "owner");
    ASSERT_TRUE(owner.logIn("dealer2", "pass2222", "0002")) << owner.msg.Description();

    // The sample deal: dealer2 bought one week of A140101 from dealer1.
    QPointer<TfrmForTransactionQuery> q =
        openFromMenu<TfrmForTransactionQuery>("mnuForTransactionQuery");
    ASSERT_TRUE(q) << logText();
    EXPECT_EQ(q->Tag(), 305);
    ASSERT_TRUE(waitFor([&] { return deals(q).size() == 1; })) << logText();
    // 序號, 成交時間, 成交對象, 交易員, 己方單號, 對方單號, 債券代號, 契約期限,
    // 到期日, 買賣別, 成交利率, 面額(億), 成交編號.
    const std::vector<std::string> sample = deals(q)[0];
    EXPECT_EQ(sample[6], "A140101");
    EXPECT_EQ(sample[7], big5("1 週"));
    EXPECT_EQ(sample[10], "1.2300");
    EXPECT_EQ(q->engine().info(), big5("成交狀況查詢成功！"));
    // The counterparty's name and every other text whole.
    EXPECT_EQ(korztest::cutTexts(*q), "");

    QPointer<TfrmForMarket> b = openFromMenu<TfrmForMarket>("mnuForMarket");
    ASSERT_TRUE(b) << logText();
    EXPECT_EQ(b->Tag(), 306);
    ASSERT_TRUE(waitFor([&] { return boardRow(b, "A140101") > 0 && b->btn2->isEnabled(); }))
        << logText() << shownText();

    // dealer2 sells 3 of 2 weeks at 1.23; dealer1 buys one through the trade window.
    QPointer<TfrmForTrade> t = openFromMenu<TfrmForTrade>("mnuForTrade");
    ASSERT_TRUE(t) << logText();
    owner.send("300100000201" + std::string("101500") +
               "0000N00001Q0001A14010102S003001.2300N000000");
    int row = -1;
    ASSERT_TRUE(waitFor([&] { return (row = tradeRow(t, "A140101")) > 0; })) << logText();
    t->TradeInfoGrid->SetCol(kTradeTwoWeekSell);
    t->TradeInfoGrid->SetRow(row);
    t->TradeInfoGridDblClick();
    QPointer<TForConTrdFrm> d;
    ASSERT_TRUE(waitFor([&] { return (d = dialog()) != nullptr; })) << logText();
    QTest::keyClicks(d->txtPassword, QStringLiteral("pass1111"));
    boxes.answer(mrOk); // the deal box
    d->BtnOKClick();
    ASSERT_TRUE(waitFor([&] { return !d; })) << logText() << shownText();

    // The query: his deal line through 0562, at the top (the latest deal first).
    ASSERT_TRUE(waitFor([&] { return deals(q).size() == 2; })) << logText();
    const std::vector<std::string> bought = deals(q)[0];
    EXPECT_EQ(bought[6], "A140101");
    EXPECT_EQ(bought[7], big5("2 週"));
    EXPECT_EQ(bought[8].size(), 10u) << bought[8];
    EXPECT_EQ(bought[9], big5("買進"));
    EXPECT_EQ(bought[10], "1.2300");
    EXPECT_EQ(bought[11], "0.5");
    EXPECT_NE(q->engine().total(0), q->engine().total(1));

    // The board through 0556: the 2-week latest of A140101.
    ASSERT_TRUE(waitFor([&] {
        const int r = boardRow(b, "A140101");
        return r > 0 && b->engine().rows()[size_t(r)][kBoardTwoWeekLatest] == "1.2300";
    })) << logText();

    // Its detail: the day's deal of A140101 in 2 weeks.
    b->AllGrid->SetRow(boardRow(b, "A140101"));
    b->btn2->click();
    ASSERT_TRUE(waitFor([&] { return b->engine().detailShown() && b->btn2->isEnabled(); }))
        << logText() << shownText();
    EXPECT_EQ(b->engine().detail().caption, big5("A140101  契約期限︰02週"));
    bool found = false;
    for (const auto &deal : b->engine().detail().rows)
        found = found || deal[2] == "1.2300";
    EXPECT_TRUE(found) << b->engine().detail().rows.size();
    EXPECT_FALSE(b->btnSearch->isEnabled());
}

} // namespace formarkete2e
