/*
 * Restores the host's profile copy into the user folder through a staged folder beside it.
 * stageFolder removes leftovers and makes a fresh "<folder>.restore-XXXXXX"; Stage unpacks the
 * archive there and digests it, while StageEmpty leaves it empty. SwapIn trims the staged copy and
 * can link in the folder's own files. It then exchanges the folders by one rename, or by two
 * through an ".old-" folder; staged_ then names the replaced folder, which Done or the destructor
 * removes. SetStagedAside and SetFolderAside move or copy one side into a dated folder elsewhere,
 * and the static helpers recover what an interrupted swap left. Every rename goes through renamed,
 * which a set RenameCall can take over.
 */
#include "core/profile/ProfileRestore.h"

#include "core/profile/FolderCleanup.h"
#include "core/profile/ProfileMark.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korz
{
namespace
{

// Removes a folder the restore made or set free, with everything in it,
// never following a link.
void removeTree(const std::string &path)
{
    // Only a real folder is walked; an empty path or a link does nothing.
    if (path.empty() || !FolderCleanup::IsRealFolder(path))
        return;
    ::nftw(
        path.c_str(),
        [](const char *name, const struct stat *, int type, struct FTW *) {
            // FTW_DEPTH visits a folder's contents before the folder, so rmdir meets it empty.
            // FTW_PHYS makes a link an entry to unlink, never to follow. Failures are ignored:
            // returning 0 goes on walking.
            if (type == FTW_DP)
                ::rmdir(name);
            else
                ::unlink(name);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// A file of the user folder copied whole (never through a link).
bool copyWhole(const std::string &from, const std::string &to, std::string &error)
{
    ClientFiles::File in(from, false);
    std::string bytes;
    // Read whole into memory; only a read failure is worded here, and the write gets error to
    // fill.
    if (!in.readAll(bytes)) {
        error = ClientFiles::cannot(ClientFiles::Act::Read, from, in.why());
        return false;
    }
    return ClientFiles::writeAtomically(ClientFiles::Written::ProfileCopy, to, bytes, &error);
}

// Empty unless SetRenameCall sets one; it is shared by every ProfileRestore.
ProfileRestore::RenameCall renameCall;

// Every rename of the restore: flags as renameat2's.
int renamed(const std::string &from, const std::string &to, unsigned flags = 0)
{
    if (renameCall)
        return renameCall(from, to, flags);
    return ClientFiles::renameEntry(from, to, flags);
}

} // namespace

ProfileRestore::RenameCall ProfileRestore::SetRenameCall(RenameCall call)
{
    // The call set before comes back, so a test can restore it.
    return std::exchange(renameCall, std::move(call));
}

std::string ProfileRestore::SwapInSettingFolderAside(const std::string &Where)
{
    const std::string aside = SetFolderAside(Where);
    if (aside.empty())
        return {};
    // The folder is copied aside before anything changes, so a failed swap changes nothing and its
    // aside copy is dropped.
    if (SwapIn(false))
        return aside;
    // The folder stays as it was: its copy would only be a second one that
    // nobody was told of.
    const std::string why = error_;
    removeTree(aside);
    error_ = why;
    return {};
}

ProfileRestore::ProfileRestore(std::string Folder)
    : folder_(FolderCleanup::WithoutSlash(std::move(Folder)))
{
}

ProfileRestore::~ProfileRestore()
{
    // A staged copy never swapped in, or after a swap the folder it replaced, goes with the
    // object.
    removeTree(staged_);
}

bool ProfileRestore::stageFolder()
{
    // A second stage on the same object drops the previous one first.
    removeTree(staged_);
    staged_.clear();
    hostContent_.clear();
    files_ = 0;
    error_.clear();
    if (folder_.empty()) {
        error_ = big5("沒有可還原的使用者目錄");
        return false;
    }
    // Leftovers of an interrupted earlier restore go before a new staging is made.
    RemoveLeftovers(folder_);

    // mkdtemp fills in XXXXXX in place, so made names the new folder, in the same parent folder as
    // folder_.
    std::string made = folder_ + ".restore-XXXXXX";
    if (!::mkdtemp(made.data())) {
        error_ = big5("無法在旁建立目錄 ") + folder_ + big5("：") + std::strerror(errno);
        return false;
    }
    ::chmod(made.c_str(), 0755);
    staged_ = made;
    return true;
}

bool ProfileRestore::StageEmpty()
{
    return stageFolder();
}

bool ProfileRestore::Stage(const std::string &Archive)
{
    if (!stageFolder())
        return false;
    std::string why;
    files_ = ArchiveFiles::Untar(Archive, staged_, &why);
    // A negative count means the unpacking failed.
    if (files_ < 0) {
        error_ = big5("無法解壓縮 ") + Archive + big5("：") + why;
    } else {
        bool damaged = false;
        hostContent_ = ProfileMark::Content(staged_, &damaged);
        // An archive with no file, or with a file that cannot be read back, is refused like a
        // failed unpacking.
        if (hostContent_.empty())
            error_ = damaged ? big5("無法讀取解壓縮的檔案 ") + Archive
                             : Archive + big5(" 沒有使用者設定檔的檔案");
    }
    if (error_.empty())
        return true;
    removeTree(staged_);
    staged_.clear();
    hostContent_.clear();
    return false;
}

void ProfileRestore::RemoveLeftovers(const std::string &Folder)
{
    const std::string folder = FolderCleanup::WithoutSlash(Folder);
    if (folder.empty())
        return;
    const size_t slash = folder.rfind('/');
    // With no "/" the parent is the working folder, and slash + 1 wraps to 0, so substr takes the
    // whole name.
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash);
    // An ".old-" copy with no folder is the folder itself: it never goes.
    const bool folderThere = FolderCleanup::IsRealFolder(folder);
    for (const char *ending : {".restore-", ".old-"}) {
        // With the folder gone, an ".old-" copy may be its only copy (see TakeBackInterrupted), so
        // only ".restore-" leftovers go.
        if (!folderThere && std::string(ending) == ".old-")
            continue;
        // For "/u/abc" the prefixes are "abc.restore-" and "abc.old-"; "abc.UserProfile-host-…"
        // matches neither and stays.
        const std::string left = folder.substr(slash + 1) + ending;
        for (const std::string &name : FolderCleanup::Entries(parent))
            if (name.compare(0, left.size(), left) == 0)
                removeTree(parent + "/" + name);
    }
}

void ProfileRestore::Done()
{
    removeTree(staged_);
    staged_.clear();
}

bool ProfileRestore::SwapIn(bool KeepOwnFiles)
{
    error_.clear();
    if (staged_.empty()) {
        error_ = big5("沒有可還原的設定檔");
        return false;
    }
    // What the cleanup after an unpacking over the folder removed goes:
    // sub-folders and log files.
    const std::string stagedDir = staged_ + "/", folderDir = folder_ + "/";
    // The staged copy loses its sub-folders and log files first.
    FolderCleanup::ClearFolder(stagedDir);
    // The folder's own files the host's copy lacks stay, as an unpacking
    // over the folder left them: linked, so nothing of them is read.
    for (const std::string &name :
         KeepOwnFiles ? FolderCleanup::Entries(folder_) : std::vector<std::string>()) {
        struct stat st;
        // Skipped are entries ClearFolder would remove, entries gone since listing, and names the
        // host's copy already has: the host's file wins.
        if (FolderCleanup::IsCleared(folderDir, name) ||
            ::lstat((folderDir + name).c_str(), &st) != 0 ||
            ::lstat((stagedDir + name).c_str(), &st) == 0)
            continue;
        // A hard link first; where linking fails, the bytes are copied whole.
        if (ClientFiles::linkEntry(folderDir + name, stagedDir + name) != 0 &&
            !copyWhole(folderDir + name, stagedDir + name, error_)) {
            // When copyWhole left no wording, errno from the failing step gives it.
            if (error_.empty())
                error_ = big5("無法保留 ") + folderDir + name + big5("：") + std::strerror(errno);
            return false;
        }
    }

    // With no folder to replace, one plain rename suffices, and nothing is left to remove.
    if (!FolderCleanup::IsRealFolder(folder_)) {
        if (renamed(staged_, folder_) != 0) {
            error_ = big5("無法還原至 ") + folder_ + big5("：") + std::strerror(errno);
            return false;
        }
        staged_.clear();
        return true;
    }
    // One step where the file system can: the two folders change places.
    if (renamed(staged_, folder_, RENAME_EXCHANGE) == 0)
        return true; // staged_ now names the old folder, removed at the end
    // EINVAL or ENOSYS means no exchange here, so the code falls back to two renames; any other
    // error leaves both folders where they were.
    if (errno != EINVAL && errno != ENOSYS) {
        error_ = big5("無法還原至 ") + folder_ + big5("：") + std::strerror(errno);
        return false;
    }
    // Between the next two renames the user folder exists only under this ".old-" name, which
    // TakeBackInterrupted and LeftBeside look for.
    std::string old = folder_ + ".old-XXXXXX";
    // mkdtemp reserves a unique name, and rename replaces that empty folder with folder_.
    if (!::mkdtemp(old.data()) || renamed(folder_, old) != 0) {
        error_ = big5("無法還原至 ") + folder_ + big5("：") + std::strerror(errno);
        ::rmdir(old.c_str());
        return false;
    }
    if (renamed(staged_, folder_) != 0) {
        error_ = big5("無法還原至 ") + folder_ + big5("：") + std::strerror(errno);
        // The folder goes back; if this fails too, it stays under its ".old-" name for
        // TakeBackInterrupted.
        renamed(old, folder_);
        return false;
    }
    staged_ = old;
    return true;
}

std::string ProfileRestore::LeftBeside(const std::string &Folder)
{
    const std::string folder = FolderCleanup::WithoutSlash(Folder);
    struct stat st;
    // Only when nothing at all stands at the path (lstat fails with ENOENT); a link or file there
    // leaves no gap to fill.
    if (folder.empty() || ::lstat(folder.c_str(), &st) == 0 || errno != ENOENT)
        return {};
    const size_t slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash);
    const std::string left = folder.substr(slash + 1) + ".old-";
    // The first ".old-" folder in Entries' sorted order is given.
    for (const std::string &name : FolderCleanup::Entries(parent))
        if (name.compare(0, left.size(), left) == 0 &&
            FolderCleanup::IsRealFolder(parent + "/" + name))
            return parent + "/" + name + "/";
    return {};
}

bool ProfileRestore::TakeBackInterrupted(const std::string &Folder)
{
    const std::string folder = FolderCleanup::WithoutSlash(Folder);
    struct stat st;
    if (folder.empty() || ::lstat(folder.c_str(), &st) == 0 || errno != ENOENT)
        return false;
    const size_t slash = folder.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : folder.substr(0, slash);
    const std::string left = folder.substr(slash + 1) + ".old-";
    // The first matching folder that renames into place wins; when its rename fails, the next one
    // is tried.
    for (const std::string &name : FolderCleanup::Entries(parent))
        if (name.compare(0, left.size(), left) == 0 &&
            FolderCleanup::IsRealFolder(parent + "/" + name) &&
            renamed(parent + "/" + name, folder) == 0)
            return true;
    return false;
}

std::string ProfileRestore::newAsideFolder(const std::string &Where, const char *whose)
{
    // The result is not checked: a failure shows when newFolder fails below.
    FolderCleanup::MakeFolder(Where);
    const std::string made =
        newFolder(FolderCleanup::WithoutSlash(Where) + "/UserProfile-" + whose);
    if (made.empty())
        error_ = big5("無法建立目錄於 ") + Where + big5("：") + std::strerror(errno);
    return made;
}

std::string ProfileRestore::newFolder(const std::string &Named)
{
    // For example "<Where>/UserProfile-host-<date>-<time>", then "-2" up to "-99" while the name
    // is taken: 99 tries at most.
    const std::string base = Named + "-" + Clock::yyyymmdd() + "-" + Clock::hhmmss();
    for (int n = 1; n < 100; ++n) {
        const std::string path = n == 1 ? base : base + "-" + std::to_string(n);
        if (::mkdir(path.c_str(), 0755) == 0)
            return path;
        // Any error other than a taken name stops the tries.
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::string ProfileRestore::SetStagedAside(const std::string &Where)
{
    error_.clear();
    if (staged_.empty()) {
        error_ = big5("沒有可另存的設定檔");
        return {};
    }
    const std::string aside = newAsideFolder(Where, "host");
    // The empty folder made for it is replaced by the staged copy whole.
    if (!aside.empty() && ::rmdir(aside.c_str()) == 0 && renamed(staged_, aside) == 0) {
        staged_.clear();
        return aside + "/";
    }
    error_ = big5("無法將設定檔另存至 ") + Where + big5("：") + std::strerror(errno);
    // Where the dealer's folder for files cannot take it, it stays beside
    // the user folder, under a name the next restore does not take for its
    // own leftover; it is not removed.
    const std::string beside = newFolder(folder_ + ".UserProfile-host");
    // If even that fails, the staged copy stays where it is and its own path is given.
    const std::string kept =
        !beside.empty() && ::rmdir(beside.c_str()) == 0 && renamed(staged_, beside) == 0
            ? beside + "/"
            : staged_ + "/";
    // Cleared in every case, so neither Done nor the destructor removes the copy that was set
    // aside.
    staged_.clear();
    return kept;
}

std::string ProfileRestore::SetFolderAside(const std::string &Where)
{
    error_.clear();
    std::vector<std::string> names;
    // An unreadable folder makes no aside folder.
    if (!ArchiveFiles::FolderFiles(folder_, names)) {
        error_ = big5("無法讀取目錄 ") + folder_;
        return {};
    }
    const std::string aside = newAsideFolder(Where, "local");
    if (aside.empty())
        return {};
    for (const std::string &name : names)
        if (!copyWhole(folder_ + "/" + name, aside + "/" + name, error_)) {
            removeTree(aside);
            return {};
        }
    return aside + "/";
}

} // namespace korz
