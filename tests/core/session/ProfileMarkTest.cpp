// The mark of a changed profile: what a login keeps of the user folder after
// the mark and the folder's content, and the upload's confirmation, which
// leaves a change made while the upload was on its way marked.
#include "core/session/ProfileMark.h"
#include "LogRecorder.h"
#include "core/objects/TplixAP.h"
#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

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

TEST_F(ProfileMarks, ALoginKeepsTheFolderOnlyForMarkedChangesTheHostHasNot)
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
        {"a change nobody marked",
         [](ProfileMarks &, const std::string &f) { write(f + "Group.ini", "[b]"); }, false},
        {"the folder emptied after a mark",
         [](ProfileMarks &, const std::string &f) {
             MarkProfileChanged();
             QFile::remove(QString::fromStdString(f + "Group.ini"));
         },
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
        const std::string folder = logIn("dealer1");
        write(folder + "Group.ini", "[a]");
        ProfileMark::Restored(folder);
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
        const ProfileMark::Unmarked judgedByContent;
        write(folder + "Group.ini", "[c]");
        EXPECT_TRUE(MarkProfileChanged());
        EXPECT_FALSE(ProfileChanged);
    }
    EXPECT_FALSE(ProfileMark::TakeAtLogin(folder));
    EXPECT_TRUE(MarkProfileChanged());
    EXPECT_TRUE(ProfileChanged);
    EXPECT_EQ(log.count(1), 0);
}
