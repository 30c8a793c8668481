#pragma once
// What the quote load generator's window and its workers share, kept alive by
// whichever of them ends last: the run flags (a generation per product that
// "結束" and closing move on, so every run begun before stops before its next
// record), the pause between records, and the blocking hand-over of a piece
// of work to the user-interface thread. The window enters its engine here and
// takes it out when it closes, so a hand-over never reaches a freed window
// and closing waits on no worker.
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace korz
{

class QuoteLoadEngine;

class QuoteLoadHub
{
  public:
    QuoteLoadHub() = default;
    QuoteLoadHub(const QuoteLoadHub &) = delete;
    QuoteLoadHub &operator=(const QuoteLoadHub &) = delete;

    // The generation a run of the product (1 to 4) begun now belongs to.
    int generation(int product) const;
    // "結束": the product's runs stop before their next record.
    void end(int product);
    // Closing: every run stops, hand-overs find no window.
    void close();
    bool closed() const { return closed_; }
    bool stopped(int product, int generation) const;

    // User-interface thread only.
    QuoteLoadEngine *engine() const { return engine_; }
    void setEngine(QuoteLoadEngine *engine) { engine_ = engine; }

    // Runs work on the user-interface thread and waits for it (directly when
    // called there). False when it did not run (the application is gone).
    bool handOver(const std::function<void()> &work);

    // The pause after a record: the interval, cut short when the run is
    // stopped. False when the run is stopped.
    bool pause(int ms, int product, int generation);
    // Tests: each pause waits for a tick of its own instead of the interval,
    // or (a run driven on the test's thread) calls this in its place.
    void useTicks();
    void tick(int count = 1);
    void setPause(std::function<void(int ms)> pause) { pauseHook_ = std::move(pause); }

    // Runs under way (their workers have not ended).
    int workers() const { return workers_; }
    void workerStarted() { ++workers_; }
    void workerEnded() { --workers_; }

  private:
    void wake();

    std::array<std::atomic<int>, 5> generations_{};
    std::atomic<bool> closed_{false};
    std::atomic<int> workers_{0};
    QuoteLoadEngine *engine_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool ticks_ = false;
    long long ticksLeft_ = 0;
    std::function<void(int ms)> pauseHook_;
};

} // namespace korz
