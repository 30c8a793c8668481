#pragma once
// The session thread and the AP channel between it and the caller's thread:
// set-up, the thread's turns, stopping, closing, and the engine's own
// handling of the caller's internal messages.
#include <stddef.h>

#include "fix/fixs.h"

// Creates the AP channel and starts the session thread on the gateway
// socket: 0, or -2007 (nothing left open).
int fixThread(fixs_t *s, int sock);
// The thread body (started by fixThread). At its end everything accepted
// for the caller goes into the channel before it closes, unless the caller
// leaves first (fixStopThread).
void fixSessIn(fixs_t *s);
// Waits for the session thread to end (asking it to first when forced) and
// joins it; a thread that does not end in time is told to stop at its next
// turn, so the context is never released under a running thread.
void fixStopThread(fixs_t *s, int forceStopFlg);
// Sends what the caller handed over and the session thread has not taken
// yet, as the thread would (a disconnect calls it before its Logout, so that
// nothing FixSend accepted is left behind).
void fixSendCallerFrames(fixs_t *s, int sock);
// Releases everything of an open session: 0.
int fixClose(fixs_t *s);
// 0 when the engine handled the caller's message itself; its length when it
// goes to the gateway (copied with a NUL into out); -2016 malformed; -2005
// too long for out.
int fixCheckAPMsg(fixs_t *s, int sock, const char *msg, int len, char *out, int outSize);

// The process-wide stop flag: every session thread ends when it is set.
int fixStopFlag(void);
void fixSetStopFlag(int on);

// Bytes of accepted application messages the session thread holds for a
// caller that does not take them; beyond it the session logs out with "AP
// too slow" and ends (the held messages still reach the caller).
#define FIX_CALLER_HELD_MAX ((size_t)64 << 20)
// Another bound for every session (tests); 0 restores FIX_CALLER_HELD_MAX.
void fixSetCallerHeldMax(size_t bytes);
// The bound in force.
size_t fixCallerHeldMax(void);
