/*
 * Holds the per-product generation counters and the closed flag that runs test, the condition
 * variable that pauses wait on (end, close and tick wake it), and the hand-over that runs work on
 * the application thread.
 */
#include "admin/engine/QuoteLoadHub.h"

#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>

namespace korz
{

int QuoteLoadHub::generation(int product) const
{
    // Any product outside 1 to 4 reads as generation 0.
    return product >= 1 && product <= 4 ? generations_[size_t(product)].load() : 0;
}

void QuoteLoadHub::end(int product)
{
    if (product < 1 || product > 4)
        return;
    // The counter is incremented rather than set to a flag, so a run started after End takes the
    // new value and is not stopped.
    ++generations_[size_t(product)];
    wake();
}

void QuoteLoadHub::close()
{
    closed_ = true;
    engine_ = nullptr;
    wake();
}

bool QuoteLoadHub::stopped(int product, int generation) const
{
    return closed_ || product < 1 || product > 4 ||
           generations_[size_t(product)].load() != generation;
}

void QuoteLoadHub::wake()
{
    // Taken so that a worker between its test and its wait hears it.
    std::lock_guard<std::mutex> lock(mutex_);
    woken_.notify_all();
}

bool QuoteLoadHub::handOver(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // This is called directly on the application thread, because a blocking queued call to its own
    // thread would wait on itself.
    if (QThread::currentThread() == app->thread())
        return guarded("frmQuoteTest", work);
    // A call whose event is dropped unrun (the application ending) lets the
    // worker go on without it having run.
    bool ran = false;
    // ran is captured by reference; the blocking connection holds this frame until the lambda has
    // run or its event is dropped.
    QMetaObject::invokeMethod(
        app,
        [&] {
            guarded("frmQuoteTest", work);
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

bool QuoteLoadHub::pause(int ms, int product, int generation)
{
    if (pauseHook_) {
        pauseHook_(ms);
        // With a hook set, no waiting happens here; only the stop test decides the result.
        return !stopped(product, generation);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const auto over = [&] { return stopped(product, generation); };
    if (ticks_) {
        woken_.wait(lock, [&] { return over() || ticksLeft_ > 0; });
        // Each pause in tick mode uses up one tick, and a stopped run leaves the tick count
        // unchanged.
        if (!over())
            --ticksLeft_;
    } else {
        // Returns when stopped or after ms milliseconds, whichever comes first; the result is
        // re-checked afterwards.
        woken_.wait_for(lock, std::chrono::milliseconds(ms), over);
    }
    return !over();
}

void QuoteLoadHub::useTicks()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ticks_ = true;
}

void QuoteLoadHub::tick(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ticksLeft_ += count;
    woken_.notify_all();
}

} // namespace korz
