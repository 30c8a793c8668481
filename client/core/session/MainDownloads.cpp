/*
 * Tracks, per local path, the one main-window download under way and whether another is folded
 * behind it. Fetch either asks for the file or folds into the fetch under way, Ended retires the
 * oldest fetch of a code and re-enters Fetch for the folded one, and Forget drops all tracking.
 */
#include "core/session/MainDownloads.h"

#include "core/session/FileRequests.h"
#include "core/text/HostRecord.h"

namespace korz
{

bool MainDownloads::Fetch(const std::string &FileCode, const std::string &LocalPath)
{
    const auto it = files_.find(LocalPath);
    if (it != files_.end()) {
        // A name the request would refuse is refused (and logged) now, never
        // folded into a fetch that cannot be asked for when its turn comes.
        if (!PlainFileName(LocalPath.substr(LocalPath.find_last_of('/') + 1)))
            return RequestDownload(HostRecord::MainWindowKey, FileCode, LocalPath, " ");
        // Any number of folds collapse into this one flag, and only the latest code is kept.
        it->second.Next = true;
        it->second.NextCode = FileCode;
        return true;
    }
    if (!RequestDownload(HostRecord::MainWindowKey, FileCode, LocalPath, " "))
        return false;
    Fetching &f = files_[LocalPath];
    f.Code = FileCode;
    // Turn numbers let Ended pick the earliest fetch when two paths wait on the same code: with
    // Asked 3 and Asked 5, the fetch with 3 ends first.
    f.Asked = ++asked_;
    return true;
}

void MainDownloads::Ended(const std::string &FileCode)
{
    auto oldest = files_.end();
    for (auto it = files_.begin(); it != files_.end(); ++it)
        if (it->second.Code == FileCode &&
            (oldest == files_.end() || it->second.Asked < oldest->second.Asked))
            oldest = it;
    if (oldest == files_.end())
        return;
    const std::string path = oldest->first;
    const Fetching ended = oldest->second;
    files_.erase(oldest);
    if (ended.Next)
        Fetch(ended.NextCode, path);
}

void MainDownloads::Forget()
{
    files_.clear();
}

bool MainDownloads::Pending(const std::string &LocalPath) const
{
    const auto it = files_.find(LocalPath);
    return it != files_.end() && it->second.Next;
}

} // namespace korz
