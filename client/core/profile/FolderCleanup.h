#pragma once
// Removing what the login leaves behind: the user folder's sub-folders and log
// files after the profile has been restored, and the day files and dated
// folders of the logs older than a number of days; with the few folder helpers
// the login's folder work shares. Only real folders and regular files are
// removed; a link is never followed and never taken for the folder or file it
// points to. Paths are byte strings; folders end with "/".
#include <string>
#include <vector>

namespace korz
{

class FolderCleanup
{
  public:
    // Every real sub-folder of Folder is removed with its content
    // (DeleteFolderTree) and every regular file whose name ends in "log" is
    // deleted; other entries stay. True when a sub-folder was removed. An
    // empty path, or one that is not a real folder, is left alone (false).
    static bool ClearFolder(const std::string &Folder);
    // Whether ClearFolder removes the entry Name of the folder Dir: a real
    // sub-folder, or a regular file whose name ends in "log".
    static bool IsCleared(const std::string &Dir, const std::string &Name);
    // Removes Folder's real sub-folders and regular files, then Folder itself;
    // logs "刪除目錄->" or "刪除失敗->" with the path. Nothing when Folder is no
    // real folder.
    static void DeleteFolderTree(const std::string &Folder);

    // The message log day files ("*.log" in LogDir) and the library's dated
    // folders under SessionDir's "plog/", "sess/" and "slide/" older than Days.
    static void CleanOldLogs(int Days, const std::string &LogDir, const std::string &SessionDir);
    // Regular files of Folder matching Pattern ("*.*" takes every file) whose
    // name is longer than 3 bytes and whose modification date is on or before
    // today minus Days.
    static void DeleteOldFiles(const std::string &Folder, const std::string &Pattern, int Days);
    // Entries of Folder named by 10 or more bytes: those sorting before today
    // minus Days ("yyyy-mm-dd") lose their old files, then every such entry
    // that is an empty real folder is removed.
    static void DeleteOldDateFolders(const std::string &Folder, int Days);

    // Path with one "/" at its end (an empty one stays empty); without any.
    static std::string WithSlash(const std::string &Path);
    static std::string WithoutSlash(std::string Path);
    // Whether Path is a real folder, never a link to one.
    static bool IsRealFolder(const std::string &Path);
    // The entry names of Folder, without "." and "..", sorted; none when it
    // cannot be read.
    static std::vector<std::string> Entries(const std::string &Folder);
    // Makes Path and every folder above it; whether it is a folder then.
    static bool MakeFolder(const std::string &Path);
};

} // namespace korz
