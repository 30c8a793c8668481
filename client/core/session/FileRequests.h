#pragma once
// How windows ask the file channel for a transfer.
#include <string>

namespace korz
{

// The file channel's request queue. The file session component implements it:
// a request is queued and the call returns at once; while no transfer thread
// runs, the request is dropped without a word.
class FileTransferQueue
{
  public:
    virtual ~FileTransferQueue() = default;
    // FormID is 8 bytes; TypeCh " " for ordinary files, a weekday digit for
    // files kept per weekday.
    virtual void QueueDownload(const std::string &FormID, const std::string &FileCode,
                               const std::string &LocalPath, char TypeCh) = 0;
    virtual void QueueUpload(const std::string &FormID, const std::string &FileCode,
                             const std::string &LocalPath) = 0;
};

// Installs the queue (nullptr: requests are dropped); returns the old one.
FileTransferQueue *setFileTransferQueue(FileTransferQueue *queue);

// A file name of letters, digits, "_", "-" and "." without "..".
bool PlainFileName(const std::string &Name);
// A file code from a record may name a local file only when it is three
// letters or digits.
bool SafeFileCode(const std::string &Code);
// FormID is padded on the left with "0" to 8; only the first byte of TypeCh
// counts (a blank when TypeCh is empty). Dropped without a word when no queue
// is installed. A local path whose file part is not a plain name is refused
// (false, a level-1 log line): the caller reports a failed transfer.
bool RequestDownload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath, const std::string &TypeCh);
void RequestUpload(const std::string &FormID, const std::string &FileCode,
                   const std::string &LocalPath);

} // namespace korz
