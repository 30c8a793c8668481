/*
 * Deletes folders and aged files with POSIX calls. ClearFolder and DeleteFolderTree walk a
 * folder's sorted entries and run lstat on each, so symbolic links are removed or skipped but
 * never followed into. CleanOldLogs ages out *.log files in the log folder and dated subfolders of
 * the session's plog, sess and slide folders, all against a cut-off of today minus Days. An entry
 * that cannot be stat'ed is skipped, and a failed unlink is not reported.
 */
#include "core/login/FolderCleanup.h"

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

// An empty path stays empty, so callers check for empty before joining names onto it.
std::string withSlash(const std::string &dir)
{
    if (dir.empty() || dir.back() == '/')
        return dir;
    return dir + "/";
}

// lstat, not stat: a link to a folder is reported as a link and is never treated as a folder.
bool lstatOf(const std::string &path, struct stat &st)
{
    return ::lstat(path.c_str(), &st) == 0;
}

bool isRealDir(const std::string &path)
{
    struct stat st;
    std::string p = path;
    // Trailing slashes are dropped because lstat on "name/" follows a link. The size check keeps
    // "/" itself.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return lstatOf(p, st) && S_ISDIR(st.st_mode);
}

// The entry names of a folder, without "." and "..".
std::vector<std::string> entriesOf(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(folder.c_str());
    if (!d)
        return names;
    while (dirent *e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    ::closedir(d);
    // Sorting makes the walk, and so the deletion and log order, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Returns true when at least one subfolder was handed to DeleteFolderTree, whether or not that
// deletion succeeded. Removed files do not count. Only regular files whose names end in "log" are
// unlinked, which includes names that end in "log" without a dot.
bool FolderCleanup::ClearFolder(const std::string &Folder)
{
    if (Folder.empty() || !isRealDir(Folder))
        return false;
    const std::string dir = withSlash(Folder);
    bool removed = false;
    for (const std::string &name : entriesOf(dir)) {
        struct stat st;
        if (!lstatOf(dir + name, st))
            continue;
        if (S_ISDIR(st.st_mode)) {
            DeleteFolderTree(dir + name);
            removed = true;
        } else if (S_ISREG(st.st_mode) && endsWith(name, "log")) {
            ::unlink((dir + name).c_str());
        }
    }
    return removed;
}

void FolderCleanup::DeleteFolderTree(const std::string &Folder)
{
    if (Folder.empty() || !isRealDir(Folder))
        return;
    const std::string dir = withSlash(Folder);
    for (const std::string &name : entriesOf(dir)) {
        struct stat st;
        if (!lstatOf(dir + name, st))
            continue;
        if (S_ISDIR(st.st_mode))
            DeleteFolderTree(dir + name);
        else if (S_ISREG(st.st_mode))
            ::unlink((dir + name).c_str());
    }
    // rmdir only removes an empty folder. Any entry left behind, such as a link, a socket or a
    // file whose unlink failed, makes it fail, and the failure line is logged.
    std::string path = Folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (::rmdir(path.c_str()) == 0)
        appLog(big5("刪除目錄->") + Folder, 0);
    else
        appLog(big5("刪除失敗->") + Folder, 0);
}

void FolderCleanup::CleanOldLogs(int Days, const std::string &LogDir, const std::string &SessionDir)
{
    DeleteOldFiles(LogDir, "*.log", Days);
    if (SessionDir.empty())
        return;
    const std::string session = withSlash(SessionDir);
    for (const char *sub : {"plog/", "sess/", "slide/"})
        DeleteOldDateFolders(session + sub, Days);
}

void FolderCleanup::DeleteOldFiles(const std::string &Folder, const std::string &Pattern, int Days)
{
    if (Folder.empty() || !isRealDir(Folder))
        return;
    const std::string dir = withSlash(Folder);
    // The cut-off is written as yyyyMMdd and read as an integer, whose order matches calendar
    // order. With Days 7, a file modified exactly seven days ago equals the cut-off and is
    // removed, because the test is <=.
    const int cutOff = Clock::today().addDays(-Days).toString(QStringLiteral("yyyyMMdd")).toInt();
    // "*.*" and "*" skip fnmatch, so under "*.*" names without a dot are matched too.
    const bool all = Pattern == "*.*" || Pattern == "*";
    for (const std::string &name : entriesOf(dir)) {
        // Names of three characters or fewer are skipped whatever the pattern is.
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
    if (Folder.empty() || !isRealDir(Folder))
        return;
    const std::string dir = withSlash(Folder);
    // Dated folders are compared as "yyyy-MM-dd" strings, whose character order matches calendar
    // order for names in that form.
    const std::string cutOff =
        Clock::today().addDays(-Days).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    for (const std::string &name : entriesOf(dir)) {
        if (name.size() < 10 || !isRealDir(dir + name))
            continue;
        // Only a folder strictly older than the cut-off is emptied, and only of regular files old
        // enough by the same Days. Its subfolders are left alone.
        if (name < cutOff)
            DeleteOldFiles(dir + name, "*.*", Days);
        // rmdir is tried on every folder of ten or more characters, not only the old ones. It
        // succeeds only when the folder is empty, so an empty recent folder is removed as well.
        if (::rmdir((dir + name).c_str()) == 0)
            appLog(big5("刪除過期目錄 ") + dir + name, 0);
    }
}

} // namespace korz
