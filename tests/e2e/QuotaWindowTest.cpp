// The trading quota window against korzgw: manager1 raises dealer1's FRA
// quota and declares it, the grid and the main window's quota list (the deal
// queries' limits) follow; a quota below today's use comes back as a
// rejected line with its text; the declared quota outlives a restart.
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmQuota.h"
#include "components/rosegrid/TRCGrid.h"
#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TUserQuota.h"
#include "platform/Big5Text.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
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

// A quota typed but not declared is not dropped silently: "系統登出" and "結束"
// ask the quota window's question first, while it can still be declared; No
// keeps the login and the typed quota. A forced logout logs what it drops.
TEST_F(QuotaWindowAtGateway, LogoutAndExitAskAboutAnUndeclaredQuotaFirst)
{
    logIn("0001", "manager1", "boss1111");
    TfrmQuota *w = quotaWindow();
    ASSERT_NE(w, nullptr) << logText();
    const QPointer<TfrmQuota> alive(w);
    const int row = dealer1Row(*w);
    ASSERT_GE(row, kQuotaFirstRow);
    w->TraderGrid->GotoCell(3, row);
    w->TraderGrid->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(w->engine().page(QuotaEngine::kTraderPage).changed());

    const QString quotaQuestion =
        QString::fromUtf8("額度已變更！尚未申報\r\n關閉視窗將放棄這些變更，是否關閉？");
    const struct {
        const char *item;
        std::vector<int> answers;
        std::vector<const char *> questions; // after the quota window's
    } cases[] = {
        {"mnuLogin", {mrNo}, {}},
        {"mnuExit", {mrNo}, {}},
        {"mnuLogin", {mrYes, mrNo}, {"確定登出系統？"}},
        {"mnuExit", {mrYes, mrNo}, {"確定離開 嶧川交易系統 ？"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.answers.size() > 1 ? " yes, then no" : " no"));
        boxes.clear();
        for (int a : c.answers)
            boxes.answer(a);
        main->MenuItem(c.item)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(boxes.count(), int(c.answers.size()));
        EXPECT_EQ(boxes.shown()[0].request.text, quotaQuestion);
        for (size_t i = 0; i < c.questions.size(); ++i)
            EXPECT_EQ(boxes.shown()[i + 1].request.text, QString::fromUtf8(c.questions[i]));
        ASSERT_FALSE(alive.isNull());
        EXPECT_TRUE(main->LoggedIn);
        EXPECT_TRUE(main->FixMsg && main->FixMsg->Connected());
        EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登出"));
        EXPECT_TRUE(main->Menu().isEnabled("mnuLogin"));
        EXPECT_EQ(w->TraderGrid->Cells(3, row), "60.0");
        EXPECT_EQ(w->TraderGrid->CellFont(3, row).Color(), clRed);
        EXPECT_TRUE(w->engine().page(QuotaEngine::kTraderPage).changed());
    }

    // The gateway's forced logout asks nothing and logs what it dropped.
    boxes.clear();
    main->ForcedLogout = true;
    main->Logout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(alive.isNull());
    EXPECT_FALSE(main->LoggedIn);
    bool logged = false;
    for (const auto &l : log->lines)
        logged = logged ||
                 (l.second == 1 &&
                  l.first.rfind(big5("登出放棄 交易額度：額度已變更！尚未申報 交易員額度：0001 "
                                     "dealer1 "),
                                0) == 0 &&
                  l.first.find(big5(" FRA=60.0")) != std::string::npos);
    EXPECT_TRUE(logged) << logText();
}
