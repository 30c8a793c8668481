#pragma once
// Sounds: a sound file is played once, in the background, by a player
// program (aplay, of alsa-utils, unless another is set). When it cannot be
// played (no file, no player, the player does not start or ends with an
// error) the caller's fallback runs instead, on the user-interface thread,
// never an error. A new sound stops one that is still playing.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace korz
{

class SoundPlayer : public QObject
{
    Q_OBJECT
  public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // The player (a name looked up in PATH, or a path) and the arguments
    // that come before the file's name.
    void setPlayer(const QString &program, const QStringList &arguments);
    void play(const QString &file, std::function<void()> onFailed);
    bool playing() const { return process_ != nullptr; }

  private:
    void stop();

    QString program_;
    QStringList arguments_;
    QProcess *process_ = nullptr;
};

} // namespace korz
