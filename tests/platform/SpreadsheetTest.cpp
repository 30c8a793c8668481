// The spreadsheet program's stand-in: the configured command started without
// a shell on the file, a launcher that tests install, and the check for a
// file that another program holds.
#include "platform/Spreadsheet.h"
#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace korz;

namespace
{

class Spreadsheet : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        previous = AppFolders::current().dataDir();
        AppFolders::current().setDataDir(dir.path().toStdString() + "/");
    }
    void TearDown() override { AppFolders::current().setDataDir(previous); }
    void command(const std::string &c)
    {
        IniFile(AppFolders::current().programIniPath())
            .writeString("COMMON", "SpreadsheetCommand", c);
    }
    std::string file(const char *name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
    std::string previous;
};

TEST_F(Spreadsheet, TheConfiguredCommandGetsTheFileAsItsLastArgument)
{
    // A name with a blank and a quote stays one argument: no shell reads it.
    const std::string target = file("board \"x\".csv");
    command("cp " + file("source.csv"));
    {
        QFile source(QString::fromStdString(file("source.csv")));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("a,b\r\n");
    }
    ASSERT_TRUE(OpenInSpreadsheet(target));
    QDeadlineTimer deadline(5000);
    while (!QFileInfo::exists(QString::fromStdString(target)) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(target)));

    command(file("no-such-program"));
    EXPECT_FALSE(OpenInSpreadsheet(target));

    // A launcher of the tests takes the place of the command.
    std::vector<std::string> opened;
    setSpreadsheetLauncher([&](const std::string &path, OpenerFailed) {
        opened.push_back(path);
        return false;
    });
    EXPECT_FALSE(OpenInSpreadsheet(target));
    EXPECT_EQ(opened, std::vector<std::string>{target});
    setSpreadsheetLauncher({});
}

// A command that starts and ends with a status other than 0 reports it, once
// it has ended, from the event loop; one that ends with 0 reports nothing.
TEST_F(Spreadsheet, AnOpenerThatEndsBadlyReportsItsStatus)
{
    const struct {
        const char *command;
        int status; // 0: no report
    } cases[] = {{"sh -c \"exit 3\" opener", 3},
                 {"sh -c \"kill -9 $$\" opener", 128 + 9},
                 {"sh -c \"exit 0\" opener", 0}};
    for (const auto &c : cases) {
        command(c.command);
        std::vector<int> reported;
        ASSERT_TRUE(OpenInSpreadsheet(file("board.csv"), [&](int s) { reported.push_back(s); }))
            << c.command;
        // Ended or not, nothing is reported before the event loop runs.
        EXPECT_TRUE(reported.empty());
        QDeadlineTimer deadline(c.status ? 10000 : 500);
        while (reported.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(reported, c.status ? std::vector<int>{c.status} : std::vector<int>{})
            << c.command;
    }
}

// What an opener prints never reaches the client's own output (the terminal
// that started it), and its failure is still reported.
TEST_F(Spreadsheet, WhatAnOpenerPrintsGoesNowhere)
{
    command("sh -c \"echo x-www-browser: not found; echo no method >&2; exit 3\" opener");
    std::vector<int> reported;
    QFile captured(QString::fromStdString(file("client-output")));
    ASSERT_TRUE(captured.open(QIODevice::ReadWrite | QIODevice::Truncate));
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDOUT_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    const bool started =
        OpenInSpreadsheet(file("board.csv"), [&](int s) { reported.push_back(s); });
    QDeadlineTimer deadline(10000);
    while (started && reported.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    EXPECT_TRUE(started);
    EXPECT_EQ(reported, std::vector<int>{3});
    captured.seek(0);
    EXPECT_EQ(captured.readAll().toStdString(), "");
}

// The opener may outlive the client: it holds none of the client's
// descriptors beyond the standard three. A lock the client was given (the
// terminal ./run.sh holds) stayed held by a spreadsheet left open, and the
// next ./run.sh found the terminal taken.
TEST_F(Spreadsheet, TheOpenerHoldsNoneOfTheClientsDescriptors)
{
    // Open as a shell passes a descriptor on: without close-on-exec.
    const int held = ::open(file("terminal.lock").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GT(held, STDERR_FILENO);
    command("sh -c \"test -e /proc/$$/fd/" + std::to_string(held) + " && exit 4; exit 5\" opener");
    std::vector<int> reported;
    ASSERT_TRUE(OpenInSpreadsheet(file("a.csv"), [&](int s) { reported.push_back(s); }));
    QDeadlineTimer deadline(10000);
    while (reported.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ::close(held);
    EXPECT_EQ(reported, std::vector<int>{5}) << "4: the descriptor was open in the opener";
}

TEST_F(Spreadsheet, AFileHeldElsewhereIsInUse)
{
    const std::string csv = file("board.csv");
    EXPECT_FALSE(IsFileInUse(csv)); // missing
    QFile f(QString::fromStdString(csv));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(IsFileInUse(csv));

    const int fd = ::open(csv.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(IsFileInUse(csv));
    ::close(fd);
    EXPECT_FALSE(IsFileInUse(csv));

    // An office program's lock file beside it.
    QFile lock(dir.filePath(".~lock.board.csv#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    EXPECT_TRUE(IsFileInUse(csv));
}

} // namespace
