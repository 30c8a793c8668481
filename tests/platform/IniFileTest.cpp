/*
 * Exercises IniFile on files made in a temporary folder. It covers reading the Windows profile
 * format with case-blind names, keeping Big5 bytes intact, writing each change straight to disk
 * while keeping line ends and comments, and refusing writes that would break the file. It also
 * covers holding a whole file in an IniFile::Draft until its commit. Each test plants exact bytes
 * with put, acts through IniFile, then compares the raw bytes on disk.
 */
#include "platform/IniFile.h"
#include "platform/Big5Text.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestFiles.h"

using namespace korz;

namespace
{

class IniFileTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    std::string dir() const { return tmp.path().toStdString() + "/"; }

    // Writes the bytes under the temporary folder and returns the full path, so each test starts
    // from exact contents.
    std::string put(const std::string &name, const std::string &content)
    {
        korztest::writeFileBytes(dir() + name, content);
        return dir() + name;
    }
};

const std::string kBig5Value = big5("元大證券"); // holds the trail byte 0x6A ("j")

} // namespace

TEST_F(IniFileTest, ReadsTheWindowsProfileFormat)
{
    std::string path = put("KORZClient.ini", "; settings\r\n"
                                             "[COMMON]\r\n"
                                             "Time Out = 30 \r\n"
                                             "DailyTradeTime=0900\r\n"
                                             "Quoted=\"  spaced  \"\r\n"
                                             "Broker ID=" +
                                                 kBig5Value +
                                                 "\r\n"
                                                 "NoEquals\r\n"
                                                 ";Commented=1\r\n"
                                                 "\r\n"
                                                 "[FIX]\r\n"
                                                 "msgHost=127.0.0.1\r\n"
                                                 "msgPort=ERR\r\n"
                                                 "[common]\r\n"
                                                 "Time Out=99\r\n");
    // Lines without '=' and lines starting with ';' are not keys. The later [common] section's
    // Time Out=99 does not replace the first value of 30, as the cases show.
    IniFile ini(path);
    struct Case {
        const char *section, *key;
        std::optional<std::string> want;
    } cases[] = {
        {"COMMON", "Time Out", "30"}, // blanks in the key, around the value
        {"common", "time out", "30"}, // names ignore letter case
        {"Common", "DAILYTRADETIME", "0900"},
        {"COMMON", "Quoted", "  spaced  "},  // one pair of quotes comes off
        {"COMMON", "Broker ID", kBig5Value}, // Big5 bytes pass untouched
        {"COMMON", "NoEquals", std::nullopt},
        {"COMMON", ";Commented", std::nullopt},
        {"COMMON", "msgHost", std::nullopt}, // belongs to another section
        {"FIX", "msgHost", "127.0.0.1"},
        {"FIX", "msgPort", "ERR"}, // the raw layer keeps "ERR"
        {"NOSECTION", "msgHost", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.value(c.section, c.key), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(ini.readString("FIX", "HeartBeat", "30"), "30");
    // Section names come back in file order, spelled as first written, with the repeated [common]
    // folded into COMMON. The keys list leaves out the duplicate and the non-key lines.
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"COMMON", "FIX"}));
    EXPECT_EQ(ini.keys("common"),
              (std::vector<std::string>{"Time Out", "DailyTradeTime", "Quoted", "Broker ID"}));
}

TEST_F(IniFileTest, Big5TrailBytesAreNeitherCaseFoldedNorBrackets)
{
    // Second bytes: A4 5D ends in "]", A4 61 in "a" and A4 41 in "A" (two
    // different characters).
    const std::string lowerA = "\xA4\x61", upperA = "\xA4\x41", bracket = "\xA4\x5D";
    // Sections whose names differ only in a Big5 trail byte must stay apart, and a trail byte
    // equal to ']' must not end a section header.
    std::string path = put("g.ini", "[" + lowerA + "]\r\nk=lower\r\n[" + upperA +
                                        "]\r\nk=upper\r\n[x" + bracket + "]\r\nk=bracket\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.value(lowerA, "k"), "lower");
    EXPECT_EQ(ini.value(upperA, "k"), "upper");
    EXPECT_EQ(ini.value("x" + bracket, "k"), "bracket");
    // Writing K to the upper section replaces its k, because keys ignore case, and leaves the
    // lower section alone.
    EXPECT_TRUE(ini.writeString(upperA, "K", "new"));
    EXPECT_EQ(ini.value(lowerA, "k"), "lower");
    EXPECT_EQ(ini.value(upperA, "k"), "new");
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceAndKeepCrLf)
{
    std::string path = put("a.ini", "[COMMON]\r\n"
                                    "  Time Out = 30\r\n"
                                    "; keep me\r\n"
                                    "\r\n"
                                    "[FIX]\r\n"
                                    "msgHost=h\r\n");
    IniFile ini(path);
    // The existing line keeps its leading blanks and key spelling, and only the text after '='
    // changes. A new key goes before the blank lines that close its section. A new section is
    // appended, with blanks trimmed from its name and key.
    ASSERT_TRUE(ini.writeString("common", "TIME OUT", "45"));
    ASSERT_TRUE(ini.writeString("COMMON", "SoundFile", kBig5Value));
    ASSERT_TRUE(ini.writeString("NEW ", " Key With Blank ", "v"));
    EXPECT_EQ(korztest::readFileBytes(path), "[COMMON]\r\n"
                                             "  Time Out =45\r\n"
                                             "; keep me\r\n"
                                             "SoundFile=" +
                                                 kBig5Value +
                                                 "\r\n"
                                                 "\r\n"
                                                 "[FIX]\r\n"
                                                 "msgHost=h\r\n"
                                                 "[NEW]\r\n"
                                                 "Key With Blank=v\r\n");
    // A second reader sees every write without any flush.
    EXPECT_EQ(IniFile(path).value("COMMON", "Time Out"), "45");
}

TEST_F(IniFileTest, CreatesAMissingFileWithCrLfAndKeepsLfFilesLf)
{
    // A missing file reads as empty, and its first write creates it with CRLF line ends.
    IniFile fresh(dir() + "new.ini");
    EXPECT_FALSE(fresh.exists());
    EXPECT_EQ(fresh.value("S", "k"), std::nullopt);
    ASSERT_TRUE(fresh.writeString("S", "k", "1"));
    EXPECT_EQ(korztest::readFileBytes(fresh.path()), "[S]\r\nk=1\r\n");

    // A file that uses LF stays LF, and a last line with no end gets one before the new key.
    std::string lf = put("lf.ini", "[S]\nk=1"); // no line end at the close
    ASSERT_TRUE(IniFile(lf).writeString("S", "j", "2"));
    EXPECT_EQ(korztest::readFileBytes(lf), "[S]\nk=1\nj=2\n");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    std::string path = put("d.ini", "[A]\r\nx=1\r\ny=2\r\nX=3\r\n[B]\r\nx=4\r\n");
    IniFile ini(path);
    // Matching ignores case, so both x and X go, and the rest of the file stays as it was.
    EXPECT_TRUE(ini.deleteKey("a", "X"));
    EXPECT_EQ(korztest::readFileBytes(path), "[A]\r\ny=2\r\n[B]\r\nx=4\r\n");
    // Deleting a key or section that is not there counts as success and changes nothing.
    EXPECT_TRUE(ini.deleteKey("A", "missing"));
    EXPECT_TRUE(ini.deleteKey("NOSECTION", "x"));
    EXPECT_TRUE(ini.eraseSection("a"));
    EXPECT_EQ(korztest::readFileBytes(path), "[B]\r\nx=4\r\n");
    EXPECT_EQ(ini.sectionValues("B"),
              (std::vector<std::pair<std::string, std::string>>{{"x", "4"}}));
    // On a missing file, deleteKey succeeds without creating it.
    EXPECT_TRUE(IniFile(dir() + "none.ini").deleteKey("A", "x"));
    EXPECT_FALSE(IniFile(dir() + "none.ini").exists());
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFileAndLosesNothing)
{
    std::string original = "[S]\r\nk=1\r\n";
    std::string path = put("r.ini", original);
    IniFile ini(path);
    // The refused writes have a line break in a value or section, '=' in a key, an empty or blank
    // key, a key starting with ';', or an empty section. None of them touches the file.
    EXPECT_FALSE(ini.writeString("S", "k", "1\r\n[Injected]"));
    EXPECT_FALSE(ini.writeString("S", "a=b", "1"));
    EXPECT_FALSE(ini.writeString("S", "", "1"));
    EXPECT_FALSE(ini.writeString("S", ";k", "1"));
    EXPECT_FALSE(ini.writeString("S", "  ", "1"));
    EXPECT_FALSE(ini.writeString("S\n", "k", "1"));
    EXPECT_FALSE(ini.writeString("", "k", "1"));
    EXPECT_EQ(korztest::readFileBytes(path), original);
    // A write whose folder does not exist fails.
    EXPECT_FALSE(IniFile(dir() + "no/such/folder/x.ini").writeString("S", "k", "1"));
}

TEST_F(IniFileTest, UnreadableFileReadsAsMissingAndIsNotOverwritten)
{
    // A folder in the file's place cannot be read, also not by root.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("locked.ini")));
    // The folder is found under other letter case. A path that exists but cannot be read reads as
    // empty and refuses writes and deletes, so the folder survives.
    IniFile ini(dir() + "LOCKED.ini");
    EXPECT_TRUE(ini.exists());
    EXPECT_TRUE(ini.isUnreadable());
    EXPECT_EQ(ini.value("S", "k"), std::nullopt);
    EXPECT_EQ(ini.sectionNames(), std::vector<std::string>{});
    EXPECT_FALSE(ini.writeString("S", "j", "2"));
    EXPECT_FALSE(ini.deleteKey("S", "j"));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/locked.ini").isDir());
}

TEST_F(IniFileTest, FindsAndWritesTheFileUnderItsExistingSpelling)
{
    put("Ziravor.ini.ini", "[F01]\r\ncolName=35\r\n");
    // Asked in lower case, both the read and the write go to the existing mixed-case file, and no
    // second file appears.
    IniFile ini(dir() + "ziravor.ini.ini");
    EXPECT_TRUE(ini.exists());
    EXPECT_EQ(ini.value("F01", "colName"), "35");
    ASSERT_TRUE(ini.writeString("F01", "cobOffset", "0,3"));
    EXPECT_EQ(korztest::readFileBytes(dir() + "Ziravor.ini.ini"),
              "[F01]\r\ncolName=35\r\ncobOffset=0,3\r\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir() + "ziravor.ini.ini")));
}

// A draft is its file in memory, from empty, until its commit writes it whole
// at once; a draft dropped, or one whose file cannot be written, leaves
// whatever stood at the name, and the failed commit names the file.
TEST_F(IniFileTest, ADraftReachesItsFileWholeOnlyAtItsCommit)
{
    const std::string old = "[Old]\r\nkey=1\r\n";
    const std::string path = put("group.ini", old), other = put("other.ini", "");
    std::vector<std::string> told;
    auto observer = IniFile::setWriteObserver([&](const std::string &p) { told.push_back(p); });
    {
        // While the draft lives, every IniFile on this path starts from empty and sees the draft's
        // writes. Meanwhile the disk keeps the old bytes and the observer hears only of other
        // files.
        IniFile::Draft draft(path);
        IniFile ini(path);
        EXPECT_TRUE(ini.exists());
        EXPECT_TRUE(ini.sectionNames().empty());
        EXPECT_TRUE(ini.writeString("MDIForm1", "TAG", "105"));
        EXPECT_TRUE(IniFile(path).writeString("MDIForm1", "STATE", "0"));
        EXPECT_EQ(IniFile(path).readString("MDIForm1", "TAG", ""), "105");
        EXPECT_EQ(korztest::readFileBytes(path), old);
        EXPECT_TRUE(IniFile(other).writeString("S", "k", "v")); // others as ever
        EXPECT_EQ(told, std::vector<std::string>{other});
        // Commit writes the draft whole and tells the observer once; a second commit returns
        // false.
        ASSERT_TRUE(draft.commit());
        EXPECT_FALSE(draft.commit()); // it ended
    }
    const std::string written = "[MDIForm1]\r\nTAG=105\r\nSTATE=0\r\n";
    EXPECT_EQ(korztest::readFileBytes(path), written);
    EXPECT_EQ(told, (std::vector<std::string>{other, path}));
    {
        // A draft dropped without commit discards its writes and leaves the committed file.
        IniFile::Draft dropped(path);
        IniFile(path).writeString("X", "k", "v");
    }
    EXPECT_EQ(IniFile(path).sectionNames(), std::vector<std::string>{"MDIForm1"});
    EXPECT_EQ(korztest::readFileBytes(path), written);

    const std::string folder = dir() + "folder.ini";
    QDir().mkpath(QString::fromStdString(folder));
    // A draft on a folder fails to commit, its error names the path, the folder stays, and the
    // observer hears nothing more.
    IniFile::Draft draft(folder);
    IniFile(folder).writeString("S", "k", "v");
    std::string error;
    EXPECT_FALSE(draft.commit(&error));
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
    EXPECT_EQ(told.size(), 2u);
    // Puts back the previous observer so later tests see no leftover.
    IniFile::setWriteObserver(observer);
}
