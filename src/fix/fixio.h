#pragma once
// Message I/O on the gateway connection: raw socket loops (also used by the
// loopback channel), framing of received messages, sending and resending.
#include "fix/fixs.h"

// The smaller of the seconds since and until local midnight.
int fixMidnightDistance(void);
// len, or -1, -2002 (midnight), -999 (would block too long), or the failed
// send's result.
int fixwriten(int sock, const char *buf, int len);
// fixwriten with anything below 1 turned into -2004.
int fixWrite(int sock, const char *buf, int len);
// Exactly count bytes: count, or -1, -2002, -999, 0 (peer closed) or -1.
int fixreadn(int sock, char *buf, int count);
// fixreadn with 0 turned into -2011 and negatives into -2004.
int fixRead(int sock, char *buf, int count);
// Reads what the gateway sent, at least one byte: the count, or -2002, -2004,
// -2011. While s->logonRead is set it waits without a time limit and reads
// with the ConnTimeout; else it waits in 10 ms slices.
int fixMustReadSome(fixs_t *s, char *buf, int size);
// Moves the receive buffer on to the next "8=FIX": 0 or a read code.
int locateHeader(fixs_t *s);
// One complete message, NUL-terminated in buf: its length; -2005 when it does
// not fit; -2000 decryption failed; read codes.
int fixReadMsg(fixs_t *s, char *buf, int size);
// 0, or -2000, -2004, -2007. Moves Seq (also when the write fails).
int fixSendMsg(fixs_t *s, int sock, const char *msg, int len);
// 0, or -2000, -2004, -2005. Seq stays.
int fixResendMsg(fixs_t *s, int sock, const char *msg, int len);
