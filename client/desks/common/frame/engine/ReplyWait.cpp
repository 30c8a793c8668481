/*
 * Two waits built on the platform Timer. Both the timer and tests call tick(), and a running flag
 * makes a tick after stop() do nothing.
 */
#include "desks/common/frame/engine/ReplyWait.h"

namespace korz
{

OneShotWait::OneShotWait(int intervalMs)
{
    timer_.setEnabled(false);
    timer_.setInterval(intervalMs);
    timer_.setOnTimer([this] { tick(); });
}

void OneShotWait::start()
{
    // Only an interval above 0 runs; with 0 or less the wait stays stopped.
    running_ = timer_.Interval() > 0;
    timer_.setEnabled(false);
    timer_.setEnabled(running_);
}

void OneShotWait::stop()
{
    running_ = false;
    timer_.setEnabled(false);
}

void OneShotWait::tick()
{
    if (!running_)
        return;
    stop();
    if (onExpired_)
        onExpired_();
}

TickWait::TickWait()
{
    timer_.setEnabled(false);
    timer_.setInterval(1000);
    timer_.setOnTimer([this] { tick(); });
}

void TickWait::start(int limit)
{
    count_ = 0;
    limit_ = limit;
    running_ = true;
    timer_.setEnabled(false);
    timer_.setEnabled(true);
}

void TickWait::stop()
{
    running_ = false;
    timer_.setEnabled(false);
}

void TickWait::tick()
{
    if (!running_)
        return;
    ++count_;
    if (onTick_)
        onTick_(count_);
    // running_ is checked again because onTick may stop the wait; with limit 3 the third tick
    // expires.
    if (running_ && count_ >= limit_) {
        stop();
        if (onExpired_)
            onExpired_();
    }
}

} // namespace korz
