// Clearing the user folder and removing old logs: only real folders and
// regular files go, links are never followed.
#include "core/profile/FolderCleanup.h"
#include "LogRecorder.h"
#include "TestFiles.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace korz;
using korztest::readFileBytes;
using korztest::writeFileBytes;

namespace
{

// The fixture sets up a temporary root with a user folder and an outside folder, whose files the
// tests' links point at and which must survive every cleanup.
class FolderCleanupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = tmp.path().toStdString() + "/";
        mk("user");
        mk("outside/inner");
        writeFileBytes(root + "outside/keep.log", "x");
        writeFileBytes(root + "outside/inner/keep.txt", "x");
    }
    void mk(const std::string &rel) { QDir().mkpath(QString::fromStdString(root + rel)); }
    bool exists(const std::string &rel) const
    {
        // lstat looks at a link itself, so a link counts as existing without reference to its
        // target.
        struct stat st;
        return ::lstat((root + rel).c_str(), &st) == 0;
    }
    // Sets a file's or folder's modification time to local noon of that day.
    void touch(const std::string &rel, const QDate &day)
    {
        // Noon keeps the stamp well away from the day's edges, so it falls on the given date.
        const qint64 t = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
        // Both the access and the modification time are set to the same value.
        struct timeval tv[2] = {{time_t(t), 0}, {time_t(t), 0}};
        ASSERT_EQ(::utimes((root + rel).c_str(), tv), 0) << rel;
    }
    QTemporaryDir tmp;
    std::string root;
};

} // namespace

TEST_F(FolderCleanupTest, ClearFolderRemovesSubFoldersAndLogFilesOnly)
{
    mk("user/sub/deeper");
    writeFileBytes(root + "user/sub/deeper/a.txt", "a");
    writeFileBytes(root + "user/Group.ini", "g");
    writeFileBytes(root + "user/old.log", "l");
    writeFileBytes(root + "user/trade.dailylog", "l");
    // The two links, one to a folder and one to a .log file, check that neither is followed nor
    // removed.
    ASSERT_EQ(::symlink((root + "outside").c_str(), (root + "user/linkdir").c_str()), 0);
    ASSERT_EQ(::symlink((root + "outside/keep.log").c_str(), (root + "user/link.log").c_str()), 0);

    korztest::LogRecorder log;
    // Sub-folders go along with .log and .dailylog files; other files such as Group.ini stay.
    EXPECT_TRUE(FolderCleanup::ClearFolder(root + "user/"));
    EXPECT_FALSE(exists("user/sub"));
    EXPECT_FALSE(exists("user/old.log"));
    EXPECT_FALSE(exists("user/trade.dailylog"));
    EXPECT_TRUE(exists("user/Group.ini"));
    // The links stay and what they point to is untouched.
    EXPECT_TRUE(exists("user/linkdir"));
    EXPECT_TRUE(exists("user/link.log"));
    EXPECT_TRUE(exists("outside/keep.log"));
    EXPECT_TRUE(exists("outside/inner/keep.txt"));
    // Each removed folder is logged, the deeper one included.
    EXPECT_TRUE(log.has(big5("刪除目錄->") + root + "user/sub/deeper", 0));
    EXPECT_TRUE(log.has(big5("刪除目錄->") + root + "user/sub", 0));

    // The result tells whether anything was removed, so a second run on the cleared folder returns
    // false.
    EXPECT_FALSE(FolderCleanup::ClearFolder(root + "user/")); // nothing left to remove
}

TEST_F(FolderCleanupTest, UnsafeFoldersAreNeverCleared)
{
    ASSERT_EQ(::symlink((root + "outside").c_str(), (root + "userlink").c_str()), 0);
    // An empty path and a path through a link are both refused.
    EXPECT_FALSE(FolderCleanup::ClearFolder(""));
    EXPECT_FALSE(FolderCleanup::ClearFolder(root + "userlink/"));
    FolderCleanup::DeleteFolderTree(root + "userlink");
    FolderCleanup::DeleteFolderTree("");
    EXPECT_TRUE(exists("outside/inner/keep.txt"));
    EXPECT_TRUE(exists("outside/keep.log"));

    // A folder that holds a link cannot be removed, and says so.
    mk("user/sub");
    ASSERT_EQ(::symlink((root + "outside").c_str(), (root + "user/sub/l").c_str()), 0);
    korztest::LogRecorder log;
    // The link inside cannot be removed, so the folder is not empty and its removal fails.
    FolderCleanup::DeleteFolderTree(root + "user/sub");
    EXPECT_TRUE(log.has(big5("刪除失敗->") + root + "user/sub", 0));
    EXPECT_TRUE(exists("outside/inner/keep.txt"));
}

TEST_F(FolderCleanupTest, OldLogsGoAfterSevenDays)
{
    // 10 January 2024: the cut-off is 3 January.
    ScopedClock clock(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    mk("log");
    for (const char *f : {"S20240102.log", "S20240103.log", "S20240104.log", "notes.txt"}) {
        writeFileBytes(root + "log/" + f, "x");
    }
    touch("log/S20240102.log", QDate(2024, 1, 2));
    touch("log/S20240103.log", QDate(2024, 1, 3));
    touch("log/S20240104.log", QDate(2024, 1, 4));
    // An old file that is not a .log stays whatever its age.
    touch("log/notes.txt", QDate(2023, 1, 1));
    ASSERT_EQ(::symlink((root + "outside/keep.log").c_str(), (root + "log/old-link.log").c_str()),
              0);

    const std::string s = "session/";
    for (const char *d : {"plog/2024-01-02", "plog/2024-01-03", "sess/2024-01-01",
                          "slide/2024-01-09", "plog/2023-12-31-partly"})
        mk(s + d);
    writeFileBytes(root + s + "plog/2024-01-02/a.log", "x");
    touch(s + "plog/2024-01-02/a.log", QDate(2024, 1, 1));
    writeFileBytes(root + s + "plog/2024-01-03/b.log", "x");
    touch(s + "plog/2024-01-03/b.log", QDate(2024, 1, 1));
    writeFileBytes(root + s + "plog/2023-12-31-partly/new.log", "x");
    touch(s + "plog/2023-12-31-partly/new.log", QDate(2024, 1, 5)); // too new: the folder stays
    ASSERT_EQ(::symlink((root + "outside").c_str(), (root + s + "sess/2023-01-01").c_str()), 0);

    korztest::LogRecorder log;
    // The arguments are the age in days, the log folder and the session folder.
    FolderCleanup::CleanOldLogs(7, root + "log/", root + s);
    EXPECT_FALSE(exists("log/S20240102.log"));
    EXPECT_FALSE(exists("log/S20240103.log"));
    EXPECT_TRUE(exists("log/S20240104.log"));
    EXPECT_TRUE(exists("log/notes.txt"));
    EXPECT_TRUE(exists("log/old-link.log"));
    EXPECT_TRUE(exists("outside/keep.log"));

    EXPECT_FALSE(exists(s + "plog/2024-01-02"));
    // A folder dated on the cut-off day is kept, even though its file is older.
    EXPECT_TRUE(exists(s + "plog/2024-01-03/b.log")); // equal to the cut-off: kept
    EXPECT_FALSE(exists(s + "sess/2024-01-01"));      // already empty
    EXPECT_FALSE(exists(s + "slide/2024-01-09"));     // a later folder goes only when empty
    // A folder dated before the cut-off that still holds a newer file stays, along with that file.
    EXPECT_TRUE(exists(s + "plog/2023-12-31-partly/new.log"));
    EXPECT_TRUE(exists(s + "sess/2023-01-01"));
    EXPECT_TRUE(exists("outside/inner/keep.txt"));
    EXPECT_TRUE(log.has(big5("刪除過期目錄 ") + root + s + "plog/2024-01-02", 0));
}
