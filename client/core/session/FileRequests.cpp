#include "core/session/FileRequests.h"

#include "core/text/HostRecord.h"

#include <utility>

namespace korz
{
namespace
{
FileTransferQueue *g_queue = nullptr;
} // namespace

bool ProfileChanged = false;

FileTransferQueue *setFileTransferQueue(FileTransferQueue *queue)
{
    return std::exchange(g_queue, queue);
}

void RequestDownload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath, const std::string &TypeCh)
{
    if (g_queue)
        g_queue->QueueDownload(HostRecord::FormIDOf(FormID), FileCode, LocalPath,
                               TypeCh.empty() ? ' ' : TypeCh[0]);
}

void RequestUpload(const std::string &FormID, const std::string &FileCode,
                   const std::string &LocalPath)
{
    if (g_queue)
        g_queue->QueueUpload(HostRecord::FormIDOf(FormID), FileCode, LocalPath);
}

bool MarkProfileChanged()
{
    ProfileChanged = true;
    return true;
}

} // namespace korz
