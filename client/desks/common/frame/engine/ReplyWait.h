#pragma once
// The two ways a desk window waits for a reply: a one-shot interval (the
// quote windows' 30 seconds, the market boards') and a 1-second tick counter
// whose limit ends the wait (the confirmation dialogs, the query windows).
// Both run on the platform's Timer, so tests drive them with tick() instead
// of waiting, and an interval of 0 or less never runs.
#include "platform/Timer.h"

#include <functional>

namespace korz
{

class OneShotWait
{
  public:
    explicit OneShotWait(int intervalMs = 30000);

    void setOnExpired(std::function<void()> handler) { onExpired_ = std::move(handler); }
    void setInterval(int ms) { timer_.setInterval(ms); }
    int interval() const { return timer_.Interval(); }
    // (Re)starts the interval.
    void start();
    void stop();
    bool running() const { return running_; }
    // The interval passes now (tests, and the timer itself).
    void tick();

  private:
    Timer timer_;
    bool running_ = false;
    std::function<void()> onExpired_;
};

class TickWait
{
  public:
    TickWait();

    // Every tick with the count after it; the expiry once the count reaches
    // the limit.
    void setOnTick(std::function<void(int count)> handler) { onTick_ = std::move(handler); }
    void setOnExpired(std::function<void()> handler) { onExpired_ = std::move(handler); }
    // The tick's period (1 second unless a window says otherwise).
    void setInterval(int ms) { timer_.setInterval(ms); }
    int interval() const { return timer_.Interval(); }
    // Counts from 0 again; the wait ends on the tick that makes count == limit.
    void start(int limit);
    void stop();
    bool running() const { return running_; }
    int count() const { return count_; }
    // One second passes now.
    void tick();

  private:
    Timer timer_;
    bool running_ = false;
    int count_ = 0;
    int limit_ = 0;
    std::function<void(int)> onTick_;
    std::function<void()> onExpired_;
};

} // namespace korz
