/*
 * Holds the process-wide clock and sleep hooks, each with its argument, in atomics. uNowMs,
 * uSleepMs and uWaitReadable load these at every call, and fall back to system time, real sleep
 * and a plain poll when a hook is null. uClockSetManual installs a pair over one counter, where
 * each sleep adds its length to that counter.
 */
#include "ut/uclock.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

std::atomic<uClockFn> g_clockFn{nullptr};
std::atomic<void *> g_clockArg{nullptr};
std::atomic<uSleepFn> g_sleepFn{nullptr};
std::atomic<void *> g_sleepArg{nullptr};
std::atomic<int64_t> g_manualMs{0};
std::atomic<int> g_waitStops{0};

int64_t manualClock(void *)
{
    return g_manualMs.load();
}

void manualSleep(void *, int64_t ms)
{
    if (ms > 0)
        g_manualMs.fetch_add(ms);
    std::this_thread::yield();
}

} // namespace

int64_t uNowMs(void)
{
    uClockFn fn = g_clockFn.load();
    if (fn)
        return fn(g_clockArg.load());
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t uNow(void)
{
    int64_t ms = uNowMs();
    // Rounds toward minus infinity: -1 ms gives -1, -1000 gives -1, -1001 gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

void uSleepMs(int64_t ms)
{
    uSleepFn fn = g_sleepFn.load();
    if (fn) {
        fn(g_sleepArg.load(), ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int uWaitReadable(int fd, int ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    uSleepFn fn = g_sleepFn.load();
    if (!fn)
        return poll(&p, 1, ms);
    // A zero or negative ms reaches poll unchanged, while a positive one is cut to 1 ms; only a
    // timeout hands the whole ms to the sleep hook.
    int rc = poll(&p, 1, ms < 1 ? ms : 1);
    if (rc == 0)
        fn(g_sleepArg.load(), ms);
    return rc;
}

void uStopWaits(int on)
{
    if (on) {
        g_waitStops.fetch_add(1);
        return;
    }
    // An end without its start changes nothing.
    int n = g_waitStops.load();
    // On failure compare_exchange_weak reloads n, so the loop retries with the current count and
    // never takes it below 0.
    while (n > 0 && !g_waitStops.compare_exchange_weak(n, n - 1)) {
    }
}

int uWaitsStopped(void)
{
    return g_waitStops.load() > 0;
}

void uClockSet(uClockFn fn, void *arg)
{
    // The argument is stored before the hook, so a reader that loads the new hook and then its
    // argument gets the matching argument.
    g_clockArg.store(arg);
    g_clockFn.store(fn);
}

void uSleepSet(uSleepFn fn, void *arg)
{
    g_sleepArg.store(arg);
    g_sleepFn.store(fn);
}

void uClockSetManual(int64_t ms)
{
    g_manualMs.store(ms);
    uClockSet(manualClock, nullptr);
    uSleepSet(manualSleep, nullptr);
}

void uClockAdvance(int64_t ms)
{
    g_manualMs.fetch_add(ms);
}

void uClockSetSystem(void)
{
    uClockSet(nullptr, nullptr);
    uSleepSet(nullptr, nullptr);
}
