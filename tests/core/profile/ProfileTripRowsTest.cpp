// Rows of the profile's round trip the model reaches only by chance: a
// stored copy that holds no file of a profile, korzgw holding none for a
// folder that agreed with its copy or only with a default it never stored, a
// set-aside name taken in the same second, the new dealer whose first
// download failed, and the record of whose folder it is: another person's
// whatever korzgw answers, a record that names nobody, none at all, one that
// cannot be written, and a folder that cannot be set aside.
#include "core/profile/ProfileTrip.h"

#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TarWriter.h"
#include "TestFiles.h"
#include "core/objects/TplixAP.h"
#include "core/profile/FolderCleanup.h"
#include "core/profile/ProfileRestore.h"
#include "platform/AppFolders.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#define FIU_ENABLE 1
#include <fiu-control.h>
#include <fiu.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>

using namespace korz;
using korztest::readFileBytes;
using korztest::tarOf;
using korztest::writeFileBytes;

namespace
{

using Files = std::map<std::string, std::string>;

// A tar of these members (name, bytes) at Path.
void writeTar(const std::string &path, const Files &members)
{
    writeFileBytes(path, tarOf(members));
}

Files folderFiles(const std::string &folder)
{
    Files files;
    const QDir dir(QString::fromStdString(folder));
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name.toStdString()] = readFileBytes(folder + name.toStdString());
    return files;
}

class RoundTripRows : public ::testing::Test
{
  protected:
    RoundTripRows()
    {
        const std::string root = dir.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        old = std::exchange(plixAP, ap.get());
        ap->UserDir = ap->GetUsersDir() + "dealer1/";
        places = {ap->UserDir, ap->GetDownLoadDir() + "UserProfile.tar.gz",
                  ap->GetUpLoadDir() + "UserProfile.tar.gz", ap->GetSystemDataDir(),
                  ap->GetExportsDir()};
        writeFileBytes(places.Defaults + "Group.ini", "[COMMON]\r\n");
        writeTar(places.Defaults + "UserProfile.tar.gz",
                 {{"VQRSETUP.ini", "[Default]\r\nMarker=1\r\n"}, {"Default.ini", "[d]\r\n"}});
        ProfileChanged = false;
    }
    ~RoundTripRows() override
    {
        plixAP = old;
        ProfileChanged = false;
    }
    // A login whose download korzgw answers with Status (its copy Members
    // at the archive's place when given).
    bool logIn(int Status, const Files *Members = nullptr, const std::string &Person = "00001")
    {
        trip = ProfileTrip();
        trip.LoggingIn(places);
        ::unlink(places.Archive.c_str());
        if (Members)
            writeTar(places.Archive, *Members);
        return trip.Downloaded(Status, Person);
    }
    // The folder as korzgw confirmed it at a logout.
    void agreed(const Files &files)
    {
        QDir().mkpath(QString::fromStdString(places.Folder));
        for (const auto &f : files)
            writeFileBytes(places.Folder + f.first, f.second);
        ProfileTrip session;
        session.LoggingIn(places);
        const ProfileTrip::Upload sent = session.Pack();
        ASSERT_FALSE(sent.archive.empty());
        session.UploadEnded(sent, true, 0);
    }
    // A dealer this PC never saw.
    void newDealer()
    {
        QDir(QString::fromStdString(ap->GetUsersDir())).removeRecursively();
        for (const char *mark : {"dealer1.changed", "dealer1.synced", "dealer1.person"})
            ::unlink((ap->GetUpLoadDir() + mark).c_str());
    }
    bool marked() const
    {
        return QFileInfo::exists(QString::fromStdString(ap->GetUpLoadDir() + "dealer1.changed"));
    }
    std::string upload(const char *name) const { return ap->GetUpLoadDir() + name; }
    // The folder of the person numbered 00001, confirmed at a logout, then
    // changed by him and not sent.
    void firstPersonsFolder()
    {
        newDealer();
        EXPECT_TRUE(logIn(ProfileTrip::NoProfileStatus, nullptr, "00001"));
        trip.DefaultUploaded(0);
        agreed({{"VQRSETUP.ini", "[Mine]\r\nOnlyHere=1\r\n"}, {"00000001.ini", "[MDIForm1]\r\n"}});
        agreedCopy = folderFiles(places.Folder);
        IniFile(places.Folder + "Group.ini").writeString("Board", "Mine", "1");
        MarkProfileChanged();
        ProfileChanged = false; // the program ended
        boxes.clear();
    }
    // The copy set aside that the one box names, and that box's words.
    std::string toldAside(std::string *words = nullptr)
    {
        if (boxes.count() != 1)
            return {};
        const std::string said = toBig5(boxes.lastText());
        if (words)
            *words = said;
        const size_t at = said.find(ap->GetExportsDir());
        if (at == std::string::npos)
            return {};
        const size_t end = said.find('/', at + ap->GetExportsDir().size());
        return said.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }

    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    TplixAP *old = nullptr;
    ProfilePlaces places;
    Files agreedCopy; // korzgw's copy as firstPersonsFolder's folder last agreed with it
    ProfileTrip trip;
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0))};
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
};

} // namespace

// A stored copy korzgw sends that holds no file of a profile is refused as a
// damaged one: the folder exactly as it was, and the dealer told that his
// next logout replaces korzgw's copy.
TEST_F(RoundTripRows, AStoredCopyWithoutAFileOfAProfileIsRefusedAsADamagedOne)
{
    const struct {
        const char *name;
        Files stored;
    } rows[] = {
        {"an empty archive", {}},
        {"everything one folder down",
         {{"dealer1/VQRSETUP.ini", "[Host]\r\n"}, {"dealer1/Group.ini", "[H]\r\n"}}},
        {"a member that climbs out", {{"VQRSETUP.ini", "[Host]\r\n"}, {"../../x.ini", "[x]"}}},
    };
    agreed({{"VQRSETUP.ini", "[Mine]\r\nS1=1\r\n"}, {"Group.ini", "[COMMON]\r\n"}});
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        const Files before = folderFiles(places.Folder);
        EXPECT_FALSE(logIn(0, &row.stored));
        EXPECT_EQ(folderFiles(places.Folder), before);
        EXPECT_TRUE(log.has(big5("主：無法還原壓縮檔案 UserProfile.tar.gz"), 0));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QString::fromStdString(places.Folder)));
        EXPECT_TRUE(log.has(toBig5(boxes.lastText()), 1)) << "the log keeps the line";
        EXPECT_EQ(QDir(QString::fromStdString(ap->GetUsersDir()))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"dealer1"})
            << "nothing of the restore left beside the folder";
    }
}

// korzgw holding none for a folder that agreed with its stored copy (the
// user was removed and his ID given to another person): the folder is set
// aside whole, nothing of it left behind, and the default profile goes up as
// the new person's, told in a box. A folder that agreed only with a default
// profile korzgw never stored goes up as it is, marked.
TEST_F(RoundTripRows, KorzgwHoldingNoneSetsAsideAFolderThatAgreedWithItsCopy)
{
    agreed({{"VQRSETUP.ini", "[Mine]\r\nOnlyHere=1\r\n"}, {"00000001.ini", "[MDIForm1]\r\n"}});
    EXPECT_TRUE(logIn(ProfileTrip::NoProfileStatus)) << "the default goes up";
    EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").value("Default", "Marker"), "1");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(places.Folder + "00000001.ini")));
    EXPECT_FALSE(marked());
    ASSERT_EQ(boxes.count(), 1);
    const std::string said = toBig5(boxes.lastText());
    EXPECT_NE(said.find(big5("主機沒有此使用者的設定檔")), std::string::npos);
    const std::string aside = said.substr(said.find(ap->GetExportsDir()));
    EXPECT_EQ(IniFile(aside + "VQRSETUP.ini").value("Mine", "OnlyHere"), "1") << aside;
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(aside + "00000001.ini")));
    EXPECT_TRUE(log.has(said, 1));

    // korzgw refused the default: the folder agreed with no stored copy and
    // goes up at the logout as it is.
    trip.DefaultUploaded(44);
    EXPECT_TRUE(marked());
    IniFile(places.Folder + "VQRSETUP.ini").writeString("Mine", "Later", "1");
    boxes.clear();
    EXPECT_FALSE(logIn(ProfileTrip::NoProfileStatus));
    EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").value("Mine", "Later"), "1");
    EXPECT_TRUE(marked());
    EXPECT_EQ(boxes.count(), 0);
}

// Two copies set aside in the same second: the second name ends in "-2".
TEST_F(RoundTripRows, ASetAsideNameTakenInTheSameSecondGetsTwo)
{
    agreed({{"VQRSETUP.ini", "[Mine]\r\n"}});
    ProfileRestore restore(places.Folder);
    const std::string first = restore.SetFolderAside(places.Exports);
    const std::string second = restore.SetFolderAside(places.Exports);
    EXPECT_EQ(first, places.Exports + "UserProfile-local-20260302-093000/");
    ASSERT_EQ(second, places.Exports + "UserProfile-local-20260302-093000-2/");
    EXPECT_EQ(folderFiles(second), folderFiles(places.Folder));
}

// A new dealer is judged by whether his folder ever agreed with a stored
// copy, not by what it holds: the Group.ini a failed first download left
// there does not cost him the default profile.
TEST_F(RoundTripRows, ANewDealerWhoseFirstDownloadFailedGetsTheDefaultProfile)
{
    for (int failed : {124, 125, 1014}) {
        SCOPED_TRACE(failed);
        newDealer();
        EXPECT_FALSE(logIn(failed));
        EXPECT_TRUE(trip.NotRestored());
        EXPECT_EQ(readFileBytes(places.Folder + "Group.ini"), "[COMMON]\r\n");
        EXPECT_TRUE(logIn(ProfileTrip::NoProfileStatus)) << "the default goes up";
        EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").value("Default", "Marker"), "1");
        EXPECT_EQ(readFileBytes(places.Folder + "Group.ini"), "[COMMON]\r\n");
    }
    // His own settings made meanwhile are set aside whole, and he is told;
    // while the box is open (a program killed then leaves what is there)
    // nothing of the restore is beside his folder.
    newDealer();
    logIn(125);
    IniFile(places.Folder + "VQRSETUP.ini").writeString("Mine", "Own", "1");
    ProfileChanged = false; // the program ended
    boxes.clear();
    QStringList besideWhileTold;
    boxes.onShow([&](const MessageBoxRequest &) {
        for (const QString &e :
             QDir(QString::fromStdString(ap->GetUsersDir()))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (!besideWhileTold.contains(e))
                besideWhileTold << e;
    });
    EXPECT_TRUE(logIn(ProfileTrip::NoProfileStatus));
    EXPECT_EQ(besideWhileTold, QStringList{"dealer1"});
    EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").value("Default", "Marker"), "1");
    ASSERT_EQ(boxes.count(), 1);
    const std::string said = toBig5(boxes.lastText());
    const std::string aside = said.substr(said.find(ap->GetExportsDir()));
    EXPECT_EQ(IniFile(aside + "VQRSETUP.ini").value("Mine", "Own"), "1");
}

// A folder recorded for another person is set aside whole before anything
// of it is used, whatever korzgw answers and whether it agreed with a stored
// copy or not: his copy takes its place, or the default profile when korzgw
// holds none for him, or nothing (a folder that never agreed, not sent) when
// neither can be had. The other person's marks go with his folder.
TEST_F(RoundTripRows, AFolderRecordedForAnotherPersonIsSetAsideWholeWhateverKorzgwAnswers)
{
    const Files his{{"VQRSETUP.ini", "[His]\r\nS=1\r\n"}, {"Group.ini", "[COMMON]\r\nHis=1\r\n"}};
    const Files empty;
    const struct {
        const char *name;
        int status;
        const Files *stored;
        const char *words;
        bool upDefault, notRestored;
        const char *holds; // VQRSETUP.ini's section that tells whose copy the folder now is
    } rows[] = {
        {"korzgw sends his copy", 0, &his, "前一位使用者：採用主機的設定檔", false, false, "His"},
        {"korzgw holds none for him", ProfileTrip::NoProfileStatus, nullptr,
         "主機沒有此使用者的設定檔：採用預設的使用者設定檔", true, false, "Default"},
        {"the download failed", 125, nullptr, "無法取得主機的使用者設定檔", false, true, nullptr},
        {"his copy cannot be restored", 0, &empty, "無法取得主機的使用者設定檔", false, true,
         nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        firstPersonsFolder();
        const Files before = folderFiles(places.Folder);
        EXPECT_EQ(logIn(row.status, row.stored, "00002"), row.upDefault);
        std::string words;
        const std::string aside = toldAside(&words);
        ASSERT_FALSE(aside.empty()) << fromBig5(words).toStdString();
        EXPECT_NE(words.find(big5(row.words)), std::string::npos);
        EXPECT_EQ(folderFiles(aside), before) << "set aside whole, as it was";
        EXPECT_TRUE(log.has(words, 1));
        EXPECT_EQ(trip.NotRestored(), row.notRestored);
        EXPECT_FALSE(marked());
        EXPECT_FALSE(ProfileChanged);
        EXPECT_EQ(readFileBytes(upload("dealer1.person")), "00002\n");
        if (row.holds) {
            EXPECT_FALSE(IniFile(places.Folder + "VQRSETUP.ini").sectionNames().empty());
            EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").sectionNames().front(), row.holds);
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(upload("dealer1.synced"))));
        } else {
            // A folder of his that never agreed: Group.ini alone, not sent.
            EXPECT_EQ(folderFiles(places.Folder), (Files{{"Group.ini", "[COMMON]\r\n"}}));
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(upload("dealer1.synced"))));
            EXPECT_FALSE(trip.UploadAtLogout());
        }
        EXPECT_EQ(QDir(QString::fromStdString(ap->GetUsersDir()))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"dealer1"})
            << "nothing of the restore left beside the folder";
    }

    // The same person again: his folder, judged by its marks as before.
    boxes.clear();
    EXPECT_FALSE(logIn(0, &his, "00002"));
    EXPECT_EQ(boxes.count(), 0);
}

// Whose folder it is, as the record and the login table tell it: a record
// that names nobody is no person's (the folder goes as another's); no record
// at all (an earlier version's folder) and a login table without the user's
// number leave the folder to its marks, and only a number is recorded.
TEST_F(RoundTripRows, WhoseFolderTheRecordAndTheLoginTableTell)
{
    const struct {
        const char *name;
        std::function<void(const std::string &record)> record;
        const char *person;
        bool setAside;
        const char *recorded; // afterwards; null: none
    } rows[] = {
        {"a record of another person", [](const std::string &r) { writeFileBytes(r, "00007\n"); },
         "00001", true, "00001\n"},
        {"a record that holds no number", [](const std::string &r) { writeFileBytes(r, "x7\n"); },
         "00001", true, "00001\n"},
        {"a FIFO by the record's name", [](const std::string &r) { ::mkfifo(r.c_str(), 0644); },
         "00001", true, "00001\n"},
        {"an earlier version's folder: no record",
         [](const std::string &r) { ::unlink(r.c_str()); }, "00001", false, "00001\n"},
        {"a login table without the user's number",
         [](const std::string &r) { writeFileBytes(r, "00007\n"); }, "", false, "00007\n"},
        {"a number that is none", [](const std::string &r) { writeFileBytes(r, "00007\n"); }, "12a",
         false, "00007\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        firstPersonsFolder();
        ::unlink(upload("dealer1.person").c_str());
        row.record(upload("dealer1.person"));
        // korzgw's copy is the one the folder last agreed with: judged by its
        // marks, the folder keeps its newer changes.
        EXPECT_FALSE(logIn(0, &agreedCopy, row.person));
        EXPECT_EQ(!toldAside().empty(), row.setAside) << boxes.lastText().toStdString();
        if (!row.setAside) // judged by its marks: his own changes are kept
            EXPECT_EQ(IniFile(places.Folder + "Group.ini").value("Board", "Mine"), "1");
        EXPECT_EQ(readFileBytes(upload("dealer1.person")), row.recorded);
        if (!*row.person)
            EXPECT_TRUE(log.has(big5("登入資料檔沒有使用者編號：不記錄使用者目錄屬於何人"), 1));
    }
}

// The record cannot be written (a full disk): said in the log, and the login
// goes on; the folder is then still recorded as the other person's, so the
// next login sets it aside (nothing lost) rather than take it as his.
TEST_F(RoundTripRows, ARecordThatCannotBeWrittenIsSaidAndSetsAsideNextTime)
{
    fiu_init(0);
    const Files host{{"VQRSETUP.ini", "[Host]\r\n"}};
    firstPersonsFolder();
    ASSERT_EQ(fiu_enable("client/write/ProfilePerson/*", ENOSPC, nullptr, 0), 0);
    EXPECT_FALSE(logIn(0, &host, "00002"));
    fiu_disable("client/write/ProfilePerson/*");
    EXPECT_TRUE(log.has(big5("使用者設定檔：無法寫入 ") + upload("dealer1.person"), 1));
    EXPECT_EQ(readFileBytes(upload("dealer1.person")), "00001\n");
    EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").sectionNames().front(), "Host");
    boxes.clear();
    EXPECT_FALSE(logIn(0, &host, "00002"));
    EXPECT_FALSE(toldAside().empty());
    EXPECT_EQ(readFileBytes(upload("dealer1.person")), "00002\n");
}

// Another person's folder that cannot be set aside (the dealer's folder for
// files cannot be made) stays as it was and is his: neither restored over
// nor sent, its marks and record untouched, told at the login and at the
// logout; the next login tries again. A folder that holds nothing is only
// his marks' and record's: they go, and no box.
TEST_F(RoundTripRows, AnotherPersonsFolderThatCannotBeSetAsideIsNeitherUsedOverNorSent)
{
    const Files his{{"VQRSETUP.ini", "[His]\r\n"}};
    firstPersonsFolder();
    const Files before = folderFiles(places.Folder);
    const std::string inTheWay = FolderCleanup::WithoutSlash(places.Exports);
    QDir(QString::fromStdString(inTheWay)).removeRecursively();
    QDir().mkpath(QString::fromStdString(inTheWay.substr(0, inTheWay.rfind('/'))));
    writeFileBytes(inTheWay, "a file in the way");
    EXPECT_FALSE(logIn(0, &his, "00002"));
    EXPECT_EQ(folderFiles(places.Folder), before);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(toBig5(boxes.lastText()).find(big5("無法另存")), std::string::npos);
    EXPECT_TRUE(trip.NotRestored());
    EXPECT_TRUE(marked());
    EXPECT_EQ(readFileBytes(upload("dealer1.person")), "00001\n");
    boxes.clear();
    EXPECT_FALSE(trip.UploadAtLogout());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(toBig5(boxes.lastText()).find(big5("前一位使用者，未上傳")), std::string::npos);

    ::unlink(inTheWay.c_str());
    QDir(QString::fromStdString(places.Folder)).removeRecursively();
    boxes.clear();
    EXPECT_FALSE(logIn(0, &his, "00002"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(IniFile(places.Folder + "VQRSETUP.ini").sectionNames().front(), "His");
    EXPECT_FALSE(marked());
    EXPECT_EQ(readFileBytes(upload("dealer1.person")), "00002\n");
}
