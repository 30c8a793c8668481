#pragma once
// The client's ini-file helpers. Each call opens, reads or writes, and closes
// its file. Section and key names match without regard to letter case;
// values are Big5 bytes. A file named without a folder lies in the per-user
// configuration folder, the stand-in for the Windows folder.
#include <string>

namespace korz
{

// The value of key in section; empty when the key or the file is missing, the
// file cannot be read, or the stored value is "ERR".
std::string ReadIniValue(const std::string &section, const std::string &key,
                         const std::string &fileName);
// Writes key=value at once; the result is always empty.
std::string WriteIniValue(const std::string &section, const std::string &key,
                          const std::string &fileName, const std::string &value);

// The ini file chosen by dir and appName. dir "WINDIR": the per-user
// configuration folder; "APPDIR": the data folder (the program folder unless
// overridden); anything else: its folder part up to and including its last
// "/" (a folder without a closing "/" loses its last name). appName "APPNAME":
// the program's name with ".ini"; anything else: its file-name part. The
// keywords are recognised in any letter case; names keep the caller's spelling.
std::string AppIniPath(const std::string &dir, const std::string &appName);

// Key's value in section of the chosen file; defaultValue when the key or the
// file is missing; empty when the file exists but cannot be read.
std::string ReadAppIni(const std::string &dir, const std::string &appName,
                       const std::string &section, const std::string &key,
                       const std::string &defaultValue);
// Writes key=value to the chosen file; false when that fails.
bool WriteAppIni(const std::string &dir, const std::string &appName, const std::string &section,
                 const std::string &key, const std::string &value);
// Deletes key from section of the chosen file; false when the file cannot be
// rewritten.
bool DeleteAppIniKey(const std::string &dir, const std::string &appName, const std::string &section,
                     const std::string &key);

} // namespace korz
