// A dealer logs in through the main window against korzgw: the base data
// lands in the system data folder, the login table is read and the menus
// follow his rights.
#include "GatewayFixture.h"
#include "LogRecorder.h"
#include "MainWindowLogin.h"
#include "NoonTimeZone.h"
#include "ProgramFolder.h"
#include "TFIXFILE.h"
#include "TFIXMSG.h"
#include "TUserData.h"
#include "TfrmLogin.h"
#include "TplixAP.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ScriptedMessageBoxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

// Processes events until done() holds; false after a few seconds.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// korzgw packs its UTF-8 text sources in Big5 with CR LF line ends.
std::string asSource(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return fromBig5(s).toStdString();
}

// The menus a login may open or leave shut.
const char *const kMenus[] = {"mnuFra", "mnuFraQuote", "mnuFraTransactionQuery",
                              "mnuIRS", "mnuIRSQuote", "mnuIRSTransactionQuery",
                              "mnuFor", "mnuForQuote", "mnuForTransactionQuery",
                              "mnuOpt", "mnuOptQuote", "mnuOptTransactionQuery",
                              "mnuAux", "mnuReport"};

// The main window of a terminal of korzgw, logged in through its login window.
class MainLogin : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gw.ok()) << gw.error();
        korztest::writeGatewayFixIni(program, gw);
        main = std::make_unique<TfrmMain>(program.folders);
        main->LoginSendDelayMs = 0;
        main->Show();
        QCoreApplication::sendPostedEvents();
        seedInstalledSystemData();
        // After the main window, whose system log takes the sink at its start.
        log = std::make_unique<korztest::LogRecorder>();
    }
    void TearDown() override
    {
        if (main)
            main->DisconnectFix();
        log.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ends.count, 0);
    }

    // Fills in the login window and waits for the login table's end of the
    // login (state 3).
    void logIn(const char *firm, const char *user, const char *password)
    {
        TfrmLogin *login = korztest::loginWindow();
        ASSERT_NE(login, nullptr);
        login->cboBrokerID->setEditText(QString::fromLatin1(firm));
        login->txtUserID->setText(QString::fromLatin1(user));
        login->txtPassword->setText(QString::fromLatin1(password));
        login->cmdLoginClick();
        ASSERT_TRUE(main->FixMsg->Connected()) << boxes.lastText().toStdString();
        ASSERT_TRUE(waitFor([this] { return main->LoginState == 3; }))
            << "login state " << main->LoginState << "; last box " << boxes.lastText().toStdString()
            << "; log:\n"
            << logText() << korztest::readFileBytes(gw.root() + "korzgw.log");
    }

    // An installed client keeps the previous base data: the default group
    // settings and the default profile that korzgw's sample base data lacks.
    void seedInstalledSystemData()
    {
        const std::string sys = plixAP->GetSystemDataDir();
        QDir().mkpath(QString::fromStdString(sys));
        const std::string group =
            korztest::readFileBytes(korztest::Gateway::sourceData() + "/gateway/base/Group.ini");
        korztest::writeFileBytes(sys + "Group.ini", big5(group.c_str()));
        const std::string profile = program.root() + "defaultProfile/";
        QDir().mkpath(QString::fromStdString(profile));
        korztest::writeFileBytes(profile + "Default.ini", "[COMMON]\r\nFraBpRange=5\r\n");
        ASSERT_EQ(ArchiveFiles::CreateTar(sys + "UserProfile.tar.gz", profile), 1);
    }

    // Lets late records and files arrive (bounded, milliseconds).
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::string shownText() const
    {
        std::string out;
        for (const auto &b : boxes.shown())
            out += b.request.text.toStdString() + "\n";
        return out;
    }

    std::string logText() const
    {
        std::string out;
        for (const auto &l : log->lines)
            out += fromBig5(l.first).toStdString() + "\n";
        return out;
    }

    template <class Names> std::string enabledMenus(const Names &names = kMenus) const
    {
        std::string out;
        for (const char *name : names)
            if (main->Menu().isEnabled(name))
                out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }

    korztest::NoonTimeZone noon;
    korztest::Gateway gw;
    korztest::ProgramFolder program;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<korztest::LogRecorder> log;
    korztest::TerminateCounter ends;
    std::unique_ptr<TfrmMain> main;
};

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
    EXPECT_EQ(korztest::readFileBytes(plixAP->UserDir + "Default.ini"),
              "[COMMON]\r\nFraBpRange=5\r\n");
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
