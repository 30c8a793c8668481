// A dealer logs in through the main window against korzgw: the base data
// lands in the system data folder, the login table is read and the menus
// follow his rights.
#include "MainWindowLogin.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "platform/Big5Text.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// korzgw packs its UTF-8 text sources in Big5 with CR LF line ends.
std::string asSource(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return fromBig5(s).toStdString();
}

using MainLogin = korztest::MainWindowAtGateway;
using korztest::kMenus;
using korztest::settle;
using korztest::waitFor;

} // namespace

TEST_F(MainLogin, DealerGetsBaseDataLoginTableAndHisProfile)
{
    logIn("0001", "dealer1", "pass1111");
    const std::string sys = plixAP->GetSystemDataDir();
    for (const char *name : {"Fra_List", "Irs_List", "bf_list", "bo_list", "errmsg", "korzfrate"})
        EXPECT_EQ(
            asSource(korztest::readFileBytes(sys + name)),
            korztest::readFileBytes(korztest::Gateway::sourceData() + "/gateway/base/" + name))
            << name;
    ASSERT_NE(UserData, nullptr);
    EXPECT_EQ(UserData->UserName, big5("王大明"));
    EXPECT_EQ(UserData->UserNumber, "10001");
    EXPECT_TRUE(UserData->CanFra && UserData->CanOpt);
    // korzgw holds no profile for him: the default one is restored and sent up.
    EXPECT_EQ(korztest::readFileBytes(plixAP->UserDir + "VQRSETUP.ini"),
              "[CONTROL]\r\nseq_no=00000001\r\n[VQR]\r\n");
    EXPECT_EQ(asSource(korztest::readFileBytes(plixAP->UserDir + "Group.ini")),
              korztest::readFileBytes(korztest::Gateway::sourceData() + "/gateway/base/Group.ini"));
    EXPECT_EQ(boxes.count(), 0) << shownText() << logText();
}

struct RightsCase {
    const char *firm, *user, *password;
    const char *menus; // the enabled menus of kMenus, in its order
};

class MenusByRights : public MainLogin, public ::testing::WithParamInterface<RightsCase>
{
};

TEST_P(MenusByRights, OpenExactlyTheDesksHisRightsAndFirmAllow)
{
    const RightsCase &c = GetParam();
    logIn(c.firm, c.user, c.password);
    // The desks open as their quote lists arrive; then nothing more may open.
    waitFor([&] { return enabledMenus(kMenus) == c.menus; });
    settle();
    EXPECT_EQ(enabledMenus(kMenus), c.menus);
    EXPECT_EQ(boxes.count(), 0) << shownText();
}

const char *const kAllDesks =
    "mnuFra mnuFraQuote mnuFraTransactionQuery mnuIRS mnuIRSQuote mnuIRSTransactionQuery "
    "mnuFor mnuForQuote mnuForTransactionQuery mnuOpt mnuOptQuote mnuOptTransactionQuery "
    "mnuAux";

INSTANTIATE_TEST_SUITE_P(
    SampleUsers, MenusByRights,
    ::testing::Values(
        RightsCase{"0001", "dealer1", "pass1111", kAllDesks},
        RightsCase{"0002", "dealer2", "pass2222", kAllDesks},
        RightsCase{"0003", "trader3", "pass3333",
                   "mnuFra mnuFraQuote mnuFraTransactionQuery mnuIRS mnuIRSQuote "
                   "mnuIRSTransactionQuery mnuAux"},
        RightsCase{"0004", "dealer4", "pass4444",
                   "mnuFra mnuFraQuote mnuFraTransactionQuery mnuIRS mnuIRSQuote "
                   "mnuIRSTransactionQuery mnuFor mnuForQuote mnuForTransactionQuery mnuAux"},
        RightsCase{"0001", "manager1", "boss1111", kAllDesks},
        RightsCase{"0002", "backoff2", "back2222", "mnuAux mnuReport"}),
    [](const ::testing::TestParamInfo<RightsCase> &i) { return std::string(i.param.user); });

TEST_F(MainLogin, FirstLoginLeavesTheLoggedOutMenusAndAsksForANewPassword)
{
    boxes.answer(mrOk);
    logIn("0001", "newuser", "first123");
    settle();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text,
              QString::fromUtf8("請注意：本帳號為首次登入\r\n必需先變更密碼，才能正常使用！"));
    EXPECT_EQ(UserData->LoginKind, "F");
    // Only what a logged-out window offers, the login item now logging out.
    const char *const loggedOut[] = {"mnuFile", "mnuLogin", "mnuExit"};
    EXPECT_EQ(enabledMenus(loggedOut), "mnuFile mnuLogin mnuExit");
    EXPECT_EQ(enabledMenus(kMenus), "");
    const char *const shut[] = {"mnuAnnouncement0", "mnuMaintain", "mnuQryPrt", "MnuWindowsList"};
    EXPECT_EQ(enabledMenus(shut), "");
}

// A file notice that names another file's code (the base data "001", the
// login table "004") is logged and fetches nothing: the login stays whole and
// the desk menus stay on.
TEST_F(MainLogin, AFileNoticeFetchesOnlyItsOwnFile)
{
    logIn("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] {
        return fileDownloaded("512") && fileDownloaded("532") && fileDownloaded("552") &&
               fileDownloaded("572");
    })) << logText();
    settle();
    const std::string menus = enabledMenus(kMenus);
    log->lines.clear();
    for (const char *notice : {"0552000000000930000000001", "0532000000000930000000001",
                               "0572000000000930000000004", "0584000000000930000000022"}) {
        ASSERT_EQ(gw().gw.command(std::string("push dealer1 ") + notice), "OK") << notice;
        const std::string line = big5("主：檔案代碼屬於其他檔案，不予下載[") +
                                 std::string(notice).substr(22, 3) + "] " +
                                 std::string(notice).substr(0, 4);
        EXPECT_TRUE(waitFor([&] { return log->has(line, 1); })) << notice << logText();
    }
    settle();
    EXPECT_EQ(main->LoginState, 3);
    EXPECT_EQ(enabledMenus(kMenus), menus);
    // No file came after the notices, and the login's steps did not run again.
    EXPECT_FALSE(log->contains(" Code=")) << logText();
    EXPECT_FALSE(log->contains(big5("準備解壓縮基本資料檔"))) << logText();
}
