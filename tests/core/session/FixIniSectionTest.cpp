/*
 * Checks that FixIniSection reads the fix section with a default for each missing key, writes
 * settings back while keeping the spelling and order of lines already in the file, and derives
 * ports and the heartbeat from text. Port text and a server index give the message and file ports.
 * A separate test reads run.sh and README.md from the source tree and requires that both name
 * exactly the keys that FixIniSection::Keys() lists.
 */
#include "core/session/FixIniSection.h"
#include "TestFiles.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

using namespace korz;

namespace
{

std::string sourceFile(const char *name)
{
    // KORZ_SOURCE_DIR is the source tree's root, where run.sh and README.md are read from.
    return korztest::readFileBytes(std::string(KORZ_SOURCE_DIR) + "/" + name);
}

std::set<std::string> keyNames()
{
    std::set<std::string> names;
    for (const FixIniSection::Key &k : FixIniSection::Keys())
        names.insert(k.Name);
    return names;
}

} // namespace

TEST(FixIniSection, MissingKeysReadAsTheirDefaultsAndWritesKeepTheFilesSpelling)
{
    QTemporaryDir dir;
    const std::string ini = QDir(dir.path()).filePath("KORZClient.ini").toStdString();
    // The file uses CRLF line endings, spells the host key MSGHOST and holds a non-numeric
    // HeartBeat, so reading and rewriting must keep these as they are.
    korztest::writeFileBytes(ini, "[COMMON]\r\nUser ID=dealer1\r\n[fix]\r\nMSGHOST=10.1.1.1\r\n"
                                  "FileSenderID=KORZT013\r\nHeartBeat=abc\r\n");
    const FixIniSection section(ini);
    FixConnectionSettings s = section.Read();
    // Pointers to members let one table drive both the first read and the re-read after writing.
    const struct {
        std::string FixConnectionSettings::*field;
        const char *value;
    } read[] = {
        {&FixConnectionSettings::msgSenderID, ""},
        {&FixConnectionSettings::msgHost, "10.1.1.1"},
        {&FixConnectionSettings::msgPort, "21188"},
        {&FixConnectionSettings::fileSenderID, "KORZT013"},
        {&FixConnectionSettings::FileHost, ""},
        {&FixConnectionSettings::FilePort, "21288"},
        {&FixConnectionSettings::BasePath, ""},
        {&FixConnectionSettings::Profile, ""},
        {&FixConnectionSettings::HeartBeat, "abc"},
    };
    for (const auto &r : read)
        EXPECT_EQ(s.*r.field, r.value) << FixIniSection::KeyOf(r.field).Name;

    s.msgSenderID = "KORZT011";
    s.msgPort = "31188";
    ASSERT_TRUE(section.Write(s));
    ASSERT_TRUE(section.WriteKey(&FixConnectionSettings::Profile, "/opt/ziravor.ini.ini"));
    const std::string bytes = korztest::readFileBytes(ini);
    // Lines already present keep their place and spelling, including MSGHOST and the bad
    // HeartBeat. Keys that were missing are appended after them with CRLF endings.
    EXPECT_NE(bytes.find("[COMMON]\r\nUser ID=dealer1\r\n[fix]\r\nMSGHOST=10.1.1.1\r\n"
                         "FileSenderID=KORZT013\r\nHeartBeat=abc\r\nmsgSenderID=KORZT011\r\n"
                         "msgPort=31188\r\nFileHost=\r\nFilePort=21288\r\nBasePath=\r\n"
                         "Profile=/opt/ziravor.ini.ini\r\n"),
              std::string::npos)
        << bytes;
    // Mirrors what WriteKey stored, so the re-read below can be compared field by field.
    s.Profile = "/opt/ziravor.ini.ini";
    const FixConnectionSettings again = section.Read();
    for (const auto &r : read)
        EXPECT_EQ(again.*r.field, s.*r.field) << FixIniSection::KeyOf(r.field).Name;
}

TEST(FixIniSection, PortsByServerAndTheHeartBeat)
{
    const struct {
        std::string text;
        int server, msgPort, filePort;
    } ports[] = {
        {"21188", 0, 21188, 21188}, {"31000", 1, 32000, 32000}, {"", 0, 21188, 21288},
        {"x1", 1, 22188, 22288},    {"0", 2, 2000, 2000},
    };
    for (const auto &p : ports) {
        SCOPED_TRACE(p.text + " " + std::to_string(p.server));
        EXPECT_EQ(FixIniSection::MsgPort(p.text, p.server), p.msgPort);
        EXPECT_EQ(FixIniSection::FilePort(p.text, p.server), p.filePort);
    }
    EXPECT_EQ(FixIniSection::HeartBeatSeconds("30"), 30);
    // Text that is not a number falls back to 10 seconds.
    EXPECT_EQ(FixIniSection::HeartBeatSeconds("abc"), 10);
}

// ./run.sh writes the section for its korzgw, and the README tells its keys
// and defaults: both name the keys the client reads, and no others.
TEST(FixIniSection, RunScriptAndReadmeNameTheKeysTheClientReads)
{
    const std::string script = sourceFile("run.sh");
    const size_t start = script.find("FIX_SECTION=\"");
    ASSERT_NE(start, std::string::npos);
    // 13 is the length of FIX_SECTION=" , so the search for the closing quote starts inside the
    // value.
    const size_t end = script.find('"', start + 13);
    ASSERT_NE(end, std::string::npos);
    std::set<std::string> written;
    const std::string body = script.substr(start + 13, end - start - 13);
    // The pattern takes the letters before "=" at the start of the value or after a newline, which
    // gives each key name written.
    const std::regex key("(^|\n)([A-Za-z]+)=");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), key);
         it != std::sregex_iterator(); ++it)
        written.insert((*it)[2]);
    std::set<std::string> expected = keyNames();
    // The login rewrites these two itself.
    expected.erase("BasePath");
    expected.erase("Profile");
    EXPECT_EQ(written, expected);
    EXPECT_NE(body.find("HeartBeat=6"), std::string::npos);

    const std::string readme = sourceFile("README.md");
    for (const FixIniSection::Key &k : FixIniSection::Keys()) {
        // The README row must give the key in backticks and then its default. A key whose default
        // is empty must have an empty cell.
        const std::string row =
            "| `" + std::string(k.Name) + "` |" + (k.Default.empty() ? "" : " " + k.Default) + " |";
        EXPECT_NE(readme.find(row), std::string::npos) << row;
    }
}
