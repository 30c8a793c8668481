#pragma once
// The session log's line for one message.
#include "fix/fixs.h"

// direction 1 sent, 2 received, 10 resent; msg of len bytes.
void fixLogMsg(fixs_t *s, int direction, const char *label, const char *msg, int len);
// The message reduced to its standard header (application messages only),
// at most size - 1 characters, NUL-terminated; returns out.
char *fixStripBody(const char *msg, int len, char *out, int size);
