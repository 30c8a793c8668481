/*
 * Tests what TplixAP builds from AppFolders. The base folder is the program folder's parent, or
 * the data folder when one is set. Subfolders are made in a fixed order, and the first failure
 * stops the rest with a single error box. The tests also cover how error texts merge built-in rows
 * with a file, how dealer names are read, and how a record is named from its function code.
 * PlixFixture places the program at A/B/KORZClient in a temporary folder. ScopedClock fixes the
 * date, and ScriptedMessageBoxes records boxes instead of showing them.
 */
#include "core/objects/TplixAP.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

bool isDir(const std::string &p)
{
    return QFileInfo(QString::fromStdString(p)).isDir();
}

class PlixFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "A/B"));
        folders.setProgramPath(root + "A/B/KORZClient");
    }
    QTemporaryDir tmp;
    std::string root;
    AppFolders folders;
};

} // namespace

// Today is the clock's date as yyyyMMdd, so 2024-01-05 becomes "20240105". The form list starts
// with its key counter at 0 and no items.
TEST_F(PlixFixture, BaseFolderIsTheProgramFoldersParentWithEveryFolderMade)
{
    ScopedClock clock(QDateTime(QDate(2024, 1, 5), QTime(9, 0)));
    ScriptedMessageBoxes boxes;
    TplixAP ap(folders);
    EXPECT_EQ(ap.GetExeDir(), root + "A/B/");
    EXPECT_EQ(ap.BaseDir, root + "A/");
    EXPECT_EQ(ap.GetLogDir(), root + "A/Log/");
    for (const std::string &d : {ap.GetSystemDataDir(), ap.GetReportsDir(), ap.GetDownLoadDir(),
                                 ap.GetLogDir(), ap.GetUsersDir(), ap.GetUpLoadDir()})
        EXPECT_TRUE(isDir(d)) << d;
    EXPECT_TRUE(ap.foldersReady());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(ap.Today, "20240105");
    EXPECT_EQ(ap.FormList.KeyCounter(), 0);
    EXPECT_TRUE(ap.FormList.Items().empty());
}

TEST_F(PlixFixture, GivenDataFolderIsTheBaseFolder)
{
    QDir().mkpath(QString::fromStdString(root + "data"));
    folders.setDataDir(root + "data");
    TplixAP ap(folders);
    EXPECT_EQ(ap.BaseDir, root + "data/");
    EXPECT_TRUE(isDir(root + "data/Log/"));
    EXPECT_FALSE(isDir(root + "A/Log/"));
}

// A plain file named Log blocks that folder. DownLoad already exists because it is made before
// Log, while Users, made after it, is never tried.
TEST_F(PlixFixture, FolderThatCannotBeMadeStopsTheRestWithOneBox)
{
    korztest::writeFileBytes(root + "A/Log", "a file where the folder should be");
    ScriptedMessageBoxes boxes;
    TplixAP ap(folders);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無法建立檔案路徑！"));
    EXPECT_FALSE(ap.foldersReady());
    EXPECT_TRUE(isDir(root + "A/DownLoad/")); // made before the failure
    EXPECT_FALSE(isDir(root + "A/Users/"));   // not tried after it
}

// The full 8-character key of function code plus error code is tried first, then the error code
// alone. When nothing matches, the two codes are returned joined. Lines without '=' are skipped.
TEST_F(PlixFixture, ErrorTextLookupOrder)
{
    TplixAP ap(folders);
    const std::string file = root + "errmsg";
    korztest::writeFileBytes(file, big5("10200048=超過漲跌限制\r\n0099=一般錯誤\r\n") +
                                       "05210001=from file\r\n" + "no separator line\n");
    ASSERT_TRUE(ap.LoadErrMsg(file));
    struct Case {
        const char *fun, *err, *text;
    } cases[] = {
        {"0542", "0001", "報表資料為空檔"}, // built-in row by the full key
        {"1020", "0048", "超過漲跌限制"},   // file row by the full key
        {"7777", "0001", "檔案無資料"},     // built-in row by the error code
        {"1020", "0099", "一般錯誤"},       // file row by the error code
        {"0521", "0001", "from file"},      // in both: the first in sorted order
        {"0521", "0002", "無權限取得使用者設定檔"},
        {"1234", "5678", "12345678"}, // no row at all: the codes themselves
    };
    for (const Case &c : cases)
        EXPECT_EQ(ap.GetErrMsg(c.fun, c.err), big5(c.text)) << c.fun << c.err;
}

// A missing file returns false and keeps the 4 built-in rows.
TEST_F(PlixFixture, MissingErrorFileKeepsTheBuiltInRows)
{
    TplixAP ap(folders);
    EXPECT_FALSE(ap.LoadErrMsg(root + "no-such-errmsg"));
    EXPECT_EQ(ap.ErrMsgList.size(), 4u);
    EXPECT_EQ(ap.GetErrMsg("0542", "0001"), big5("報表資料為空檔"));
    // Looked up in any letter case, as the archive may spell it.
    korztest::writeFileBytes(root + "ErrMsg", "0002=x\r\n");
    EXPECT_TRUE(ap.LoadErrMsg(root + "errmsg"));
    EXPECT_EQ(ap.GetErrMsg("0000", "0002"), "x");
}

TEST_F(PlixFixture, DealerNames)
{
    TplixAP ap(folders);
    const std::string file = root + "brokers";
    // Each line is a 4-byte code followed by a name with its trailing blanks trimmed. "1234Short"
    // loads even though it is short, and the blank line is skipped, leaving 3 entries. "XXXX" is
    // listed but still gives "****".
    korztest::writeFileBytes(file, "9800" + big5("元大銀行") + std::string(8, ' ') + "FI\r\n" +
                                       "XXXXSomebody        FI\r\n" + "1234Short\r\n\r\n");
    ap.LoadBrokerList(file);
    EXPECT_EQ(ap.BrokerList.size(), 3u);
    EXPECT_EQ(ap.GetBrokerName("9800"), big5("元大銀行"));
    EXPECT_EQ(ap.GetBrokerName("1234"), "Short");
    EXPECT_EQ(ap.GetBrokerName("XXXX"), "****");
    EXPECT_EQ(ap.GetBrokerName("5555"), "5555");
    ap.LoadBrokerList(root + "missing");
    EXPECT_EQ(ap.GetBrokerName("9800"), big5("元大銀行")); // a missing file changes nothing
}

// In these cases the name is a prefix chosen by the code's first two digits followed by its last
// two, so 4215 gives OT15. Code 0301 matches no prefix and gives XXX. A 15-byte or empty record
// also gives XXX.
TEST(TplixAPMsgName, ByClassOfTheFunctionCode)
{
    struct Case {
        std::string rec;
        const char *name;
    } cases[] = {
        {"1001" + std::string(12, '0'), "FQ01"},
        {"0202" + std::string(12, '0'), "L02"},
        {"4215" + std::string(12, '0'), "OT15"},
        {"0301" + std::string(12, '0'), "XXX"},
        {"1001" + std::string(11, '0'), "XXX"}, // 15 bytes
        {"", "XXX"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TplixAP::GetMsgName(c.rec), c.name) << c.rec;
}
