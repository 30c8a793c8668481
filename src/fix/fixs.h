#pragma once
// The session engine's context. The caller allocates it (inside the handles
// of both channels); fixInit zero-fills it before use. The codec, the framing
// and the builders read and write it; the engine owns its life cycle.
#include <limits.h>
#include <pthread.h>
#include <stdint.h>

#include "ut/hash.h"
#include "ut/heap.h"
#include "ut/log.h"
#include "ut/sema.h"

#define FIXS_MAGIC 4507
#define FIX_MAX_MSG 2048    // longest message on the gateway connection
#define FIX_CRYPT_AREA 4097 // encryption work areas
#define FIX_HB_NEVER 2147483000LL

// Session states.
#define FIX_ST_UNCONNECTED 0
#define FIX_ST_CONNECTED 'c'
#define FIX_ST_LOGON 'l'
#define FIX_ST_OUTGO_RESEND 'r'
#define FIX_ST_INCOM_GAPFILL 'g'
#define FIX_ST_TESTREQUEST 't'

// How heartbeats are logged (LogHBT).
#define FIX_LOG_FULL_HBT 0
#define FIX_LOG_SHORT_HBT 1
#define FIX_LOG_NONE_HBT 2

// A read takes what the socket holds up to this: a download's chunks and a
// burst of records come back to back, and one read brings many of them.
#define FIX_RBUF_SIZE 65536

// Bytes read from a channel's connection and not yet taken as a message: the
// state of the frame reader (fix/fixreader.h), for either channel.
typedef struct {
    char buf[FIX_RBUF_SIZE];
    int32_t rpos;         // next unread byte
    int32_t wpos;         // end of the bytes read
    int32_t pending;      // 1: bytes remain after the last message taken
    int32_t resync;       // 1: after a garbled frame, looking for the next "8=FIX"
    int64_t partialSince; // library clock (ms) at which the frame in hand began; 0 none
    uint32_t garbled;     // garbled frames skipped and not yet told in the log
    int64_t garbledLine;  // library clock (ms) of the last line telling of them; 0 none
} fixRbuf_t;

struct slIndex_s;

// The day's slide file of the session.
typedef struct {
    int32_t magic;  // 13260 once initialised
    int fd;         // 0 when closed
    int64_t day;    // local midnight of the open file's day
    int64_t dayEnd; // the next local midnight
    // The file's size: taken at the open and counted on by the appends
    // (the session that holds the file is its only writer).
    int64_t size;
    // Where the sent application messages since the last sequence reset lie
    // in the file (fix/fixslide2.cpp); null while no file is open.
    struct slIndex_s *index;
} fixSlide_t;

// Bytes read from one end of the AP channel: one read takes every frame
// that is there, and they are taken from here one by one.
#define FIX_AP_BUF 16384
typedef struct {
    char buf[FIX_AP_BUF];
    int32_t rpos; // next byte not taken
    int32_t wpos; // end of the bytes read
} fixApBuf_t;

typedef void (*fixEventFn)(int code, void *arg);

typedef struct fixs_s {
    int32_t magic;
    uint16_t fixVer; // 43 for FIX 4.3
    char SessID[17];
    char senderID[17];
    char targetID[17];
    int32_t Seq;           // next outgoing MsgSeqNum
    int32_t reqHeartBtInt; // asked for at connect, 0: none
    // Times are 64-bit epoch seconds.
    int64_t nextHBTime; // FIX_HB_NEVER: never
    int64_t testReqDeadline;
    int64_t logoutDeadline; // 0: no logout pending
    int sessOffHdl;
    int sessDatHdl;
    sema_t *sessSema;
    int32_t datOffset; // -1 while unknown
    int32_t recStamp;
    int semaHeld;
    char EncryptMethod;    // '0' or '2' (DES)
    unsigned char key[16]; // first 8 bytes: the DES key
    int32_t RSeq;          // next expected incoming MsgSeqNum
    int32_t HeartBtInt;    // agreed at logon
    int64_t remoteHBDeadline;
    int sock; // gateway connection
    char state;
    char logoutFlag; // 0, 'M' this side asked, 'R' the gateway did
    char Resend;     // 'Y' or 'N'
    // Resend and gap-fill bookkeeping of the session protocol.
    int32_t resendBegin;
    int32_t resendEnd;
    int32_t gapFillSeq;
    int connected;
    int32_t SessLogoutTimeout;
    int32_t ApLogoutTimeout;
    int32_t ConnTimeout;
    char logonTime[31];
    fixRbuf_t rbuf;
    log_t *log; // null: engine lines go to the default log
    log_t ownLog;
    unsigned char LogHBT;
    char LogBody;
    char LogSendAPMsg;
    char logPrefix[32];
    int32_t LOffset;
    char recDate[11]; // "%Y/%m/%d"
    int recDateLoaded;
    fixEventFn eventFn;
    void *eventArg;
    int apfd; // caller's end of the AP channel; -1 when closed
    int32_t maxMsgSize;
    int sessApfd; // session thread's end of the AP channel
    fixSlide_t slide;
    char baseDir[PATH_MAX]; // no limit below the system's
    int thrSock;
    int thrPort;
    int32_t logonWait; // seconds
    heap_t *compHeap;
    hsTab_t *compTab;
    int role; // 1 for this client: message lines also go to standard output
    // Library clock (ms) at which the open's wait for the Logon answer ends,
    // whatever arrives; 0 outside that wait (the session thread reads
    // without waiting).
    int64_t logonUntil;
    int32_t lowResend; // lowest MsgSeqNum a resend may cover
    // Stamping, journalling and writing a message to the gateway happen under
    // this (recursive) lock, whichever thread sends; fixInit makes it.
    pthread_mutex_t sendMu;
    void *thr;      // the session thread (std::thread), joined by fixStopThread
    int thrRunning; // 1 from the thread's start until its end (atomic access)
    int stopReq;    // 1: this context's session thread is to end (atomic access)
    // 1: the caller takes nothing more from the channel (it disconnects), so
    // the session thread's end does not wait for it to read (atomic access).
    int callerLeft;
    // What waits for the next save of the sequence numbers (fix/fixbatch.h);
    // guarded by sendMu, made on first use, freed by fixClose and fixRelease.
    struct fixBatch_s *batch;
    // Bytes read from the AP channel and not yet taken as frames: the
    // caller's on the session thread's side, the engine's on the caller's
    // side (fix/fixapchan.h).
    fixApBuf_t sessApIn;
    fixApBuf_t callerApIn;
    uint32_t inCount; // complete messages taken from the gateway connection
} fixs_t;
