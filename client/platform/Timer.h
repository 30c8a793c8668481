#pragma once
// A timer with the class library's rules: it runs only while it is enabled, its
// interval is above 0 and it has a handler; changing the interval or enabling it
// starts the period anew. Tests drive it with trigger() instead of waiting.
#include <QObject>
#include <QTimer>
#include <functional>

namespace korz
{

class Timer : public QObject
{
    Q_OBJECT
  public:
    explicit Timer(QObject *parent = nullptr);

    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    void setOnTimer(std::function<void()> handler);

    // True while a tick is due: enabled, interval above 0, handler set.
    bool isRunning() const { return timer_.isActive(); }

    // One tick, as if the period had passed: the handler runs when the timer
    // would run. Returns whether it ran.
    bool trigger();

  private:
    void update();
    void tick();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> onTimer_;
};

} // namespace korz
