#pragma once
// The library's one source of "now" and its one way of pausing, and a wait
// for a socket's bytes whose time counts on that clock.
//
// Every part of the library that reads the time (Now, the log line stamps, the
// daily file changes, local midnight and the midnight distance, time-outs of
// socket reads, heartbeat deadlines) calls uNowMs() or uNow(), and every pause
// (retry waits of 1 ms, the one-second waits of the profile reader and the
// session store) calls uSleepMs(). Tests replace both, so midnight rules,
// time-outs and pauses run without waiting and without depending on the wall
// clock:
//
//   uClockSetManual(ms)    switches to a manual clock standing at ms
//                          (milliseconds since 1970-01-01 00:00 UTC). Under the
//                          manual clock uSleepMs(n) does not wait: it moves the
//                          clock on by n ms and yields the thread, so a loop
//                          "retry every 1 ms for 5 s" ends after 5000 turns.
//   uClockAdvance(ms)      moves the manual clock on (ignored under the system
//                          clock).
//   uClockSetSystem()      back to the system clock and real sleeping.
//   uClockSet(fn, arg)     installs any clock function; null = system clock.
//   uSleepSet(fn, arg)     installs any sleep function; null = real sleep.
//
// Local-time conversions (local midnight, the dated folders, DateStr...) are
// made from the injected time with the process's time zone (TZ), so a test
// that needs a local time sets TZ or relies on the TZ that ctest sets.
//
// Switch clocks while no other thread of the library reads them (before a
// session starts, after it ended); uClockAdvance may be called at any time.
#include "ut/utdef.h"

// Returns milliseconds since the epoch (UTC).
typedef int64_t (*uClockFn)(void *arg);
// Pauses (or pretends to) for ms milliseconds.
typedef void (*uSleepFn)(void *arg, int64_t ms);

int64_t uNowMs(void);
// Whole seconds since the epoch (rounded down, also before 1970).
int64_t uNow(void);
void uSleepMs(int64_t ms);
// Waits at most ms for fd to become readable: poll()'s result (1 readable or
// closed, 0 not within ms, -1 with errno). Under an installed sleep function
// the real wait is at most 1 ms and a wait that saw nothing hands the slice to
// that function (the manual clock moves on by ms), so a loop of such waits
// runs a limit on the library's clock out without real seconds, while under
// the system clock bytes are taken the moment they come.
int uWaitReadable(int fd, int ms);

void uClockSet(uClockFn fn, void *arg);
void uSleepSet(uSleepFn fn, void *arg);

// The stop of every wait on a peer or on a lock, for a caller that is ending:
// while on, a TCP connect, the session lock, the gateway's Logon answer, the
// rest of a message begun are waited for no more, and a session thread's end
// (the gateway's Logout answer) only a quarter of a second. Counted: each
// uStopWaits(1) is ended by one uStopWaits(0), and the waits stop while any
// is on.
void uStopWaits(int on);
int uWaitsStopped(void);

void uClockSetManual(int64_t ms);
void uClockAdvance(int64_t ms);
void uClockSetSystem(void);
