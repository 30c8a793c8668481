#pragma once
// Group commit. A message this side sends is stamped and journalled at once,
// but it leaves only after the sequence numbers that count it are on disk; an
// accepted application message from the gateway is handed to the caller only
// after the number that counts it is on disk. While the session thread works
// through everything that is ready (fixBatchBegin to fixBatchEnd, under the
// send lock) what it sends and hands on waits in the context's batch, so one
// save serves all of it; outside a batch every message is committed at once.
// A crash therefore never loses a number that the gateway or the caller has
// seen: what was sent or handed on was counted on disk first.
#include <stddef.h>

#include "fix/fixs.h"

// A stamped message for the gateway (Seq moved already): 0; -2007 for a
// length that no message has; -2000 when it could not be encrypted; outside a
// batch the commit's code.
int fixBatchSend(fixs_t *s, int sock, const char *msg, int len);
// An accepted application message for the caller: 0; outside a batch -2006
// when the caller's channel failed.
int fixBatchForward(fixs_t *s, const char *msg, int len);
// Seq or RSeq changed: 0; outside a batch the save's result (0 or -1).
int fixBatchNumbers(fixs_t *s);

// The session thread starts collecting: 0, or -1 when memory ran out (every
// message is then committed at once).
int fixBatchBegin(fixs_t *s);
// Ends the collecting and commits: fixCommit's code.
int fixBatchEnd(fixs_t *s, int sock);
// 1 while the session thread collects.
int fixBatchCollecting(const fixs_t *s);

// Commits what waits: the numbers are saved (one flush to disk) when they
// changed, then the messages for the gateway are written in their order, then
// those for the caller are handed on as far as its channel takes them now:
// 0; -2004 when writing to the gateway failed; -2000 when the caller's
// channel failed.
int fixCommit(fixs_t *s, int sock);
// Bytes committed for the caller that its channel has not taken yet.
size_t fixBatchCallerBacklog(const fixs_t *s);
// Hands on what waits for the caller as far as its channel takes it now:
// 0, or -2000.
int fixBatchFlushCaller(fixs_t *s);
// Drops what waits for the caller, logging how many messages and why.
void fixBatchDropCaller(fixs_t *s, const char *why);
void fixBatchFree(fixs_t *s);
