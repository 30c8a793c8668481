#pragma once
// The session engine's operations: connect and log on, hand messages to the
// session and take them from it, change the heartbeat, log out and close.
// A context is prepared by FixInitClient (fix/fixengine.h) first.
#include "fix/fixs.h"

// TCP connection to the gateway, non-blocking: the socket, or -2007 (look-up,
// socket, mode), -2009 (connect).
int fixConnect(fixs_t *s, const char *host, int port);
// The open of a session: 0, or a negative code; nothing stays open on failure.
int fixOpenFix(fixs_t *s, const char *sessID, int fixVer, const char *host, int port,
               const char *senderID, const char *targetID, int heartBtInt, fixEventFn fn, void *arg,
               int seq, int rseq, int reset);
// mode 0: numbers from the session record; 1: seq and rseq; 2: 1 and 1 with
// ResetSeqNumFlag.
int fixOpen(fixs_t *s, const char *sessID, int mode, const char *host, int port, int heartBtInt,
            int seq, int rseq, fixEventFn fn, void *arg);

int FixConnect(fixs_t *s, const char *host, int port, int heartBtInt);
// The byte count handed to the session, or negative.
int FixSend(fixs_t *s, int len, const char *msg);
// Length of the message in buf (NUL-terminated), 0 when nothing came within
// 100 ms, or negative.
int FixRecv(fixs_t *s, char *buf, int size);
int FixAlterHB(fixs_t *s, int seconds);
int FixDisconnect(fixs_t *s);
