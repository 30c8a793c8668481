/*
 * Tests how StartupConfig reads the [COMMON] settings from the program's ini file: defaults fill
 * missing or refused values, and some keys are written back. It also tests how a missing ini is
 * copied from the newest earlier installation, how the profile copy handed to the library is made,
 * and where the deal sound file is looked for. Each test uses a fresh ProgramFolder, writes the
 * ini text itself, and builds StartupConfig from its folders before calling ReadCommon or
 * ReadConfig.
 */
#include "core/main/StartupConfig.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace korz;
using korztest::ProgramFolder;

namespace
{

// "<missing>" tells an absent key apart from an empty value.
std::string commonValue(const ProgramFolder &p, const char *key)
{
    return IniFile(p.ini()).value("COMMON", key).value_or("<missing>");
}

} // namespace

TEST(StartupConfig, CommonSettingsNormalisedAndWrittenBack)
{
    struct Case {
        const char *key;
        const char *stored; // nullptr: key missing
        int daily, interval, pause;
        const char *writtenBack; // the key's value afterwards
    };
    // DailyTradeTime refuses 9 but keeps 10. FileChannelTimeInterval turns 60000 into 60 and 2500
    // into 2, yet keeps 1000. The refused values fall back to 180 and 60 and are written back.
    // MSGPTime falls back to 50 on "fast" but leaves the stored text as it was.
    const Case cases[] = {
        {"DailyTradeTime", nullptr, 180, 60, 50, "180"},
        {"DailyTradeTime", "", 180, 60, 50, "180"},
        {"DailyTradeTime", "9", 180, 60, 50, "180"},
        {"DailyTradeTime", "abc", 180, 60, 50, "180"},
        {"DailyTradeTime", "-20", 180, 60, 50, "180"},
        {"DailyTradeTime", "10", 10, 60, 50, "10"},
        {"FileChannelTimeInterval", "60000", 180, 60, 50, "60"},
        {"FileChannelTimeInterval", "1000", 180, 1000, 50, "1000"},
        {"FileChannelTimeInterval", "2500", 180, 2, 50, "2"},
        {"FileChannelTimeInterval", " 90 ", 180, 90, 50, "90"},
        {"FileChannelTimeInterval", "1.5", 180, 60, 50, "60"},
        {"FileChannelTimeInterval", "0", 180, 60, 50, "60"},
        {"MSGPTime", "20", 180, 60, 20, "20"},
        {"MSGPTime", "fast", 180, 60, 50, "fast"},
    };
    for (const Case &c : cases) {
        ProgramFolder p;
        // Only the key under test is written, so the other two settings show their defaults.
        std::string text = "[COMMON]\r\n";
        if (c.stored)
            text += std::string(c.key) + "=" + c.stored + "\r\n";
        korztest::writeFileBytes(p.ini(), text);
        StartupConfig config(p.folders);
        config.ReadCommon();
        const std::string what = std::string(c.key) + "=" + (c.stored ? c.stored : "(none)");
        EXPECT_EQ(config.Common.DailyTradeTime, c.daily) << what;
        EXPECT_EQ(config.Common.FileChannelTimeInterval, c.interval) << what;
        EXPECT_EQ(config.Common.MSGPTime, c.pause) << what;
        EXPECT_EQ(commonValue(p, c.key), c.writtenBack) << what;
    }
}

TEST(StartupConfig, TextSettingsAndTheSingleInstanceSwitch)
{
    // A missing key or any casing of "true" turns the switch on, and every other value turns it
    // off. The stored value is never written back.
    const std::pair<const char *, bool> switches[] = {
        {nullptr, true}, {"TRUE", true}, {"true", true}, {"True", true},
        {"Yes", false},  {"1", false},   {"", false},
    };
    for (const auto &[stored, on] : switches) {
        ProgramFolder p;
        korztest::writeFileBytes(p.ini(), stored ? std::string("[COMMON]\r\nSingleInstance=") +
                                                       stored + "\r\n"
                                                 : std::string());
        StartupConfig config(p.folders);
        config.ReadCommon();
        EXPECT_EQ(config.Common.SingleInstance, on) << (stored ? stored : "(none)");
        EXPECT_EQ(commonValue(p, "SingleInstance"), stored ? stored : "<missing>");
    }
    ProgramFolder p;
    korztest::writeFileBytes(p.ini(), "[COMMON]\r\nTime Out=45\r\nSoundFile=ding.wav\r\n");
    StartupConfig config(p.folders);
    config.ReadCommon();
    // The key with a space, "Time Out", is read as text.
    EXPECT_EQ(config.Common.TimeOut, "45");
    EXPECT_EQ(config.Common.SoundFile, "ding.wav");
}

TEST(StartupConfig, MissingIniCopiedFromTheNewestEarlierInstallation)
{
    ProgramFolder p;
    QFile::remove(QString::fromStdString(p.ini()));
    // Of the two earlier installations, KORZ191 is chosen over KORZ130.
    QDir().mkpath(QString::fromStdString(p.root() + "KORZ191"));
    QDir().mkpath(QString::fromStdString(p.root() + "KORZ130"));
    korztest::writeFileBytes(p.root() + "KORZ191/KORZClient.ini", "[FIX]\r\nmsgHost=h191\r\n");
    korztest::writeFileBytes(p.root() + "KORZ130/KORZClient.ini", "[FIX]\r\nmsgHost=h130\r\n");
    StartupConfig config(p.folders);
    EXPECT_EQ(config.SettingsBaseDir(), p.root());
    ASSERT_TRUE(config.EnsureAppIni());
    EXPECT_EQ(IniFile(p.ini()).value("FIX", "msgHost").value_or(""), "h191");

    // An existing file is left as it is.
    korztest::writeFileBytes(p.root() + "KORZ200/KORZClient.ini", "x");
    ASSERT_TRUE(config.EnsureAppIni());
    EXPECT_EQ(IniFile(p.ini()).value("FIX", "msgHost").value_or(""), "h191");
}

TEST(StartupConfig, NoIniAnywhereGivesAnEmptyFileAndEveryDefault)
{
    ProgramFolder p;
    QFile::remove(QString::fromStdString(p.ini()));
    ScriptedMessageBoxes boxes;
    StartupConfig config(p.folders);
    // With no ini anywhere, reading succeeds without a box. Four keys are written with their
    // defaults, while SingleInstance and MSGPTime stay absent.
    ASSERT_TRUE(config.ReadConfig());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(config.Common.DailyTradeTime, 180);
    EXPECT_EQ(config.Common.TimeOut, "30");
    EXPECT_EQ(config.Common.FileChannelTimeInterval, 60);
    EXPECT_EQ(config.Common.SoundFile, "Notify.wav");
    EXPECT_TRUE(config.Common.SingleInstance);
    EXPECT_EQ(config.Common.MSGPTime, 50);
    for (const auto &[key, value] : {std::pair<const char *, const char *>{"DailyTradeTime", "180"},
                                     {"Time Out", "30"},
                                     {"FileChannelTimeInterval", "60"},
                                     {"SoundFile", "Notify.wav"}})
        EXPECT_EQ(commonValue(p, key), value) << key;
    EXPECT_EQ(commonValue(p, "SingleInstance"), "<missing>");
    EXPECT_EQ(commonValue(p, "MSGPTime"), "<missing>");
}

TEST(StartupConfig, ProfileCopyIsTheFileHandedToTheLibrary)
{
    ProgramFolder p;
    // Delivered as "Ziravor.ini"; an old lower-case copy is overwritten, not
    // kept beside a second spelling.
    QFile::rename(QString::fromStdString(p.bin() + "ziravor.ini"),
                  QString::fromStdString(p.bin() + "Ziravor.ini"));
    // An old copy under the lower-case name must be overwritten by the delivered file's content.
    korztest::writeFileBytes(p.bin() + "ziravor.ini.ini", "old");
    ScriptedMessageBoxes boxes;
    StartupConfig config(p.folders);
    ASSERT_TRUE(config.ReadConfig());
    EXPECT_EQ(config.ProfileCopy(), p.bin() + "ziravor.ini.ini");
    EXPECT_EQ(korztest::readFileBytes(config.ProfileCopy()),
              korztest::readFileBytes(p.bin() + "Ziravor.ini"));
    // No second copy is made under the capitalised spelling.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(p.bin() + "Ziravor.ini.ini")));
}

// A relative sound file lies in the data folder, whatever folder the client
// was started from, or else beside the program, where the client's own sound
// is delivered; the setting's Big5 name becomes the file system's.
TEST(StartupConfig, DealSoundPathIsTakenInTheDataFolderElseBesideTheProgram)
{
    ProgramFolder p;
    const std::string data = p.root() + "data/";
    QDir().mkpath(QString::fromStdString(data));
    // Notify.wav exists only beside the program, and both.wav exists in both folders, so the data
    // folder wins for it.
    for (const std::string &file :
         {p.bin() + "Notify.wav", p.bin() + "both.wav", data + "both.wav"})
        korztest::writeFileBytes(file, "RIFF");
    const struct {
        std::string setting, path;
    } cases[] = {
        {"Notify.wav", p.bin() + "Notify.wav"},
        {"both.wav", data + "both.wav"},
        {"sounds/ding.wav", data + "sounds/ding.wav"}, // in neither: the data folder's
        {"/usr/share/sounds/deal.wav", "/usr/share/sounds/deal.wav"},
        {big5("成交.wav"), data + "成交.wav"},
        {"", ""},
    };
    // An absolute path is kept as it is, and an empty setting gives an empty path.
    for (const auto &c : cases)
        EXPECT_EQ(DealSoundPath(c.setting, data, p.bin()), c.path) << c.setting;
}
