/*
 * Runs file transfers on a worker thread. Connect opens a connection through Connector
 * (libraryFileConnector unless replaced) and starts a TFixFileThread on it. The Add and Queue
 * calls hand request lines to that thread, and its notifications are queued onto the event loop,
 * where deliverResult passes one result to OnFileTransferAck. Disconnect drops any pending
 * requests, stops the thread and ends the connection. Requests are taken only between Connect and
 * Disconnect.
 */
#include "TFIXFILE.h"

#include "FileTransferProtocol.h"
#include "LibraryFileConnection.h"
#include "TFixFileThread.h"
#include "platform/AppLog.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace korz
{

TFIXFILE::TFIXFILE(QObject *owner) : QObject(owner), Connector(libraryFileConnector) {}

TFIXFILE::~TFIXFILE()
{
    // The notifier is cleared before the stop, so a thread still finishing raises no results into
    // a component being destroyed.
    if (thread_) {
        thread_->setNotify(nullptr);
        thread_->stopWithin(StopWaitMs);
    }
}

int TFIXFILE::Connect()
{
    // An existing thread means this component is already connected; the call succeeds without
    // opening a second connection.
    if (thread_)
        return 0;
    FileConnectSettings s;
    // Every text setting is cut to at most 100 characters before it is handed on.
    s.SenderID = SenderID.substr(0, 100);
    s.TargetID = TargetID.substr(0, 100);
    s.BasePath = BasePath.substr(0, 100);
    s.Host = Host.substr(0, 100);
    s.Profile = Profile.substr(0, 100);
    s.Port = Port;
    s.Heartbeat = Heartbeat;
    std::shared_ptr<FileConnection> connection;
    // A connector that throws is treated like one that returns null, and Connect returns 1.
    try {
        if (Connector)
            connection = Connector(s);
    } catch (const std::exception &) {
        connection.reset();
    }
    if (!connection)
        return 1;
    connection_ = connection;
    // Results are raised from the event loop; the guard drops those that
    // arrive after this component is gone.
    QPointer<TFIXFILE> self(this);
    // The callback runs on the transfer thread. Each call posts one deliverResult, and each
    // deliverResult pops at most one result, so one notification is needed per result.
    thread_ = std::make_shared<TFixFileThread>(connection, SystemID, [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->deliverResult();
            },
            Qt::QueuedConnection);
    });
    thread_->start();
    return 0;
}

int TFIXFILE::Disconnect()
{
    if (!connection_)
        return -1;
    // Both members are moved out first, so a later Connect starts afresh and deliverResult finds
    // no thread.
    std::shared_ptr<TFixFileThread> thread = std::move(thread_);
    std::shared_ptr<FileConnection> connection = std::move(connection_);
    // Requests never carry over into another login: they would act for
    // whoever logs in next.
    for (const std::string &line : thread->takeRequests()) {
        FileRequest r;
        parseFileRequest(line, r);
        appLog("File transfer dropped at disconnect: form " + r.FormID + " file " + r.FileCode);
    }
    // If the thread has not stopped within StopWaitMs, the method goes on anyway, and the
    // disconnect below ends the read the thread is waiting in.
    if (!thread->stopWithin(StopWaitMs)) {
        // The thread waits in a read of a server that stopped answering:
        // ending its connection from here ends the read, and the thread
        // ends with it.
        appLog("File channel: transfer thread still waiting for the server; its connection "
               "is ended",
               2);
    }
    // Returns 0 only when the library's release reports 0.
    return connection->disconnect() == 0 ? 0 : -1;
}

int TFIXFILE::addRequest(const std::string &line)
{
    // Before Connect or after Disconnect, the request is not kept and 1 is returned.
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
    // The Queue variants discard the return code, so a refusal is silent.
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
    // A notification that arrives after Disconnect, or with no result waiting, does nothing.
    if (!thread_ || !thread_->popResult(line))
        return;
    const FileResult r = parseFileResult(line);
    // The result has already been popped, so it is lost when no handler is set.
    if (!OnFileTransferAck)
        return;
    try {
        OnFileTransferAck(r.FormID, r.FileCode, r.Status, r.Description);
    } catch (const std::exception &e) {
        // Handler exceptions are logged at level 1 and kept from escaping into the event loop.
        appLog(std::string("File transfer result handler failed: ") + e.what(), 1);
    } catch (...) {
        appLog("File transfer result handler failed", 1);
    }
}

} // namespace korz
