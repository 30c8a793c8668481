/*
 * Deletes old log files and dated session folders and empties folders, using POSIX directory
 * calls. Each walk checks entries with lstat, so symbolic links count as neither folders nor
 * regular files and are left in place. CleanOldLogs drives the date-based removal through
 * DeleteOldFiles and DeleteOldDateFolders. ClearFolder and DeleteFolderTree remove subtrees, and
 * each folder is emptied before rmdir is tried, so an rmdir fails whenever something that is not
 * removed remains inside.
 */
#include "core/profile/FolderCleanup.h"

#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korz
{

namespace
{

bool lstatOf(const std::string &path, struct stat &st)
{
    return ::lstat(path.c_str(), &st) == 0;
}

bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Empty stays empty, so an empty path never becomes the root "/".
std::string FolderCleanup::WithSlash(const std::string &Path)
{
    if (Path.empty() || Path.back() == '/')
        return Path;
    return Path + "/";
}

// Keeps a lone "/". Trailing slashes are stripped because lstat on "name/" resolves a symbolic
// link, which would let IsRealFolder accept a link to a folder.
std::string FolderCleanup::WithoutSlash(std::string Path)
{
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

bool FolderCleanup::IsRealFolder(const std::string &Path)
{
    struct stat st;
    return lstatOf(WithoutSlash(Path), st) && S_ISDIR(st.st_mode);
}

// Names in sorted order without "." and ".."; empty when the folder cannot be opened.
std::vector<std::string> FolderCleanup::Entries(const std::string &Folder)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(Folder.c_str());
    if (!d)
        return names;
    while (dirent *e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Creates each prefix that ends at a slash, then the whole path; "a/b/c" tries "a", "a/b" and
// "a/b/c". The search starts at index 1 so a leading "/" is never tried as an empty name. mkdir
// failures are ignored, and the result comes from a final stat that follows links.
bool FolderCleanup::MakeFolder(const std::string &Path)
{
    if (Path.empty())
        return false;
    for (size_t slash = Path.find('/', 1); slash != std::string::npos;
         slash = Path.find('/', slash + 1))
        ::mkdir(Path.substr(0, slash).c_str(), 0755);
    ::mkdir(Path.c_str(), 0755);
    struct stat st;
    return ::stat(WithoutSlash(Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Subfolders and regular files whose names end in "log" are the entries ClearFolder removes.
bool FolderCleanup::IsCleared(const std::string &Dir, const std::string &Name)
{
    struct stat st;
    return lstatOf(WithSlash(Dir) + Name, st) &&
           (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && endsWith(Name, "log")));
}

// True only when at least one subfolder was handed to DeleteFolderTree; removing files alone gives
// false.
bool FolderCleanup::ClearFolder(const std::string &Folder)
{
    if (Folder.empty() || !IsRealFolder(Folder))
        return false;
    const std::string dir = WithSlash(Folder);
    bool removed = false;
    for (const std::string &name : Entries(dir)) {
        if (!IsCleared(dir, name))
            continue;
        if (IsRealFolder(dir + name)) {
            DeleteFolderTree(dir + name);
            removed = true;
        } else {
            ::unlink((dir + name).c_str());
        }
    }
    return removed;
}

// Depth first: every subfolder is emptied and removed before this folder's own rmdir. Entries that
// are neither folders nor regular files stay, and the rmdir then fails and is logged as such.
void FolderCleanup::DeleteFolderTree(const std::string &Folder)
{
    if (Folder.empty() || !IsRealFolder(Folder))
        return;
    const std::string dir = WithSlash(Folder);
    for (const std::string &name : Entries(dir)) {
        struct stat st;
        if (!lstatOf(dir + name, st))
            continue;
        if (S_ISDIR(st.st_mode))
            DeleteFolderTree(dir + name);
        else if (S_ISREG(st.st_mode))
            ::unlink((dir + name).c_str());
    }
    if (::rmdir(WithoutSlash(Folder).c_str()) == 0)
        appLog(big5("刪除目錄->") + Folder, 0);
    else
        appLog(big5("刪除失敗->") + Folder, 0);
}

// Log files under LogDir, then the dated folders under the plog, sess and slide subfolders of
// SessionDir when one is given.
void FolderCleanup::CleanOldLogs(int Days, const std::string &LogDir, const std::string &SessionDir)
{
    DeleteOldFiles(LogDir, "*.log", Days);
    if (SessionDir.empty())
        return;
    const std::string session = WithSlash(SessionDir);
    for (const char *sub : {"plog/", "sess/", "slide/"})
        DeleteOldDateFolders(session + sub, Days);
}

void FolderCleanup::DeleteOldFiles(const std::string &Folder, const std::string &Pattern, int Days)
{
    if (Folder.empty() || !IsRealFolder(Folder))
        return;
    const std::string dir = WithSlash(Folder);
    // The cutoff is a yyyyMMdd number, so numeric order matches date order; files modified on the
    // cutoff day itself count as old, because the test is <=.
    const int cutOff = Clock::today().addDays(-Days).toString(QStringLiteral("yyyyMMdd")).toInt();
    const bool all = Pattern == "*.*" || Pattern == "*";
    for (const std::string &name : Entries(dir)) {
        // Names of three bytes or fewer are skipped; "*" and "*.*" match everything without
        // fnmatch.
        if (name.size() <= 3 || (!all && ::fnmatch(Pattern.c_str(), name.c_str(), 0) != 0))
            continue;
        struct stat st;
        if (!lstatOf(dir + name, st) || !S_ISREG(st.st_mode))
            continue;
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtime);
        if (modified.date().toString(QStringLiteral("yyyyMMdd")).toInt() <= cutOff)
            ::unlink((dir + name).c_str());
    }
}

void FolderCleanup::DeleteOldDateFolders(const std::string &Folder, int Days)
{
    if (Folder.empty() || !IsRealFolder(Folder))
        return;
    const std::string dir = WithSlash(Folder);
    // Folder names are compared as text against a "yyyy-MM-dd" cutoff, so names that begin with a
    // date in that form order by date, and only strictly earlier ones are emptied.
    const std::string cutOff =
        Clock::today().addDays(-Days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (const std::string &name : Entries(dir)) {
        if (name.size() < 10 || !IsRealFolder(dir + name))
            continue;
        if (name < cutOff)
            DeleteOldFiles(dir + name, "*.*", Days);
        // rmdir is tried on every folder of ten or more bytes, not only the old ones. It succeeds
        // only on an empty folder, so empty recent folders go too, and an old folder stays while
        // recent files or subfolders remain in it.
        if (::rmdir((dir + name).c_str()) == 0)
            appLog(big5("刪除過期目錄 ") + dir + name, 0);
    }
}

} // namespace korz
