/*
 * Checks that findExistingPath matches each part of an asked path to what is on disk regardless of
 * letter case. It also checks that pathForWriting takes the on-disk spelling for parts that exist
 * and keeps the asked spelling for parts that do not, as in New/File.ini.
 */
#include "platform/FileLookup.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace korz;

TEST(FileLookup, IgnoresLetterCaseOfEveryComponent)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    QDir(tmp.path()).mkpath(QStringLiteral("SystemData/Sub"));
    std::ofstream(root + "/SystemData/Sub/ErrMsg.txt") << "x";
    // Two names equal but for case give a case-blind match two candidates. ErrMsg.txt is chosen
    // because 'E' sorts before 'e' in byte order.
    std::ofstream(root + "/SystemData/Sub/errmsg.TXT") << "y";

    struct Case {
        std::string asked, found;
    } cases[] = {
        {"/SystemData/Sub/ErrMsg.txt", "/SystemData/Sub/ErrMsg.txt"}, // exact wins
        {"/systemdata/SUB/errmsg.TXT", "/SystemData/Sub/errmsg.TXT"}, // exact last part
        {"/SYSTEMDATA/sub/ERRMSG.TXT", "/SystemData/Sub/ErrMsg.txt"}, // smallest in byte order
        {"/systemdata/sub", "/SystemData/Sub"},
        {"/systemdata/nothing.txt", ""},
    };
    for (const Case &c : cases) {
        std::string want = c.found.empty() ? "" : root + c.found;
        EXPECT_EQ(findExistingPath(root + c.asked), want) << c.asked;
    }
    EXPECT_EQ(pathForWriting(root + "/SYSTEMDATA/sub/ERRMSG.TXT"),
              root + "/SystemData/Sub/ErrMsg.txt");
    EXPECT_EQ(pathForWriting(root + "/systemdata/New/File.ini"), root + "/SystemData/New/File.ini");
    EXPECT_EQ(findExistingPath(""), "");
}
