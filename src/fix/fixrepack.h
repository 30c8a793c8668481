#pragma once
// Restamps the standard header of a complete message with the session's
// current values: every application message on its way out, and every resend.
#include "fix/fixs.h"

// The new message (NUL-terminated) in out: its length, -2016 when the message
// is malformed, -2005 when the result does not fit.
int FixRepackMsg(fixs_t *s, const char *senderID, const char *targetID, char *out, int outSz,
                 int possDup, int possDupSeq, int possResend, const char *msg, int len);
