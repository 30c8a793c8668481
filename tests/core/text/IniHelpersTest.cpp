#include "core/text/IniHelpers.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"

using namespace korz;

namespace
{

// Points the process-wide folders at a temporary program, data and
// configuration folder and puts them back afterwards.
class IniHelpersTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    AppFolders saved = AppFolders::current();
    std::string root;

    void SetUp() override
    {
        root = tmp.path().toStdString() + "/";
        QDir(tmp.path()).mkpath(QStringLiteral("bin"));
        QDir(tmp.path()).mkpath(QStringLiteral("cfg"));
        AppFolders &f = AppFolders::current();
        f.setProgramPath(root + "bin/KORZClient");
        f.setDataDir({});
        f.setConfigDir(root + "win");
    }
    void TearDown() override { AppFolders::current() = saved; }

    static void put(const std::string &path, const std::string &content)
    {
        korztest::writeFileBytes(path, content);
    }
};

} // namespace

TEST_F(IniHelpersTest, ChoosesTheFileByFolderAndName)
{
    struct Case {
        std::string dir, appName, want;
    } cases[] = {
        {"AppDir", "AppName", "bin/KORZClient.ini"},
        {"APPDIR", "Group.ini", "bin/Group.ini"},
        {"appdir", "some/where/Group.ini", "bin/Group.ini"}, // only the file-name part
        {"WinDir", "APPNAME", "win/KORZClient.ini"},
        {"WINDIR", "Vqr.ini", "win/Vqr.ini"},
        {root + "cfg/", "x.ini", "cfg/x.ini"},
        {root + "cfg/", "AppName", "cfg/KORZClient.ini"},
        // A folder without a closing "/" loses its last name.
        {root + "cfg", "x.ini", "x.ini"},
        // Names keep the caller's spelling; only keywords ignore case.
        {root + "Cfg/", "MyFile.INI", "Cfg/MyFile.INI"},
        {"plain", "x.ini", "win/x.ini"}, // no folder at all: the configuration folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppIniPath(c.dir, c.appName), root + c.want) << c.dir << " " << c.appName;

    AppFolders::current().setDataDir(root + "cfg");
    EXPECT_EQ(AppIniPath("APPDIR", "APPNAME"), root + "cfg/KORZClient.ini");
}

TEST_F(IniHelpersTest, AppIniReadsWritesAndDeletes)
{
    const std::string ini = root + "bin/KORZClient.ini";
    put(ini, "[COMMON]\r\nTime Out=30\r\n");
    EXPECT_EQ(ReadAppIni("AppDir", "AppName", "common", "TIME OUT", "60"), "30");
    EXPECT_EQ(ReadAppIni("AppDir", "AppName", "COMMON", "SoundFile", "ding.wav"), "ding.wav");
    EXPECT_EQ(ReadAppIni("AppDir", "none.ini", "COMMON", "Time Out", "60"), "60");

    const std::string dealer = big5("元大證券");
    EXPECT_TRUE(WriteAppIni("APPDIR", "APPNAME", "COMMON", "Broker ID", dealer));
    EXPECT_EQ(korztest::readFileBytes(ini),
              "[COMMON]\r\nTime Out=30\r\nBroker ID=" + dealer + "\r\n");
    EXPECT_TRUE(DeleteAppIniKey("AppDir", "AppName", "COMMON", "time out"));
    EXPECT_EQ(korztest::readFileBytes(ini), "[COMMON]\r\nBroker ID=" + dealer + "\r\n");

    // The configuration folder is made on the first write.
    EXPECT_TRUE(WriteAppIni("WINDIR", "Vqr.ini", "S", "k", "v"));
    EXPECT_EQ(korztest::readFileBytes(root + "win/Vqr.ini"), "[S]\r\nk=v\r\n");
    // Any other folder must exist.
    EXPECT_FALSE(WriteAppIni(root + "missing/", "x.ini", "S", "k", "v"));
}

TEST_F(IniHelpersTest, UnreadableFileReadsEmptyNotTheDefault)
{
    // A folder in the file's place cannot be read, also not by root.
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("cfg/locked.ini")));
    EXPECT_EQ(ReadAppIni(root + "cfg/", "locked.ini", "S", "k", "dflt"), "");
    EXPECT_EQ(ReadIniValue("S", "k", root + "cfg/locked.ini"), "");
    EXPECT_FALSE(WriteAppIni(root + "cfg/", "locked.ini", "S", "k", "v"));
}

TEST_F(IniHelpersTest, IniValueTreatsErrAsEmpty)
{
    const std::string group = root + "cfg/Group.ini";
    put(group, "[Sort]\r\nPAR0=ERR\r\nPAR1=a123\r\n");
    EXPECT_EQ(ReadIniValue("Sort", "PAR0", group), "");
    EXPECT_EQ(ReadIniValue("SORT", "par1", group), "a123");
    EXPECT_EQ(ReadIniValue("Sort", "PAR9", group), "");
    EXPECT_EQ(ReadIniValue("Sort", "PAR1", root + "cfg/none.ini"), "");
    EXPECT_EQ(WriteIniValue("Sort", "PAR2", group, "b"), "");
    EXPECT_EQ(ReadIniValue("Sort", "PAR2", group), "b");
    // The file is found in another letter case.
    EXPECT_EQ(ReadIniValue("Sort", "PAR1", root + "CFG/group.INI"), "a123");
}
