// The login reply and the set-up after it: the clock, the three downloads,
// the base data, the announcements and the user's profile.
#include "core/login/LoginSetup.h"
#include "CoreTestSupport.h"
#include "GzipFile.h"
#include "LoginTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginTable.h"
#include "core/main/RecordDispatcher.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/TextHelpers.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

std::string reply(const std::string &time, const std::string &err, const std::string &body = "")
{
    return "0202" + std::string("0000 VQR") + time + err + body;
}

// A tar (optionally gzip-wrapped, with the inner name "korz") of the files.
void writeArchive(const std::string &path,
                  const std::vector<std::pair<std::string, std::string>> &files, bool gzip,
                  const char *symlinkName = nullptr)
{
    const std::string tarPath = gzip ? path + ".tar" : path;
    archive *a = archive_write_new();
    archive_write_set_format_ustar(a);
    ASSERT_EQ(archive_write_open_filename(a, tarPath.c_str()), ARCHIVE_OK);
    for (const auto &f : files) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, f.first.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, f.second.size());
        archive_write_header(a, e);
        archive_write_data(a, f.second.data(), f.second.size());
        archive_entry_free(e);
    }
    if (symlinkName) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, symlinkName);
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, "/etc/passwd");
        archive_write_header(a, e);
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    if (gzip) {
        writeGzip(path, "korz", readFileBytes(tarPath));
        ::unlink(tarPath.c_str());
    }
}

bool isFile(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class Login : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        objs.user.UserID = "dealer01";
        objs.ap->SetUserDir();
        user = objs.ap->UserDir;
        // The profile's part of the login, which AfterLogin begins.
        session.State.Profile.LoggingIn(ProfileTrip::Places());
    }
    ClientObjects objs;
    FakePort port;
    TMainSession session{port};
    RecordingFileQueue files;
    RecordingForm loginWindow{85};
    std::string user;
};

} // namespace

TEST_F(Login, AcceptedReplySetsTheClockHoldsRecordsAndQueuesThreeDownloads)
{
    // The PC two seconds before midnight, the host three seconds after it.
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58)));
    LogRecorder log;
    session.Dispatcher().DispatchHostRecord(reply("000003", "0000"));
    EXPECT_EQ(Clock::offsetMs(), 5000);
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2024, 3, 2), QTime(0, 0, 3)));
    EXPECT_TRUE(log.has(big5("系統時間字串=") + "2024/03/01 00:00:03" + big5(" 轉換正常"), 0));

    EXPECT_EQ(loginWindow.got.back().text, "0000");
    EXPECT_EQ(session.State.LoginState, 1);
    EXPECT_TRUE(session.State.LoggedIn);
    EXPECT_EQ(port.events.front(), "stop login timer");
    EXPECT_TRUE(port.has("dispatch off"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(user)).isDir());
    EXPECT_EQ(files.requests,
              (std::vector<std::string>{"down 00000000 U01 " + objs.down() + "UserProfile.tar.gz",
                                        "down 00000000 003 " + objs.sys() + "Bulletin.dat",
                                        "down 00000000 001 " + objs.down() + "gzipbasic"}));
}

TEST_F(Login, ReplyCodes)
{
    ScopedClock clock(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    ScriptedMessageBoxes boxes;
    auto &login = session.Login();

    login.HandleLoginReply(reply("100000", "0001", "F01230"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("版本不符，請使用版本編號->1.23\r\n"
                                                  "程式即將關閉,請至本中心網站下載更新！"));
    EXPECT_EQ(loginWindow.got.back().text, "0000");
    EXPECT_TRUE(session.State.Closing);
    EXPECT_TRUE(port.has("close main"));

    bool forcedAtClick = false;
    port.onClick = [&](const std::string &) { forcedAtClick = session.State.ForcedLogout; };
    login.HandleLoginReply(reply("100000", "0005"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("相同的使用者登入,您將被切斷連線！"));
    EXPECT_TRUE(port.has("click mnuLogin"));
    // The logout the click runs is a forced one; a click that ran none (the
    // fake's, like the item disabled during a login) leaves no flag behind.
    EXPECT_TRUE(forcedAtClick);
    EXPECT_FALSE(session.State.ForcedLogout);
    port.onClick = nullptr;

    boxes.clear();
    session.State.LoggedIn = true;
    login.HandleLoginReply(reply("100000", "0003"));
    EXPECT_FALSE(session.State.LoggedIn);
    EXPECT_EQ(loginWindow.got.back().text, "0003");
    EXPECT_EQ(boxes.count(), 0);
    objs.ap->ErrMsgList.push_back("02021001=" + big5("密碼錯誤"));
    login.HandleLoginReply(reply("100000", "1001"));
    EXPECT_EQ(loginWindow.got.back().text, "1001");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("登入錯誤！\r\n[") +
                                    fromBig5(objs.ap->GetErrMsg("0202", "1001")) +
                                    QStringLiteral("]"));

    // The second reply: login kind, login table, rate-index menus, keep-alive.
    writeFileBytes(objs.sys() + "korzfrate", "01Taibor\r\n");
    objs.ap->FileChannelInterval = "30000";
    login.HandleLoginReply(reply("100000", "1000", "F"));
    EXPECT_EQ(objs.user.LoginKind, "F");
    ASSERT_EQ(port.lines.size(), 1u);
    EXPECT_EQ(port.lines[0], "02" + std::string("0121") + "00000000" + "100000" + "0000" + "004" +
                                 std::string(100, ' '));
    EXPECT_TRUE(port.has("keep-alive 30000"));
    EXPECT_EQ(port.items.size(), 7u);
}

TEST_F(Login, BaseDataIsUnpackedLoadedAndReleasesTheRecords)
{
    const std::string fraList = "0 5000\r\n";
    writeArchive(objs.down() + "gzipbasic",
                 {{"errmsg", "05841234=" + big5("錯誤") + "\r\n"},
                  {"Fra_List", fraList},
                  {"Group.ini", "[COMMON]\r\n"},
                  {"UserProfile.tar.gz", "x"}},
                 true);
    session.State.LoginState = 1;
    session.State.LoggedIn = true;
    LogRecorder log;
    session.Login().HandleFileDone("0000001"
                                   "0FileName");
    EXPECT_TRUE(isFile(objs.sys() + "korz"));
    EXPECT_EQ(readFileBytes(objs.sys() + "Fra_List"), fraList);
    EXPECT_EQ(objs.ap->GetErrMsg("0584", "1234"), big5("錯誤"));
    EXPECT_TRUE(log.has(big5("解壓檔案數=") + "1", 0));
    EXPECT_EQ(session.State.LoginState, 2);
    EXPECT_TRUE(port.loginMenuEnabled);
    EXPECT_EQ(port.loginCaption, QString::fromUtf8("系統登出"));
    EXPECT_EQ(port.enabled().count("mnuFraTransactionQuery"), 1u);
    // The bond market board keeps its settings in the user folder, which is
    // weighed only once the login table names the person.
    EXPECT_EQ(port.enabled().count("N5"), 0u);
    EXPECT_EQ(port.events.back(), "dispatch on");
}

TEST_F(Login, BaseDataThatCannotBeHadOrUnpacked)
{
    ScriptedMessageBoxes boxes;
    // A profile download that waited for the base data still waits for the
    // person (the login table never comes): the folder is not touched, and
    // nothing of it goes up at the close.
    writeArchive(objs.down() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[g]\r\n"}}, false);
    session.State.BaseDataPending = session.State.PersonPending = true;
    session.State.HeldProfileStatus = 0;
    session.Login().ProcessBaseData(3);
    EXPECT_TRUE(session.State.Closing);
    EXPECT_TRUE(port.has("close main"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_FALSE(isFile(user + "VQRSETUP.ini"));
    EXPECT_FALSE(session.State.BaseDataPending);
    EXPECT_TRUE(session.State.HeldProfileStatus);
    EXPECT_FALSE(session.State.Profile.UploadAtClose(true, true));
    EXPECT_FALSE(port.has("groups " + user + "VQRSETUP.ini"));

    // A hostile archive: refused, records stay held, the menus stay shut.
    port.events.clear();
    session.State.LoginState = 1;
    writeArchive(objs.down() + "gzipbasic", {{"errmsg", "x"}}, true, "evil");
    LogRecorder log;
    session.Login().ProcessBaseData(0);
    EXPECT_TRUE(log.has(big5("untar 基本資料檔案錯誤！請查明後重新登入"), 1));
    EXPECT_TRUE(log.has(big5("無法解壓縮基本資料檔，請連絡系統人員後再登入"), 1));
    EXPECT_FALSE(isFile(objs.sys() + "errmsg"));
    EXPECT_FALSE(port.has("dispatch on"));
    EXPECT_EQ(session.State.LoginState, 1);
    EXPECT_TRUE(port.enabled().empty());

    ::unlink((objs.down() + "gzipbasic").c_str());
    session.Login().ProcessBaseData(0);
    EXPECT_TRUE(log.has(big5("檔案不存在 ") + objs.down() + "gzipbasic", 2));
}

TEST_F(Login, AnnouncementsOnlyTheNewLinesCount)
{
    const std::string path = objs.sys() + "Bulletin.dat";
    writeFileBytes(path, "00010100 ordinary\r\n");
    session.Login().ProcessBulletin(0);
    EXPECT_FALSE(port.has("click mnuAnnouncement0"));
    EXPECT_EQ(session.State.AnnouncementLength, 19u);

    // Downloaded again with two new lines, one of category 99.
    writeFileBytes(path, "00010100 ordinary\r\n00020199 urgent\r\n00030100 more\r\n");
    session.Login().ProcessBulletin(0);
    EXPECT_TRUE(port.has("click mnuAnnouncement0"));

    // The same urgent line again is nothing new; an open window is told anyway.
    port.events.clear();
    RecordingForm board(99);
    session.Login().ProcessBulletin(0);
    EXPECT_FALSE(port.has("click mnuAnnouncement0"));
    ASSERT_EQ(board.got.size(), 1u);
    EXPECT_EQ(board.got[0].command, cmAnnouncement);

    // A failed download leaves the announcements this login fetched; those
    // of an earlier login give way to an empty file.
    const std::string fetched = readFileBytes(path);
    session.Login().ProcessBulletin(5);
    EXPECT_EQ(readFileBytes(path), fetched);
    session.State.BulletinFetched = false; // a new login
    session.Login().ProcessBulletin(5);
    EXPECT_EQ(readFileBytes(path), "");
}

TEST_F(Login, NewUserGetsTheDefaultProfileUploadedAndRestored)
{
    writeArchive(objs.sys() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[x]\r\n"}, {"a.log", "l"}},
                 false);
    writeFileBytes(objs.sys() + "Group.ini", "[COMMON]\r\nFraBpRange=3\r\n");
    QDir().mkpath(QString::fromStdString(user + "old/sub"));
    LogRecorder log;
    // The file server's answer for a user it holds no profile for.
    session.Login().HandleFileDone("0122U010FileName");
    EXPECT_EQ(files.requests,
              std::vector<std::string>{"up 0000UPLD U01 " + objs.down() + "UserProfile.tar.gz"});
    EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[x]\r\n");
    EXPECT_EQ(readFileBytes(user + "Group.ini"), "[COMMON]\r\nFraBpRange=3\r\n");
    EXPECT_FALSE(isFile(user + "a.log")); // log files of the profile are dropped
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(user + "old")));
    EXPECT_TRUE(log.has(big5("還原使用者設定檔"), 0));
    EXPECT_EQ(session.State.ProfileStatus, 122);
    EXPECT_FALSE(session.State.Profile.NotRestored());

    // The upload's own completion only ends the wait.
    files.requests.clear();
    session.State.ProfileUploading = true;
    session.Login().ProcessUserProfile(0);
    EXPECT_TRUE(files.requests.empty());
    EXPECT_EQ(session.State.ProfileStatus, 0);
}

TEST_F(Login, OnlyTheNoProfileAnswerMakesANewUser)
{
    writeArchive(objs.sys() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[default]\r\n"}}, false);
    writeFileBytes(objs.sys() + "Group.ini", "[COMMON]\r\n");
    // Statuses of a failed transfer (F12 or F13 refused, korzgw's refusal of
    // a stored copy it will not send, a read that failed, a file that could
    // not be saved) other than the server's "no profile".
    for (const char *status : {"0123", "0125", "0129", "0139", "0001", "1014", "1015", "1016"}) {
        session.Login().AfterLogin();
        session.State.BaseDataPending = session.State.PersonPending = false;
        files.requests.clear();
        QDir().mkpath(QString::fromStdString(user));
        writeFileBytes(user + "VQRSETUP.ini", "[mine]\r\n");
        writeArchive(objs.down() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[stale]\r\n"}}, false);
        LogRecorder log;
        session.Login().HandleFileDone(std::string(status) + "U010FileName");
        EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[mine]\r\n") << status;
        EXPECT_TRUE(files.requests.empty()) << status;
        EXPECT_TRUE(log.has(big5("無法下載使用者設定檔[") + std::to_string(std::stoi(status)) +
                                big5("]，保留本機設定檔，不上傳"),
                            1))
            << status;
        EXPECT_TRUE(session.State.Profile.NotRestored()) << status;
        EXPECT_EQ(session.State.ProfileStatus, std::stoi(status));
    }
    // The next login's download restores as before and clears the mark.
    session.Login().AfterLogin();
    session.State.BaseDataPending = session.State.PersonPending = false;
    EXPECT_FALSE(session.State.Profile.NotRestored());
    writeArchive(objs.down() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[host]\r\n"}}, false);
    session.Login().HandleFileDone("0000U010FileName");
    EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[host]\r\n");
    EXPECT_FALSE(session.State.Profile.NotRestored());
}

// Whose the folder is, is known only from the login table, which comes after
// the base data: the profile's download waits for both, and is restored
// before anything reads the folder (the window groups, the dealer groups).
TEST_F(Login, AProfileCompletedBeforeTheBaseDataAndThePersonWaitsForBoth)
{
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    writeFileBytes(objs.sys() + "Login.tbl", "UserName=x\r\nUserNumber=00012\r\n");
    session.Login().AfterLogin();
    files.requests.clear();
    // A fresh install: no defaults in the system data folder yet, and the
    // gateway holds no profile for him.
    session.Login().HandleFileDone("0122U010FileName");
    EXPECT_TRUE(files.requests.empty());
    EXPECT_FALSE(isFile(user + "Group.ini"));

    writeArchive(objs.down() + "default.tar", {{"VQRSETUP.ini", "[CONTROL]\r\n"}}, false);
    writeArchive(objs.down() + "gzipbasic",
                 {{"Group.ini", "[COMMON]\r\n"},
                  {"UserProfile.tar.gz", readFileBytes(objs.down() + "default.tar")}},
                 true);
    session.Login().HandleFileDone("0000001"
                                   "0FileName");
    EXPECT_EQ(port.events.back(), "dispatch on");
    EXPECT_FALSE(isFile(user + "VQRSETUP.ini")) << "restored before the person is known";
    EXPECT_FALSE(port.has("groups " + user + "VQRSETUP.ini"));
    EXPECT_TRUE(files.requests.empty());

    session.Table().GrainRcvLoginData(objs.sys() + "Login.tbl");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(readFileBytes(user + "Group.ini"), "[COMMON]\r\n");
    EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[CONTROL]\r\n");
    EXPECT_EQ(readFileBytes(objs.up() + "dealer01.person"), "00012\n");
    EXPECT_EQ(files.requests,
              std::vector<std::string>{"up 0000UPLD U01 " + objs.down() + "UserProfile.tar.gz"});
    EXPECT_EQ(session.State.ProfileStatus, 122);
    EXPECT_TRUE(port.has("groups " + user + "VQRSETUP.ini"));
    EXPECT_EQ(port.enabled().count("N5"), 1u);
    // Restored before the dealer groups are read from the folder.
    const auto at = [&log](const char *utf8) {
        const auto &l = log.lines;
        return std::find_if(l.begin(), l.end(),
                            [&](const auto &e) { return e.first == big5(utf8); }) -
               l.begin();
    };
    EXPECT_LT(at("還原使用者設定檔"), at("BuildGroupData"));

    // The next login's base data comes first and lacks the default profile:
    // the profile completion is handled once the person is known and the
    // box tells it.
    QDir(QString::fromStdString(user)).removeRecursively();
    session.Login().AfterLogin();
    writeArchive(objs.down() + "gzipbasic", {{"Group.ini", "[COMMON]\r\n"}}, true);
    ::unlink((objs.sys() + "UserProfile.tar.gz").c_str());
    session.Login().HandleFileDone("0000001"
                                   "0FileName");
    session.Login().PersonRead();
    EXPECT_EQ(boxes.count(), 0);
    session.Login().HandleFileDone("0122U010FileName");
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("壓縮檔案不存在！"));
}

TEST_F(Login, ProfileRoundTripAndAnUnsafeUserFolder)
{
    QDir().mkpath(QString::fromStdString(user));
    writeFileBytes(user + "VQRSETUP.ini", "[g]\r\n");
    writeFileBytes(user + "Group.ini", "[COMMON]\r\n");
    const std::string archive = objs.down() + "UserProfile.tar.gz";
    ASSERT_GT(ArchiveFiles::CreateTar(archive, user), 0);
    ::unlink((user + "VQRSETUP.ini").c_str());
    session.Login().ProcessUserProfile(0);
    EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[g]\r\n");

    // A user ID from which no folder can be made safely: nothing is touched.
    objs.user.UserID = "   ";
    objs.ap->SetUserDir();
    session.State.Profile.LoggingIn(ProfileTrip::Places());
    files.requests.clear();
    LogRecorder log;
    session.Login().ProcessUserProfile(1);
    EXPECT_TRUE(files.requests.empty());
    EXPECT_TRUE(isFile(user + "VQRSETUP.ini"));
    session.State.Profile.Pack();
    EXPECT_TRUE(log.has("MakeUserProfile Error", 1));
}

TEST_F(Login, ChangesAFailedUploadLeftAreNotRestoredOver)
{
    writeFileBytes(objs.sys() + "Group.ini", "[COMMON]\r\n");
    writeArchive(objs.sys() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[default]\r\n"}}, false);
    const auto logIn = [this] {
        session.Login().AfterLogin();
        session.State.BaseDataPending = session.State.PersonPending = false;
        writeArchive(objs.down() + "UserProfile.tar.gz", {{"VQRSETUP.ini", "[host]\r\n"}}, false);
        files.requests.clear();
    };
    QDir().mkpath(QString::fromStdString(user));
    writeFileBytes(user + "VQRSETUP.ini", "[changed]\r\n");
    objs.ap->SetUserDir();
    MarkProfileChanged(); // the last logout could not deliver them
    for (int status : {0, 2}) {
        logIn();
        session.Login().ProcessUserProfile(status);
        EXPECT_EQ(readFileBytes(user + "VQRSETUP.ini"), "[changed]\r\n") << status;
        EXPECT_TRUE(files.requests.empty()) << status;
    }
    // Another user's undelivered changes do not keep this user's folder.
    objs.user.UserID = "dealer02";
    logIn();
    session.Login().ProcessUserProfile(0);
    EXPECT_EQ(readFileBytes(objs.ap->UserDir + "VQRSETUP.ini"), "[host]\r\n");
    ProfileChanged = false;
}

namespace
{

// A quote book as text: each node's rate index, key, buy and sell entries.
std::string quoteBook(const std::vector<const TQNode *> &nodes)
{
    std::string out;
    for (const TQNode *n : nodes) {
        out += n->RateIndex + "/" + n->JoinedKey() + " B";
        for (const std::string &e : n->BuyList)
            out += " " + e;
        out += " S";
        for (const std::string &e : n->SellList)
            out += " " + e;
        out += ";";
    }
    return out;
}

std::string quoteBook(const TQuoteBook &book)
{
    std::vector<const TQNode *> nodes;
    for (int i = 0; i < book.Count(); ++i)
        nodes.push_back(&book[i]);
    return quoteBook(nodes);
}

} // namespace

// Each product's file, named by its notice to the main window and fetched by
// it, is in the product object once its download is complete, and the
// product's menu opens.
TEST_F(Login, QuoteFilesOfEveryProductFillTheirObjects)
{
    session.State.LoggedIn = true;
    const std::string fb = bookEntry("F0001", "1.6500"), fs = bookEntry("F0002", "1.7000");
    const std::string ib = bookEntry("I0003", "1.8200"), is = bookEntry("I0004", "1.8600");
    const std::string wb = bookEntry("W0005", "2.0100"), ws = bookEntry("W0006", "2.0400");
    const std::string ob = bookEntry("O0007", "12.5000"), os = bookEntry("O0008", "13.0000");
    const struct {
        std::string notice;
        std::string file; // the code's file in the download folder
        std::vector<std::string> lines;
        std::function<std::string()> held;
        std::string expected;
        const char *menu; // null: none opens
    } cases[] = {
        {"0512F12",
         "F12",
         {"010306" + fb + fs},
         [this] {
             std::vector<const TQNode *> nodes;
             for (const auto &n : objs.fra.FraQuoteNodes)
                 nodes.push_back(n.get());
             return quoteBook(nodes);
         },
         "01/0306 B " + fb + " S " + fs + ";",
         "mnuFra"},
        {"0532I32",
         "I32",
         {"020503" + ib + is},
         [this] { return quoteBook(objs.irs.QuoteNodes); },
         "02/0503 B " + ib + " S " + is + ";",
         "mnuIRS"},
        {"0552W52",
         "W52",
         {"A95101 02" + wb + ws},
         [this] { return quoteBook(objs.bfor.QuoteNodes); },
         "/A95101 02 B " + wb + " S " + ws + ";",
         "mnuFor"},
        {"0545P45",
         "P45",
         {"030205"
          "1.50000 "
          "1.70000 "},
         [this] { return quoteBook(objs.irs.PublicQuoteNodes); },
         "03/0205 B 1.50000  S 1.70000 ;",
         "mnuIRS"},
        // The traded option bonds, whose strikes the option quotes name.
        {"0584B84",
         "B84",
         {"A96102 Y02  100.00  101.50"},
         [this] {
             std::string out;
             for (const auto &b : objs.opt.TradeBonds)
                 out += b.first + (b.second.Flag ? "Y" : "N") + b.second.Strikes.back() + ";";
             return out;
         },
         "A96102 Y101.50;",
         nullptr},
        {"0572O72",
         "O72",
         {"A96102 0102C" + ob + os},
         [this] { return quoteBook(objs.opt.QuoteNodes); },
         "/A96102 01101.50C B " + ob + " S " + os + ";",
         "mnuOpt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notice);
        port.DisableMenus();
        session.Dispatcher().DispatchHostRecord(c.notice.substr(0, 4) + "00000000093000" + "0000" +
                                                c.notice.substr(4));
        ASSERT_EQ(files.requests.back(), "down 00000000 " + c.file + " " + objs.down() + c.file);
        std::string bytes;
        for (const std::string &l : c.lines)
            bytes += l + "\r\n";
        writeFileBytes(objs.down() + c.file, bytes);
        session.Login().HandleFileDone("0000" + c.file + "0FileName");
        EXPECT_EQ(c.held(), c.expected);
        if (c.menu)
            EXPECT_EQ(port.enabled().count(c.menu), 1u);
        else
            EXPECT_TRUE(port.enabled().empty());
    }
}

TEST_F(Login, MainWindowFileCompletionsByCode)
{
    session.State.FraQuoteCode = "F12";
    writeFileBytes(objs.down() + "F12", "");
    session.Login().HandleFileDone("0000F120FileName");
    EXPECT_EQ(port.enabled().size(), 7u); // the FRA menu and its six items

    LogRecorder log;
    session.Login().HandleFileDone("0003004"
                                   "0FileName");
    EXPECT_TRUE(log.has(big5("無法下載登入資料檔，請查明後再重新登入"), 1));
    session.Login().HandleFileDone("0003022"
                                   "0FileName");
    EXPECT_TRUE(log.has(big5("無法下載個人額度資料檔，請查明後再重新登入"), 1));
    writeFileBytes(objs.sys() + "UserQuota.txt", "line1\r\n");
    session.Login().HandleFileDone("0000022"
                                   "0FileName");
    EXPECT_EQ(objs.quota.Lines, std::vector<std::string>{"line1"});

    // Timers do nothing while nobody is logged in.
    session.Login().Timer999Timer();
    session.Login().tmrDailyTradeTimer();
    EXPECT_TRUE(files.requests.empty());
    EXPECT_TRUE(port.lines.empty());
    session.State.LoggedIn = true;
    session.Login().Timer999Timer();
    EXPECT_EQ(files.requests,
              std::vector<std::string>{"down 00000000 999 " + objs.down() + "999.txt"});
}
