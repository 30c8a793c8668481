#pragma once
// Steps both channels' receive exports share.

// The value of the first "35=" field behind a SOH, at most 31 characters,
// into type (32 bytes): its length, or -1 when there is no such field.
int getFixMsgTypeFromFixMsg(const char *msg, int msgLen, char *type);

// Waits at most 1 ms for fd to become readable: 1 readable, 0 not; -2 a wait
// error (errnum set), -3 readiness reported without fd among the ready.
int cliWaitReadable(int fd, int *errnum);
