// The IRS deal query and the IRS public quote display against korzgw: the
// dealer's sample IRS deal of the day shown with his six limits per tenor, a
// deal made on korzgw's IRS books arriving through the own-deal broadcast
// and in the next query's file; a public quote set with irs-public showing
// in an open display of its tenor and rate index, and in no other.
#include "MainWindowLogin.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/products/TIrs.h"
#include "desks/irs/IrsWindows.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

using korztest::waitFor;

class IrsDeskAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    TfrmIrsTransactionQuery *openQuery()
    {
        registerIrsWindows();
        // The menus open once the login table is read.
        QAction *a = nullptr;
        if (!waitFor([&] {
                a = main->Menu().item("mnuIRSTransactionQuery");
                return a && a->isEnabled();
            }))
            return nullptr;
        a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmIrsTransactionQuery *>(f))
                return q;
        return nullptr;
    }
    // A new public quote display of the rate index (its menu row's text).
    TIrsPublicMarketOuoteFrm *openPublic(const QString &index)
    {
        registerIrsWindows();
        QMenu *menu = nullptr;
        if (!waitFor([&] {
                menu = main->Menu().menu("mnuIRSPublicMarketQuote");
                return menu && !menu->actions().isEmpty();
            }))
            return nullptr;
        const QList<Form *> before = Form::mdiChildren();
        for (QAction *a : menu->actions())
            if (a->text() == index)
                a->trigger();
        for (Form *f : Form::mdiChildren())
            if (auto *p = qobject_cast<TIrsPublicMarketOuoteFrm *>(f))
                if (!before.contains(f))
                    return p;
        return nullptr;
    }
    // Shows the tenor ("2 年") as the dealer's choice in the selector would.
    static bool chooseTenor(TIrsPublicMarketOuoteFrm *w, const char *name)
    {
        const auto &items = w->engine().tenorItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == big5(name)) {
                w->YearCMB->setCurrentIndex(int(i));
                w->YearCMBChange(int(i));
                return true;
            }
        return false;
    }
    // The deal numbers shown (the last column).
    static std::vector<std::string> dealNumbers(const QPointer<TfrmIrsTransactionQuery> &w)
    {
        std::vector<std::string> out;
        if (!w)
            return out;
        // The grid keeps an empty row while it has no deals.
        const auto &shown = w->engine().shown();
        for (size_t r = 1; r < shown.size(); ++r)
            if (!shown[r].back().empty())
                out.push_back(shown[r].back());
        return out;
    }
};

TEST_F(IrsDeskAtGateway, TheDealQueryShowsTheDaysDealsWithTheSixLimits)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TfrmIrsTransactionQuery> w = openQuery();
    ASSERT_TRUE(w) << logText();
    EXPECT_EQ(w->Tag(), 205);
    // The sample market's IRS deal of dealer1: he bought five years of 3億.
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 1; })) << logText();
    EXPECT_EQ(w->engine().info(), big5("成交狀況查詢成功！"));
    // His limits per tenor from the quota file, 30 億 each.
    EXPECT_EQ(
        w->engine().quotaLines(),
        (std::vector<std::string>{big5("一年期 ") + "        30", big5("二年期 ") + "        30",
                                  big5("三年期 ") + "        30", big5("四年期 ") + "        30",
                                  big5("五年期 ") + "        30", big5("五年以上 ") + "     30"}));
    // In the window's order: 序號, 到期日, 成交對象, 交易員, 己方單號, 對方單號,
    // 契約年限, 連結指標, 買賣別, 成交利率, 名目本金, 成交時間, 成交編號.
    const std::vector<std::string> sample = w->engine().shown()[1];
    ASSERT_EQ(sample.size(), 13u);
    // The sample deal's ticket, both parties' own.
    EXPECT_EQ(sample[4], "S0005");
    EXPECT_EQ(sample[5], "S0005");
    EXPECT_EQ(sample[6], big5("5年0月"));
    EXPECT_EQ(sample[7], "TAIBOR"); // the rate index column is upper-cased
    EXPECT_EQ(sample[8], big5("買進"));
    EXPECT_EQ(sample[9], "1.970");
    EXPECT_EQ(sample[10], "3.0");
    // One numbering for both desks: the sample's four FRA deals came first.
    EXPECT_EQ(sample[12], "000005");

    // Another firm's 5億 sell quote of two years, which dealer1 takes 2 of:
    // its number follows the sample's seven deals of every desk.
    const std::string posted = gw().gw.command("irs-quote 0003 01 02 05 S 3 001.8200 N");
    ASSERT_EQ(posted.compare(0, 3, "OK "), 0) << posted;
    const std::string traded = gw().gw.command("irs-trade " + posted.substr(3, 5) + " 2 dealer1");
    ASSERT_EQ(traded.compare(0, 3, "OK "), 0) << traded;
    ASSERT_TRUE(waitFor([&] { return dealNumbers(w).size() == 2; })) << logText();

    // The next query's file holds it too, and the limits stay the quotas.
    w->cmdQueryClick();
    ASSERT_TRUE(waitFor([&] { return w->engine().queryEnabled(); })) << logText();
    ASSERT_EQ(dealNumbers(w).size(), 2u);
    bool twoYears = false;
    for (const auto &row : w->engine().shown())
        twoYears = twoYears || (row[6] == big5("2年0月") && row[8] == big5("買進") &&
                                row[9] == "1.820" && row[10] == "10.0" && row[12] == "000008");
    EXPECT_TRUE(twoYears) << logText();
    EXPECT_EQ(w->engine().quotaLines().size(), 6u);
}

TEST_F(IrsDeskAtGateway, APublicQuoteShowsInTheDisplayOfItsTenorAndIndex)
{
    logIn("0001", "dealer1", "pass1111");
    QPointer<TIrsPublicMarketOuoteFrm> taibor = openPublic(QStringLiteral("Taibor"));
    ASSERT_TRUE(taibor) << logText();
    QPointer<TIrsPublicMarketOuoteFrm> other = openPublic(QStringLiteral("Taibor"));
    ASSERT_TRUE(other) << logText();
    ASSERT_TRUE(waitFor([&] { return taibor->engine().tenorItems().size() > 2; })) << logText();
    // The login's public quote file has come.
    ASSERT_TRUE(waitFor([] { return IrsObj && IrsObj->PublicQuoteNodes.Count() > 0; }))
        << logText();
    // The login's public quote file: tenor 2 of Taibor holds 3億 prices.
    ASSERT_TRUE(chooseTenor(taibor, "2 年"));
    ASSERT_TRUE(chooseTenor(other, "5 年"));
    EXPECT_EQ(taibor->engine().grid3e()[1], (std::vector<std::string>{"1", "1.8", "1.85"}));
    EXPECT_EQ(taibor->engine().grid5e()[1], (std::vector<std::string>{"1", "--", "--"}));
    const auto otherBefore = other->engine().grid5e();

    // korzgw's public book changes: two 5億 buy prices of tenor 2.
    ASSERT_EQ(gw().gw.command("irs-public 01 02 05 B 1.5 001.4500"), "OK 1");
    ASSERT_TRUE(waitFor([&] { return taibor->engine().grid5e()[1][1] == "1.5"; })) << logText();
    EXPECT_EQ(taibor->engine().grid5e()[2], (std::vector<std::string>{"2", "1.45", "--"}));
    EXPECT_EQ(taibor->engine().grid3e()[1], (std::vector<std::string>{"1", "1.8", "1.85"}));
    // The display of another tenor is unchanged.
    EXPECT_EQ(other->engine().grid5e(), otherBefore);

    // What korzgw refuses reaches nobody.
    EXPECT_EQ(gw().gw.command("irs-public 01 02 05 B x"),
              "ERR the price x is no number below 1000");
}

} // namespace
