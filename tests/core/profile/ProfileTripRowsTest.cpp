// Rows of the profile's round trip the model reaches only by chance: a
// stored copy that holds no file of a profile, korzgw holding none for a
// folder that agreed with its copy or only with a default it never stored, a
// set-aside name taken in the same second, and the new dealer whose first
// download failed.
#include "core/profile/ProfileTrip.h"

#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TarWriter.h"
#include "TestFiles.h"
#include "core/objects/TplixAP.h"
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
#include <gtest/gtest.h>
#include <map>
#include <memory>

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

    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    TplixAP *old = nullptr;
    ProfilePlaces places;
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
