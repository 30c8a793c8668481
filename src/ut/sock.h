#pragma once
// Socket layer on POSIX sockets. Sends use MSG_NOSIGNAL, so a peer that has
// closed never kills the process with SIGPIPE. Waits go through the library's
// clock and sleep (ut/uclock.h), so time-outs can be tested without waiting.
#include <netinet/in.h>
#include <stddef.h>

#include "ut/utdef.h"

// Nothing to start on POSIX; kept for the callers' order of calls. 0.
int winInit(void);
// 1 when text is a dotted IPv4 address (255.255.255.255 included), else 0.
int isDotAddr(const char *text, struct in_addr *addr);
// host null: any local address; service: port number in any base ("0x50",
// "010") or a service name of protocol. 0, or -1 with an "ERR" line.
int set_address(const char *host, const char *service, struct sockaddr_in *addr,
                const char *protocol);
// connect() without a time-out of its own, a signal's interrupt included: 0,
// or -1 (errno; ECANCELED when the waits were stopped, uStopWaits).
int connectSocket(int sock, const struct sockaddr_in *addr);
// Connected blocking TCP socket, or -1.
int TCPConnect(const char *host, int port);
// Small messages leave at once instead of waiting for the peer's delayed
// acknowledgement of the one before (Nagle): 0, or -1 (errno).
int setNoDelay(int sock);
int closeSocket(int sock);
// No channel reads through readSome, and none may (the second form's wait has
// no bound): both channels read through the frame reader (fix/fixreader.h).
// Nothing but their tests calls these two.
// Bytes received (1 or more); 0 when nothing came within seconds or the peer
// closed; -1 on an error. Works on blocking and non-blocking sockets alike.
int readSome(int sock, char *buf, int len, int seconds);
// As above, but waits without a time limit (the peer's close gives 0).
int readSome(int sock, char *buf, int len);
// Sends all len bytes: len, or the failing send's result (0 or -1).
int writen(int sock, const char *buf, int len);
