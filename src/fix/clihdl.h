#pragma once
// Which handles the exports have handed out. A handle is released at its
// disconnect, so its magic word cannot be read afterwards; the registry
// remembers every address it gave out as open or closed and answers for it
// without touching the handle's memory.

enum { CLI_HDL_MSG = 1, CLI_HDL_FILE = 2 };
enum { CLI_HDL_UNKNOWN = 0, CLI_HDL_OPEN = 1, CLI_HDL_CLOSED = 2 };

// Records a freshly allocated handle of the kind as open.
void cliHdlOpen(const void *hdl, int kind);
// CLI_HDL_OPEN, CLI_HDL_CLOSED or CLI_HDL_UNKNOWN (never given out, or of
// another kind).
int cliHdlState(const void *hdl, int kind);
// Marks an open handle closed and returns CLI_HDL_OPEN; any other state is
// returned unchanged. Two disconnects racing on one handle: one gets OPEN.
int cliHdlClose(const void *hdl, int kind);

// A call that uses an open handle holds it from cliHdlEnter (which answers
// as cliHdlState and counts the call only when the handle is open) to
// cliHdlLeave, so that a disconnect on another thread releases the handle
// only after the call has left it (cliHdlWaitIdle, after cliHdlClose).
int cliHdlEnter(const void *hdl, int kind);
void cliHdlLeave(const void *hdl, int kind);
void cliHdlWaitIdle(const void *hdl, int kind);
