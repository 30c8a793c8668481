// korzgw's notices of its link to the exchange host, through the real main
// window: the lost link leaves only part of the functions, the restored link
// logs the user out, and a new login brings everything back.
#include "../core/main/MainWinTestSupport.h"
#include "MainWindowLogin.h"
#include "core/main/ChildWindowTable.h"
#include "core/windows/TSystemLog.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace korz;
using korztest::kMenus;
using korztest::waitFor;

namespace
{

class HostLink : public korztest::MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        MainWindowAtGateway::SetUp();
        setChildWindowClass("TfrmFraTransactionQuery",
                            {[] { return new korztest::TestWindow(105); }, {}});
        // The sample's urgent announcement would open the announcements
        // window (when another test registered it) beside the ones counted here.
        setChildWindowClass("TfrmBroadcast", {});
    }
    void TearDown() override
    {
        setChildWindowClass("TfrmFraTransactionQuery", {});
        MainWindowAtGateway::TearDown();
    }

    std::string enabled(const std::vector<const char *> &names) const
    {
        return enabledMenus(names);
    }
};

} // namespace

TEST_F(HostLink, LostLinkLeavesPartOfTheFunctionsAndTheRestoredLinkAsksForANewLogin)
{
    logIn("0001", "dealer1", "pass1111");
    // The login's upload of the default profile is over, and the quote files
    // that open the desks are in.
    ASSERT_TRUE(waitFor([this] {
        for (const char *done : {"FormID=0000UPLD", " Code=512 ", " Code=532 ", " Code=545 ",
                                 " Code=552 ", " Code=572 "})
            if (!log->contains(done))
                return false;
        return true;
    })) << logText();
    main->MenuItem("mnuFraTransactionQuery")->trigger();
    ASSERT_EQ(Form::mdiChildren().size(), 2);

    ASSERT_EQ(gw().gw.command("notice 0298 0000 dealer1"), "OK 1");
    ASSERT_TRUE(waitFor([this] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Information);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("資訊伺服器與VQR主機失去連線\r\n您將僅能使用部份功能！"));
    korztest::flushDeletes();
    EXPECT_EQ(main->LoginState, 1);
    EXPECT_TRUE(main->LoggedIn);
    EXPECT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
    EXPECT_TRUE(log->has(big5("完成關閉各視窗"), 0));
    // The desks, their transaction queries, aux, reports and announcements;
    // the user may still log out.
    EXPECT_EQ(enabledMenus(kMenus),
              "mnuFra mnuFraTransactionQuery mnuIRS mnuIRSTransactionQuery mnuFor "
              "mnuForTransactionQuery mnuOpt mnuOptTransactionQuery mnuAux mnuReport");
    EXPECT_EQ(enabled({"mnuAnnouncement0", "mnuLogin", "mnuMaintain", "MnuWindowsList"}),
              "mnuAnnouncement0 mnuLogin");
    EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登出"));
    EXPECT_TRUE(main->FixMsg->Connected());

    // Restored: a forced logout, nothing sent up.
    ASSERT_EQ(gw().gw.command("notice 0298 0002 dealer1"), "OK 1");
    ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << shownText();
    ASSERT_EQ(boxes.count(), 2) << shownText();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("系統已恢復連線，請於三分鐘後重新登入！"));
    EXPECT_EQ(main->LoginState, 0);
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
    EXPECT_EQ(korztest::readFileBytes(gw().root() + "korzgw.log").find("KORZT011 recv 020203"),
              std::string::npos);

    // The new login gets the whole desk again.
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] { return main->Menu().isEnabled("mnuOptQuote"); }));
    EXPECT_EQ(enabled({"mnuFraQuote", "mnuMaintain", "MnuWindowsList"}),
              "mnuFraQuote mnuMaintain MnuWindowsList");
    EXPECT_EQ(boxes.count(), 2) << shownText();
}
