// A value of the profile that names a file names a file of the user's own
// folder, by its own name, whatever path it holds: the profile comes back
// from another data folder (of this machine or another) and may have been
// made to name anything. Every key the code lists, every kind of path.
#include "core/objects/ProfileFileNames.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

TEST(ProfileFileNames, EveryKeyNamesOnlyAPlainFileOfTheUsersOwnFolder)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString() + "/";
    const std::string own = root + "A/Users/dealer1/";
    const std::string other = root + "B/Users/dealer1/";
    const std::string outside = root + "outside/";
    for (const std::string &d : {own, other, outside})
        QDir().mkpath(QString::fromStdString(d));

    ASSERT_FALSE(ProfileFileKeys().empty());
    for (const ProfileFileKey &key : ProfileFileKeys()) {
        SCOPED_TRACE(std::string(key.file) + " [" + key.section + "] " + key.keyPrefix);
        const std::string mine = key.nameFor(1);   // exists in both folders
        const std::string theirs = key.nameFor(2); // exists only in the other one
        const std::string away = key.nameFor(3);   // exists only outside
        const std::string linked = key.nameFor(4); // a link in the own folder to outside
        const std::string folder = key.nameFor(5); // a folder in the own folder
        // Its name with another extension, one character short, one too many.
        const std::string otherKind = mine.substr(0, mine.rfind('.')) + ".txt";
        const std::string shorter = mine.substr(1), longer = "0" + mine;
        for (const std::string &n : {otherKind, shorter, longer})
            writeFileBytes(own + n, "not one");
        QDir().mkpath(QString::fromStdString(own + folder));
        ASSERT_TRUE(key.fits(mine)) << mine;
        writeFileBytes(own + mine, "own");
        writeFileBytes(other + mine, "other");
        writeFileBytes(other + theirs, "other");
        writeFileBytes(outside + away, "outside");
        writeFileBytes(own + "../x.ini", "beside");
        ASSERT_TRUE(QFile::link(QString::fromStdString(outside + away),
                                QString::fromStdString(own + linked)));

        const struct {
            const char *what;
            std::string named;
            std::string expected; // empty: none
        } cases[] = {
            {"its own name", mine, own + mine},
            {"its own full path", own + mine, own + mine},
            {"its name in another letter case",
             QString::fromStdString(mine).toUpper().toStdString(), own + mine},
            {"the other folder's full path", other + mine, own + mine},
            {"the other folder's file this folder lacks", other + theirs, own + theirs},
            {"a Windows path", "C:\\KORZ\\Users\\dealer1\\" + mine, own + mine},
            {"a ../ escape", "../../../outside/" + away, own + away},
            {"a ../ escape of another name", "../../../outside/x.ini", ""},
            {"ends in ..", own + "..", ""},
            {"ends in a separator", own, ""},
            {"an absolute path to an existing file outside", outside + away, own + away},
            {"an existing file that is none of the key's", own + "../x.ini", ""},
            {"the index itself", own + key.file, ""},
            {"a link in the folder to a file outside", own + linked, ""},
            {"a folder at the name", own + folder, ""},
            {"its name with another extension", own + otherKind, ""},
            {"its name one character short", own + shorter, ""},
            {"its name one character too many", own + longer, ""},
            {"missing", own + key.nameFor(9), own + key.nameFor(9)},
            {"empty", "", ""},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            const std::string found = ProfileFilePath(key, own, c.named);
            EXPECT_EQ(found, c.expected) << c.named;
            if (found.empty())
                continue;
            const QFileInfo info(QString::fromStdString(found));
            EXPECT_EQ(info.absolutePath().toStdString() + "/", own);
            EXPECT_FALSE(info.isSymLink());
        }
        // No folder of the user: nothing at all.
        EXPECT_EQ(ProfileFilePath(key, "", mine), "");
    }
}

} // namespace
