/*
 * Runs the file channel. Connect checks the settings and opens a connection, and Attach wraps that
 * connection in a RenewableFileConnection served by a TFixFileThread. Requests are formatted into
 * lines and queued on the thread. Each result the thread produces is posted to the event loop,
 * popped one per post in deliverResult and passed to OnFileTransferAck. Disconnect drops the
 * queued requests, stops the thread within StopWaitMs and disconnects the connection, while the
 * destructor only stops the thread after cutting off its notification.
 */
#include "core/session/TFIXFILE.h"

#include "core/session/FileTransferProtocol.h"
#include "core/session/LibraryFileConnection.h"
#include "core/session/LibrarySettingLimit.h"
#include "core/session/RenewableFileConnection.h"
#include "core/session/TFixFileThread.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace korz
{

TFIXFILE::TFIXFILE(QObject *owner) : QObject(owner), Connector(libraryFileConnector) {}

TFIXFILE::~TFIXFILE()
{
    if (thread_) {
        // Notification is cut first, so no post arrives for a component that is being destroyed.
        thread_->setNotify(nullptr);
        thread_->stopWithin(StopWaitMs);
    }
}

FileConnectSettings TFIXFILE::ConnectSettings() const
{
    FileConnectSettings s;
    s.SenderID = SenderID;
    s.TargetID = TargetID;
    s.BasePath = BasePath;
    s.Host = Host;
    s.Profile = Profile;
    s.Port = Port;
    s.Heartbeat = Heartbeat;
    return s;
}

std::shared_ptr<FileConnection> TFIXFILE::Open(const FileConnector &connector,
                                               const FileConnectSettings &settings)
{
    try {
        // An empty connector and one that throws both yield null, which Attach turns into 1.
        if (connector)
            return connector(settings);
    } catch (const std::exception &) {
    }
    return nullptr;
}

bool TFIXFILE::CheckSettings()
{
    Description_ = overlongSettingText({{"SenderID", SenderID},
                                        {"TargetID", TargetID},
                                        {"BasePath", BasePath},
                                        {"Host", Host},
                                        {"Profile", Profile}});
    // A pass clears Description_ too, since the empty text is stored.
    return Description_.empty();
}

int TFIXFILE::Connect()
{
    if (thread_)
        return 0;
    if (!CheckSettings())
        return 1;
    return Attach(Open(Connector, ConnectSettings()));
}

int TFIXFILE::Attach(std::shared_ptr<FileConnection> connection)
{
    if (thread_) {
        // A channel that is already up keeps its own connection; the surplus one is released so
        // that it does not stay open.
        if (connection)
            connection->disconnect();
        return 0;
    }
    if (!connection)
        return 1;
    // A failed transfer may leave answers of its own on the connection: the
    // thread then changes it for a fresh one with the same settings.
    auto renewable = std::make_shared<RenewableFileConnection>(
        connection,
        [connector = Connector, s = ConnectSettings()]() -> std::shared_ptr<FileConnection> {
            return connector ? connector(s) : nullptr;
        });
    connection_ = renewable;
    // Results are raised from the event loop; the guard drops those that
    // arrive after this component is gone.
    QPointer<TFIXFILE> self(this);
    // The thread's notify only queues a call onto this object's thread, and deliverResult runs
    // there.
    thread_ = std::make_shared<TFixFileThread>(renewable, SystemID, [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->deliverResult();
            },
            Qt::QueuedConnection);
    });
    thread_->setRenew([renewable] { return renewable->renew(); });
    thread_->start();
    return 0;
}

int TFIXFILE::Disconnect()
{
    if (!connection_)
        return -1;
    // Both members are emptied first, so Connected turns false and addRequest answers 1 from here
    // on.
    std::shared_ptr<TFixFileThread> thread = std::move(thread_);
    std::shared_ptr<FileConnection> connection = std::move(connection_);
    // Requests never carry over into another login: they would act for
    // whoever logs in next.
    for (const std::string &line : thread->takeRequests()) {
        FileRequest r;
        parseFileRequest(line, r);
        appLog(big5("斷線時捨棄檔案傳輸：表單 ") + r.FormID + big5(" 檔案 ") + r.FileCode);
    }
    if (!thread->stopWithin(StopWaitMs)) {
        // The thread waits in a read of a server that stopped answering:
        // ending its connection from here ends the read, and the thread
        // ends with it.
        appLog(big5("檔案通道：傳輸執行緒仍在等候主機回應，結束其連線"), 2);
    }
    // Only a library answer of 0 maps to 0; any other answer gives -1.
    return connection->disconnect() == 0 ? 0 : -1;
}

int TFIXFILE::addRequest(const std::string &line)
{
    if (!thread_)
        return 1;
    thread_->addRequest(line);
    return 0;
}

int TFIXFILE::AddDownload(const std::string &FormID, const std::string &FileCode,
                          const std::string &LocalPath, char TypeCh)
{
    return addRequest(makeDownloadRequest(FormID, FileCode, LocalPath, TypeCh));
}

int TFIXFILE::AddUpload(const std::string &FormID, const std::string &FileCode,
                        const std::string &LocalPath)
{
    return addRequest(makeUploadRequest(FormID, FileCode, LocalPath));
}

void TFIXFILE::QueueDownload(const std::string &FormID, const std::string &FileCode,
                             const std::string &LocalPath, char TypeCh)
{
    AddDownload(FormID, FileCode, LocalPath, TypeCh);
}

void TFIXFILE::QueueUpload(const std::string &FormID, const std::string &FileCode,
                           const std::string &LocalPath)
{
    AddUpload(FormID, FileCode, LocalPath);
}

void TFIXFILE::deliverResult()
{
    std::string line;
    // Each post pops at most one result, so results reach the handler in the order the thread
    // produced them.
    if (!thread_ || !thread_->popResult(line))
        return;
    const FileResult r = parseFileResult(line);
    // Without a handler the result is still popped and then discarded.
    if (!OnFileTransferAck)
        return;
    guarded(big5("檔案傳輸結果的處理失敗"),
            [&] { OnFileTransferAck(r.FormID, r.FileCode, r.Status, r.Description); });
}

} // namespace korz
