// The window-group dialog: the index file, file numbers, save/open/delete
// rules and the component's run.
#include "CoreTestSupport.h"
#include "FileSizeLimit.h"
#include "ScriptedMessageBoxes.h"
#include "core/windows/TVQRDiaBox.h"
#include "core/windows/TVQRINIFORM.h"
#include "core/windows/VQRIniModel.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Each test gets a fresh temporary data folder "user/", a clock fixed at 15:05 on 2024-01-10 and
// scripted message boxes; the index file is dir + "VQRSETUP.ini".
struct GroupDialog : ::testing::Test {
    TempFiles tmp;
    std::string dir = tmp.path("user/");
    ScopedClock clock{QDateTime(QDate(2024, 1, 10), QTime(15, 5, 0))};
    ScriptedMessageBoxes boxes;

    // The index key is AppName followed by the trimmed group name, so a save of "Morning" is
    // entered as "VQRFORMMorning" under the section named by UserName, "VQR".
    VQRIniModel model(TActionMode mode)
    {
        VQRIniModel m;
        m.ActionMode = mode;
        m.iniFileName = "VQRSETUP.ini";
        m.iniFilePath = dir;
        m.AppName = "VQRFORM";
        m.UserName = "VQR";
        return m;
    }
    std::string index() const { return dir + "VQRSETUP.ini"; }
    // Saves a group by name as the main window does (its file written, then
    // entered); the result path.
    std::string save(const std::string &name)
    {
        // Returns an empty string when the dialog stays open, for example after a "No" to
        // overwriting or an empty name. The group file is written before CommitSave, so a commit
        // can be tested against a file that already exists.
        VQRIniModel m = model(TActionMode::aSave);
        EXPECT_TRUE(m.Activate());
        m.EdFN = name;
        m.BtSSClick();
        if (m.Closed() && m.ResultPath().size()) {
            writeFileBytes(m.ResultPath(), "[MDIForm0]\r\nTAG=102\r\n");
            EXPECT_TRUE(m.CommitSave());
        }
        return m.Closed() ? m.ResultPath() : std::string();
    }
};

TEST_F(GroupDialog, SaveNumbersFilesAndWritesTheIndexEntry)
{
    // The name is trimmed and the first number is 1, padded to eight digits. seq_no then holds the
    // next number, and the entry's value is name, save time and full path, separated by commas.
    EXPECT_EQ(save("  Morning "), dir + "00000001.ini");
    EXPECT_EQ(IniFile(index()).readString("CONTROL", "seq_no", ""), "00000002");
    EXPECT_EQ(IniFile(index()).readString("VQR", "VQRFORMMorning", ""),
              "Morning,2024/01/10 PM 03:05," + dir + "00000001.ini");
    // A cancelled save still uses up its number.
    VQRIniModel m = model(TActionMode::aSave);
    m.Activate();
    m.btClClick();
    EXPECT_TRUE(m.ResultPath().empty());
    EXPECT_EQ(save("Second"), dir + "00000003.ini");
    // Checks that the first '\n' in the index comes right after its first "\r\n", so the index is
    // written with CRLF line endings.
    EXPECT_EQ(readFileBytes(index()).find('\n'), readFileBytes(index()).find("\r\n") + 1);
}

TEST_F(GroupDialog, SeqNoMissingOrZeroStartsAtOne)
{
    QDir().mkpath(QString::fromStdString(dir));
    // A seq_no of zero is handled like a missing counter: numbering starts at 1.
    writeFileBytes(index(), "[CONTROL]\r\nseq_no=00000000\r\n");
    EXPECT_EQ(save("a"), dir + "00000001.ini");
    EXPECT_EQ(IniFile(index()).readString("CONTROL", "seq_no", ""), "00000002");
}

TEST_F(GroupDialog, ACounterSetBackNeverHandsOutTheNumberOfAFileThatIsThere)
{
    EXPECT_EQ(save("Morning"), dir + "00000001.ini");
    EXPECT_EQ(save("Noon"), dir + "00000002.ini");
    // Numbers 3 and 4 taken by a folder and a dangling link.
    QDir().mkpath(QString::fromStdString(dir + "00000003.ini"));
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir + "gone"),
                            QString::fromStdString(dir + "00000004.ini")));
    // For each counter value (empty, zero, one already used, or not a number), numbers 1 and 2 are
    // existing files, 3 is a folder and 4 is a dangling link, so the save must reach 5.
    for (const char *counter : {"", "00000000", "00000001", "x"}) {
        SCOPED_TRACE(counter);
        IniFile(index()).writeString("CONTROL", "seq_no", counter);
        // File 1 is rewritten with different bytes before each save. The check that follows shows
        // a save never writes over an existing file.
        writeFileBytes(dir + "00000001.ini", "[MDIForm0]\r\nTAG=1010\r\n");
        EXPECT_EQ(save(std::string("Evening") + counter), dir + "00000005.ini");
        EXPECT_EQ(readFileBytes(dir + "00000001.ini"), "[MDIForm0]\r\nTAG=1010\r\n");
        // Removing file 5 makes every pass expect 5 again. Each pass saves under a different name,
        // so no overwrite question is asked.
        QFile::remove(QString::fromStdString(dir + "00000005.ini"));
    }
}

TEST_F(GroupDialog, SaveTimeIsTwelveHourClock)
{
    const struct {
        QTime t;
        const char *text;
    } cases[] = {{QTime(0, 7), "2024/01/10 AM 12:07"},
                 {QTime(9, 30), "2024/01/10 AM 09:30"},
                 {QTime(12, 0), "2024/01/10 PM 12:00"},
                 {QTime(23, 59), "2024/01/10 PM 11:59"}};
    // Midnight is shown as "AM 12" and noon as "PM 12"; hours 13 to 23 become 1 to 11 with "PM".
    for (const auto &c : cases) {
        clock.set(QDateTime(QDate(2024, 1, 10), c.t));
        EXPECT_EQ(VQRIniModel::SaveTimeText(), c.text);
    }
}

TEST_F(GroupDialog, OverwritingAskesAndReplacesTheOldFile)
{
    const std::string first = save("G1");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(first)));

    // The declined attempt still uses a number. As a result, the accepted overwrite below gets
    // 00000003, not 00000002.
    boxes.answer(mrNo);
    EXPECT_TRUE(save(" G1 ").empty()); // No: dialog stays, nothing changes
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("檔名已存在！是否覆蓋原檔案？"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(first)));

    boxes.answer(mrYes);
    const std::string second = save(" G1 ");
    EXPECT_EQ(second, dir + "00000003.ini");
    // Overwriting deletes the old file and points the same key at the new path, so the section
    // still holds one entry.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(first)));
    const std::string v = IniFile(index()).readString("VQR", "VQRFORMG1", "");
    EXPECT_EQ(v.substr(v.rfind(',') + 1), second);
    EXPECT_EQ(IniFile(index()).keys("VQR").size(), 1u);
}

TEST_F(GroupDialog, EmptyNameAndUnknownNamesKeepTheDialogOpen)
{
    VQRIniModel s = model(TActionMode::aSave);
    s.Activate();
    // A name made only of spaces counts as empty after trimming.
    s.EdFN = "   ";
    s.BtSSClick();
    EXPECT_FALSE(s.Closed());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入檔名!"));

    // The index value is split at commas, so the listed name is "a" and the date field begins with
    // "b". Typing the full "a,b" then matches no listed name.
    save("a,b"); // listed only up to the comma
    VQRIniModel o = model(TActionMode::aOpen);
    o.Activate();
    ASSERT_EQ(o.Entries().size(), 1u);
    EXPECT_EQ(o.Entries()[0].Name, "a");
    EXPECT_EQ(o.Entries()[0].Date.substr(0, 1), "b");
    o.EdFN = "a,b";
    o.BtSSClick();
    EXPECT_FALSE(o.Closed());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入存在的檔名!"));
}

TEST_F(GroupDialog, OpenFindsByTrimmedNameAndFollowsAMovedFolder)
{
    const std::string path = save("Day");
    VQRIniModel o = model(TActionMode::aOpen);
    o.Activate();
    // Double-clicking a row opens that entry at once and closes the dialog.
    o.RowDoubleClicked(0);
    EXPECT_TRUE(o.Closed());
    EXPECT_EQ(o.ResultPath(), path);

    // An index written on another machine names its files there.
    IniFile(index()).writeString("VQR", "VQRFORMDay",
                                 "Day,2024/01/10 PM 03:05,C:\\KORZ\\Users\\A\\00000001.ini");
    VQRIniModel moved = model(TActionMode::aOpen);
    moved.Activate();
    moved.EdFN = " Day";
    moved.BtSSClick();
    EXPECT_EQ(moved.ResultPath(), path);
}

TEST_F(GroupDialog, DeleteRemovesEntriesOneAfterAnotherAndOnlyOwnFiles)
{
    const std::string a = save("A");
    const std::string b = save("B");
    const std::string outside = tmp.path("outside.ini");
    writeFileBytes(outside, "x");
    IniFile(index()).writeString("VQR", "VQRFORMC", "C,date," + outside);

    VQRIniModel d = model(TActionMode::aDelete);
    d.Activate();
    ASSERT_EQ(d.Entries().size(), 3u);
    d.EdFN = "A";
    // In delete mode the dialog stays open after each deletion and the list is refreshed.
    d.BtSSClick();
    EXPECT_FALSE(d.Closed());
    EXPECT_EQ(d.Entries().size(), 2u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(a)));
    d.EdFN = "C";
    d.BtSSClick();
    EXPECT_EQ(d.Entries().size(), 1u);
    // Entry C is removed from the index, but its file outside the data folder is left in place.
    // Deleting does not change seq_no.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outside))) << "never outside the folder";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(b)));
    EXPECT_EQ(IniFile(index()).readString("CONTROL", "seq_no", ""), "00000003");
}

// An index that cannot be written (a full disk) changes no group: a save
// leaves no file the index does not name, a delete keeps the file the index
// still names; each is told with the index's name.
TEST_F(GroupDialog, AnIndexThatCannotBeWrittenKeepsEveryGroupAsItWas)
{
    const std::string a = save("A");
    const std::string group = readFileBytes(a);

    VQRIniModel s = model(TActionMode::aSave);
    ASSERT_TRUE(s.Activate());
    s.EdFN = "B";
    s.BtSSClick();
    writeFileBytes(s.ResultPath(), "[MDIForm0]\r\nTAG=105\r\n");
    const std::string before = readFileBytes(index());
    {
        // The limit is the index's current size, so writing the longer index with B's entry fails.
        FileSizeLimit disk(before.size()); // the new entry makes it longer
        EXPECT_FALSE(s.CommitSave());
    }
    EXPECT_EQ(readFileBytes(index()), before);
    // The group file written before the failed commit is removed, so no file exists that the index
    // does not name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(s.ResultPath())));
    EXPECT_EQ(boxes.shown().back().request.kind, MsgKind::Error);
    EXPECT_TRUE(boxes.lastText().contains(QString::fromStdString(index())));

    VQRIniModel d = model(TActionMode::aDelete);
    ASSERT_TRUE(d.Activate());
    d.EdFN = "A";
    boxes.clear();
    {
        // With a 16-byte limit the index cannot be rewritten. The delete shows exactly one error
        // naming the index and keeps both the entry and A's file.
        FileSizeLimit disk(16);
        d.BtSSClick();
    }
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QString::fromStdString(index())));
    EXPECT_EQ(d.Entries().size(), 1u);
    EXPECT_EQ(readFileBytes(index()), before);
    EXPECT_EQ(readFileBytes(a), group);
}

// Two data folders of one dealer on one machine: the index came from the
// other folder with the profile and names that folder's files. Opening lays
// out this folder's file, and deleting removes it, never the other's.
TEST_F(GroupDialog, AnIndexFromAnotherFolderOpensAndDeletesThisFoldersFiles)
{
    const std::string own = save("g2");
    const std::string other = tmp.path("B/Users/dealer1/00000001.ini");
    QDir().mkpath(QString::fromStdString(tmp.path("B/Users/dealer1")));
    writeFileBytes(other, "[MDIForm0]\r\nTAG=105\r\n");
    // The index names a file in another folder that has the same file name as this folder's file,
    // 00000001.ini.
    IniFile(index()).writeString("VQR", "VQRFORMg2", "g2,2024/01/10 PM 03:05," + other);

    VQRIniModel o = model(TActionMode::aOpen);
    o.Activate();
    o.EdFN = "g2";
    o.BtSSClick();
    EXPECT_EQ(o.ResultPath(), own);

    VQRIniModel d = model(TActionMode::aDelete);
    d.Activate();
    d.EdFN = "g2";
    d.BtSSClick();
    EXPECT_TRUE(d.Entries().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(own)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(other)));
}

TEST_F(GroupDialog, FolderThatCannotBeMadeCancels)
{
    writeFileBytes(tmp.path("file"), "x");
    VQRIniModel m = model(TActionMode::aSave);
    // A folder cannot be made under a regular file, so Activate fails and the dialog closes with
    // no result.
    m.iniFilePath = tmp.path("file/sub/");
    EXPECT_FALSE(m.Activate());
    EXPECT_TRUE(m.Closed());
    EXPECT_TRUE(m.ResultPath().empty());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("設定檔路徑錯誤!"));
}

TEST_F(GroupDialog, ComponentRunsTheDialogAndKeepsWhatWasTyped)
{
    const std::string path = save("Day");
    TVQRDiaBox box;
    box.ActionMode = TActionMode::aOpen;
    box.iniFileName = "VQRSETUP.ini";
    box.iniFilePath = dir;
    box.AppName = "VQRFORM";
    box.UserName = "VQR";
    // The real dialog, driven through its widgets.
    auto old = TVQRDiaBox::setRunner([](VQRIniModel &m) {
        TVQRINIFORM form(m);
        ASSERT_TRUE(m.Activate());
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8("取出設定"));
        EXPECT_EQ(form.BtSS->text(), QString::fromUtf8("取出"));
        ASSERT_EQ(form.ListView1->topLevelItemCount(), 0); // filled by Run
        QTest::keyClicks(form.EdFN, "Day ");
        QTest::keyClick(&form, Qt::Key_Return);
    });
    EXPECT_EQ(box.Execute(), path);
    // The path comes from the trimmed name, but TypedName keeps the text exactly as typed,
    // including the trailing space.
    EXPECT_EQ(box.TypedName, "Day ");
    EXPECT_EQ(box.LastUserName, "VQR");
    // A runner that cancels makes Execute return an empty string.
    TVQRDiaBox::setRunner([](VQRIniModel &m) { m.btClClick(); });
    EXPECT_EQ(box.Execute(), "");
    TVQRDiaBox::setRunner(old);
}

} // namespace
