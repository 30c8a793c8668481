#include "core/session/MainDownloads.h"

#include "core/session/FileRequests.h"
#include "core/text/HostRecord.h"

namespace korz
{

bool MainDownloads::Fetch(const std::string &FileCode, const std::string &LocalPath)
{
    const auto it = files_.find(FileCode);
    if (it != files_.end()) {
        // A name the request would refuse is refused (and logged) now, never
        // folded into a fetch that cannot be asked for when its turn comes.
        if (!PlainFileName(LocalPath.substr(LocalPath.find_last_of('/') + 1)))
            return RequestDownload(HostRecord::MainWindowKey, FileCode, LocalPath, " ");
        it->second.NextPath = LocalPath;
        return true;
    }
    if (!RequestDownload(HostRecord::MainWindowKey, FileCode, LocalPath, " "))
        return false;
    files_[FileCode].Path = LocalPath;
    return true;
}

void MainDownloads::Ended(const std::string &FileCode)
{
    const auto it = files_.find(FileCode);
    if (it == files_.end())
        return;
    const std::string next = it->second.NextPath;
    files_.erase(it);
    if (!next.empty())
        Fetch(FileCode, next);
}

void MainDownloads::Forget()
{
    files_.clear();
}

bool MainDownloads::Pending(const std::string &FileCode) const
{
    const auto it = files_.find(FileCode);
    return it != files_.end() && !it->second.NextPath.empty();
}

} // namespace korz
