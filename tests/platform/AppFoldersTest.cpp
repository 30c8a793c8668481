/*
 * Checks that AppFolders derives the program folder, name, data folder and ini path from the
 * executable path, that set folders gain a trailing slash, and that the data folder comes from
 * --data-dir, then from KORZ_HOME, then from the program folder.
 */
#include "platform/AppFolders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;

TEST(AppFolders, ProgramFolderAndIniFollowTheExecutable)
{
    AppFolders f;
    f.setProgramPath("/opt/korz/bin/KORZClient");
    EXPECT_EQ(f.programDir(), "/opt/korz/bin/");
    EXPECT_EQ(f.programName(), "KORZClient");
    // Until a data folder is set, it is the program folder.
    EXPECT_EQ(f.dataDir(), "/opt/korz/bin/");
    EXPECT_EQ(f.programIniPath(), "/opt/korz/bin/KORZClient.ini");
    f.setDataDir("/home/dealer/korz");
    // The ini path follows the data folder, not the executable.
    EXPECT_EQ(f.programIniPath(), "/home/dealer/korz/KORZClient.ini");
    f.setConfigDir("/tmp/cfg");
    EXPECT_EQ(f.configDir(), "/tmp/cfg/");
    // Only the file name's extension changes; the dot in the folder "a.b" is ignored, and a name
    // without an extension gets one added.
    EXPECT_EQ(AppFolders::changeExtension("a.b/prog.exe", ".ini"), "a.b/prog.ini");
    EXPECT_EQ(AppFolders::changeExtension("a.b/prog", ".ini"), "a.b/prog.ini");
    // The default is the running executable.
    EXPECT_NE(AppFolders().programName().find("test_platform"), std::string::npos);
}

TEST(AppFolders, DataDirFromArgumentsOrEnvironment)
{
    QTemporaryDir a, b;
    const std::string aDir = a.path().toStdString() + "/";
    const std::string bDir = b.path().toStdString() + "/";
    // KORZ_HOME is process-wide and is removed again at the end of this test.
    qputenv("KORZ_HOME", b.path().toUtf8());

    AppFolders f;
    f.setProgramPath("/opt/korz/KORZClient");
    QString error;
    ASSERT_TRUE(f.applyArguments({"KORZClient", "--data-dir", a.path()}, &error));
    EXPECT_EQ(f.dataDir(), aDir); // the argument wins over KORZ_HOME
    ASSERT_TRUE(f.applyArguments({"KORZClient", "--data-dir=" + b.path()}));
    EXPECT_EQ(f.dataDir(), bDir);

    AppFolders g;
    // With no option given, g takes its data folder from KORZ_HOME.
    ASSERT_TRUE(g.applyArguments({"KORZClient"}));
    EXPECT_EQ(g.dataDir(), bDir);

    // A --data-dir with no value, or naming a folder that does not exist, is refused and fills
    // error.
    EXPECT_FALSE(g.applyArguments({"KORZClient", "--data-dir"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(g.applyArguments({"KORZClient", "--data-dir", a.path() + "/missing"}, &error));
    EXPECT_EQ(g.dataDir(), bDir); // a refused option changes nothing
    qunsetenv("KORZ_HOME");
}
