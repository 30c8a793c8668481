#pragma once
// The file channel: a plain TCP connection to the file server, no session
// layer. Its handle, and its reading through the frame reader of both
// channels (fix/fixreader.h).
#include <stdint.h>

#include "fix/fixs.h"

#define FILE_CLI_MAGIC 0x01F2E56Fu
#define FILE_CLI_FREED 0x05F5AB6Fu
#define FILE_MAX_MSG 2048 // longest message either way
#define FILE_TIMEOUT 5    // seconds the rest of a message begun may take at most

typedef struct fileCliHdl_s {
    uint32_t magic;
    char host[20];
    int32_t port;
    char profile[256];
    // Supplies 49, 56 and 34 (always 0) of outgoing messages; its receive
    // buffer (session.rbuf) holds what was read from the file server and not
    // yet taken.
    fixs_t session;
    int sock; // -1 when closed
    // The profile as last read (fix/filecli.cpp): read again when the file
    // changed, so every message is converted with the file as it stands.
    struct prof_s *prof;
    struct heap_s *profArena;
    int64_t profDev, profIno, profSize, profMtimeNs;
} fileCliHdl;

// One complete message into out (size bytes, zero-terminated) from what was
// read and what the socket holds now: its length; 0 when none is whole (the
// garbage among it skipped; pending set when bytes are left to read on at
// once); -2005 when it does not fit; a failed read's code. Only the rest of a
// message begun is waited for, FILE_TIMEOUT seconds from its first byte at
// most (-2004).
int fileReadMsg(fileCliHdl *h, char *out, int size);
// 1 while bytes of a message wait in the buffer (one that followed the last
// message taken, or the beginning of one): the next read goes on with them
// without waiting for the socket.
int filePending(const fileCliHdl *h);
// Empties the buffer; garbled frames not yet told get their line.
void fileBufReset(fileCliHdl *h);
// "> recv" line with the message's head up to its SendingTime.
void logMsgHead(const char *msg);
