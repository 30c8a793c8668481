/*
 * Plays one file at a time through an external player process whose output goes to the null
 * device. play() first stops any running player and disconnects it, so its end reports nothing.
 * The ended lambda compares process_ with its own process, so only the current player clears the
 * state and, on failure, runs onFailed.
 */
#include "platform/SoundPlayer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace korz
{

SoundPlayer::SoundPlayer(QObject *parent)
    : QObject(parent), program_(QStringLiteral("aplay")), arguments_{QStringLiteral("-q")}
{
}

SoundPlayer::~SoundPlayer()
{
    stop();
}

void SoundPlayer::setPlayer(const QString &program, const QStringList &arguments)
{
    program_ = program;
    arguments_ = arguments;
}

void SoundPlayer::stop()
{
    if (!process_)
        return;
    QProcess *p = process_;
    process_ = nullptr;
    p->disconnect(this); // a stopped sound is no failure
    p->kill();
    p->waitForFinished(1000);
    p->deleteLater();
}

void SoundPlayer::play(const QString &file, std::function<void()> onFailed)
{
    stop();
    // A relative program name is looked up in PATH; an empty result means no player was found,
    // which fails just like a missing file.
    const QString player =
        QFileInfo(program_).isAbsolute() ? program_ : QStandardPaths::findExecutable(program_);
    if (file.isEmpty() || !QFileInfo(file).isFile() || player.isEmpty()) {
        if (onFailed)
            onFailed();
        return;
    }
    auto *p = new QProcess(this);
    // A player's complaints (no sound device) are no news to the dealer.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    process_ = p;
    auto ended = [this, p, onFailed](bool ok) {
        // Both errorOccurred and finished may fire for one process; the first clears process_, so
        // the second returns here.
        if (process_ != p)
            return;
        process_ = nullptr;
        p->deleteLater();
        if (!ok && onFailed)
            onFailed();
    };
    connect(p, &QProcess::errorOccurred, this, [p, ended](QProcess::ProcessError e) {
        // A player that ran and crashed also ends with finished().
        if (e == QProcess::FailedToStart || p->state() == QProcess::NotRunning)
            ended(false);
    });
    connect(p, &QProcess::finished, this, [ended](int code, QProcess::ExitStatus status) {
        ended(status == QProcess::NormalExit && code == 0);
    });
    p->start(player, arguments_ + QStringList{file});
}

} // namespace korz
