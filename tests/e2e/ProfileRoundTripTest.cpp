// The dealer's settings travel: his folder, the archive, korzgw's store, the
// next login's download, the archive restored over the folder. Whatever fails
// on the way, nothing he set is lost or silently replaced: after the login it
// is in his folder or set aside whole in his folder for files, named in the
// log, and after the next logout korzgw holds what his folder holds (or keeps
// a copy it would not send).
#include "DealerFolders.h"
#include "Watchdog.h"
#include "core/main/ChildFormRoles.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainWindowLogoutHost.h"
#include "core/text/IniHelpers.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

// A window that writes the dealer's favourite into his folder only when it
// closes (or the logout has it store), as the boards do.
class StoringWindow : public TestWindow, public StoresAtClose
{
  public:
    explicit StoringWindow(std::string favourite)
        : TestWindow(106), favourite_(std::move(favourite))
    {
    }
    void StoreAtClose() override
    {
        WriteAppIni(plixAP->UserDir, "Group.ini", "Board", "Favourite", favourite_);
    }

  private:
    std::string favourite_;
};

using Files = std::map<std::string, std::string>;

Files folderFiles(const std::string &folder)
{
    Files files;
    for (const QString &name :
         QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name.toStdString()] = readFileBytes(folder + "/" + name.toStdString());
    return files;
}

bool holds(const Files &files, const std::string &setting)
{
    for (const auto &f : files)
        if (f.second.find(setting) != std::string::npos)
            return true;
    return false;
}

// A tar archive whose unpacking fails at its third member, after the
// others: a file where the second made a folder.
std::string failingArchive(const std::string &groupIni)
{
    archive *a = archive_write_new();
    archive_write_set_format_ustar(a);
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
    const auto add = [a](const char *name, mode_t type, const std::string &data) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name);
        archive_entry_set_filetype(e, type);
        archive_entry_set_perm(e, 0755);
        archive_entry_set_size(e, la_int64_t(data.size()));
        archive_write_header(a, e);
        archive_entry_free(e);
        archive_write_data(a, data.data(), data.size());
    };
    add("Group.ini", AE_IFREG, groupIni);
    add("Sub", AE_IFDIR, "");
    add("Sub", AE_IFREG, "a file where a folder is");
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

// A copy of korzgw's as another folder of the dealer would have sent it: the
// folder's files with one more group, and these files more.
std::string sentElsewhere(const std::string &folder, const std::string &group,
                          const Files &more = {})
{
    QTemporaryDir made;
    const std::string dir = made.path().toStdString() + "/";
    for (const auto &f : folderFiles(folder))
        writeFileBytes(dir + f.first, f.second);
    for (const auto &f : more)
        writeFileBytes(dir + f.first, f.second);
    writeFileBytes(dir + "VQRSETUP.ini", readFileBytes(dir + "VQRSETUP.ini") + group + "\r\n");
    const std::string archive = made.path().toStdString() + ".tar.gz";
    EXPECT_GT(ArchiveFiles::CreateTar(archive, dir), 0);
    const std::string bytes = readFileBytes(archive);
    std::remove(archive.c_str());
    return bytes;
}

class ProfileRoundTrip : public DealerFolders
{
  protected:
    std::string stored() { return storedProfile("dealer1"); }
    // korzgw's copy of dealer1's profile made these bytes (none: taken away).
    void store(const std::string &bytes) { storeProfile("dealer1", &bytes); }
    void storeNone() { storeProfile("dealer1", nullptr); }
    std::string marks(const ProgramFolder &p) { return p.root() + "UpLoad/dealer1"; }

    void forcedOut()
    {
        EXPECT_EQ(gw().gw.command("notice 0298 0001 dealer1"), "OK 1");
        ASSERT_TRUE(waitFor([this] { return !main->LoggedIn; })) << logText();
        flushDeletes();
    }
    // A window group of the dealer's own, saved in the folder (marked).
    void setGroup(const std::string &name)
    {
        (new TestWindow(102, QString::fromUtf8("遠期利率交易(6M)")))->Show();
        saveGroup(name);
    }
    // The folders the log names as set aside.
    std::vector<std::string> asideFolders()
    {
        std::vector<std::string> aside;
        const std::string said = big5("另存於 ");
        for (const auto &l : log->lines) {
            const size_t at = l.first.find(said);
            if (at != std::string::npos)
                aside.push_back(l.first.substr(at + said.size()));
        }
        return aside;
    }
    // What the log names as set aside, with its files.
    std::vector<Files> setAside()
    {
        std::vector<Files> aside;
        for (const std::string &folder : asideFolders())
            aside.push_back(folderFiles(folder));
        return aside;
    }
    // A logout whose upload korzgw holds, during which the program is
    // killed: the folders as they are while it waits come back, and the
    // program starts again on them.
    void killedDuringTheUploadWait()
    {
        ASSERT_EQ(gw().gw.command("hold U01"), "OK");
        const std::string saved = gw().root() + "killed/";
        std::int64_t now = 0;
        bool killed = false;
        // Once the folders are saved, each turn of the wait takes ten seconds
        // of its clock: the logout goes on at its time-out.
        main->LogoutPort().Clock = [&] {
            if (killed)
                now += 10000;
            else if (gw().gw.command("waiting") == "OK 1")
                killed = std::system(("mkdir -p '" + saved + "' && cp -a '" + program.root() +
                                      "Users' '" + program.root() + "UpLoad' '" + saved + "'")
                                         .c_str()) == 0;
            return now;
        };
        plixAP->TimeOut = "30";
        logOut();
        main->LogoutPort().Clock = nullptr;
        ASSERT_TRUE(killed);
        EXPECT_EQ(gw().gw.command("release U01"), "OK 0");
        ASSERT_EQ(std::system(("rm -rf '" + program.root() + "Users' '" + program.root() +
                               "UpLoad' && cp -a '" + saved + "Users' '" + saved + "UpLoad' '" +
                               program.root() + "'")
                                  .c_str()),
                  0);
        restartOn(program);
    }
};

} // namespace

// One table over the round trip's failures: each row starts from dealer1's
// settings "Base" that korzgw confirmed, brings the failure about and logs
// in; the settings the row made must then be in the folder, set aside whole
// where the log names it, or both; korzgw's copy after the next logout holds
// what the row says.
TEST_F(ProfileRoundTrip, NothingTheDealerSetIsLostWhateverFailsOnTheWay)
{
    // A folder's setting, korzgw's confirmed copy and what a failure set
    // aside, after the login and after the next logout.
    const struct {
        const char *name;
        // Brings the failure about before the login; false to skip the row
        // on this system.
        std::function<bool()> arrange;
        std::vector<std::string> inFolder, setAside, withKorzgw;
        // A text the log must hold after the login.
        std::string logged;
        // What korzgw's log says of its stored copy.
        const char *korzgwSays;
    } rows[] = {
        {"korzgw cannot read its stored copy",
         [&] { return gw().failOnce("store/fail/db/read", EIO); },
         {"Base"},
         {},
         {"Base"},
         big5("無法下載使用者設定檔[125]，保留本機設定檔，不上傳"),
         "Input/output error"},
        // As after the user's removal, when his ID names another person.
        {"korzgw holds none",
         [&] {
             storeNone();
             return true;
         },
         {},
         {"Base"},
         {},
         big5("主機沒有此使用者的設定檔：採用預設的使用者設定檔，本機原有的使用者設定檔另存於 "),
         ""},
        {"the stored archive's third member fails",
         [&] {
             store(failingArchive("[Host]\r\nkey=HostOnly\r\n"));
             return true;
         },
         {"Base"},
         {},
         {"Base"},
         big5("主：無法還原壓縮檔案 UserProfile.tar.gz"),
         ""},
        {"the mark .synced a FIFO",
         [&] {
             logInDealer();
             setGroup("Mine_FIFO");
             forcedOut();
             std::remove((marks(program) + ".synced").c_str());
             return ::mkfifo((marks(program) + ".synced").c_str(), 0644) == 0;
         },
         {"Base", "Mine_FIFO"},
         {"Base"},
         {"Mine_FIFO"},
         big5("dealer1.synced：不是一般檔案"),
         ""},
        {"the mark .synced a link to /dev/zero",
         [&] {
             logInDealer();
             setGroup("Mine_zero");
             forcedOut();
             std::remove((marks(program) + ".synced").c_str());
             return ::symlink("/dev/zero", (marks(program) + ".synced").c_str()) == 0;
         },
         {"Base", "Mine_zero"},
         {"Base"},
         {"Mine_zero"},
         big5("dealer1.synced：不是一般檔案"),
         ""},
        {"the mark .synced garbage",
         [&] {
             logInDealer();
             setGroup("Mine_garbage");
             forcedOut();
             writeFileBytes(marks(program) + ".synced", std::string("\x01\xff garbage", 10));
             return true;
         },
         {"Base", "Mine_garbage"},
         {"Base"},
         {"Mine_garbage"},
         "dealer1.synced" + big5("：沒有使用者目錄內容的紀錄"),
         ""},
        {"the dealer's folder for files cannot take the host's copy",
         [&] {
             logInDealer();
             setGroup("Mine_noExports");
             forcedOut();
             writeFileBytes(marks(program) + ".synced", "garbage");
             writeFileBytes(program.root() + "Exports", "a file where the folder goes");
             return true;
         },
         {"Base", "Mine_noExports"},
         {"Base"},
         {"Mine_noExports"},
         big5("保留本機的使用者設定檔，主機的設定檔另存於 "),
         ""},
        {"a restore that ended between its two renames left the old folder beside",
         [&] {
             const std::string old = users(program) + ".old-Ab12Cd";
             if (::mkdir(old.c_str(), 0755) != 0)
                 return false;
             writeFileBytes(old + "/Group.ini", "[Old]\r\nkey=Left\r\n");
             return true;
         },
         {"Base"},
         {},
         {"Base"},
         big5("還原使用者設定檔"),
         ""},
        {"a restore that ended between its two renames left the folder only beside, changed",
         [&] {
             logInDealer();
             setGroup("Mine_halfway");
             forcedOut();
             return ::rename(users(program).c_str(), (users(program) + ".old-Ab12Cd").c_str()) == 0;
         },
         {"Mine_halfway"},
         {},
         {"Mine_halfway"},
         big5("保留本機的使用者設定檔：本機的變更尚未上傳主機"),
         ""},
        {"korzgw's copy restored with a log file, then a change not uploaded",
         [&] {
             store(sentElsewhere(users(program), "Host_Log", {{"Trade.log", "a log\r\n"}}));
             logInDealer();
             setGroup("Mine_afterLog");
             forcedOut();
             return true;
         },
         {"Host_Log", "Mine_afterLog"},
         {},
         {"Mine_afterLog"},
         big5("保留本機的使用者設定檔：本機的變更尚未上傳主機"),
         ""},
        {"a file written into the folder whose mark was lost, korzgw's copy changed elsewhere",
         [&] {
             store(sentElsewhere(users(program), "Host_Lacks"));
             writeFileBytes(users(program) + "/Local.ini", "[Local]\r\nkey=Own_File\r\n");
             return true;
         },
         {"Base", "Host_Lacks"},
         {"Base", "Own_File"},
         {"Host_Lacks"},
         big5("本機與主機的使用者設定檔都已變更：採用主機的設定檔，本機的設定檔另存於 "),
         ""},
        {"the mark .changed a FIFO over an unchanged folder",
         [&] { return ::mkfifo((marks(program) + ".changed").c_str(), 0644) == 0; },
         {"Base"},
         {},
         {"Base"},
         big5("還原使用者設定檔"),
         ""},
        {"a mark that changed nothing after the login's restore",
         [&] {
             store(sentElsewhere(users(program), "Host_New"));
             logInDealer();
             // A mark that changed no file; the program then ends.
             MarkProfileChanged();
             restartOn(program);
             store(sentElsewhere(users(program), "Host_Newer"));
             return true;
         },
         {"Host_New", "Host_Newer"},
         {},
         {"Host_Newer"},
         big5("還原使用者設定檔"),
         ""},
        {"the program killed during the logout's upload wait",
         [&] {
             logInDealer();
             (new StoringWindow("Fav_CP90_10"))->Show();
             killedDuringTheUploadWait();
             return true;
         },
         {"Base", "Fav_CP90_10"},
         {},
         {"Fav_CP90_10"},
         big5("保留本機的使用者設定檔：本機的變更尚未上傳主機"),
         ""},
        {"two folders of one dealer, each with a change",
         [&] {
             // The second folder's change, marked: its dealer was forced out
             // by his login on the first.
             restartOn(second);
             logInDealer();
             setGroup("Taibor_02");
             forcedOut();
             // The first folder's change, which korzgw confirmed.
             restartOn(program);
             logInDealer();
             setGroup("CP90_10");
             logOut();
             restartOn(second);
             return true;
         },
         {"Base", "CP90_10"},
         {"Taibor_02"},
         {"CP90_10"},
         big5("本機與主機的使用者設定檔都已變更：採用主機的設定檔，本機的設定檔另存於 "),
         ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // dealer1's settings "Base", confirmed by korzgw, in the first folder.
        restartOn(program);
        for (const ProgramFolder *p : {&program, &second})
            std::system(("rm -rf '" + users(*p) + "'* '" + marks(*p) + ".changed' '" + marks(*p) +
                         ".synced' '" + p->root() + "Exports'")
                            .c_str());
        storeNone();
        logInDealer();
        setGroup("Base");
        logOut();
        ASSERT_TRUE(holds(archiveFiles(stored()), "Base"));

        if (!row.arrange())
            continue;
        const Files before = folderFiles(users(program));
        const ProgramFolder &folder =
            std::string(row.name).find("two folders") == 0 ? second : program;
        const size_t korzgwSaid = readFileBytes(gw().root() + "korzgw.log").size();
        // korzgw holds a copy it does not send.
        const bool refused = *row.korzgwSays != 0;
        const std::string storedBefore = readFileBytes(stored());
        boxes.clear();
        {
            Watchdog watchdog(row.name, 120);
            logInDealer();
        }
        // A fault point the row switched on is off again.
        gw().disable("store/fail/db/read");
        const Files now = folderFiles(users(folder));
        for (const std::string &s : row.inFolder)
            EXPECT_TRUE(holds(now, s)) << s << "\n" << logText();
        const std::vector<Files> aside = setAside();
        const std::vector<std::string> asideAt = asideFolders();
        EXPECT_EQ(aside.size(), row.setAside.empty() ? 0u : 1u) << logText();
        for (const std::string &s : row.setAside)
            EXPECT_TRUE(!aside.empty() && holds(aside[0], s)) << s << "\n" << logText();
        EXPECT_TRUE(log->contains(row.logged)) << logText();
        // What was set aside the dealer was told of in a box, with its path.
        for (const std::string &f : asideAt) {
            bool told = false;
            for (const auto &b : boxes.shown())
                told = told || b.request.text.contains(QString::fromStdString(f));
            EXPECT_TRUE(told) << f;
        }
        if (*row.korzgwSays)
            EXPECT_NE(readFileBytes(gw().root() + "korzgw.log")
                          .substr(korzgwSaid)
                          .find("profile of dealer1 not sent: " + gw().store() +
                                "/korzgw.db: " + row.korzgwSays),
                      std::string::npos);
        if (std::string(row.name).find("member fails") != std::string::npos)
            EXPECT_EQ(now, before) << "the folder exactly as it was";
        // Nothing of a restore is left beside the folder, but a copy the log
        // names as set aside there.
        QStringList beside{"dealer1"};
        for (const std::string &f : asideFolders())
            if (f.compare(0, users(folder).size() + 1, users(folder) + ".") == 0)
                beside << QDir(QString::fromStdString(f)).dirName();
        beside.sort();
        EXPECT_EQ(QDir(QString::fromStdString(folder.root() + "Users"))
                      .entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name),
                  beside);

        logOut();
        if (refused) {
            // Nothing went over the copy korzgw would not send: it is as it
            // was.
            EXPECT_TRUE(readFileBytes(stored()) == storedBefore);
            EXPECT_TRUE(holds(archiveFiles(stored()), "Base"));
        } else {
            const Files kept = archiveFiles(stored());
            for (const std::string &s : row.withKorzgw)
                EXPECT_TRUE(holds(kept, s)) << s;
            EXPECT_EQ(kept, folderFiles(users(folder)));
        }
        // What was set aside outlives the next login.
        if (aside.empty())
            continue;
        logInDealer();
        EXPECT_EQ(folderFiles(asideAt[0]), aside[0]) << asideAt[0] << "\n" << logText();
    }
}

// A new dealer whose first download failed (korzgw would not send what
// stands under his name) gets the default profile at the next login for
// which korzgw holds none, whatever the failed one left in his folder; and
// it goes up at the logout.
TEST_F(ProfileRoundTrip, ANewDealerWhoseFirstDownloadFailedGetsTheDefaultProfile)
{
    restartOn(program);
    std::system(("rm -rf '" + users(program) + "'* '" + marks(program) + ".changed' '" +
                 marks(program) + ".synced'")
                    .c_str());
    storeNone();
    ASSERT_TRUE(gw().failOnce("store/fail/db/read", EIO));
    logInDealer();
    gw().disable("store/fail/db/read");
    EXPECT_TRUE(log->contains(big5("無法下載使用者設定檔[125]"))) << logText();
    EXPECT_TRUE(folderFiles(users(program)).count("Group.ini"));
    EXPECT_FALSE(folderFiles(users(program)).count("VQRSETUP.ini"));
    logOut();

    logInDealer();
    const Files defaults = folderFiles(users(program));
    for (const QString &name : QDir(QString::fromStdString(KORZ_SOURCE_DIR "/data/gateway/profile"))
                                   .entryList(QDir::Files))
        EXPECT_TRUE(defaults.count(name.toStdString())) << name.toStdString() << "\n" << logText();
    EXPECT_TRUE(log->contains(big5("新使用者 由預設檔案更新使用者設定檔"))) << logText();
    logOut();
    EXPECT_EQ(archiveFiles(stored()), folderFiles(users(program)));
}

// Window groups have no bound, so a dealer can make a profile past the
// 1 MB korzgw stores (about a thousand groups): korzgw refuses its upload,
// the dealer is told in a box with his folder why and what makes it smaller,
// and the folder stays marked, kept over korzgw's older copy at the next
// login.
TEST_F(ProfileRoundTrip, AProfilePastKorzgwsBoundIsToldAndKeptMarked)
{
    restartOn(program);
    std::system(("rm -rf '" + users(program) + "'* '" + marks(program) + ".changed' '" +
                 marks(program) + ".synced'")
                    .c_str());
    storeNone();
    logInDealer();
    setGroup("Base");
    logOut();
    const std::string before = readFileBytes(stored());
    logInDealer();
    // A thousand and more window groups of a few windows each.
    for (int g = 0; g < 1100; ++g) {
        char name[16];
        std::snprintf(name, sizeof name, "%08d.ini", 100 + g);
        writeFileBytes(users(program) + "/" + name, std::string(600, 'w'));
    }
    setGroup("Many");
    boxes.clear();
    logOut();
    EXPECT_EQ(readFileBytes(stored()), before) << "korzgw keeps its copy";
    // The box says why, and what makes the profile smaller; the log does not
    // say the upload was done.
    bool told = false;
    for (const auto &b : boxes.shown())
        told = told || (b.request.text.contains(QString::fromStdString(users(program))) &&
                        b.request.text.contains(QString::fromUtf8("超過主機保存的 1 MB")) &&
                        b.request.text.contains(QString::fromUtf8("刪除視窗組合")));
    EXPECT_TRUE(told) << shownText();
    EXPECT_FALSE(log->contains(big5("使用者設定檔上傳完成"))) << logText();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marks(program) + ".changed")));
    logInDealer();
    EXPECT_TRUE(holds(folderFiles(users(program)), "Many")) << logText();
    EXPECT_TRUE(log->contains(big5("保留本機的使用者設定檔：本機的變更尚未上傳主機"))) << logText();
}
