#include "CoreTestSupport.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/ChildWindowTable.h"
#include "core/objects/TUserData.h"
#include "core/session/TFIXMSG.h"
#include "core/text/CommandCodes.h"
#include "core/windows/TSystemLog.h"
#include "core/windows/TfrmLogo.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/SingleInstance.h"
#include "platform/Timer.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/FormPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace korz;
using korztest::ProgramFolder;
using korztest::TerminateCounter;

namespace
{

void processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(TfrmMain, StartsWithTheMessageLogAndEndsCleanly)
{
    ProgramFolder program;
    ScopedClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 5, 7)));
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;

    auto *main = new TfrmMain(program.folders);
    ASSERT_FALSE(main->StartupEnded());
    EXPECT_EQ(main->WindowState(), Form::State::Maximized);
    main->resize(1000, 700);
    main->Show();
    ASSERT_NE(plixAP, nullptr);
    EXPECT_EQ(plixAP->InstanceTitle, "VQR PLIX System");
    EXPECT_EQ(plixAP->Version, "02100");
    // Window placements go to the per-user folder of this program.
    EXPECT_EQ(FormPlacement::registryFile(),
              QString::fromStdString(program.root() + "config/registry.ini"));
    EXPECT_EQ(main->Caption(), QString::fromUtf8("霽嵐交易中心[嶧川交易系統] "));
    EXPECT_EQ(main->MenuItem("mnuVersion")->text(), QString::fromUtf8("版本[2.10B]"));
    EXPECT_FALSE(main->stBarDealInfo()->isVisibleTo(main));
    ASSERT_NE(main->FixMsg, nullptr);
    EXPECT_EQ(main->FixMsg->MsgName.size(), 16u);
    EXPECT_EQ(main->FixMsg->MsgName.at("10"), "FQ");
    EXPECT_EQ(main->FixMsg->MsgName.at("42"), "OT");
    // The profile's copy for the library is made at every start.
    EXPECT_EQ(korztest::readFileBytes(program.bin() + "Ziravor.ini.ini"),
              korztest::readFileBytes(program.bin() + "ziravor.ini"));

    EXPECT_EQ(SystemLog, nullptr); // created by the posted command, not before
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(SystemLog, nullptr);
    EXPECT_EQ(SystemLog->Tag(), 9999);
    // The login window follows the message log.
    ASSERT_EQ(Form::mdiChildren().size(), 2);
    EXPECT_EQ(Form::mdiChildren()[0], SystemLog);
    EXPECT_EQ(Form::mdiChildren()[1]->Tag(), 85);
    EXPECT_FALSE(main->Menu().isEnabled("mnuLogin"));
    EXPECT_EQ(SystemLog->WindowState(), Form::State::Normal);
    EXPECT_EQ(SystemLog->frame()->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(SystemLog->frame()->width(), 300);

    // A second request places the same window again.
    TSystemLog *first = SystemLog;
    SystemLog->setWindowState(Form::State::Minimized);
    SendMessage(main->Handle(), WM_CHILDREQUEST, cmShowSystemLog);
    EXPECT_EQ(SystemLog, first);
    EXPECT_EQ(SystemLog->WindowState(), Form::State::Normal);

    // The start-up writes no line of its own: the login window's is the first
    // (in the day file as the pass ends).
    QCoreApplication::processEvents();
    const std::string logFile = program.root() + "Log/S20240105.log";
    EXPECT_EQ(korztest::readFileBytes(logFile).rfind("09:05:07 - msBroker_ID=", 0), 0u)
        << korztest::readFileBytes(logFile);

    // Closing the main window (confirmed) ends the program, the log's last
    // line first.
    TerminateCounter ends;
    boxes.answer(mrYes);
    main->Close();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("確定離開 嶧川交易系統 ？"));
    EXPECT_EQ(ends.count, 1);
    EXPECT_FALSE(main->Visible());
    EXPECT_EQ(SystemLog, nullptr);
    const std::string bytes = korztest::readFileBytes(logFile);
    const std::string last = "09:05:07 - Prepare to Close VQRMainForm\r\n";
    ASSERT_GE(bytes.size(), last.size());
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    delete main;
    EXPECT_EQ(plixAP, nullptr);
    EXPECT_EQ(Form::mdiArea(), nullptr);
}

TEST(TfrmMain, CaptionsAreTheSystemsOwnWithoutTheApplicationsName)
{
    ProgramFolder program;
    ScriptedMessageBoxes boxes;
    TfrmMain main(program.folders);
    const QString title = QString::fromUtf8("霽嵐交易中心嶧川交易系統");
    // Qt on Linux appends a display name, once set, to every window's caption.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(main.windowTitle(), QString::fromUtf8("霽嵐交易中心[嶧川交易系統] "));
    // The title stays the caption of the client's message boxes.
    EXPECT_EQ(Application::Title(), title);
    MessageBox(MsgKind::Information, QStringLiteral("x"));
    MessageBox(MsgKind::Information, QStringLiteral("y"), mbOK, QStringLiteral("Own"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].request.caption, title);
    EXPECT_EQ(boxes.shown()[1].request.caption, QStringLiteral("Own"));
}

TEST(TfrmMain, MenuTreeAndTheLoggedOutState)
{
    ProgramFolder program;
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    TfrmMain main(program.folders);
    MainMenu &menu = main.Menu();

    // Every window the table names has its item in the menu.
    for (const ChildWindowEntry &e : childWindowTable())
        EXPECT_NE(main.MenuItem(e.menuItem), nullptr) << e.menuItem;
    EXPECT_EQ(main.MenuItem("mnuLogin")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(main.MenuItem("mnuLogin")->text(), QString::fromUtf8("系統登入"));
    EXPECT_EQ(main.MenuItem("mnuIRSMarket")->text(), QString::fromUtf8("成交行情"));
    for (const char *hidden : {"mnuCloseAll", "mnuUploadLogFile", "mnuHelp", "mnuTime"})
        EXPECT_FALSE(main.MenuItem(hidden)->isVisible()) << hidden;
    EXPECT_EQ(menu.menu("MnuWindowsList")->actions().size(), 8);

    // After start-up only the file menu with login and exit is usable.
    for (const char *on : {"mnuFile", "mnuLogin", "mnuExit", "mnuFIX"})
        EXPECT_TRUE(menu.isEnabled(on)) << on;
    for (const char *off :
         {"mnuFra", "mnuFraQuote", "mnuFraMarket", "mnuIRS", "mnuIRSPublicMarketQuote", "mnuFor",
          "mnuForQuote", "mnuOpt", "mnuOptMarket", "mnuAux", "mnuReport", "mnuAnnouncement0",
          "mnuMaintain", "mnuQryPrt", "MnuWindowsList"})
        EXPECT_FALSE(menu.isEnabled(off)) << off;

    // Logged in: state 3 opens the window and maintenance menus, the report
    // only for the back office; the desk menus are left to the login.
    main.LoggedIn = true;
    main.LoginState = 2;
    UserData->IsBackOffice = false;
    main.EnableMenusByState();
    EXPECT_TRUE(menu.isEnabled("mnuAux"));
    EXPECT_TRUE(menu.isEnabled("mnuAnnouncement0"));
    EXPECT_TRUE(menu.isEnabled("mnuQryPrt"));
    EXPECT_FALSE(menu.isEnabled("mnuReport"));
    EXPECT_FALSE(menu.isEnabled("MnuWindowsList"));
    EXPECT_FALSE(menu.isEnabled("mnuMaintain"));
    EXPECT_FALSE(menu.isEnabled("mnuFra"));
    main.LoginState = 3;
    UserData->IsBackOffice = true;
    main.EnableMenusByState();
    for (const char *on : {"MnuWindowsList", "mnuMaintain", "mnuUserMaintain", "mnuReport"})
        EXPECT_TRUE(menu.isEnabled(on)) << on;
    // The test menu a developer's login showed goes with the login.
    main.MenuItem("mnuHelp")->setVisible(true);
    main.SetMenuEnabled("mnuHelp", true);
    main.LoggedIn = false;
    main.EnableMenusByState();
    EXPECT_FALSE(menu.isEnabled("mnuAux"));
    EXPECT_FALSE(menu.isEnabled("mnuMaintain"));
    EXPECT_FALSE(menu.isEnabled("mnuHelp"));
    EXPECT_FALSE(main.MenuItem("mnuHelp")->isVisible());

    // The rate-index items come and go with the login.
    QAction *a = menu.addRateIndexItem("mnuFraQuote", QStringLiteral("Taibor"), 1010);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(menu.addRateIndexItem("mnuFraMarket", QStringLiteral("X"), 1), nullptr);
    EXPECT_EQ(menu.menu("mnuFraQuote")->actions().size(), 1);
    menu.clearRateIndexItems();
    EXPECT_TRUE(menu.menu("mnuFraQuote")->actions().isEmpty());
}

TEST(TfrmMain, StartUpEndsWithoutItsFiles)
{
    struct Case {
        const char *remove;
        std::string expected; // relative to the program folder
        const char *text;
    };
    const Case cases[] = {
        {"ziravor.ini", "ziravor.ini", "ziravor.ini 不存在！["},
        {"libdllkorzclir.so", "libdllkorzclir.so", "libdllkorzclir.so 不存在！["},
    };
    for (const Case &c : cases) {
        ProgramFolder program;
        QFile::remove(QString::fromStdString(program.bin() + c.remove));
        ScriptedMessageBoxes boxes;
        TerminateCounter ends;
        {
            TfrmMain main(program.folders);
            EXPECT_TRUE(main.StartupEnded());
            EXPECT_EQ(main.FixMsg, nullptr); // nothing further was created
        }
        EXPECT_EQ(ends.count, 1);
        ASSERT_EQ(boxes.count(), 2) << c.remove;
        EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
        EXPECT_EQ(boxes.shown()[0].request.text,
                  QString::fromUtf8(c.text) + QString::fromStdString(program.bin() + c.expected) +
                      QStringLiteral("]"));
        EXPECT_EQ(boxes.shown()[1].request.text,
                  QString::fromUtf8("讀取 設定檔錯誤(ReadConfig)，程式即將結束！"));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(SystemLog, nullptr); // no log, no login
    }
}

TEST(TfrmMain, SecondInstanceIsRefusedAndTheFirstComesForward)
{
    ProgramFolder program;
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    {
        // Another process holds the instance: this one ends at once.
        SingleInstance other(program.folders.configDir(), QStringLiteral("VQR PLIX System"));
        int asked = 0;
        other.onBringToFront = [&] { ++asked; };
        ASSERT_TRUE(other.claim());
        TerminateCounter ends;
        {
            TfrmMain second(program.folders);
            EXPECT_TRUE(second.StartupEnded());
            EXPECT_EQ(second.FixMsg, nullptr);
        }
        EXPECT_EQ(ends.count, 1);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("僅限執行一次！"));
        for (int i = 0; i < 100 && asked == 0; ++i)
            processEventsFor(10);
        EXPECT_EQ(asked, 1);
    }
    boxes.clear();

    // This one is the first: a later start brings it forward, restored.
    TfrmMain first(program.folders);
    ASSERT_FALSE(first.StartupEnded());
    first.Show();
    ASSERT_NE(LogoWindow(), nullptr);
    EXPECT_FALSE(LogoWindow()->Visible());
    EXPECT_EQ(LogoWindow()->Caption(), QStringLiteral("VQR PLIX System"));
    EXPECT_TRUE(LogoWindow()->pictureLoaded());
    first.setWindowState(Form::State::Minimized);
    SingleInstance later(program.folders.configDir(), QStringLiteral("VQR PLIX System"));
    EXPECT_FALSE(later.claim());
    for (int i = 0; i < 100 && first.WindowState() == Form::State::Minimized; ++i)
        processEventsFor(10);
    EXPECT_NE(first.WindowState(), Form::State::Minimized);
    EXPECT_TRUE(first.Visible());
    EXPECT_FALSE(LogoWindow()->Visible());
}

TEST(TfrmMain, SingleInstanceOffSkipsTheCheck)
{
    ProgramFolder program;
    korztest::writeFileBytes(program.ini(), "[COMMON]\r\nSingleInstance=Yes\r\n");
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    SingleInstance other(program.folders.configDir(), QStringLiteral("VQR PLIX System"));
    ASSERT_TRUE(other.claim());
    TfrmMain main(program.folders);
    EXPECT_FALSE(main.StartupEnded());
    EXPECT_EQ(LogoWindow(), nullptr);
}

// A data folder that another running client keeps: the start is refused with
// a box that names the folder and its holder, before anything of the folder
// is read or written, whatever SingleInstance says; the one running instance
// says "僅限執行一次！" itself. A second client in the folder used to start
// and hang in its login's connect for as long as the first stayed logged in.
TEST(TfrmMain, ADataFolderInUseIsRefusedBeforeAnythingOfItIsTouched)
{
    struct Case {
        const char *what;
        const char *ini;
        bool otherInstance; // the holder is also the one running instance
        const char *box;
    };
    const Case cases[] = {
        {"SingleInstance=False", "[COMMON]\r\nSingleInstance=False\r\n", false, nullptr},
        {"SingleInstance on, its instance elsewhere", "[COMMON]\r\n", false, nullptr},
        {"SingleInstance on, the holder the running instance", "[COMMON]\r\n", true,
         "僅限執行一次！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder program;
        korztest::writeFileBytes(program.ini(), c.ini);
        ScriptedMessageBoxes boxes;
        korztest::LogRecorder log;
        FolderLock other(program.bin() + "KORZClient.lock");
        ASSERT_EQ(other.claim(), FolderLock::Claim::Taken);
        std::unique_ptr<SingleInstance> instance;
        if (c.otherInstance) {
            instance = std::make_unique<SingleInstance>(program.folders.configDir(),
                                                        QStringLiteral("VQR PLIX System"));
            ASSERT_TRUE(instance->claim());
        }
        const QStringList before = QDir(QString::fromStdString(program.bin())).entryList();
        {
            TerminateCounter ends;
            TfrmMain second(program.folders);
            EXPECT_TRUE(second.StartupEnded());
            EXPECT_EQ(second.FixMsg, nullptr);
            EXPECT_EQ(ends.count, 1);
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
        const QString inUse = QString::fromUtf8("資料夾 ") + QString::fromStdString(program.bin()) +
                              QString::fromUtf8(" 正由另一個執行中的程式（程序 %1）使用，"
                                                "一個資料夾只能由一個程式使用。\r\n"
                                                "請先結束該程式，或以 --data-dir 指定另一個資料夾。"
                                                "\r\n本程式即將結束！")
                                  .arg(::getpid());
        EXPECT_EQ(boxes.lastText(), c.box ? QString::fromUtf8(c.box) : inUse);
        EXPECT_EQ(QDir(QString::fromStdString(program.bin())).entryList(), before);
        EXPECT_EQ(korztest::readFileBytes(program.ini()), c.ini);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(SystemLog, nullptr); // no log, no login
    }
}

// The folder is kept for the whole run and let go at its end: the next
// start in it goes on.
TEST(TfrmMain, TheDataFolderIsKeptUntilTheEnd)
{
    ProgramFolder program;
    korztest::writeFileBytes(program.ini(), "[COMMON]\r\nSingleInstance=False\r\n");
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    {
        TfrmMain first(program.folders);
        ASSERT_FALSE(first.StartupEnded());
        FolderLock other(program.bin() + "KORZClient.lock");
        EXPECT_EQ(other.claim(), FolderLock::Claim::Held);
        EXPECT_EQ(other.holder(), ::getpid());
    }
    FolderLock after(program.bin() + "KORZClient.lock");
    EXPECT_EQ(after.claim(), FolderLock::Claim::Taken);
    EXPECT_EQ(boxes.count(), 0);
}
