// What follows a login through the main window against korzgw: the logout
// that leaves the user's profile with korzgw, the logout korzgw forces, closing
// the window while logged in, and the window commands and timers of a session.
#include "../core/main/MainWinTestSupport.h"
#include "FileSizeLimit.h"
#include "MainWindowLogin.h"
#include "SessionAtGateway.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainWindowLogoutHost.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TUserData.h"
#include "core/products/TFra.h"
#include "core/products/TRateIndexList.h"
#include "core/profile/ProfileMark.h"
#include "core/session/TFIXFILE.h"
#include "core/windows/TSystemLog.h"
#include "core/windows/TVQRDiaBox.h"
#include "core/windows/VQRIniModel.h"
#include "platform/Timer.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace korz;
using namespace korztest;

namespace
{

const char *const kLoggedOutMenus[] = {"mnuLogin", "mnuFra", "mnuIRS",        "mnuFor",
                                       "mnuOpt",   "mnuAux", "MnuWindowsList"};

class Session : public SessionAtGateway
{
  protected:
    // Logged in, with the login's upload of the default profile ended.
    void logInDealer()
    {
        logIn("0001", "dealer1", "pass1111");
        ASSERT_TRUE(waitFor([this] { return log->contains("FormID=0000UPLD"); })) << logText();
    }

    std::string storedProfile() { return MainWindowAtGateway::storedProfile("dealer1"); }
    // The files of the profile korzgw holds for dealer1.
    std::map<std::string, std::string> storedFiles() { return archiveFiles(storedProfile()); }

    // A window for a window group to hold (one of the message log alone is
    // refused).
    void openTradeWindow()
    {
        auto *trade = new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)"));
        trade->Show();
    }

    // korzgw's log lines that hold part, in order.
    std::vector<std::string> gatewayLines(const std::string &part)
    {
        std::vector<std::string> lines;
        std::string all = readFileBytes(gw().root() + "korzgw.log");
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = std::min(all.find('\n', at), all.size());
            const std::string line = all.substr(at, end - at);
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }

    // "系統登出" answered Yes while korzgw holds the profile's upload: once it
    // holds it, each turn of the wait takes ten seconds of the wait's clock
    // (and after some 200 turns anyway), so the wait ends at its time-out.
    void logOutWhileTheUploadStalls()
    {
        const size_t held = gatewayLines("upload U01 held").size();
        ASSERT_EQ(gw().gw.command("hold U01"), "OK");
        std::int64_t now = 0;
        int turns = 0;
        main->LogoutPort().Clock = [&] {
            if (++turns > 200 || gw().gw.command("waiting") == "OK 1")
                now += 10000;
            return now;
        };
        plixAP->TimeOut = "30";
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        main->LogoutPort().Clock = nullptr;
        EXPECT_EQ(gatewayLines("upload U01 held").size(), held + 1);
        EXPECT_EQ(gw().gw.command("release U01"), "OK 0");
    }

    void expectLoggedOut()
    {
        EXPECT_FALSE(main->LoggedIn);
        EXPECT_EQ(main->LoginState, 0);
        // A main window that closed has no session objects left.
        ASSERT_TRUE(main->FixMsg && main->FixFile) << logText();
        EXPECT_FALSE(main->FixMsg->Connected() || main->FixFile->Connected());
        EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
        EXPECT_EQ(enabledMenus(kLoggedOutMenus), "mnuLogin");
        EXPECT_EQ(main->Caption(), QString::fromUtf8("霽嵐交易中心[嶧川交易系統]  "));
        EXPECT_FALSE(main->tmrDailyTrade->isRunning());
        EXPECT_FALSE(main->Timer999->isRunning());
        EXPECT_TRUE(UserData->Password.empty());
        EXPECT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
    }
};

} // namespace

TEST_F(Session, ConfirmedLogoutLeavesTheChangedProfileWithKorzgw)
{
    logInDealer();
    auto *trade = new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)"));
    trade->Show();
    trade->frame()->setGeometry(40, 50, 320, 210);
    saveGroup("Morning");
    ASSERT_TRUE(ProfileChanged);
    const std::string group = readFileBytes(plixAP->UserDir + "00000001.ini");
    ASSERT_FALSE(group.empty());

    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    flushDeletes();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8("確定登出系統？"));
    EXPECT_EQ(boxes.count(), 1) << shownText();
    EXPECT_TRUE(log->has(big5("完成更新使用者設定檔 UserProfile.tar.gz "), 0)) << logText();
    EXPECT_FALSE(ProfileChanged);
    auto stored = storedFiles();
    EXPECT_EQ(stored["00000001.ini"], group);
    EXPECT_EQ(stored["VQRSETUP.ini"], readFileBytes(plixAP->UserDir + "VQRSETUP.ini"));
    // korzgw took the logout record before the session ended.
    const auto seen = gatewayLines("KORZT011 ");
    const auto record = std::find_if(seen.begin(), seen.end(), [](const std::string &l) {
        return l.find(" recv 020203") != std::string::npos;
    });
    const auto end = std::find_if(seen.begin(), seen.end(), [](const std::string &l) {
        return l.find(" logged out") != std::string::npos;
    });
    EXPECT_TRUE(record < end && end != seen.end());
    EXPECT_EQ(gw().gw.command("users"), "OK");
    expectLoggedOut();

    // The next login brings the group back from korzgw, and it opens.
    QDir(QString::fromStdString(plixAP->UserDir)).removeRecursively();
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    EXPECT_EQ(readFileBytes(plixAP->UserDir + "00000001.ini"), group);
    QMenu *groups = main->Menu().menu("MnuWindowsList");
    ASSERT_EQ(groups->actions().size(), 9);
    EXPECT_EQ(groups->actions()[8]->text(), "Morning");
    groups->actions()[8]->trigger();
    auto *again = dynamic_cast<TestWindow *>(Form::mdiChildren().value(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Caption(), QString::fromUtf8("遠期利率交易(6M)"));
    EXPECT_EQ(again->frame()->geometry(), QRect(40, 50, 320, 210));

    // The window commands leave the message log as it is.
    const Form::State logState = SystemLog->WindowState();
    main->MenuItem("N35")->trigger();
    EXPECT_EQ(again->WindowState(), Form::State::Minimized);
    main->MenuItem("N7")->trigger();
    main->MenuItem("mnuCloseAll")->trigger();
    flushDeletes();
    EXPECT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
    EXPECT_EQ(SystemLog->WindowState(), logState);
}

TEST_F(Session, LogoutForcedByKorzgwAsksNothingAndSendsNothingUp)
{
    logInDealer();
    const std::string stored = readFileBytes(storedProfile());
    openTradeWindow();
    saveGroup("Morning");

    EXPECT_EQ(gw().gw.command("notice 0298 0001 dealer1"), "OK 1");
    ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
    flushDeletes();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8("系統已恢復連線，請重新登入！"));
    EXPECT_EQ(readFileBytes(storedProfile()), stored);
    EXPECT_TRUE(gatewayLines(" recv 020203").empty());
    EXPECT_FALSE(main->ForcedLogout);
    expectLoggedOut();

    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
}

TEST_F(Session, LogoutForcedWhileTheProfileGoesUpEndsTheWait)
{
    logInDealer();
    openTradeWindow();
    saveGroup("Morning");
    const std::string stored = readFileBytes(storedProfile());
    ASSERT_EQ(gw().gw.command("hold U01"), "OK");
    // Sent once korzgw holds the upload the confirmed logout waits for.
    QTimer notice;
    notice.setInterval(10);
    QObject::connect(&notice, &QTimer::timeout, [&] {
        if (gw().gw.command("waiting") == "OK 1") {
            notice.stop();
            gw().gw.command("notice 0298 0001 dealer1");
        }
    });
    notice.start();
    plixAP->TimeOut = "20";
    QElapsedTimer took;
    took.start();
    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    EXPECT_LT(took.elapsed(), 10000) << "not held until the time-out";
    flushDeletes();
    ASSERT_EQ(boxes.count(), 2) << shownText();
    EXPECT_EQ(boxes.shown()[1].request.text, QString::fromUtf8("系統已恢復連線，請重新登入！"));
    EXPECT_EQ(gatewayLines("upload U01 held").size(), 1u);
    EXPECT_TRUE(gatewayLines(" recv 020203").empty());
    EXPECT_EQ(gw().gw.command("release U01"), "OK 0");
    EXPECT_EQ(readFileBytes(storedProfile()), stored);
    expectLoggedOut();
}

TEST_F(Session, AStalledUploadEndsAtTheTimeOutAndTheLogoutGoesOn)
{
    logInDealer();
    openTradeWindow();
    saveGroup("Morning");
    const std::string stored = readFileBytes(storedProfile());
    logOutWhileTheUploadStalls();
    EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1)) << logText();
    EXPECT_TRUE(ProfileChanged);
    EXPECT_EQ(gatewayLines(" recv 020203").size(), 1u);
    EXPECT_EQ(readFileBytes(storedProfile()), stored);
    expectLoggedOut();
}

TEST_F(Session, AProfileThatCannotBePackedWholeIsNotUploaded)
{
    logInDealer();
    saveGroup("Morning");
    const std::string stored = readFileBytes(storedProfile());
    const size_t uploads = gatewayLines("upload U01").size();
    // The user folder holds more than the disk has room for.
    writeFileBytes(plixAP->UserDir + "notes.ini", std::string(4 << 20, 'n'));
    const std::string archive = plixAP->GetUpLoadDir() + "UserProfile.tar.gz";
    {
        FileSizeLimit disk(1 << 20);
        ASSERT_TRUE(disk.ok());
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
    }
    flushDeletes();
    EXPECT_TRUE(log->has("MakeUserProfile Error", 1)) << logText();
    EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(archive)));
    EXPECT_EQ(gatewayLines("upload U01").size(), uploads) << "nothing goes up";
    EXPECT_TRUE(readFileBytes(storedProfile()) == stored) << "korzgw's copy stays whole";
    EXPECT_TRUE(ProfileChanged);
    expectLoggedOut();
}

TEST_F(Session, AStalledUploadSaysOnScreenWhatTheLogoutWaitsFor)
{
    logInDealer();
    saveGroup("Morning");
    ASSERT_EQ(gw().gw.command("hold U01"), "OK");
    plixAP->TimeOut = "30";
    std::int64_t now = 0;
    main->LogoutPort().Clock = [&] { return now; };
    // While korzgw holds the upload: the note as the wait starts, and again
    // once 12.5 s of the wait's clock have passed; then korzgw lets it go.
    std::vector<QString> shown;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (gw().gw.command("waiting") != "OK 1")
            return;
        WaitNote *note = main->LogoutPort().UploadWaitNote();
        shown.push_back(note && note->isVisible() ? note->text() : QString());
        if (shown.size() == 1) {
            now = 12500;
            return;
        }
        watch.stop();
        gw().gw.command("release U01");
    });
    watch.start();

    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    flushDeletes();
    ASSERT_EQ(shown.size(), 2u) << logText();
    EXPECT_EQ(shown[0], QString::fromUtf8("上傳使用者設定檔中，請稍候…（最多再等 30 秒）"));
    EXPECT_EQ(shown[1], QString::fromUtf8("上傳使用者設定檔中，請稍候…（最多再等 18 秒）"));
    ASSERT_NE(main->LogoutPort().UploadWaitNote(), nullptr);
    EXPECT_FALSE(main->LogoutPort().UploadWaitNote()->isVisible()); // gone when done
    EXPECT_TRUE(log->has(big5("完成更新使用者設定檔 UserProfile.tar.gz "), 0)) << logText();
    EXPECT_FALSE(ProfileChanged);
    expectLoggedOut();
}

TEST_F(Session, ClosingWhileLoggedInLeavesTheChangedProfileWithKorzgw)
{
    logInDealer();
    openTradeWindow();
    saveGroup("Morning");
    const std::string group = readFileBytes(plixAP->UserDir + "00000001.ini");

    boxes.answer(mrYes);
    main->Close();
    flushDeletes();
    ASSERT_EQ(boxes.count(), 1) << shownText();
    EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8("確定離開 嶧川交易系統 ？"));
    EXPECT_EQ(ends.count, 1);
    expectedEnds = 1;
    EXPECT_EQ(storedFiles()["00000001.ini"], group);
    EXPECT_TRUE(gatewayLines(" recv 020203").empty()) << "closing logs out as forced";
    EXPECT_TRUE(log->has("Prepare to Free Memory ", 0));
    EXPECT_EQ(SystemLog, nullptr);
    EXPECT_EQ(main->FixMsg, nullptr);
    EXPECT_TRUE(!FraObj && !UserData && !RateIndexList);
    EXPECT_TRUE(waitFor([this] { return gw().gw.command("users") == "OK"; }));
}

TEST_F(Session, TimersAskKorzgwForTheDaysDealsAndKeepTheFileChannelAlive)
{
    logIn("0002", "backoff2", "back2222");
    // The login asks for the day's deals once; the timer asks again.
    const QString deals = QString::fromStdString(plixAP->GetSystemDataDir() + "FraDailyTrades.dat");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(deals); })) << logText();
    QFile::remove(deals);
    main->tmrDailyTrade->trigger();
    EXPECT_TRUE(waitFor([&] { return QFile::exists(deals); })) << logText();
    EXPECT_TRUE(waitFor([this] { return gatewayLines(" recv 020595").size() == 8; }));

    EXPECT_FALSE(log->contains("File Channel HeartBeating"));
    main->Timer999->trigger();
    EXPECT_TRUE(waitFor([this] { return log->contains("File Channel HeartBeating"); }))
        << logText();
}

TEST_F(Session, AProfileKorzgwCouldNotKeepGoesUpAtTheNextLogout)
{
    logInDealer();
    openTradeWindow();
    saveGroup("Morning");
    const std::string group = readFileBytes(plixAP->UserDir + "00000001.ini");
    // korzgw cannot keep the upload (its disk full): its copy stays as it was.
    const std::string kept = readFileBytes(storedProfile());
    ASSERT_TRUE(gw().failOnce("store/fail/db/write", ENOSPC));

    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    flushDeletes();
    EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1)) << logText();
    EXPECT_FALSE(log->contains(big5("完成更新使用者設定檔")));
    // korzgw's F04 said "0004": the upload's status is "004" and that digit,
    // and it is not said done.
    EXPECT_TRUE(log->has(big5("使用者設定檔上傳未完成[") + "44", 0)) << logText();
    EXPECT_FALSE(log->contains(big5("使用者設定檔上傳完成"))) << logText();
    EXPECT_TRUE(ProfileChanged);
    expectLoggedOut();

    gw().disable("store/fail/db/write");
    EXPECT_EQ(readFileBytes(storedProfile()), kept);
    // korzgw stores again: the next login keeps the group, its logout sends it.
    main->MenuItem("mnuLogin")->trigger();
    logIn("0001", "dealer1", "pass1111");
    QMenu *groups = main->Menu().menu("MnuWindowsList");
    ASSERT_EQ(groups->actions().size(), 9);
    EXPECT_EQ(groups->actions()[8]->text(), "Morning");
    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    EXPECT_EQ(storedFiles()["00000001.ini"], group);
    EXPECT_FALSE(ProfileChanged);
}

// Only an upload korzgw confirmed clears the mark of a changed profile: a
// forced logout, a failed upload, a timed-out upload and a program that ended
// without a logout, each twice with a login between, leave the folder as the
// dealer changed it at every login after them, with no restore of korzgw's
// older copy over it; the next confirmed logout sends it, and the login after
// that restores it from korzgw.
TEST_F(Session, OnlyAnUploadKorzgwConfirmedLetsItsCopyBackOverTheFolder)
{
    const struct {
        const char *group;
        // Ends the session the way the case names.
        std::function<void()> end;
    } cases[] = {
        {"Forced",
         [this] {
             EXPECT_EQ(gw().gw.command("notice 0298 0001 dealer1"), "OK 1");
             ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
             flushDeletes();
         }},
        {"Failed",
         [this] {
             // korzgw cannot keep the upload (its disk full); its copy stays
             // as it was.
             const std::string kept = readFileBytes(storedProfile());
             ASSERT_TRUE(gw().failOnce("store/fail/db/write", ENOSPC));
             boxes.answer(mrYes);
             main->MenuItem("mnuLogin")->trigger();
             flushDeletes();
             gw().disable("store/fail/db/write");
             EXPECT_EQ(readFileBytes(storedProfile()), kept);
             EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1));
         }},
        {"TimedOut",
         [this] {
             logOutWhileTheUploadStalls();
             EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1));
         }},
        {"Ended",
         [this] {
             // The program ends without a logout: a new one starts on the
             // same folders with nothing of the old one in memory.
             log.reset();
             main->DisconnectFix();
             main.reset();
             flushDeletes();
             ProfileChanged = false;
             main = std::make_unique<TfrmMain>(program.folders);
             main->LoginSendDelayMs = 0;
             main->Show();
             QCoreApplication::sendPostedEvents();
             log = std::make_unique<LogRecorder>();
         }},
    };
    const auto groupKept = [](const char *group) {
        return readFileBytes(plixAP->UserDir + "VQRSETUP.ini").find(group) != std::string::npos;
    };
    const auto logInAgain = [this] {
        log->lines.clear();
        if (!loginWindow())
            main->MenuItem("mnuLogin")->trigger();
        logIn("0001", "dealer1", "pass1111");
    };
    logInDealer();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        openTradeWindow();
        saveGroup(c.group);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            c.end();
            ASSERT_FALSE(main->LoggedIn);
            logInAgain();
            EXPECT_TRUE(groupKept(c.group));
            EXPECT_FALSE(log->contains(big5("還原使用者設定檔"))) << logText();
            EXPECT_TRUE(log->contains(big5("保留本機的使用者設定檔"))) << logText();
            EXPECT_TRUE(ProfileChanged);
        }
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        flushDeletes();
        EXPECT_FALSE(ProfileChanged);
        EXPECT_NE(storedFiles()["VQRSETUP.ini"].find(c.group), std::string::npos);
        logInAgain();
        EXPECT_TRUE(log->contains(big5("還原使用者設定檔"))) << logText();
        EXPECT_TRUE(groupKept(c.group));
        EXPECT_FALSE(ProfileChanged);
    }
}
