#pragma once
// What the program checks and reads before its main window does anything:
// the program's ini file (copied from an earlier installation when missing),
// the record-layout profile and its copy for the library, the library file,
// and the COMMON settings with their normalisation and write-back. Failures
// are shown through the message-box function; nothing here touches a widget.
#include "platform/ClientFileWrites.h"

#include <string>
#include <vector>

namespace korz
{

class AppFolders;

// The COMMON settings as the program uses them.
struct CommonSettings {
    int DailyTradeTime = 180;         // seconds
    std::string TimeOut = "30";       // seconds, as text
    int FileChannelTimeInterval = 60; // seconds
    std::string SoundFile = "Notify.wav";
    bool SingleInstance = true;
    int MSGPTime = 50; // milliseconds
};

class StartupConfig
{
  public:
    explicit StartupConfig(const AppFolders &folders);

    // The parent folder of the program's folder; earlier installations lie
    // below it.
    std::string SettingsBaseDir() const { return settingsBaseDir_; }
    std::string ProgramDir() const { return programDir_; }
    // The program's own ini file.
    std::string IniPath() const { return iniPath_; }
    // The delivered record-layout profile and the copy the library reads.
    // The copy's path is the one handed to the library too, so the two
    // always name the same file.
    std::string ProfileSource() const;
    std::string ProfileCopy() const;
    // The library file that must lie beside the program.
    std::string LibraryPath() const;

    // Earlier-installation folders in the order they are tried.
    static const std::vector<std::string> &EarlierInstallations();

    // Makes sure the program's ini file exists: copied from the first earlier
    // installation that holds one, else created empty. False when it could
    // not be made.
    bool EnsureAppIni();
    // The profile, its copy and the library, checked in this order; the first
    // failure shows its error box and gives false. On success Common holds
    // the normalised settings.
    bool ReadConfig();
    // Reads, normalises and writes back the COMMON keys.
    void ReadCommon();
    // The SingleInstance setting, read without writing anything.
    bool SingleInstanceSetting() const;

    CommonSettings Common;

  private:
    std::string programDir_;
    std::string dataDir_;
    std::string settingsBaseDir_;
    std::string iniPath_;
};

// The deal notice's sound as the player takes it (a UTF-8 path): the
// SoundFile setting (Big5). A relative name is taken in the data folder, where
// the Windows program found it in its working folder, or else in the program
// folder, where the client's own sound is delivered.
std::string DealSoundPath(const std::string &soundFile, const std::string &dataDir,
                          const std::string &programDir);

// Copies a file's bytes over another (through a temporary file beside it);
// false when the source cannot be read or the target not written.
bool copyFileBytes(const std::string &from, const std::string &to, ClientFiles::Written what);

} // namespace korz
