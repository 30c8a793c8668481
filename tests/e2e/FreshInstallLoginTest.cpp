// The first login of a freshly installed client against korzgw: the system
// data folder is empty, and the profile download (asked for first) ends before
// the base data that holds the default profile and group settings arrives.
#include "MainWindowLogin.h"
#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace korz;
using namespace korztest;

namespace
{

class FreshInstall : public MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        MainWindowAtGateway::SetUp();
        sys = plixAP->GetSystemDataDir();
        ASSERT_TRUE(QDir(QString::fromStdString(sys)).isEmpty(QDir::Files));
    }

    // The default profile korzgw's base data delivered to the system data folder.
    std::map<std::string, std::string> defaultProfile()
    {
        return archiveFiles(sys + "UserProfile.tar.gz");
    }

    std::string sys;
};

struct NewProfileCase {
    const char *firm, *user, *password;
    const char *box; // the one box the login shows, or none
};

class NoStoredProfile : public FreshInstall, public ::testing::WithParamInterface<NewProfileCase>
{
};

} // namespace

TEST_P(NoStoredProfile, GetsTheDefaultProfileWithoutAMissingFileBox)
{
    const NewProfileCase &c = GetParam();
    boxes.answer(mrOk);
    logIn(c.firm, c.user, c.password);
    // The default profile is sent up as his own; its completion ends it.
    ASSERT_TRUE(waitFor([&] {
        return QFileInfo::exists(QString::fromStdString(storedProfile(c.user)));
    })) << logText();
    settle();
    EXPECT_EQ(boxes.count(), c.box ? 1 : 0) << shownText();
    if (c.box && boxes.count() > 0) {
        EXPECT_EQ(boxes.shown()[0].request.text, QString::fromUtf8(c.box));
    }

    const auto defaults = defaultProfile();
    ASSERT_EQ(defaults.count("Group.ini"), 1u);
    ASSERT_EQ(defaults.count("VQRSETUP.ini"), 1u);
    for (const auto &f : defaults)
        EXPECT_EQ(readFileBytes(plixAP->UserDir + f.first), f.second) << f.first;
    EXPECT_EQ(readFileBytes(sys + "Group.ini"), defaults.at("Group.ini"));
    EXPECT_EQ(archiveFiles(storedProfile(c.user)), defaults);
    EXPECT_FALSE(log->contains(big5("無法還原")));
}

INSTANTIATE_TEST_SUITE_P(
    SampleUsers, NoStoredProfile,
    ::testing::Values(NewProfileCase{"0001", "dealer1", "pass1111", nullptr},
                      NewProfileCase{"0001", "newuser", "first123",
                                     "請注意：本帳號為首次登入\r\n必需先變更密碼，才能正常使用！"}),
    [](const ::testing::TestParamInfo<NewProfileCase> &i) { return std::string(i.param.user); });

TEST_F(FreshInstall, AStoredProfileIsRestoredAndNotReplaced)
{
    QTemporaryDir mine;
    const std::string folder = mine.path().toStdString() + "/";
    writeFileBytes(folder + "Group.ini", "[COMMON]\r\nFraBpRange=9\r\n");
    writeFileBytes(folder + "00000001.ini", "[MDIForm1]\r\nTAG=102\r\n");
    const std::string archive = mine.path().toStdString() + ".tar.gz";
    ASSERT_EQ(ArchiveFiles::CreateTar(archive, folder), 2);
    const std::string stored = readFileBytes(archive);
    storeProfile("dealer2", &stored);

    logIn("0002", "dealer2", "pass2222");
    settle();
    EXPECT_EQ(boxes.count(), 0) << shownText();
    EXPECT_EQ(readFileBytes(plixAP->UserDir + "Group.ini"), "[COMMON]\r\nFraBpRange=9\r\n");
    EXPECT_EQ(readFileBytes(plixAP->UserDir + "00000001.ini"), "[MDIForm1]\r\nTAG=102\r\n");
    EXPECT_FALSE(log->contains("FormID=0000UPLD"));
    EXPECT_EQ(readFileBytes(storedProfile("dealer2")), stored);
}
