#pragma once
// Where the client's files live. The program folder is the executable's
// folder. The data folder holds the program's data and ini files; it is the
// program folder unless `--data-dir DIR` or KORZ_HOME names another, for
// installs whose program folder is read-only. The configuration folder is the
// per-user folder that takes the Windows folder's place for ini files named
// without a folder. Paths are byte strings as the file system takes them;
// every folder ends with "/".
#include <QStringList>
#include <string>

namespace korz
{

class AppFolders
{
  public:
    // Takes the running executable's path; data folder = program folder.
    AppFolders();

    // The process-wide folders the client uses.
    static AppFolders &current();

    // Applies `--data-dir DIR` (or `--data-dir=DIR`) from the arguments, else
    // KORZ_HOME from the environment. False with a reason when the option has
    // no folder or the folder does not exist; nothing changes then.
    bool applyArguments(const QStringList &arguments, QString *error = nullptr);

    void setProgramPath(const std::string &path);
    void setDataDir(const std::string &dir);   // empty: the program folder
    void setConfigDir(const std::string &dir); // empty: the per-user default

    const std::string &programPath() const { return programPath_; }
    std::string programDir() const;
    std::string programName() const; // file name of the executable
    std::string dataDir() const;
    std::string configDir() const;
    // The program's own ini file: the executable's name with ".ini", in the
    // data folder.
    std::string programIniPath() const;

    static std::string withSlash(const std::string &dir);
    // The file name with its extension replaced (or added).
    static std::string changeExtension(const std::string &fileName, const std::string &ext);

  private:
    std::string programPath_;
    std::string dataDir_;
    std::string configDir_;
};

} // namespace korz
