/*
 * Wraps a QTimer so that it runs only while enabled, with an interval above 0 and a handler set.
 * Every setter recomputes this through update(). Timeouts and trigger() both end in tick(), which
 * runs a copy of the handler through guarded.
 */
#include "platform/Timer.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"

namespace korz
{

Timer::Timer(QObject *parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int ms)
{
    if (ms == interval_)
        return;
    interval_ = ms;
    update();
}

void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    update();
}

void Timer::setOnTimer(std::function<void()> handler)
{
    onTimer_ = std::move(handler);
    update();
}

bool Timer::trigger()
{
    if (!isRunning())
        return false;
    tick();
    return true;
}

void Timer::update()
{
    // Stopping first makes every setter call restart the period, so a changed interval counts a
    // full period from now.
    timer_.stop();
    if (enabled_ && interval_ > 0 && onTimer_)
        timer_.start(interval_);
}

void Timer::tick()
{
    // A copy: the handler may free this timer's owner.
    auto handler = onTimer_;
    if (handler)
        guarded(big5("計時器的處理失敗"), handler);
}

} // namespace korz
