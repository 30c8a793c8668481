/*
 * Keeps one process-wide queue pointer through which windows' transfer requests pass, and checks
 * names before a download is queued. setFileTransferQueue swaps the pointer, and each request
 * reads it when called, so a request made while it is null is dropped.
 */
#include "core/session/FileRequests.h"

#include "core/text/HostRecord.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <utility>

namespace korz
{
namespace
{
FileTransferQueue *g_queue = nullptr;
} // namespace

FileTransferQueue *setFileTransferQueue(FileTransferQueue *queue)
{
    // Returns the previous queue so a caller can put it back later.
    return std::exchange(g_queue, queue);
}

bool PlainFileName(const std::string &Name)
{
    // Any name containing two dots together is refused, for example "a..b", not only "..".
    if (Name.empty() || Name == "." || Name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : Name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

bool SafeFileCode(const std::string &Code)
{
    if (Code.size() != 3)
        return false;
    for (unsigned char c : Code)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

bool RequestDownload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath, const std::string &TypeCh)
{
    // The folder is the client's own; the file part may come from a record.
    const size_t slash = LocalPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? LocalPath : LocalPath.substr(slash + 1);
    if (!PlainFileName(name)) {
        appLog(big5("下傳檔名不正確，不予下載[") + FileCode + "] " + LocalPath, 1);
        return false;
    }
    // True is returned even when no queue is installed and the request is dropped.
    if (g_queue)
        g_queue->QueueDownload(HostRecord::FormIDOf(FormID), FileCode, LocalPath,
                               TypeCh.empty() ? ' ' : TypeCh[0]);
    return true;
}

void RequestUpload(const std::string &FormID, const std::string &FileCode,
                   const std::string &LocalPath)
{
    if (g_queue)
        g_queue->QueueUpload(HostRecord::FormIDOf(FormID), FileCode, LocalPath);
}

} // namespace korz
