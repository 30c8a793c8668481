#pragma once
// The client's file channel to the exchange's file server: a queue of
// transfer requests served one at a time by the transfer thread, each result
// raised on the user-interface thread.
#include "core/session/FileConnection.h"
#include "core/session/FileRequests.h"
#include "core/text/HostRecord.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace korz
{

class TFixFileThread;

using TFIXFILEACK = std::function<void(const std::string &FormID, const std::string &FileCode,
                                       const std::string &Status, const std::string &Description)>;

class TFIXFILE : public QObject, public FileTransferQueue
{
    Q_OBJECT
  public:
    explicit TFIXFILE(QObject *owner = nullptr);
    ~TFIXFILE() override;

    TFIXFILEACK OnFileTransferAck;
    std::string SenderID = "SenderID";
    std::string TargetID = "FileSvr";
    std::string Host = "127.0.0.1";
    int Port = 11288;
    int Heartbeat = 6;
    std::string Profile = "Razarav.ini";
    std::string BasePath = "FixFileLog";
    std::string SystemID = HostRecord::SystemID;

    // How the channel is opened (default: through the library; empty: Connect
    // answers 1).
    FileConnector Connector;
    // How long Disconnect waits for a transfer thread stuck in a read.
    int StopWaitMs = 2000;

    int Connect();
    // Why the last Connect refused a setting; empty otherwise.
    const std::string &Description() const { return Description_; }
    // Refuses a text setting longer than the library takes (it would cut it):
    // false with a Description that names it.
    bool CheckSettings();
    // Connect in two halves, for a caller that opens the channel on another
    // thread: the settings Connect opens with, the open itself (any thread;
    // null when it failed), and taking over what it gave (this thread;
    // Connect's result; a channel that is up already keeps its connection).
    FileConnectSettings ConnectSettings() const;
    static std::shared_ptr<FileConnection> Open(const FileConnector &connector,
                                                const FileConnectSettings &settings);
    int Attach(std::shared_ptr<FileConnection> connection);
    int Disconnect();
    bool Connected() const { return thread_ != nullptr; }
    int AddDownload(const std::string &FormID, const std::string &FileCode,
                    const std::string &LocalPath, char TypeCh);
    int AddUpload(const std::string &FormID, const std::string &FileCode,
                  const std::string &LocalPath);

    void QueueDownload(const std::string &FormID, const std::string &FileCode,
                       const std::string &LocalPath, char TypeCh) override;
    void QueueUpload(const std::string &FormID, const std::string &FileCode,
                     const std::string &LocalPath) override;

  private:
    void deliverResult();
    int addRequest(const std::string &line);

    std::string Description_;
    std::shared_ptr<FileConnection> connection_;
    std::shared_ptr<TFixFileThread> thread_;
};

} // namespace korz
