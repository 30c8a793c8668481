#pragma once
// What the query window tests share: a stand-in main window that keeps every
// WM_CHILDREQUEST, a file channel that keeps every transfer asked for, and
// the client's environment (folders, error texts, dealer list) in a fresh
// folder.
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/WindowHandles.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace korztest
{

class QueryMain : public korz::MessageReceiver
{
  public:
    QueryMain()
    {
        korz::DeskFrame::setMainWindow([this] { return Handle(); });
    }
    ~QueryMain() override { korz::DeskFrame::setMainWindow({}); }
    std::intptr_t handleMessage(const korz::WindowMessage &m) override
    {
        if (m.msg == korz::WM_CHILDREQUEST && m.wParam == 240)
            records.push_back(m.text);
        else if (m.msg == korz::WM_CHILDREQUEST)
            notices.push_back(std::to_string(m.wParam) + ":" + m.text);
        return 0;
    }
    std::vector<std::string> records;
    std::vector<std::string> notices;
};

struct Download {
    std::string FormID, FileCode, LocalPath;
    char TypeCh;
};

class QueryFiles : public korz::FileTransferQueue
{
  public:
    QueryFiles() { old_ = korz::setFileTransferQueue(this); }
    ~QueryFiles() override { korz::setFileTransferQueue(old_); }
    void QueueDownload(const std::string &FormID, const std::string &FileCode,
                       const std::string &LocalPath, char TypeCh) override
    {
        downloads.push_back({FormID, FileCode, LocalPath, TypeCh});
    }
    void QueueUpload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath) override
    {
        uploads.push_back({FormID, FileCode, LocalPath, ' '});
    }
    std::vector<Download> downloads;
    std::vector<Download> uploads;

  private:
    korz::FileTransferQueue *old_ = nullptr;
};

// plixAP in a fresh base folder, the error texts the windows look up.
class QueryEnvironment
{
  public:
    QueryEnvironment()
    {
        const std::string root = dir.path().toStdString() + "/";
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<korz::TplixAP>(folders);
        ap->ErrMsgList = {"0003=" + korz::big5("查無資料"),
                          "01220002=" + korz::big5("查詢條件錯誤，查無資料")};
        ap->TimeOut = "30";
        korz::plixAP = ap.get();
    }
    ~QueryEnvironment() { korz::plixAP = nullptr; }

    // Writes bytes into the download folder (or another folder of the base).
    void writeDownload(const std::string &name, const std::string &bytes) const
    {
        write(ap->GetDownLoadDir() + name, bytes);
    }
    static void write(const std::string &path, const std::string &bytes)
    {
        QFile f(QString::fromStdString(path));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes.data(), qint64(bytes.size()));
    }

    QTemporaryDir dir;
    korz::AppFolders folders;
    std::unique_ptr<korz::TplixAP> ap;
};

// A window's frame, registered under a key.
struct QueryWindow : korz::MessageReceiver {
    explicit QueryWindow(int tag) : frame(spec(tag), Handle()) { frame.Register(); }
    std::intptr_t handleMessage(const korz::WindowMessage &) override { return 0; }
    static korz::FrameSpec spec(int tag)
    {
        korz::FrameSpec s;
        s.tag = tag;
        return s;
    }
    korz::DeskFrame frame;
};

} // namespace korztest
