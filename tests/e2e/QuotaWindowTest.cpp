// The trading quota window against korzgw: manager1 raises dealer1's FRA
// quota and declares it, the grid and the main window's quota list (the deal
// queries' limits) follow; a quota below today's use comes back as a
// rejected line with its text; the declared quota outlives a restart.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmQuota.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TUserQuota.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace korz;
using korztest::waitFor;

namespace
{

class QuotaWindowAtGateway : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }
    // The window once both of its files are shown.
    TfrmQuota *quotaWindow()
    {
        main->MenuItem("mnuQuota")->trigger();
        TfrmQuota *w = nullptr;
        for (Form *f : Form::mdiChildren())
            if (auto *q = qobject_cast<TfrmQuota *>(f))
                w = q;
        if (w) {
            EXPECT_TRUE(idle(*w)) << logText();
        }
        return w;
    }
    bool idle(TfrmQuota &w)
    {
        return waitFor([&] {
            return !w.engine().busy() && !w.engine().inFlight() && w.engine().queue().empty() &&
                   w.engine().page(QuotaEngine::kTraderPage).rowCount() > 3;
        });
    }
    // dealer1's row of the trader page.
    int dealer1Row(TfrmQuota &w)
    {
        const QuotaPage &p = w.engine().page(QuotaEngine::kTraderPage);
        for (int r = kQuotaFirstRow; r < p.rowCount(); ++r)
            if (p.cell(1, r).compare(0, 7, "dealer1") == 0)
                return r;
        return -1;
    }
    void declareFra(TfrmQuota &w, const char *value)
    {
        const int row = dealer1Row(w);
        ASSERT_GE(row, kQuotaFirstRow);
        w.engine().AfterEdit(QuotaEngine::kTraderPage, 3, row, value);
        ASSERT_TRUE(w.engine().page(QuotaEngine::kTraderPage).changed());
        w.engine().Declare(3, row, value);
    }
};

} // namespace

TEST_F(QuotaWindowAtGateway, ARaisedQuotaIsDeclaredAndTheLimitsFollow)
{
    logIn("0001", "manager1", "boss1111");
    TfrmQuota *w = quotaWindow();
    ASSERT_NE(w, nullptr) << logText();
    const int row = dealer1Row(*w);
    ASSERT_GE(row, kQuotaFirstRow);
    const QuotaPage &traders = w->engine().page(QuotaEngine::kTraderPage);
    EXPECT_EQ(traders.cell(3, row), "50.0");
    // The sample deals used 7 億 of it.
    EXPECT_EQ(traders.cell(4, row), "(43.0)");
    EXPECT_EQ(w->engine().page(QuotaEngine::kDealerPage).cell(1, 2), "100.0");

    declareFra(*w, "60");
    ASSERT_TRUE(waitFor([&] { return !traders.changed() && !w->engine().busy(); })) << logText();
    EXPECT_EQ(traders.cell(3, dealer1Row(*w)), "60.0");
    EXPECT_EQ(traders.cell(4, dealer1Row(*w)), "(53.0)");
    // The main window's quota list is the same file: the deal query's limit.
    ASSERT_NE(UserQuota, nullptr);
    EXPECT_EQ(UserQuota->GetQuota("10001", 0), "000000600000");

    // Below today's use: the line comes back rejected with its text.
    declareFra(*w, "0.5");
    ASSERT_TRUE(waitFor([&] { return !traders.errors().empty(); })) << logText();
    EXPECT_NE(traders.errors().front().find(big5("額度低於今日已使用金額")), std::string::npos)
        << traders.errors().front();
    EXPECT_EQ(traders.ErrorTextOfRow(dealer1Row(*w)), big5("額度低於今日已使用金額"));

    // The declared quota outlives a restart of korzgw, its remainder still
    // following the day's deals.
    boxes.answer(mrYes); // closing with the rejected change pending
    w->Close();
    boxes.answer(mrYes); // "確定登出系統？"
    main->MenuItem("mnuLogin")->trigger();
    korztest::settle();
    ASSERT_TRUE(gw().restart()) << gw().error();
    korztest::writeGatewayFixIni(program, gw());
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "manager1", "boss1111");
    w = quotaWindow();
    ASSERT_NE(w, nullptr) << logText();
    const QuotaPage &again = w->engine().page(QuotaEngine::kTraderPage);
    EXPECT_EQ(again.cell(3, dealer1Row(*w)), "60.0");
    EXPECT_EQ(again.cell(4, dealer1Row(*w)), "(53.0)");
}
