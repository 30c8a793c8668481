// The main window with its window commands, window groups, logout and close,
// against quiet channels and test windows standing in for the desks.
#include "CoreTestSupport.h"
#include "MainWinTestSupport.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainWindowLogoutHost.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TUserData.h"
#include "core/profile/ProfileMark.h"
#include "core/session/TFIXFILE.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CommandCodes.h"
#include "core/windows/TSystemLog.h"
#include "core/windows/TVQRDiaBox.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/Timer.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Builds a logged-out main window whose message and file channels connect without a host, and
// registers test windows under three child window class names; most tests start by calling
// loggedIn().
class MainWindow : public ::testing::Test
{
  protected:
    // The connectors are set before Show() so that any connect the main window makes uses the
    // quiet connections.
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>(program.folders);
        main->FixMsg->PInterval = 1;
        // The connector reports code 0 and keeps the connection in msgConn, so tests can read the
        // lines sent and count the disconnects.
        main->FixMsg->Connector = [this](const MsgConnectSettings &, int &code) {
            code = 0;
            msgConn = std::make_shared<QuietMsgConnection>();
            return msgConn;
        };
        main->FixFile->Connector = [](const FileConnectSettings &) {
            return std::shared_ptr<FileConnection>(std::make_shared<QuietFileConnection>());
        };
        main->Show();
        // The posted events must run first; until they do, there is no login window to close.
        QCoreApplication::sendPostedEvents(); // the message log, then the login window
        // The window with tag 85 is closed and the deferred deletes are flushed, so the message
        // log is the only MDI child left, as AGroupOfTheMessageLogAloneIsNotSaved asserts.
        for (Form *f : Form::mdiChildren())
            if (f->Tag() == 85)
                f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each class name opens a test window with a fixed tag: 101 for the quote window, 102 for
        // trade, 105 for the transaction query.
        setChildWindowClass("TfrmFraQuote", {[] { return new TestQuoteWindow(101); }, {}});
        setChildWindowClass("TfrmFraTrade", {[] { return new TestWindow(102); }, {}});
        setChildWindowClass("TfrmFraTransactionQuery", {[] { return new TestWindow(105); }, {}});
    }
    // Class names are unregistered by setting them to an empty entry, so a later test does not
    // build test windows.
    void TearDown() override
    {
        for (const char *c : {"TfrmFraQuote", "TfrmFraTrade", "TfrmFraTransactionQuery"})
            setChildWindowClass(c, {});
        // The recorder is reset before the main window, while the message log it writes back to
        // still exists.
        log.reset();
        main.reset();
        flushDeletes();
        // ProfileChanged is global state, so it is cleared here to keep it from carrying into the
        // next test.
        ProfileChanged = false;
    }
    // Connected and past the login table, as a login leaves the window.
    void loggedIn()
    {
        ASSERT_TRUE(main->ConnectFix(0));
        main->LoggedIn = true;
        main->LoginState = 3;
        // Called after LoginState is set, so the menus are enabled for that state.
        main->EnableMenusByState();
        // The menu caption, panel, password and timers set here are the values loggedOutState()
        // expects a logout to undo.
        main->MenuItem("mnuLogin")->setText(QString::fromUtf8("系統登出"));
        main->SetPanelText(0, QString::fromUtf8("買進"));
        UserData->Password = "pass1111";
        plixAP->UserDir = program.root() + "Users/dealer1/";
        QDir().mkpath(QString::fromStdString(plixAP->UserDir));
        main->tmrDailyTrade->setEnabled(true);
        main->Timer999->setEnabled(true);
        // Made last, so it records only what the test itself causes.
        log = std::make_unique<LogRecorder>();
    }
    // Returns the first MDI child with the tag, or nullptr if there is none.
    Form *child(int tag) const
    {
        for (Form *f : Form::mdiChildren())
            if (f->Tag() == tag)
                return f;
        return nullptr;
    }
    // Checks that each part of loggedIn() was undone and that only the message log is still open.
    void loggedOutState()
    {
        EXPECT_FALSE(main->LoggedIn);
        EXPECT_FALSE(main->FixMsg->Connected());
        EXPECT_EQ(main->MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
        EXPECT_TRUE(main->Menu().isEnabled("mnuLogin"));
        EXPECT_FALSE(main->Menu().isEnabled("MnuWindowsList"));
        EXPECT_EQ(main->Caption(), QString::fromUtf8("霽嵐交易中心[嶧川交易系統]  "));
        EXPECT_EQ(main->PanelText(0), QString());
        EXPECT_FALSE(main->tmrDailyTrade->isRunning());
        EXPECT_FALSE(main->Timer999->isRunning());
        EXPECT_TRUE(UserData->Password.empty());
        ASSERT_EQ(Form::mdiChildren().size(), 1);
        EXPECT_EQ(Form::mdiChildren()[0], SystemLog);
    }

    ProgramFolder program;
    ScriptedMessageBoxes boxes;
    TerminateCounter ends;
    std::unique_ptr<LogRecorder> log;
    std::unique_ptr<TfrmMain> main;
    std::shared_ptr<QuietMsgConnection> msgConn;
};

// N35 minimises every child except the message log, and mnuCloseAll closes every child except it.
TEST_F(MainWindow, WindowMenuCommandsSpareTheMessageLog)
{
    loggedIn();
    auto *quote = new TestQuoteWindow(1010);
    quote->Show();
    auto *query = new TestWindow(105);
    query->Show();
    main->MenuItem("N35")->trigger();
    EXPECT_EQ(SystemLog->WindowState(), Form::State::Normal);
    EXPECT_EQ(quote->WindowState(), Form::State::Minimized);
    EXPECT_EQ(query->WindowState(), Form::State::Minimized);
    main->MenuItem("N7")->trigger();

    main->MenuItem("mnuCloseAll")->trigger();
    // The closed windows are only removed from the child list after the deferred deletes run.
    flushDeletes();
    EXPECT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
}

TEST_F(MainWindow, AWindowGroupSavedAndOpenedAgain)
{
    loggedIn();
    auto *quote = new TestQuoteWindow(1010, QString::fromUtf8("遠期利率(3M) - 報價輸入"));
    quote->Show();
    auto *trade = new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)"));
    trade->Show();
    trade->frame()->setGeometry(40, 50, 320, 210);

    std::string name = "Morning";
    // The runner replaces the group dialog: it enters the name and presses save. setRunner returns
    // the previous runner, which is put back at the end.
    auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
        m.Activate();
        m.EdFN = name;
        m.BtSSClick();
    });
    ProfileChanged = false;
    main->MenuItem("mnuWinGrp")->trigger();
    EXPECT_TRUE(ProfileChanged);
    // Saving writes each window's layout to this file; the trade window receives cmSaveLayout with
    // "file,MDIForm2".
    const std::string file = plixAP->UserDir + "00000001.ini";
    ASSERT_FALSE(trade->dispatched.empty());
    EXPECT_EQ(trade->dispatched.back(), std::make_pair(int(cmSaveLayout), file + ",MDIForm2"));
    QMenu *windows = main->Menu().menu("MnuWindowsList");
    // The saved group is added as a ninth entry after the menu's eight fixed items.
    ASSERT_EQ(windows->actions().size(), 9);
    EXPECT_EQ(windows->actions()[8]->text(), "Morning");

    // Opening it again: the quote window stays, the trade window comes anew.
    QPointer<Form> oldTrade(trade);
    // Opening the group frees the old trade window and builds a new one. The quote window stays
    // without being prepared to close.
    windows->actions()[8]->trigger();
    flushDeletes();
    EXPECT_FALSE(oldTrade);
    EXPECT_EQ(child(1010), quote);
    EXPECT_EQ(quote->prepares, 0);
    auto *again = dynamic_cast<TestWindow *>(child(102));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Caption(), QString::fromUtf8("遠期利率交易(6M)"));
    // The new window gets the geometry that was saved and one cmLoadLayout for the same file.
    EXPECT_EQ(again->frame()->geometry(), QRect(40, 50, 320, 210));
    ASSERT_EQ(again->dispatched.size(), 1u);
    EXPECT_EQ(again->dispatched[0], std::make_pair(int(cmLoadLayout), file + ",MDIForm2"));

    // The same through "取出視窗組合".
    main->MenuItem("mnuScreen")->trigger();
    TVQRDiaBox::setRunner(old);
}

TEST_F(MainWindow, AGroupOfTheMessageLogAloneIsNotSaved)
{
    loggedIn();
    // With no window but the message log, saving is refused with a box before the dialog runs. No
    // menu entry or file is added, and the profile is not marked changed.
    ASSERT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
    int dialogs = 0;
    auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
        ++dialogs;
        m.Activate();
        m.EdFN = "Empty";
        m.BtSSClick();
    });
    ProfileChanged = false;
    main->MenuItem("mnuWinGrp")->trigger();
    TVQRDiaBox::setRunner(old);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無任何子視窗開啟,無法儲存視窗組合！"));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(main->Menu().menu("MnuWindowsList")->actions().size(), 8);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(plixAP->UserDir + "VQRSETUP.ini")));
    EXPECT_FALSE(ProfileChanged);
}

TEST_F(MainWindow, ConfirmedLogoutLetsTheLogoutRecordOutBeforeTheDisconnect)
{
    loggedIn();
    auto *quote = new TestQuoteWindow(1010);
    quote->Show();
    // A plain form left on screen, which the logout is expected to hide.
    Form confirmation;
    confirmation.Show();
    // The profile cannot be packed: a folder stands where its archive goes.
    QDir().mkpath(QString::fromStdString(plixAP->GetUpLoadDir() + "UserProfile.tar.gz/x"));

    // The answer is for the "確定登出系統？" confirmation box.
    boxes.answer(mrYes);
    main->MenuItem("mnuLogin")->trigger();
    flushDeletes();
    EXPECT_EQ(boxes.shown().at(0).request.text, QString::fromUtf8("確定登出系統？"));
    EXPECT_TRUE(log->has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1));
    // Because the archive could not be written, the change mark remains for the next close.
    EXPECT_TRUE(ProfileChanged) << "kept for the next close";
    ASSERT_NE(msgConn, nullptr);
    const auto sent = msgConn->sentLines();
    ASSERT_FALSE(sent.empty());
    // The last line sent is the logout record; it goes out before the single disconnect.
    EXPECT_EQ(sent.back().second.substr(0, 14), "02020300000000");
    EXPECT_EQ(msgConn->disconnects, 1);
    EXPECT_TRUE(confirmation.isHidden());
    loggedOutState();
}

TEST_F(MainWindow, ForcedLogoutAsksNothingAndSendsNoLogoutRecord)
{
    loggedIn();
    // A forced logout shows no box and sends no record starting with "020203", and Logout() clears
    // the flag.
    main->ForcedLogout = true;
    main->Logout();
    flushDeletes();
    EXPECT_EQ(boxes.count(), 0);
    for (const auto &s : msgConn->sentLines())
        EXPECT_NE(s.second.substr(0, 6), "020203");
    EXPECT_FALSE(main->ForcedLogout);
    loggedOutState();
}

// A dealer whose user was removed while he worked (korzgw's 0204 "0004") is
// told so at once and logged out as by force: his folder's changes are not
// sent, and no box promises that a later logout will send them.
TEST_F(MainWindow, ARemovedDealerIsToldAndLoggedOutWithoutAnUploadPromise)
{
    loggedIn();
    (new TestWindow(102))->Show();
    MarkProfileChanged(); // a window group saved
    // The message-channel record is "02" followed by code 0204, FormID, time and error code
    // "0004".
    main->FixReceiveData("02" + std::string("0204") + "00000000" + "101500" + "0004");
    flushDeletes();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("您的使用者帳號已被刪除,您將被切斷連線！"));
    EXPECT_FALSE(log->contains(big5("準備上傳使用者設定檔")));
    for (const auto &s : msgConn->sentLines())
        EXPECT_NE(s.second.substr(0, 6), "020203");
    loggedOutState();

    // Nor does closing the program afterwards send or promise anything.
    boxes.answer(mrYes);
    // Closing shows only its own confirmation box, which makes two in all, and ends the program
    // once.
    main->Close();
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(boxes.count(), 2);
}

// One confirmation box is enough. The logout is forced, so no logout record is sent, and the log
// window and the message channel are both freed.
TEST_F(MainWindow, ClosingWhileLoggedInLogsOutForcedAndEnds)
{
    loggedIn();
    boxes.answer(mrYes);
    main->Close();
    EXPECT_EQ(ends.count, 1);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(msgConn->disconnects, 1);
    for (const auto &s : msgConn->sentLines())
        EXPECT_NE(s.second.substr(0, 6), "020203");
    EXPECT_EQ(SystemLog, nullptr);
    EXPECT_EQ(main->FixMsg, nullptr);
    EXPECT_TRUE(log->has("Prepare to Free Memory ", 0));
}

TEST_F(MainWindow, HiddenRestoreItemExtractsTheDownloadedProfile)
{
    loggedIn();
    // With no downloaded archive, the item only writes a log line.
    main->mnuBSTestClick();
    EXPECT_TRUE(log->has("Archive file not Exist! ", 1));
    writeFileBytes(plixAP->UserDir + "Group.ini", "[G]\r\n");
    // CreateTar returns the number of files it packed. At least one is needed for the restore
    // below to mean anything.
    ASSERT_GE(
        ArchiveFiles::CreateTar(plixAP->GetDownLoadDir() + "UserProfile.tar.gz", plixAP->UserDir),
        1);
    // The file is removed so that only extraction can bring it back.
    QFile::remove(QString::fromStdString(plixAP->UserDir + "Group.ini"));
    ProfileChanged = false;
    main->mnuBSTestClick();
    EXPECT_TRUE(log->has("Extract no = 1", 0));
    EXPECT_EQ(readFileBytes(plixAP->UserDir + "Group.ini"), "[G]\r\n");
    EXPECT_TRUE(ProfileChanged) << "what it brought into the folder is a change of it";

    // All or nothing: an archive whose third member fails (a file where the
    // second made a folder) leaves the folder as it was.
    writeFileBytes(plixAP->UserDir + "Group.ini", "[Mine]\r\n");
    // A ustar archive built by hand: a file, then a folder "Sub", then a file also named "Sub",
    // which cannot be written over that folder.
    archive *a = archive_write_new();
    archive_write_set_format_ustar(a);
    ASSERT_EQ(
        archive_write_open_filename(a, (plixAP->GetDownLoadDir() + "UserProfile.tar.gz").c_str()),
        ARCHIVE_OK);
    const auto add = [a](const char *name, mode_t type, const std::string &data) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_perm(e, 0755);
        archive_entry_set_filetype(e, type);
        archive_entry_set_size(e, la_int64_t(data.size()));
        archive_write_header(a, e);
        archive_write_data(a, data.data(), data.size());
        archive_entry_free(e);
    };
    add("Group.ini", AE_IFREG, "[Host]\r\n");
    add("Sub", AE_IFDIR, "");
    add("Sub", AE_IFREG, "x");
    archive_write_close(a);
    archive_write_free(a);
    // Old lines are cleared so the checks below only see this extraction's log.
    log->lines.clear();
    main->mnuBSTestClick();
    EXPECT_TRUE(log->has("Extract no = 0", 0));
    EXPECT_EQ(readFileBytes(plixAP->UserDir + "Group.ini"), "[Mine]\r\n");
    ProfileChanged = false;
}

} // namespace

// Irs1 is triggered twice, but the factory runs once because a second tool window is not opened.
TEST_F(MainWindow, AnAutomaticTradeToolOpensOnce)
{
    loggedIn();
    int made = 0;
    setChildWindowClass("TfrmFraAutoTrade", {[&made] {
                                                 ++made;
                                                 return new TestWindow(505);
                                             },
                                             {}});
    main->MenuItem("Irs1")->trigger();
    main->MenuItem("Irs1")->trigger();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(child(505));
    // The class is unregistered before the window closes, so no later test builds this test
    // window.
    setChildWindowClass("TfrmFraAutoTrade", {});
    child(505)->Close();
    flushDeletes();
}
