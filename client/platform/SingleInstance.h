#pragma once
// One running instance per user: a lock file held for the whole run, and a
// local socket over which a later instance asks the running one to come to
// the front. Both are named after a per-user folder and an instance title.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLockFile;
class QLocalServer;

namespace korz
{

class SingleInstance : public QObject
{
    Q_OBJECT
  public:
    // dir: the per-user folder that holds the lock (ending with "/").
    SingleInstance(const std::string &dir, const QString &title, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock and listens for later
    // instances. False when another instance holds it: that one has then been
    // asked to come to the front.
    bool claim();
    bool claimed() const { return server_ != nullptr; }
    const QString &lockPath() const { return lockPath_; }

    // Runs on the user-interface thread when a later instance asks.
    std::function<void()> onBringToFront;

  private:
    void acceptRequest();
    bool tellRunningInstance();

    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace korz
