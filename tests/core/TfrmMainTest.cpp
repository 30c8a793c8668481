/*
 * Runs the main window through its whole life in a temporary data folder with the clock fixed.
 * Showing it posts a command that creates the system log as the only MDI child; a second request
 * reuses and restores that same window. Closing goes through the terminate handler, writes the
 * log's last line, and clears SystemLog; deleting the window clears plixAP and the MDI area.
 */
#include "TfrmMain.h"
#include "TSystemLog.h"
#include "TestFiles.h"
#include "TplixAP.h"
#include "platform/AppFolders.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;

TEST(TfrmMain, StartsWithTheMessageLogAndEndsCleanly)
{
    QTemporaryDir tmp;
    const std::string data = tmp.path().toStdString() + "/data/";
    QDir().mkpath(QString::fromStdString(data));
    AppFolders folders;
    folders.setProgramPath(tmp.path().toStdString() + "/bin/KORZClient");
    folders.setDataDir(data);
    // The fixed clock makes the log's name S20240105.log and every line's "09:05:07 - " prefix
    // known in advance.
    ScopedClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 5, 7)));

    auto *main = new TfrmMain(folders);
    main->resize(1000, 700);
    main->Show();
    ASSERT_NE(plixAP, nullptr);
    EXPECT_EQ(SystemLog, nullptr); // created by the posted command, not before
    // The log window exists only after the posted events are delivered here.
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(SystemLog, nullptr);
    EXPECT_EQ(SystemLog->Tag(), 9999);
    EXPECT_EQ(Form::mdiChildren(), QList<Form *>{SystemLog});
    EXPECT_EQ(SystemLog->WindowState(), Form::State::Normal);
    EXPECT_EQ(SystemLog->frame()->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(SystemLog->frame()->width(), 300);

    // A second request places the same window again.
    TSystemLog *first = SystemLog;
    SystemLog->setWindowState(Form::State::Minimized);
    SendMessage(main->Handle(), WM_CHILDREQUEST, cmShowSystemLog);
    EXPECT_EQ(SystemLog, first);
    EXPECT_EQ(SystemLog->WindowState(), Form::State::Normal);

    const std::string logFile = data + "Log/S20240105.log";
    EXPECT_EQ(korztest::readFileBytes(logFile).rfind("09:05:07 - ", 0), 0u);

    // Closing the main window ends the program, the log's last line first.
    int ends = 0;
    // The handler is replaced so that Close does not end the test process; it counts the calls and
    // is reset straight after.
    Application::setTerminateHandler([&] { ++ends; });
    main->Close();
    Application::setTerminateHandler({});
    EXPECT_EQ(ends, 1);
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
