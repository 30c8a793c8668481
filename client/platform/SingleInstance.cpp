/*
 * Keeps one process per folder and title. A QLockFile held for the whole run decides which process
 * owns the instance, and a QLocalServer in that process takes "front" requests from later starts.
 * The lock and the socket are named from one hash, so a later process with the same folder and
 * title finds the lock busy and knows where to write. Requests are received only after claim()
 * succeeds.
 */
#include "platform/SingleInstance.h"

#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace korz
{
namespace
{
const char kRequest[] = "front\n";
constexpr int kWaitMs = 1000;
} // namespace

SingleInstance::SingleInstance(const std::string &dir, const QString &title, QObject *parent)
    : QObject(parent)
{
    const QString folder = QString::fromStdString(dir);
    QDir().mkpath(folder);
    // The first 16 hex digits of the SHA-1 of folder plus title, so two titles in one folder get
    // different lock and socket names.
    const QByteArray key =
        QCryptographicHash::hash((folder + title).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    lockPath_ =
        folder + QStringLiteral("instance-") + QString::fromLatin1(key) + QStringLiteral(".lock");
    serverName_ = QStringLiteral("korzclient-") + QString::fromLatin1(key);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

bool SingleInstance::claim()
{
    if (server_)
        return true;
    // Qt's lock file reads what it finds at its name: a FIFO there would hold
    // the start for good.
    std::string why;
    if (!ClientFiles::clearForItsWriter(ClientFiles::Written::InstanceLock,
                                        QFile::encodeName(lockPath_).toStdString(), &why))
        appLog(why, 1);
    auto lock = std::make_unique<QLockFile>(lockPath_);
    lock->setStaleLockTime(0); // held for the whole run; a dead owner's lock is stale
    // A timeout of 0 makes the attempt return at once; a refusal means another process holds the
    // lock, and that process is then asked to come forward.
    if (!lock->tryLock(0)) {
        if (!tellRunningInstance())
            appLog(big5("另一個執行中的程式持有鎖定，但沒有回應"), 1);
        return false;
    }
    // The lock is kept only after it is taken; server_ then marks the claim, so any later claim()
    // returns true at once.
    lock_ = std::move(lock);
    server_ = new QLocalServer(this);
    // A socket left behind by an instance that died is in the way.
    QLocalServer::removeServer(serverName_);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen is only logged and still counts as claimed: the lock, not the socket,
    // decides ownership.
    if (!server_->listen(serverName_))
        appLog(big5("無法開啟程式的通訊端：") + toBig5(server_->errorString()), 1);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptRequest);
    return true;
}

void SingleInstance::acceptRequest()
{
    while (QLocalSocket *s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            if (!s->canReadLine())
                return;
            // The read is bounded, and only an exact "front\n" line runs the callback; any other
            // line just ends the connection.
            const QByteArray line = s->readLine(64);
            s->disconnectFromServer();
            if (line == kRequest && onBringToFront)
                onBringToFront();
        });
    }
}

bool SingleInstance::tellRunningInstance()
{
    QLocalSocket s;
    s.connectToServer(serverName_);
    if (!s.waitForConnected(kWaitMs))
        return false;
    s.write(kRequest);
    const bool written = s.waitForBytesWritten(kWaitMs);
    s.disconnectFromServer();
    return written;
}

} // namespace korz
