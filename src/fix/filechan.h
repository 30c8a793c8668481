#pragma once
// The file channel: a plain TCP connection to the file server, no session
// layer. Its handle and the reader that frames the incoming bytes into whole
// FIX messages.
#include <stdint.h>

#include "fix/fixs.h"

#define FILE_CLI_MAGIC 0x01F2E56Fu
#define FILE_CLI_FREED 0x05F5AB6Fu
// A read takes what the socket holds up to this: a download's chunks come
// back to back, and one read brings many of them.
#define FILE_READ_MAX 65536
#define FILE_RBUF_SIZE (FILE_READ_MAX + 2)
#define FILE_MAX_MSG 2048 // longest message either way
#define FILE_TIMEOUT 5    // seconds any wait for the file server lasts at most

typedef struct fileCliHdl_s {
    uint32_t magic;
    char host[20];
    int32_t port;
    char profile[256];
    fixs_t session; // supplies 49, 56 and 34 (always 0) of outgoing messages
    int sock;       // -1 when closed
    char rbuf[FILE_RBUF_SIZE];
    int32_t rpos;    // first unconsumed byte
    int32_t wpos;    // one past the last byte read
    int32_t pending; // 1: bytes of a following message wait in rbuf
    // The profile as last read (fix/filecli.cpp): read again when the file
    // changed, so every message is converted with the file as it stands.
    struct prof_s *prof;
    struct heap_s *profArena;
    int64_t profDev, profIno, profSize, profMtimeNs;
} fileCliHdl;

// Waits at most FILE_TIMEOUT seconds until the socket is readable, then
// reads up to max bytes: the count (1 or more), -2011 when the server closed,
// -2004 on a socket error or when nothing came in time.
int fileMustReadSome(fileCliHdl *h, char *dst, int max);
// Makes the buffer begin with "8=FIX", reading as needed: 0, or the failed
// read's code. The header is found across reads and behind zero bytes.
int locateHeader(fileCliHdl *h);
// One complete message into out (size bytes, zero-terminated): its length;
// -2005 when it does not fit; a failed read's code. Garbled frames are
// skipped.
int fileReadMsg(fileCliHdl *h, char *out, int size);
void fileBufReset(fileCliHdl *h);
// "> recv" line with the message's head up to its SendingTime.
void logMsgHead(const char *msg);
