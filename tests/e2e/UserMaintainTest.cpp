// User maintenance against korzgw: the first login's password change and a
// manager's new user.
#include "../core/main/MainWinTestSupport.h"
#include "MainWindowLogin.h"
#include "admin/AdminWindows.h"
#include "admin/TfrmUserMaintain.h"
#include "core/main/ChildWindowTable.h"
#include "core/objects/TUserData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace korztest;
using korz::mrOk;
using korz::mrYes;
using korz::UserState;

namespace
{

class UserMaintain : public MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        korz::registerAdminWindows();
        MainWindowAtGateway::SetUp();
    }
    korz::TfrmUserMaintain *window() const
    {
        for (korz::Form *f : korz::Form::mdiChildren())
            if (auto *w = qobject_cast<korz::TfrmUserMaintain *>(f))
                return w;
        return nullptr;
    }
    // The window in that state, after its query and download.
    bool windowIn(UserState s)
    {
        return waitFor([this, s] { return window() && window()->engine().state() == s; });
    }
    // Adds amy of 0001, a dealer of FRA from the next day, as a manager
    // types her in; she is listed once korzgw took her.
    void addAmy(korz::TfrmUserMaintain *w)
    {
        const int users = w->CboUserName->count();
        QTest::mouseClick(w->btnUserAddNew, Qt::LeftButton);
        ASSERT_EQ(w->engine().state(), UserState::Adding);
        w->cboUserBrokerID->setEditText("0001");
        w->edtUser_ID->setText("amy");
        w->edtName->setText("Amy");
        w->edtUserPwd->setText("amy12345");
        w->edtUserpwdConfirm->setText("amy12345");
        w->nextDay[korz::UserRight::Fra]->setChecked(true);
        QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
        ASSERT_TRUE(waitFor([w, users] { return w->CboUserName->count() == users + 1; }))
            << logText();
    }
    // Deletes dealer1 from the next day and waits for the users read again.
    void deleteDealer1(korz::TfrmUserMaintain *w)
    {
        const int dealer =
            w->CboUserName->findText(QString::fromUtf8("王大明"), Qt::MatchStartsWith);
        ASSERT_GE(dealer, 0);
        emit w->CboUserName->activated(dealer);
        ASSERT_EQ(w->edtUser_ID->text(), "dealer1");
        boxes.answer(mrYes); // "確定刪除使用者資料？"
        QTest::mouseClick(w->btnUserDel, Qt::LeftButton);
        ASSERT_TRUE(waitFor([w] { return w->engine().waitingUpdate(); })) << logText();
        w->tmrWaitUpdateTimer(); // the pause ends
        ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    }
    // The chosen user's line as the window shows it: ID, today's and the next
    // day's status.
    std::string shownUser(korz::TfrmUserMaintain *w, const char *startsWith)
    {
        const int at = w->CboUserName->findText(QString::fromUtf8(startsWith), Qt::MatchStartsWith);
        if (at < 0)
            return "not listed";
        emit w->CboUserName->activated(at);
        return (w->edtUser_ID->text() + " " + w->CboUserStatus->currentText() + "/" +
                w->cboNextDayStatus->currentText())
            .toStdString();
    }
};

} // namespace

TEST_F(UserMaintain, AFirstLoginSetsItsPasswordAndLogsInAgainWithIt)
{
    boxes.answer(mrOk); // the first login's notice
    logIn("0001", "newuser", "first123");
    ASSERT_TRUE(windowIn(UserState::Modifying)) << logText();
    korz::TfrmUserMaintain *w = window();
    EXPECT_FALSE(w->CboUserName->isEnabled());
    w->edtUserPwd->setText("fresh123");
    w->edtUserpwdConfirm->setText("fresh123");
    boxes.answer(mrOk); // "密碼已設定成功"
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    // cmRelogin: logged out, the login window again.
    ASSERT_TRUE(waitFor([this] { return loginWindow() != nullptr && !window(); }))
        << shownText() << logText();
    EXPECT_NE(shownText().find("密碼已設定成功"), std::string::npos) << shownText();

    boxes.answer(mrYes); // "密碼錯誤!,重試?": the login window stays
    submitLogin("0001", "newuser", "first123");
    settle();
    EXPECT_NE(main->LoginState, 3);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("密碼錯誤!,重試?"));
    boxes.answer(mrOk);
    logIn("0001", "newuser", "fresh123");
    EXPECT_EQ(korz::UserData->LoginKind, "N");
    // No password of the change rests in the client's log or korzgw's.
    EXPECT_EQ(logText().find("fresh123"), std::string::npos);
    EXPECT_EQ(readFileBytes(gw().root() + "korzgw.log").find("fresh123"), std::string::npos);
}

TEST_F(UserMaintain, AManagersNewUserLogsInFromKorzgwsNextDay)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    korz::TfrmUserMaintain *w = window();
    ASSERT_EQ(w->CboUserName->count(), 3); // dealer1, manager1, newuser
    // Accepted, then the user file again after the pause, amy selected.
    ASSERT_NO_FATAL_FAILURE(addAmy(w));
    EXPECT_EQ(w->edtUser_ID->text(), "amy");
    EXPECT_EQ(w->CboUserStatus->currentIndex(), -1); // no status today yet
    EXPECT_EQ(w->cboNextDayStatus->currentText(), "ACTIVE");

    boxes.answer(mrYes); // "確定登出系統？"
    main->MenuItem("mnuLogin")->trigger();
    settle();
    main->MenuItem("mnuLogin")->trigger();
    boxes.answer(mrYes); // "密碼錯誤!,重試?"
    submitLogin("0001", "amy", "amy12345");
    settle();
    EXPECT_NE(main->LoginState, 3);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("密碼錯誤!,重試?"));

    EXPECT_EQ(gw().gw.command("nextday"), "OK 1");
    logIn("0001", "amy", "amy12345");
    EXPECT_TRUE(korz::UserData->CanFra);
    EXPECT_FALSE(korz::UserData->CanIrs);
}

// A manager suspends a dealer: korzgw takes today's status at once, the
// window shows it after its re-query, and the dealer's login is refused now.
TEST_F(UserMaintain, ASuspensionActsTheSameDay)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    korz::TfrmUserMaintain *w = window();
    const int dealer = w->CboUserName->findText(QString::fromUtf8("王大明"), Qt::MatchStartsWith);
    ASSERT_GE(dealer, 0);
    w->engine().ChooseUser(dealer);
    ASSERT_EQ(w->edtUser_ID->text(), "dealer1");
    QTest::mouseClick(w->btnUserModify, Qt::LeftButton);
    ASSERT_EQ(w->engine().state(), UserState::Modifying);
    w->CboUserStatus->setCurrentIndex(1); // SUSPEND
    QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
    ASSERT_TRUE(waitFor([w] { return w->engine().waitingUpdate(); })) << logText();
    w->tmrWaitUpdateTimer(); // the pause ends
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    EXPECT_EQ(w->edtUser_ID->text(), "dealer1");
    EXPECT_EQ(w->CboUserStatus->currentText(), "SUSPEND");
    EXPECT_EQ(w->cboNextDayStatus->currentText(), "SUSPEND");

    boxes.answer(mrYes); // "確定登出系統？"
    main->MenuItem("mnuLogin")->trigger();
    settle();
    main->MenuItem("mnuLogin")->trigger();
    submitLogin("0001", "dealer1", "pass1111");
    settle();
    EXPECT_NE(main->LoginState, 3);
    EXPECT_EQ(boxes.lastText().toStdString(), "帳號已被停用！請檢查帳號");
}

// korzgw's refusal of a malformed user file request (the record conversion
// never lets the client send one: played by "fail") has a text of its own in
// the base data's error texts, which the window shows.
TEST_F(UserMaintain, AMalformedUserQueryIsRefusedWithItsOwnText)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    korz::TfrmUserMaintain *w = window();
    ASSERT_EQ(gw().gw.command("fail 0593 0017"), "OK");
    boxes.answer(mrOk);
    w->btnUserQueryClick(); // as after an accepted change
    ASSERT_TRUE(windowIn(UserState::Idle)) << logText();
    EXPECT_EQ(boxes.lastText().toStdString(), "查詢使用者資料錯誤\r\n[查詢使用者資料格式錯誤]");
}

// A user removed and his ID given to another person: the new person's login
// on the PC where the old one worked neither takes nor sends the old one's
// folder. It is set aside whole in the dealer's folder for files, named in a
// box; the new person starts from the default profile, which goes up as his.
TEST_F(UserMaintain, AnIdGivenToAnotherPersonStartsFromTheDefaultProfile)
{
    const auto manage = [this](const std::function<void(korz::TfrmUserMaintain *)> &act) {
        logIn("0001", "manager1", "boss1111");
        main->mnuUserMaintainClick();
        ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
        act(window());
        boxes.answer(mrYes); // "確定登出系統？"
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        EXPECT_EQ(gw().gw.command("nextday"), "OK 1");
        main->MenuItem("mnuLogin")->trigger();
    };
    const auto addAmy = [this](korz::TfrmUserMaintain *w) { this->addAmy(w); };
    const auto logOut = [this] {
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        main->MenuItem("mnuLogin")->trigger();
    };
    korz::setChildWindowClass("TfrmFraTrade", {[] { return new TestWindow(102); }, {}});
    manage(addAmy);
    // The first amy works on this PC and keeps a window group.
    logIn("0001", "amy", "amy12345");
    const std::string folder = program.root() + "Users/amy/";
    ASSERT_TRUE(waitFor([this] { return !main->State.Profile.DefaultUploading(); }));
    (new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)")))->Show();
    saveGroup("AmyOwn");
    logOut();
    ASSERT_NE(archiveFiles(storedProfile("amy"))["VQRSETUP.ini"].find("AmyOwn"), std::string::npos);

    // She is removed; another person is given her ID.
    manage([this](korz::TfrmUserMaintain *w) {
        const int users = w->CboUserName->count();
        const int amy = w->CboUserName->findText("amy", Qt::MatchStartsWith);
        ASSERT_GE(amy, 0);
        emit w->CboUserName->activated(amy);
        boxes.answer(mrYes); // "確定刪除使用者資料？"
        QTest::mouseClick(w->btnUserDel, Qt::LeftButton);
        ASSERT_TRUE(waitFor([this, w, users] {
            return window() && w->engine().state() == UserState::Browsing &&
                   w->CboUserName->count() == users;
        })) << logText();
    });
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(storedProfile("amy"))));
    manage(addAmy);

    boxes.clear();
    logIn("0001", "amy", "amy12345");
    ASSERT_TRUE(waitFor([this] { return !main->State.Profile.DefaultUploading(); }));
    EXPECT_EQ(readFileBytes(folder + "VQRSETUP.ini").find("AmyOwn"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "00000001.ini")));
    const std::string told = shownText();
    const std::string aside = program.root() + "Exports/amy/UserProfile-local-";
    EXPECT_NE(told.find("主機沒有此使用者的設定檔：採用預設的使用者設定檔"), std::string::npos)
        << told;
    const size_t at = told.find(aside);
    ASSERT_NE(at, std::string::npos) << told;
    const std::string copy = told.substr(at, told.find('\n', at) - at);
    EXPECT_NE(readFileBytes(copy + "VQRSETUP.ini").find("AmyOwn"), std::string::npos) << copy;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(copy + "00000001.ini")));
    // What korzgw holds as hers is the default profile, never the old one's.
    EXPECT_EQ(archiveFiles(storedProfile("amy"))["VQRSETUP.ini"].find("AmyOwn"), std::string::npos);
    logOut();
    EXPECT_EQ(archiveFiles(storedProfile("amy"))["VQRSETUP.ini"].find("AmyOwn"), std::string::npos);
    korz::setChildWindowClass("TfrmFraTrade", {});
}

// dealer1 is deleted by his manager and stays logged on; when korzgw's next
// day makes the deletion take effect he is told at once and logged out as by
// force: nothing of his folder goes up, no box promises that it will, and
// what he saved stays in his folder.
TEST_F(UserMaintain, ADealerRemovedWhileLoggedOnIsToldAndLoggedOutAtOnce)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    ASSERT_NO_FATAL_FAILURE(deleteDealer1(window()));
    boxes.answer(mrYes); // "確定登出系統？"
    main->MenuItem("mnuLogin")->trigger();
    flushDeletes();

    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111"); // until the next day he works
    ASSERT_TRUE(waitFor([this] { return !main->State.Profile.DefaultUploading(); }));
    korz::setChildWindowClass("TfrmFraTrade", {[] { return new TestWindow(102); }, {}});
    (new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)")))->Show();
    saveGroup("Mine");
    boxes.clear();
    log->lines.clear();

    EXPECT_EQ(gw().gw.command("nextday"), "OK 1");
    ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
    flushDeletes();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("您的使用者帳號已被刪除,您將被切斷連線！"));
    EXPECT_FALSE(main->FixMsg->Connected());
    EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
    ASSERT_EQ(korz::Form::mdiChildren().size(), 1) << "only the message log";
    EXPECT_EQ(logText().find("準備上傳使用者設定檔"), std::string::npos) << logText();
    EXPECT_NE(readFileBytes(program.root() + "Users/dealer1/VQRSETUP.ini").find("Mine"),
              std::string::npos);
    EXPECT_NE(readFileBytes(gw().root() + "korzgw.log")
                  .find("the login of removed user dealer1 on KORZT011 ended"),
              std::string::npos);

    // He is gone: his login is refused as any unknown user's.
    main->MenuItem("mnuLogin")->trigger();
    boxes.answer(mrNo); // "密碼錯誤!,重試?"
    submitLogin("0001", "dealer1", "pass1111");
    settle();
    EXPECT_NE(main->LoginState, 3);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("密碼錯誤!,重試?"));
    korz::setChildWindowClass("TfrmFraTrade", {});
}

// The user window left open across korzgw's next day: "查詢" reads the users
// as korzgw has them now, those added that day with today's status and
// those deleted gone.
TEST_F(UserMaintain, AUserWindowOpenAcrossTheNextDayTakesTheGatewaysUsers)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    korz::TfrmUserMaintain *w = window();
    ASSERT_NO_FATAL_FAILURE(addAmy(w));
    ASSERT_NO_FATAL_FAILURE(deleteDealer1(w));
    EXPECT_EQ(shownUser(w, "Amy"), "amy /ACTIVE");
    EXPECT_EQ(shownUser(w, "王大明"), "dealer1 ACTIVE/Deleted");

    EXPECT_EQ(gw().gw.command("nextday"), "OK 2");
    ASSERT_TRUE(w->btnUserQuery->isEnabled());
    QTest::mouseClick(w->btnUserQuery, Qt::LeftButton);
    EXPECT_EQ(w->engine().state(), UserState::Querying);
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    EXPECT_EQ(shownUser(w, "Amy"), "amy ACTIVE/ACTIVE");
    EXPECT_EQ(shownUser(w, "王大明"), "not listed");
}

// A window left open from before the next day still shows a deleted user:
// his ID added again there is taken by korzgw, which knows the day turned.
TEST_F(UserMaintain, AnIdShownDeletedIsTakenAgainAfterTheNextDayWithoutAQuery)
{
    logIn("0001", "manager1", "boss1111");
    main->mnuUserMaintainClick();
    ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
    korz::TfrmUserMaintain *w = window();
    ASSERT_NO_FATAL_FAILURE(deleteDealer1(w));
    const int users = w->CboUserName->count();

    struct Step {
        const char *what;
        bool nextDayFirst;
        const char *box; // what the add is told, or null: taken
    } steps[] = {
        {"the same day", false, "異動使用者資料錯誤\r\n[使用者代號重覆]"},
        {"after the next day", true, nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.nextDayFirst)
            EXPECT_EQ(gw().gw.command("nextday"), "OK 1");
        boxes.clear();
        QTest::mouseClick(w->btnUserAddNew, Qt::LeftButton);
        ASSERT_EQ(w->engine().state(), UserState::Adding);
        w->cboUserBrokerID->setEditText("0001");
        QTest::keyClicks(w->edtUser_ID, "dealer1");
        QTest::keyClicks(w->edtName, "Dan");
        QTest::keyClicks(w->edtUserPwd, "dan12345");
        QTest::keyClicks(w->edtUserpwdConfirm, "dan12345");
        if (s.box)
            boxes.answer(mrOk);
        QTest::mouseClick(w->btnSendVQR, Qt::LeftButton);
        if (s.box) {
            ASSERT_TRUE(waitFor([w] { return w->engine().state() == UserState::Adding; }))
                << logText();
            EXPECT_EQ(boxes.lastText().toStdString(), s.box);
            QTest::mouseClick(w->btnCancel, Qt::LeftButton);
            continue;
        }
        ASSERT_TRUE(waitFor([w] { return w->engine().waitingUpdate(); })) << shownText();
        EXPECT_EQ(boxes.count(), 0) << shownText();
        w->tmrWaitUpdateTimer();
        ASSERT_TRUE(windowIn(UserState::Browsing)) << logText();
        EXPECT_EQ(w->CboUserName->count(), users); // dealer1 gone, the new one there
        EXPECT_EQ(shownUser(w, "Dan"), "dealer1 /ACTIVE");
    }
}
