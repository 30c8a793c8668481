/*
 * Maps the client's ini keywords and bare names onto real paths and reads, writes or deletes
 * single keys through IniFile. profilePath places bare names in the configuration folder,
 * AppIniPath resolves the WINDIR and APPDIR keywords, and each write first creates the
 * configuration folder when the target lies inside it.
 */
#include "core/text/IniHelpers.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>

namespace korz
{
namespace
{

std::string fileNamePart(const std::string &path)
{
    // Only '/' is taken as a separator: "a/b.ini" gives "b.ini".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string programIniName()
{
    return AppFolders::changeExtension(AppFolders::current().programName(), ".ini");
}

// A bare file name is resolved in the configuration folder, as the profile
// functions resolve it in the Windows folder.
std::string profilePath(const std::string &fileName)
{
    if (fileName.find('/') != std::string::npos)
        return fileName;
    return AppFolders::current().configDir() + fileName;
}

// The configuration folder is ours to create; any other folder must exist.
void ensureFolderOf(const std::string &path)
{
    const std::string config = AppFolders::current().configDir();
    // A path that does not start with the configuration folder gets no folder created here.
    if (path.compare(0, config.size(), config) == 0)
        QDir().mkpath(QFile::decodeName(config.c_str()));
}

} // namespace

std::string ReadIniValue(const std::string &section, const std::string &key,
                         const std::string &fileName)
{
    // "ERR" serves as the missing marker, so a stored value of "ERR" also reads as empty.
    std::string v = IniFile(profilePath(fileName)).readString(section, key, "ERR");
    return v == "ERR" ? std::string() : v;
}

std::string WriteIniValue(const std::string &section, const std::string &key,
                          const std::string &fileName, const std::string &value)
{
    std::string path = profilePath(fileName);
    ensureFolderOf(path);
    IniFile(path).writeString(section, key, value);
    return {};
}

std::string AppIniPath(const std::string &dir, const std::string &appName)
{
    const AppFolders &folders = AppFolders::current();
    const std::string d = big5UpperAscii(dir);
    const std::string file =
        big5UpperAscii(appName) == "APPNAME" ? programIniName() : fileNamePart(appName);
    if (d == "WINDIR")
        return folders.configDir() + file;
    if (d == "APPDIR")
        return folders.dataDir() + file;
    // The slash is searched for in dir as given, not in the uppercased copy: "/opt/app/data" gives
    // "/opt/app/" plus the file.
    size_t slash = dir.rfind('/');
    // A dir with no slash at all falls back to the configuration folder.
    if (slash == std::string::npos)
        return profilePath(file);
    return dir.substr(0, slash + 1) + file;
}

std::string ReadAppIni(const std::string &dir, const std::string &appName,
                       const std::string &section, const std::string &key,
                       const std::string &defaultValue)
{
    IniFile ini(AppIniPath(dir, appName));
    // An existing but unreadable file gives empty text rather than defaultValue.
    if (ini.isUnreadable())
        return {};
    return ini.readString(section, key, defaultValue);
}

bool WriteAppIni(const std::string &dir, const std::string &appName, const std::string &section,
                 const std::string &key, const std::string &value)
{
    std::string path = AppIniPath(dir, appName);
    ensureFolderOf(path);
    return IniFile(path).writeString(section, key, value);
}

bool DeleteAppIniKey(const std::string &dir, const std::string &appName, const std::string &section,
                     const std::string &key)
{
    return IniFile(AppIniPath(dir, appName)).deleteKey(section, key);
}

} // namespace korz
