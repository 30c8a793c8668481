// Logins korzgw turns down or cuts off, through the real main window: a client
// of the wrong version, refused users, the same user on a second terminal and
// a second program on the same terminal.
#include "MainWindowLogin.h"
#include "NoonTimeZone.h"
#include "core/objects/TUserData.h"
#include "core/session/TFIXMSG.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace korz;
using korztest::kMenus;
using korztest::settle;
using korztest::waitFor;

namespace
{

using LoginRefusal = korztest::MainWindowAtGateway;

std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += (out.empty() ? "" : " ") + l;
    return out;
}

// What the main window offers with nobody logged in.
void expectLoggedOut(TfrmMain &main)
{
    EXPECT_FALSE(main.LoggedIn);
    EXPECT_EQ(main.LoginState, 0);
    ASSERT_NE(main.MenuItem("mnuLogin"), nullptr);
    EXPECT_TRUE(main.Menu().isEnabled("mnuLogin"));
    EXPECT_EQ(main.MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
    for (const char *name : kMenus)
        EXPECT_FALSE(main.Menu().isEnabled(name)) << name;
}

// A program on a terminal of korzgw through the library's message channel.
class Terminal
{
  public:
    Terminal(korztest::Gateway &gw, const char *sender, const std::string &folder)
    {
        msg.SenderID = sender;
        msg.TargetID = "korzMsgSvr";
        msg.Host = "127.0.0.1";
        msg.Port = gw.msgPort();
        msg.heartbeat = 30;
        msg.BasePath = folder;
        msg.Profile = korztest::Gateway::sourceData() + "/ziravor.ini";
        msg.PInterval = 5;
        msg.OnReceiveData = [this](const std::string &l) {
            received.push_back(l.size() < 24 ? l : l.substr(2, 4) + "/" + l.substr(20, 4));
        };
        msg.OnReceiveError = [this](const std::string &e) { errors.push_back(e); };
    }
    ~Terminal() { msg.Disconnect(); }
    bool logIn(const std::string &user, const std::string &password, const std::string &firm)
    {
        std::string pad = user + std::string(8 - user.size(), ' ') + password +
                          std::string(8 - password.size(), ' ');
        if (msg.Connect() != 0)
            return false;
        msg.Send("020201VQR     1015000000" + pad + firm + "02100");
        return waitFor([this] { return received.size() >= 2; });
    }
    TFIXMSG msg;
    std::vector<std::string> received, errors; // function code/ErrorCode
};

class OtherVersionRequired : public LoginRefusal
{
  protected:
    void prepareGatewayData(const std::string &dataDir) override
    {
        std::string ini = korztest::readFileBytes(dataDir + "gateway.ini");
        ini.replace(ini.find("Version=02100"), 13, "Version=02200");
        korztest::writeFileBytes(dataDir + "gateway.ini", ini);
    }
};

} // namespace

TEST_F(OtherVersionRequired, BoxTellsTheVersionAndTheProgramEndsWithoutAsking)
{
    expectedEnds = 1;
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] { return ends.count == 1; })) << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText(); // no question before the close
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    EXPECT_EQ(boxes.shown()[0].request.text,
              QString::fromUtf8("版本不符，請使用版本編號->2.20\r\n"
                                "程式即將關閉,請至本中心網站下載更新！"));
    EXPECT_EQ(korztest::loginWindow(), nullptr);
    EXPECT_EQ(main->LoginState, 1);
    EXPECT_FALSE(main->LoggedIn);
    EXPECT_FALSE(main->Visible());
    // Nothing to start in the closing window: the login item stays as the
    // attempt left it, the desks shut.
    EXPECT_FALSE(main->Menu().isEnabled("mnuLogin"));
    EXPECT_EQ(enabledMenus(kMenus), "");
    // The channels went with the window; korzgw sees the terminal go, and no
    // profile came up.
    EXPECT_EQ(main->FixMsg, nullptr);
    const std::string gwLog = gw().root() + "korzgw.log";
    EXPECT_TRUE(waitFor([&] {
        return korztest::readFileBytes(gwLog).find("KORZT011 logged out") != std::string::npos;
    }));
    EXPECT_EQ(korztest::readFileBytes(gwLog).find(" upload "), std::string::npos);
    EXPECT_EQ(gw().gw.command("users"), "OK");
}

struct RefusalCase {
    const char *name, *firm, *user, *password;
    const char *failNext; // a korzgw "fail" command before the login, or ""
    std::vector<std::string> boxes;
};

class RefusedLogins : public LoginRefusal, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusedLogins, ShowTheirBoxesAndLeaveTheWindowLoggedOut)
{
    const RefusalCase &c = GetParam();
    if (*c.failNext) {
        ASSERT_EQ(gw().gw.command(c.failNext), "OK");
    }
    submitLogin(c.firm, c.user, c.password);
    ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
    std::vector<std::string> texts;
    for (const auto &b : boxes.shown())
        texts.push_back(b.request.text.toStdString());
    EXPECT_EQ(joined(texts), joined(c.boxes));
    expectLoggedOut(*main);
    // The channels stay for the next attempt.
    EXPECT_TRUE(main->FixMsg->Connected());
    EXPECT_EQ(gw().gw.command("users"), "OK");
}

INSTANTIATE_TEST_SUITE_P(
    SampleData, RefusedLogins,
    ::testing::Values(
        RefusalCase{"retired", "0002", "retired", "old00000", "", {"帳號已被停用！請檢查帳號"}},
        RefusalCase{"unknownFirm", "0009", "dealer1", "pass1111", "", {"Broker ID 無效"}},
        // Before the run's first base data there are no error texts: the codes.
        RefusalCase{"hostError",
                    "0001",
                    "dealer1",
                    "pass1111",
                    "fail 0201 1001",
                    {"登入失敗！", "登入錯誤！\r\n[02021001]"}}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

TEST_F(LoginRefusal, SameUserOnASecondTerminalCutsTheFirstOff)
{
    logIn("0001", "dealer1", "pass1111");
    Terminal second(gw(), "KORZT021", gw().root() + "second");
    ASSERT_TRUE(second.logIn("dealer1", "pass1111", "0001")) << second.msg.Description();
    ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << shownText();
    settle();
    // One box and a logout that neither asks nor says goodbye.
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text,
              QString::fromUtf8("相同的使用者登入,您將被切斷連線！"));
    expectLoggedOut(*main);
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(korztest::readFileBytes(gw().root() + "korzgw.log").find("KORZT011 recv 020203"),
              std::string::npos);
    // The second login stands.
    EXPECT_EQ(joined(second.received), "0202/0000 0202/1000");
    EXPECT_TRUE(second.errors.empty());
    EXPECT_EQ(gw().gw.command("users"), "OK dealer1=KORZT021");
}

TEST_F(LoginRefusal, SecondProgramOnTheSameTerminalCannotConnect)
{
    Terminal first(gw(), "KORZT011", gw().root() + "first");
    ASSERT_TRUE(first.logIn("dealer2", "pass2222", "0002")) << first.msg.Description();
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    // korzgw ends the logon of a terminal already in session.
    EXPECT_EQ(boxes.shown()[0].request.text.toStdString(),
              "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線：非法 IP");
    expectLoggedOut(*main);
    EXPECT_FALSE(main->FixMsg->Connected());
    // The first program goes on.
    settle();
    EXPECT_TRUE(first.msg.Connected());
    EXPECT_TRUE(first.errors.empty());
    EXPECT_EQ(gw().gw.command("users"), "OK dealer2=KORZT011");
}

// The library opens no session within ten minutes of local midnight, before
// or after it: the login's box names the channel's text of the library's
// code, as the log does, and nothing reaches korzgw. The next login, once
// local time is away from midnight, goes in.
TEST_F(LoginRefusal, ALoginInTheTenMinutesAroundMidnightSaysWhyInItsBox)
{
    const int minute = 60, hour = 3600;
    const struct {
        const char *at;
        int secondsOfDay;
    } times[] = {
        {"23:50:30", 23 * hour + 50 * minute + 30},
        {"23:55", 23 * hour + 55 * minute},
        {"00:05", 5 * minute},
        {"00:09:30", 9 * minute + 30},
    };
    for (const auto &t : times) {
        SCOPED_TRACE(t.at);
        boxes.clear();
        if (!korztest::loginWindow())
            main->MenuItem("mnuLogin")->trigger();
        {
            const korztest::LocalTimeZone zone(t.secondsOfDay);
            submitLogin("0001", "dealer1", "pass1111");
        }
        ASSERT_TRUE(waitFor([] { return korztest::loginWindow() == nullptr; })) << shownText();
        ASSERT_EQ(boxes.count(), 1) << shownText() << logText();
        EXPECT_EQ(boxes.shown()[0].request.text.toStdString(),
                  "無法與 Gateway 連線[正式主機]\r\nFIX 無法連線: -2002");
        EXPECT_TRUE(log->has(big5("FIX 無法連線: -2002"), 1)) << logText();
        expectLoggedOut(*main);
        EXPECT_EQ(gw().gw.command("users"), "OK");
    }
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    EXPECT_EQ(gw().gw.command("users"), "OK dealer1=KORZT011");
}

TEST_F(LoginRefusal, SameUserAnswerShowsItsBoxAndTheNextLogoutStillAsks)
{
    ASSERT_EQ(gw().gw.command("fail 0201 0005"), "OK");
    submitLogin("0001", "dealer1", "pass1111");
    ASSERT_TRUE(waitFor([this] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("相同的使用者登入,您將被切斷連線！"));
    settle();
    EXPECT_FALSE(main->LoggedIn);
    EXPECT_EQ(boxes.count(), 1);
    // The user gives up this attempt and logs in again.
    TfrmLogin *login = korztest::loginWindow();
    ASSERT_NE(login, nullptr);
    login->cmdCancelClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    expectLoggedOut(*main);
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    // His own logout later is an ordinary one: it asks first.
    boxes.answer(mrNo);
    main->MenuItem("mnuLogin")->trigger();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("確定登出系統？"));
    EXPECT_TRUE(main->LoggedIn);
}
