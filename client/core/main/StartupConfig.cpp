/*
 * Checks and prepares the files the program needs before its main window starts, then reads the
 * COMMON settings. ReadConfig runs EnsureAppIni first, then checks the delivered profile, copies
 * it to the data folder, checks the library and last calls ReadCommon. ReadCommon reads the
 * program's ini file, keeps each value only when it parses and lies in range, puts a default in
 * its place otherwise, and writes some of the results back. The outcome lands in Common in a
 * single assignment.
 */
#include "core/main/StartupConfig.h"

#include "core/text/CoreText.h"
#include "platform/AppFolders.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFiles.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace korz
{
namespace
{

const char *const kCommon = "COMMON";
const char *const kProfileSourceName = "ziravor.ini";
const char *const kProfileCopyName = "Ziravor.ini.ini";
const char *const kLibraryName = "libdllkorzclir.so";

// Trailing slashes are trimmed first, then everything up to and including the slash before them is
// kept: "/opt/app/bin/" becomes "/opt/app/bin" and then "/opt/app/". A name with no slash gives
// "./". A lone "/" stays "/", because the loop stops at one character.
std::string parentDir(const std::string &dir)
{
    // dir ends with "/": drop the last name.
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    const size_t slash = d.rfind('/');
    return slash == std::string::npos ? std::string("./") : d.substr(0, slash + 1);
}

// Returns the text after the last slash, or the whole path when it has no slash.
std::string fileNameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void errorBox(const std::string &utf8)
{
    MessageBox(MsgKind::Error, QString::fromStdString(utf8));
}

} // namespace

// The whole source is read into memory first, so a read failure returns false before the target is
// touched.
bool copyFileBytes(const std::string &from, const std::string &to, ClientFiles::Written what)
{
    std::string bytes;
    if (ClientFiles::readFile(from, bytes) != ClientFiles::Read::Ok)
        return false;
    return ClientFiles::writeAtomically(what, to, bytes);
}

StartupConfig::StartupConfig(const AppFolders &folders)
    : programDir_(folders.programDir()), dataDir_(folders.dataDir()),
      settingsBaseDir_(parentDir(folders.programDir())), iniPath_(folders.programIniPath())
{
}

// The lookup's result is used when it finds the file; otherwise the plain joined path comes back,
// so callers always get a path to report.
std::string StartupConfig::ProfileSource() const
{
    const std::string named = programDir_ + kProfileSourceName;
    const std::string found = findExistingPath(named);
    return found.empty() ? named : found;
}

std::string StartupConfig::ProfileCopy() const
{
    return pathForWriting(dataDir_ + kProfileCopyName);
}

std::string StartupConfig::LibraryPath() const
{
    return programDir_ + kLibraryName;
}

const std::vector<std::string> &StartupConfig::EarlierInstallations()
{
    static const std::vector<std::string> dirs = {"KORZ200", "KORZ191", "KORZ190", "KORZ130"};
    return dirs;
}

// An existing ini file is left untouched. Only the first earlier installation that holds an ini
// file is tried. If copying it fails, the loop stops instead of trying older folders, and an empty
// file is created in its place.
bool StartupConfig::EnsureAppIni()
{
    if (!findExistingPath(iniPath_).empty())
        return true;
    const std::string target = pathForWriting(iniPath_);
    for (const std::string &dir : EarlierInstallations()) {
        const std::string earlier =
            findExistingPath(settingsBaseDir_ + dir + "/" + fileNameOf(iniPath_));
        if (earlier.empty())
            continue;
        if (copyFileBytes(earlier, target, ClientFiles::Written::ProgramIniCopy)) {
            appLog("Copied " + earlier + " -> " + target, 0);
            return true;
        }
        appLog("Cannot copy " + earlier + " -> " + target, 1);
        break;
    }
    return ClientFiles::appendFile(ClientFiles::Written::ProgramIni, target, "");
}

// The result of EnsureAppIni is not checked here, so ReadCommon reads whatever ini file is
// present. The existence check uses the plain joined profile path, and the copy uses
// ProfileSource().
bool StartupConfig::ReadConfig()
{
    EnsureAppIni();
    const std::string source = programDir_ + kProfileSourceName;
    if (findExistingPath(source).empty()) {
        errorBox("ziravor.ini 不存在！[" + source + "]");
        return false;
    }
    if (!copyFileBytes(ProfileSource(), ProfileCopy(), ClientFiles::Written::ProfileSource)) {
        errorBox("無法複製 Ziravor.ini，請檢查檔案是否存在？及Fixplix.ini.ini 使用權限");
        return false;
    }
    if (!QFile::exists(QString::fromStdString(LibraryPath()))) {
        errorBox(std::string(kLibraryName) + " 不存在！[" + LibraryPath() + "]");
        return false;
    }
    ReadCommon();
    return true;
}

void StartupConfig::ReadCommon()
{
    IniFile ini(pathForWriting(iniPath_));
    CommonSettings c;

    long long n = 0;
    const std::string daily = ini.readString(kCommon, "DailyTradeTime", "");
    // Accepted values run from 10 seconds to one day (86400). An empty, non-numeric or
    // out-of-range value becomes 180, and only in that case is it written back.
    if (parseIntText(trimText(daily), n) && n >= 10 && n <= 24 * 3600) {
        c.DailyTradeTime = int(n);
    } else {
        c.DailyTradeTime = 180;
        ini.writeString(kCommon, "DailyTradeTime", "180");
    }

    // Kept as text with no range check. Only an empty value is replaced with "30" and written
    // back.
    c.TimeOut = ini.readString(kCommon, "Time Out", "");
    if (c.TimeOut.empty()) {
        c.TimeOut = "30";
        ini.writeString(kCommon, "Time Out", c.TimeOut);
    }

    // More than 1000 is taken as milliseconds. A value that is no whole
    // number of at least one second takes the default.
    std::string interval = trimText(ini.readString(kCommon, "FileChannelTimeInterval", ""));
    // Dropping the last three digits converts milliseconds to seconds by truncation. "60000"
    // becomes "60", which is 60 s, and "1999" becomes "1". "1000" is not above 1000, so it stays
    // 1000 s, and "900" stays 900 s.
    if (interval.size() > 3 && parseIntText(interval, n) && n > 1000)
        interval.resize(interval.size() - 3);
    if (parseIntText(interval, n) && n >= 1 && n <= 24 * 3600)
        c.FileChannelTimeInterval = int(n);
    else
        c.FileChannelTimeInterval = 60;
    // Written back on every run, so a value given in milliseconds is stored in seconds from then
    // on.
    ini.writeString(kCommon, "FileChannelTimeInterval", std::to_string(c.FileChannelTimeInterval));

    c.SoundFile = ini.readString(kCommon, "SoundFile", "");
    if (c.SoundFile.empty()) {
        c.SoundFile = "Notify.wav";
        ini.writeString(kCommon, "SoundFile", c.SoundFile);
    }

    c.SingleInstance = SingleInstanceSetting();

    // The "50" fallback covers a missing key. The value must lie between 0 and 60000 and is never
    // written back.
    const std::string pause = ini.readString(kCommon, "MSGPTime", "50");
    c.MSGPTime = parseIntText(trimText(pause), n) && n >= 0 && n <= 60000 ? int(n) : 50;

    // Every field is set above, so none of CommonSettings' own defaults survive.
    Common = c;
}

bool StartupConfig::SingleInstanceSetting() const
{
    const IniFile ini(pathForWriting(iniPath_));
    // The comparison ignores ASCII case, so "true" counts. Any other text, such as "1" or "yes",
    // gives false, and a missing key gives true.
    return big5UpperAscii(ini.readString(kCommon, "SingleInstance", "True")) == "TRUE";
}

// An empty or absolute name comes back converted from Big5 and otherwise unchanged. For a relative
// name, the data-folder path is returned when that file exists or when neither file exists. The
// program-folder path is returned only when it alone holds the file.
std::string DealSoundPath(const std::string &soundFile, const std::string &dataDir,
                          const std::string &programDir)
{
    const QString name = fromBig5(soundFile);
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name.toStdString();
    const QString inData = QDir(QString::fromStdString(dataDir)).filePath(name);
    const QString inProgram = QDir(QString::fromStdString(programDir)).filePath(name);
    return (QFileInfo::exists(inData) || !QFileInfo::exists(inProgram) ? inData : inProgram)
        .toStdString();
}

} // namespace korz
