#pragma once
// The frame reader of both channels: the message channel's connection to the
// gateway and the file channel's to the file server read through it alone.
// It frames the bytes the socket brings into whole FIX messages in the
// channel's buffer (fixRbuf_t), skips garbled frames and bounds every wait,
// whatever the peer sends:
// - a garbled frame is skipped at once and resumed at the next "8=FIX"
//   behind its first byte; after FIX_RD_GARBLED_TURN of them in one call
//   the call returns, so the caller's turn (timers, a stop, a disconnect,
//   the promised time of an export) goes on while garbage keeps coming;
// - garbled frames are told in the log at most once a second, with the
//   count skipped since the last such line (a flood makes a line a second,
//   not a line a frame); a count not yet told is told when the reader is
//   emptied (fixRdReset: the connection failed or ends), the garbled frames
//   read and not yet looked at, which the end drops, counted with it;
// - the rest of a frame begun must come within the channel's limit of its
//   first byte, and a wait ends at its own time, at a stop request or near
//   midnight, checked on every pass, also while bytes keep coming.
// A garbled frame is no message: nothing of it reaches the caller, so it
// is no sign of the peer's life either.
#include <stdint.h>

#include "fix/fixs.h"

#define FIX_RD_GARBLED_TURN 64

// What a channel tells the reader besides its buffer.
typedef struct {
    int sock;
    log_t *log;         // null: the library's default log
    const char *prefix; // put before each line of the reader
    int64_t limitMs;    // the rest of a frame begun comes within this
    int midnight;       // 1: near local midnight the reads stop (-2002)
    const int *stopReq; // 1 there ends a wait (atomic access); may be null
} fixRdChan_t;

// One whole message from the bytes in hand and those the socket holds now,
// without waiting: its length, the message copied into out and
// NUL-terminated; 0 when none is whole yet (pending set after a run of
// garbled frames: bytes are in hand, call again without waiting); -2005 when
// it does not fit into size bytes with its NUL; -2002, -2004, -2011 when the
// read failed (the buffer is emptied).
int fixRdTake(const fixRdChan_t *c, fixRbuf_t *rb, char *out, int size);
// fixRdTake waiting for a whole message, short real waits counted on the
// library's clock. With until (library clock, ms) it waits until then
// whatever comes, garbage included, and answers 0 when it passed. With until
// 0 it waits only for the rest of a frame begun, for the channel's limit at
// most, and answers 0 at once when nothing is begun and after a run of
// garbled frames. A frame begun that is not whole within the channel's limit
// of its first byte, the stop request and a failed wait end it with -2004,
// midnight with -2002 (the buffer emptied).
int fixRdRead(const fixRdChan_t *c, fixRbuf_t *rb, char *out, int size, int64_t until);
// 1 (with a log line) when the frame in hand began the channel's limit ago or
// earlier; else 0.
int fixRdPartialExpired(const fixRdChan_t *c, const fixRbuf_t *rb);
// Empties the buffer; garbled frames not yet told, those in hand among them,
// get their line.
void fixRdReset(const fixRdChan_t *c, fixRbuf_t *rb);
