#pragma once
// Message I/O on the gateway connection: its raw socket loops (the loopback
// channel writes through writen of ut/sock), framing of received messages,
// sending and resending.
#include "fix/fixs.h"

// Reads and writes stop this close to local midnight (seconds).
#define FIX_STOP_DISTANCE 180

// The smaller of the seconds since and until local midnight.
int fixMidnightDistance(void);
// len, or -1, -2002 (midnight), -999 (would block too long), or the failed
// send's result.
int fixwriten(int sock, const char *buf, int len);
// fixwriten with anything below 1 turned into -2004.
int fixWrite(int sock, const char *buf, int len);
// No channel reads through fixreadn or fixRead, and none may: both channels
// read through the frame reader (fix/fixreader.h), whose waits alone are
// bounded whatever the peer sends. Nothing but their tests calls these two.
// Exactly count bytes: count, or -1, -2002, -999, 0 (peer closed) or -1.
int fixreadn(int sock, char *buf, int count);
// fixreadn with 0 turned into -2011 and negatives into -2004.
int fixRead(int sock, char *buf, int count);
// The gateway connection's messages, read through the frame reader of both
// channels (fix/fixreader.h), then decrypted when the session encrypts, logged
// ("recv") and counted in inCount.
// One whole message, NUL-terminated in buf, from the bytes read so far and
// those the socket holds now, without waiting: its length; 0 when they make
// no whole message yet (the bytes stay for the next call), or when a run of
// garbled frames was skipped (pending set: call again without waiting);
// -2005 when it does not fit; -2000 decryption failed; -2002, -2004, -2011
// when the read failed. The session thread reads with it, so its timers and
// the stop request go on while a frame is pending or garbage keeps coming.
int fixTryReadMsg(fixs_t *s, char *buf, int size);
// fixTryReadMsg waiting until the library clock reaches until (ms) whatever
// arrives: 0 when it passed with nothing whole; the stop request and a frame
// begun not whole within ConnTimeout seconds give -2004, midnight -2002. The
// open's wait for the Logon answer.
int fixReadMsg(fixs_t *s, char *buf, int size, int64_t until);
// 1 (with a log line) when the frame in hand began ConnTimeout seconds ago or
// earlier: the session ends as after a failed read.
int fixPartialExpired(fixs_t *s);
// The connection ends: the reader is emptied, and garbled frames not yet told
// get their line.
void fixReadEnd(fixs_t *s);
// 0, or -2000, -2004, -2007. Moves Seq (also when the write fails).
int fixSendMsg(fixs_t *s, int sock, const char *msg, int len);
// The parts of fixSendMsg. The length check (0, or -2007 logged); Seq
// moved past a message about to be sent (a SequenceReset in reset mode sets
// it to its NewSeqNo); the bytes that go on the wire (*out: msg, or area of
// FIX_CRYPT_AREA bytes when the session encrypts; 0 or -2000); the write with
// its "sent" line and the next heartbeat's time moved on (0, -2000, -2004).
int fixSendLenOk(fixs_t *s, int len);
void fixCountSent(fixs_t *s, const char *msg, int len);
int fixWireForm(fixs_t *s, const char *msg, int len, char *area, const char **out, int *outLen);
int fixWriteMsg(fixs_t *s, int sock, const char *msg, int len);
void fixMoveHeartbeat(fixs_t *s);
// 0, or -2000, -2004, -2005. Seq stays.
int fixResendMsg(fixs_t *s, int sock, const char *msg, int len);
