#pragma once
// Keeps the downloads a desk window asks the file channel for, and writes
// the files it then reads into the download folder.
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"

#include <fstream>
#include <string>
#include <vector>

namespace korztest
{

class DeskDownloads : public korz::FileTransferQueue
{
  public:
    struct Download {
        std::string FormID, FileCode, LocalPath;
        char TypeCh;
    };
    DeskDownloads() { old_ = korz::setFileTransferQueue(this); }
    ~DeskDownloads() override { korz::setFileTransferQueue(old_); }
    void QueueDownload(const std::string &FormID, const std::string &FileCode,
                       const std::string &LocalPath, char TypeCh) override
    {
        downloads.push_back({FormID, FileCode, LocalPath, TypeCh});
    }
    void QueueUpload(const std::string &, const std::string &, const std::string &) override {}

    // The file as the channel would leave it in the download folder.
    static void write(const std::string &code, const std::string &bytes)
    {
        std::ofstream(korz::plixAP->GetDownLoadDir() + code, std::ios::binary) << bytes;
    }

    std::vector<Download> downloads;

  private:
    korz::FileTransferQueue *old_ = nullptr;
};

} // namespace korztest
