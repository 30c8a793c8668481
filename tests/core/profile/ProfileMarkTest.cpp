// The mark of a changed profile: what a login keeps of the user folder after
// the mark and the folder's content, and the upload's confirmation, which
// leaves a change made while the upload was on its way marked.
#include "core/profile/ProfileMark.h"
#include "LogRecorder.h"
#include "Watchdog.h"
#include "core/objects/TplixAP.h"
#include "core/text/IniHelpers.h"
#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;

namespace
{

class ProfileMarks : public ::testing::Test
{
  public:
    ProfileMarks()
    {
        const std::string root = dir.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        old = std::exchange(plixAP, ap.get());
        ProfileChanged = false;
    }
    ~ProfileMarks() override
    {
        plixAP = old;
        ProfileChanged = false;
    }
    // The user's folder, as the login sets it, holding these files.
    std::string logIn(const char *user)
    {
        ap->UserDir = ap->GetUsersDir() + user + "/";
        QDir().mkpath(QString::fromStdString(ap->UserDir));
        return ap->UserDir;
    }
    static void write(const std::string &path, const char *bytes)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    TplixAP *old = nullptr;
    korztest::LogRecorder log;
};

} // namespace

TEST_F(ProfileMarks, ALoginKeepsTheFolderForChangesTheHostHasNotConfirmed)
{
    // What happened to dealer1's folder since it was last restored from the
    // host's copy, before he logs in again (the program ended in between:
    // nothing of it in memory).
    const struct {
        const char *name;
        std::function<void(ProfileMarks &, const std::string &folder)> since;
        bool kept;
    } cases[] = {
        {"a marked change",
         [](ProfileMarks &, const std::string &f) {
             write(f + "Group.ini", "[b]");
             MarkProfileChanged();
         },
         true},
        {"a file added, marked",
         [](ProfileMarks &, const std::string &f) {
             write(f + "VQRSETUP.ini", "[g]");
             MarkProfileChanged();
         },
         true},
        {"a mark that changed nothing",
         [](ProfileMarks &, const std::string &) { MarkProfileChanged(); }, false},
        {"a change undone",
         [](ProfileMarks &, const std::string &f) {
             write(f + "Group.ini", "[b]");
             MarkProfileChanged();
             write(f + "Group.ini", "[a]");
         },
         false},
        // Its mark could not be written (a full disk): the folder is not what
        // it agreed with, so it is kept all the same; but not for a Group.ini
        // alone, which a login copies unmarked into a folder that lost its
        // files.
        {"a change nobody marked",
         [](ProfileMarks &, const std::string &f) { write(f + "VQRSETUP.ini", "[g]"); }, true},
        {"nothing but another Group.ini, unmarked",
         [](ProfileMarks &, const std::string &f) { write(f + "Group.ini", "[b]"); }, false},
        {"the folder emptied after a mark",
         [](ProfileMarks &, const std::string &f) {
             MarkProfileChanged();
             QFile::remove(QString::fromStdString(f + "Group.ini"));
         },
         false},
        {"its record of agreement a FIFO",
         [](ProfileMarks &m, const std::string &) {
             const std::string synced = m.ap->GetUpLoadDir() + "dealer1.synced";
             QFile::remove(QString::fromStdString(synced));
             ::mkfifo(synced.c_str(), 0644);
         },
         true},
        {"its record of agreement a link to /dev/zero",
         [](ProfileMarks &m, const std::string &) {
             const std::string synced = m.ap->GetUpLoadDir() + "dealer1.synced";
             QFile::remove(QString::fromStdString(synced));
             ::symlink("/dev/zero", synced.c_str());
         },
         true},
        {"its record of agreement garbage",
         [](ProfileMarks &m, const std::string &) {
             write(m.ap->GetUpLoadDir() + "dealer1.synced", "\x01garbage");
         },
         true},
        {"a file of it unreadable (a FIFO)",
         [](ProfileMarks &, const std::string &f) { ::mkfifo((f + "x.ini").c_str(), 0644); },
         false},
        {"another user's marked change",
         [](ProfileMarks &m, const std::string &) {
             const std::string other = m.logIn("dealer2");
             write(other + "Group.ini", "[x]");
             MarkProfileChanged();
             m.logIn("dealer1");
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        korztest::Watchdog watchdog(c.name);
        const std::string folder = logIn("dealer1");
        write(folder + "Group.ini", "[a]");
        ProfileMark::Restored(folder, ProfileMark::Content(folder));
        c.since(*this, folder);
        ProfileChanged = false;
        EXPECT_EQ(ProfileMark::TakeAtLogin(folder), c.kept);
        EXPECT_EQ(ProfileChanged, c.kept);
        // A mark that was no change is gone: only a new one keeps the folder.
        EXPECT_EQ(ProfileMark::TakeAtLogin(folder), c.kept);
        ProfileMark::Packed packed = ProfileMark::Packing(folder);
        ProfileMark::UploadConfirmed(packed);
        EXPECT_FALSE(ProfileMark::TakeAtLogin(folder)) << "confirmed";
        QDir(QString::fromStdString(ap->GetUsersDir())).removeRecursively();
    }
}

TEST_F(ProfileMarks, OnlyTheConfirmationOfWhatWasPackedClearsTheMark)
{
    const std::string folder = logIn("dealer1");
    write(folder + "Group.ini", "[a]");
    MarkProfileChanged();
    // Changed again while the upload is on its way.
    ProfileMark::Packed packed = ProfileMark::Packing(folder);
    write(folder + "Group.ini", "[b]");
    MarkProfileChanged();
    ProfileMark::UploadConfirmed(packed);
    EXPECT_TRUE(ProfileChanged);
    EXPECT_TRUE(ProfileMark::TakeAtLogin(folder));

    packed = ProfileMark::Packing(folder);
    ProfileMark::UploadConfirmed(packed);
    EXPECT_FALSE(ProfileChanged);
    EXPECT_FALSE(ProfileMark::TakeAtLogin(folder));

    // What the windows store while marks do not count is no mark.
    {
        const ProfileMark::JudgedByContent judgedByContent;
        write(folder + "Window.ini", "[c]");
        EXPECT_TRUE(MarkProfileChanged());
        EXPECT_FALSE(ProfileChanged);
    }
    // Unmarked, but not what the folder agreed with: kept.
    EXPECT_TRUE(ProfileMark::TakeAtLogin(folder));
    EXPECT_TRUE(MarkProfileChanged());
    EXPECT_TRUE(ProfileChanged);
    EXPECT_EQ(log.count(1), 0);
}

// Every write into the user folder marks it, whoever writes: each way the
// client writes an ini file, into the logged-in user's folder and elsewhere;
// while the windows store at closing, only the folder's content decides.
TEST_F(ProfileMarks, EveryWriteIntoTheUserFolderMarksIt)
{
    const std::string folder = logIn("dealer1");
    const std::string other = ap->GetUsersDir() + "dealer2/", sub = folder + "sub/";
    const std::string exports = ap->GetExportsDir(), system = ap->GetSystemDataDir();
    for (const std::string &dir : {other, sub, exports})
        QDir().mkpath(QString::fromStdString(dir));
    const struct {
        const char *name;
        std::function<bool(const std::string &dir)> write;
    } writers[] = {
        {"WriteAppIni",
         [](const std::string &d) { return WriteAppIni(d, "Group.ini", "S", "K", "v"); }},
        {"WriteIniValue",
         [](const std::string &d) {
             WriteIniValue("S", "K2", d + "00000001.ini", "v");
             return true;
         }},
        {"DeleteAppIniKey",
         [](const std::string &d) {
             WriteAppIni(d, "Group.ini", "S", "K3", "v");
             ProfileChanged = false;
             return DeleteAppIniKey(d, "Group.ini", "S", "K3");
         }},
        {"IniFile::eraseSection",
         [](const std::string &d) {
             IniFile ini(d + "VQRSETUP.ini");
             ini.writeString("G", "K", "v");
             ProfileChanged = false;
             return ini.eraseSection("G");
         }},
    };
    const struct {
        const char *name;
        std::string dir;
        bool marks;
    } places[] = {
        {"the user folder", folder, true},         {"another user's folder", other, false},
        {"a sub-folder of it", sub, false},        {"his folder for files", exports, false},
        {"the system data folder", system, false},
    };
    for (const auto &w : writers)
        for (const auto &p : places) {
            SCOPED_TRACE(std::string(w.name) + " into " + p.name);
            ProfileMark::Packed packed = ProfileMark::Packing(folder);
            ProfileMark::UploadConfirmed(packed);
            ASSERT_FALSE(ProfileChanged);
            EXPECT_TRUE(w.write(p.dir));
            EXPECT_EQ(ProfileChanged, p.marks);
            EXPECT_EQ(QFile::exists(QString::fromStdString(ap->GetUpLoadDir() + "dealer1.changed")),
                      p.marks);
            // While the windows store at closing, marks do not count.
            ProfileChanged = false;
            {
                const ProfileMark::JudgedByContent stores;
                w.write(p.dir);
            }
            EXPECT_FALSE(ProfileChanged);
        }
}
