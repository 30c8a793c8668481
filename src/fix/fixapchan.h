#pragma once
// The AP channel between the caller's thread and the session thread: frames of
// a 4-byte length in the machine's byte order and that many message bytes.
// A frame is written with one send so that writers never interleave.
#include "fix/fixs.h"

#define FIX_AP_MAX_FRAME 2048 // longest frame from the caller

// Writes one frame: len, or -2006.
int fixApSend(int fd, const char *msg, int len);
// Session side: one frame from the caller into buf (at least
// FIX_AP_MAX_FRAME + 1 bytes), NUL-terminated, a trailing NUL dropped: its
// length; -2006 on a read failure, an end of stream or the stop word (length
// 0); -2005 for a frame longer than FIX_AP_MAX_FRAME or a negative length:
// the channel is out of step and the session must end.
int fixApRecv(fixs_t *s, int fd, char *buf);
// Session side, without waiting: the caller's next frame into buf (at least
// FIX_AP_MAX_FRAME + 1 bytes), NUL-terminated, a trailing NUL dropped, from
// what one read of the channel brought (kept in s->sessApIn): its length; 0
// while no whole frame is there; -2006 at the stop word, an end of stream or
// a failed read; -2005 for a length above FIX_AP_MAX_FRAME or below 0.
int fixApNext(fixs_t *s, char *buf);
// 1 when the session's side holds a whole frame already read.
int fixApSessReady(const fixs_t *s);
// Caller side: one message into buf of size bytes, NUL-terminated, from what
// one read of the channel brought (kept in s->callerApIn): its length; 0 when
// no whole message is there (nothing is waited for); -2006 when the engine
// closed the channel or a read failed; -2005 when the message does not fit:
// its bytes are read and dropped, so the next read starts at a frame.
int fixReadAP(fixs_t *s, char *buf, int size);
// 1 when the caller's side holds a whole message already read: the next
// fixReadAP returns it without a look at the channel.
int fixApReady(const fixs_t *s);
// FixSend's checks of a caller's message: 0, or -2016 with the error lines.
int fixCheckOutMsg(fixs_t *s, const char *msg, int len);
