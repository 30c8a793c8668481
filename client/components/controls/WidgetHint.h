#pragma once
// The hint of a caption-bar button: waits the application's hint pause, shows
// the text below the mouse, and hides it again after the hide pause.
#include <QObject>
#include <QPoint>
#include <QString>

class QLabel;
class QTimer;

namespace korz
{

class TWidgetHint : public QObject
{
    Q_OBJECT
  public:
    enum class State { Idle, Waiting, Shown, Expired };

    explicit TWidgetHint(QObject *parent = nullptr);
    ~TWidgetHint() override;

    // The class library's defaults, in milliseconds.
    static constexpr int kHintPause = 500;
    static constexpr int kHintHidePause = 2500;

    State state() const { return fState; }
    bool idle() const { return fState == State::Idle; }

    // Starts waiting towards showing text at the mouse's screen position.
    void start(const QString &text, const QPoint &mousePos);
    // Disables the timer, hides a shown hint, back to idle.
    void stop();
    // The timer's handler: shows the waiting hint, or hides the shown one.
    void timerTick();

    QTimer *timer() const { return fTimer; }
    // The hint window while it exists (tests read its text and place).
    QLabel *window() const { return fWindow; }

  private:
    int cursorDrop() const;

    QTimer *fTimer;
    QLabel *fWindow = nullptr;
    QString fText;
    QPoint fMousePos;
    State fState = State::Idle;
};

} // namespace korz
