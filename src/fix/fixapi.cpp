/*
 * Public entry points of the client. Opening (FixConnect, fixOpen, fixOpenFix) connects, takes the
 * session's semaphore, opens the session files and slide file, brings Seq past what the slide file
 * journalled, sends a stamped Logon, waits for its answer through incomingRequest, saves the
 * session record and starts the session thread. A failure at any step after the checks goes
 * through openFailed, which releases what was made. FixSend checks a caller's message and passes
 * it to the session thread as an AP frame; FixRecv waits briefly on the caller's end of that
 * channel. FixDisconnect asks for a logout under the send lock and then closes.
 */
#include "fix/fixapi.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fix/fixaction.h"
#include "fix/fixapchan.h"
#include "fix/fixbuild.h"
#include "fix/fixcheck.h"
#include "fix/fixengine.h"
#include "fix/fixincoming.h"
#include "fix/fixio.h"
#include "fix/fixproto.h"
#include "fix/fixsess.h"
#include "fix/fixslide2.h"
#include "fix/fixthread.h"
#include "ut/sema.h"
#include "ut/sock.h"
#include "ut/uclock.h"
#include "ut/ufile.h"

#define FIX_ENGINE_VERSION "korzfix 1.0"
// Opening and sending are refused when fixMidnightDistance() returns this value or less.
#define FIX_OPEN_STOP_DISTANCE 600

namespace
{

bool initialised(const fixs_t *s)
{
    return s && s->magic == FIXS_MAGIC;
}

void copyId(char *dst, const char *src)
{
    // The same pointer is skipped: fixOpen passes the context's own ids, and snprintf must not
    // copy a buffer onto itself. Ids are cut to 16 characters; null gives an empty id.
    if (dst != src)
        snprintf(dst, 17, "%s", src ? src : "");
}

// Everything the open made, released again; code passes through.
int openFailed(fixs_t *s, int code, bool recOpen)
{
    // Each release is done only for what exists, so this serves every failing step of the open.
    fixReadEnd(s);
    if (s->sock >= 0)
        close(s->sock);
    s->sock = -1;
    if (s->state != FIX_ST_UNCONNECTED)
        setState(s, FIX_ST_UNCONNECTED);
    // recOpen is set once the session record is open, from the Logon send on.
    if (recOpen)
        sessCloseSess(s, 0);
    sessCloseFiles(&s->sessOffHdl, &s->sessDatHdl);
    slClose(&s->slide);
    s->slide.magic = 0;
    if (s->semaHeld) {
        logMsg(s->log, "client tries to unlock session...\n");
        if (semaUnlock(s->sessSema) == 0)
            logMsg(s->log, "client unlocked session successfully.\n");
        else
            logErr(s->log, "fixOpenFix, semaUnlock failure\n");
        s->semaHeld = 0;
    }
    if (s->sessSema)
        semaClose(s->sessSema);
    s->sessSema = nullptr;
    s->connected = 0;
    return code;
}

// The slide file's last numbers against the session record's: a crash may
// have left numbers journalled that the record does not count yet.
void checkSlide(fixs_t *s)
{
    int32_t lastSeq = 0, lastRSeq = 0;
    if (slLastSeq(s, &s->slide, &lastSeq, &lastRSeq) != 0)
        return;
    logMsg(s->log, "from sl file, last seq = %d, last rseq = %d\n", lastSeq, lastRSeq);
    // With the record at Seq 100 and the slide file last at 103, Seq becomes 104 and is saved.
    if (lastSeq >= s->Seq) {
        // A batch is journalled before its one save: a crash in between
        // leaves one or more numbers in the file beyond the record. They go
        // on behind them, so no number is used for two messages, and a
        // resend delivers the journalled ones.
        s->Seq = lastSeq + 1;
        sessSaveSess(s);
        logMsg(s->log, "last crash: sl record was saved but sess record was not saved\n");
        logMsg(s->log, "Update next seq to be %d\n", s->Seq);
    } else if (lastSeq + 1 == s->Seq) {
        logMsg(s->log, "seq from both sess and sl are consistent\n");
    } else {
        logMsg(s->log,
               "seq from both sess and sl are consistent. Assume %d heartBeat sent since last AP "
               "msg.\n",
               s->Seq - lastSeq);
    }
}

} // namespace

int fixConnect(fixs_t *s, const char *host, int port)
{
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons((uint16_t)port);
    // A dotted IPv4 address is used as given; any other host is resolved, IPv4 only, and a null
    // host fails.
    if (!host || !isDotAddr(host, &addr.sin_addr)) {
        struct addrinfo hints;
        memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        struct addrinfo *res = nullptr;
        if (!host || getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
            logErr(s->log, "Could not resolve the destination %s\n", host ? host : "");
            return -2007;
        }
        addr.sin_addr = ((struct sockaddr_in *)res->ai_addr)->sin_addr;
        freeaddrinfo(res);
    }
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        logErr(s->log, "Failed to create socket (%d), '%s'\n", errno, logErrText(errno));
        return -2007;
    }
    int rc = connectSocket(sock, &addr);
    if (rc != 0) {
        int e = errno;
        logErr(s->log, "Failed to connect server %s:%d, because (%d) '%s'\n", host, port, e,
               logErrText(e));
        close(sock);
        // ECANCELED from connectSocket gives -2010; every other failure gives -2009.
        return e == ECANCELED ? -2010 : -2009;
    }
    s->connected = 1;
    s->sock = sock;
    // A record must not wait for the gateway's delayed acknowledgement of
    // the one before.
    if (setNoDelay(sock) != 0)
        logErr(s->log, "fixConnect, TCP_NODELAY failed (%d) '%s'\n", errno, logErrText(errno));
    // The socket is made non-blocking only after the connect.
    int fl = fcntl(sock, F_GETFL, 0);
    if (fl < 0 || fcntl(sock, F_SETFL, fl | O_NONBLOCK) != 0) {
        logErr(s->log, "fixConnect, ioctlsocket FIONBIO\n");
        close(sock);
        s->sock = -1;
        s->connected = 0;
        return -2007;
    }
    return sock;
}

int fixOpenFix(fixs_t *s, const char *sessID, int fixVer, const char *host, int port,
               const char *senderID, const char *targetID, int heartBtInt, fixEventFn fn, void *arg,
               int seq, int rseq, int reset)
{
    // Cleared first so openFailed releases the semaphore only after this open took it.
    s->semaHeld = 0;
    if (fixMidnightDistance() <= FIX_OPEN_STOP_DISTANCE)
        return -2002;
    if (!initialised(s) || !sessID)
        return -2008;
    if (fixVer < 40 || fixVer > 43) {
        logErr(s->log, "fixOpenFix, FIX version should be between 40 and 43.\n");
        return -2008;
    }
    // A state other than unconnected, or a running session thread, means a session is already
    // open.
    if (s->state != FIX_ST_UNCONNECTED || s->thr)
        return -2020;
    // A stop request is for the session this open begins.
    __atomic_store_n(&s->stopReq, 0, __ATOMIC_RELEASE);
    if (winInit() != 0)
        return -2007;
    s->fixVer = (uint16_t)fixVer;
    copyId(s->SessID, sessID);
    logMsg(s->log, "FIX library version: %s\n", FIX_ENGINE_VERSION);
    if (loadCompId(s) != 0)
        return -4000;
    int sock = fixConnect(s, host, port);
    // Failures from here on pass through openFailed so the socket and state are undone.
    if (sock < 0)
        return openFailed(s, sock, false);
    setState(s, FIX_ST_CONNECTED);
    fixReadEnd(s);
    s->logPrefix[0] = '\0';
    copyId(s->senderID, senderID);
    copyId(s->targetID, targetID);
    s->reqHeartBtInt = heartBtInt;
    // Seq and RSeq come from the caller and are set before the session record is opened.
    s->nextHBTime = fixHbDeadline(uNow(), heartBtInt);
    s->Seq = seq;
    s->RSeq = rseq;
    s->logoutDeadline = 0;
    s->recStamp = 0;
    s->logoutFlag = 0;
    s->datOffset = -1;
    if (sessInit(s->baseDir, s->senderID, s->targetID, &s->sessSema) != 0) {
        logErr(s->log, "FIX client fail to create or attach semaphore\n");
        return openFailed(s, -4000, false);
    }
    logMsg(s->log, "This client tries to lock the session... If it hangs here, another identical "
                   "client might have already occupied the session.\n");
    int locked = semaLock(s->sessSema);
    if (locked == SEMA_STOPPED) {
        logErr(s->log, "fixOpenFix, the wait for the session lock is stopped\n");
        return openFailed(s, -2010, false);
    }
    // SEMA_HELD fails at once with -2028 and the holder's process id in the log, instead of
    // blocking.
    if (locked == SEMA_HELD) {
        // Its holder keeps it for a whole session: waiting on would hang.
        int holder = semaHolder(s->sessSema);
        char by[32] = "another process";
        if (holder > 0)
            snprintf(by, sizeof by, "process %d", holder);
        logErr(s->log,
               "fixOpenFix, the session lock %s is held by %s: another client of sender %s and "
               "target %s in this base folder has occupied the session\n",
               semaPath(s->sessSema), by, s->senderID, s->targetID);
        uFileNoteHeld(semaPath(s->sessSema), holder);
        return openFailed(s, -2028, false);
    }
    if (locked != 0) {
        logErr(s->log, "fixOpenFix, semaLock failure\n");
        return openFailed(s, -2028, false);
    }
    s->semaHeld = 1;
    if (sessOpenFiles(s->baseDir, s->senderID, &s->sessOffHdl, &s->sessDatHdl) != 0)
        return openFailed(s, -3001, false);
    SessLockHandler(s->sessOffHdl, s->sessDatHdl, nullptr, nullptr, 'A');
    if (sessOpenSess(s, 0) != 0)
        return openFailed(s, -3002, false);
    slInit(s, &s->slide);
    // checkSlide runs only when Seq is above 1.
    if (s->Seq > 1)
        checkSlide(s);
    // Seq and RSeq below 1 start at 1.
    if (s->Seq < 1)
        s->Seq = 1;
    if (s->RSeq < 1)
        s->RSeq = 1;
    s->lowResend = 0;
    // The caller's event function is set only after the logon is confirmed and the record saved.
    s->eventFn = nullptr;
    s->eventArg = nullptr;
    int rc = fixSendStamped(s, sock, [&](char *buf) {
        return fixBuildLogon(s, buf, heartBtInt, s->EncryptMethod, reset);
    });
    if (rc < 0)
        return openFailed(s, rc, true);
    fixUtcNow(s->logonTime);
    // The answer is waited for logonWait seconds at most, whatever the
    // gateway sends meanwhile (garbage included); a stop request ends the
    // wait at once.
    s->logonUntil = uNowMs() + s->logonWait * 1000LL;
    uint32_t before = s->inCount;
    rc = incomingRequest(s, sock);
    s->logonUntil = 0;
    // A return of 0 with no message counted since the Logon means the wait ran out.
    if (rc == 0 && s->inCount == before) {
        logErr(s->log, "fixOpenFix, select, timeout when waiting for Logon ACK.\n");
        return openFailed(s, -2007, true);
    }
    if (rc < 0)
        return openFailed(s, rc, true);
    // An answer that did not bring the session to logon fails with -2015.
    if (s->state != FIX_ST_LOGON)
        return openFailed(s, -2015, true);
    if (sessSaveSess(s) != 0)
        return openFailed(s, -3003, true);
    s->eventFn = fn;
    s->eventArg = arg;
    rc = fixThread(s, sock);
    if (rc < 0)
        return openFailed(s, rc, true);
    return 0;
}

int fixOpen(fixs_t *s, const char *sessID, int mode, const char *host, int port, int heartBtInt,
            int seq, int rseq, fixEventFn fn, void *arg)
{
    if (!initialised(s) || !sessID || mode < 0 || mode > 2)
        return -2008;
    if (s->state != FIX_ST_UNCONNECTED)
        return -2020;
    // mode 0 passes 0 for both numbers, mode 2 starts both at 1 and asks for a reset in the Logon,
    // mode 1 keeps the caller's numbers.
    if (mode == 0)
        seq = rseq = 0;
    else if (mode == 2)
        seq = rseq = 1;
    // The context's own ids are passed, which copyId leaves as they are.
    return fixOpenFix(s, sessID, s->fixVer, host, port, s->senderID, s->targetID, heartBtInt, fn,
                      arg, seq, rseq, mode == 2);
}

int FixConnect(fixs_t *s, const char *host, int port, int heartBtInt)
{
    if (!initialised(s))
        return -2020;
    int rc = fixOpen(s, s->SessID, 0, host, port, heartBtInt, 0, 0, nullptr, nullptr);
    if (rc == 0) {
        logMsg(s->log, "fixOpen got ap socket(%d)\n", s->apfd);
        return 0;
    }
    logErr(s->log, "pid(%d) Fail to open FIX connection, rc = %d\n", (int)getpid(), rc);
    if (rc == -2001)
        logErr(s->log, "Session error\n");
    if (rc == -2021)
        logErr(s->log, "Rejected by the target exchange\n");
    return rc;
}

int FixSend(fixs_t *s, int len, const char *msg)
{
    if (!initialised(s))
        return -2020;
    // Waits in 10 ms steps, logging each one, while an outgoing resend runs.
    while (s->state == FIX_ST_OUTGO_RESEND) {
        uSleepMs(10);
        logErr(s->log, "FixSend, engine is busy in outgoing resend\n");
    }
    if (s->state == FIX_ST_UNCONNECTED)
        return -2024;
    if (s->state != FIX_ST_LOGON && s->state != FIX_ST_TESTREQUEST &&
        s->state != FIX_ST_INCOM_GAPFILL)
        return -2020;
    if (fixMidnightDistance() <= FIX_OPEN_STOP_DISTANCE)
        return -2002;
    if (!msg || len < 1)
        return -2016;
    int rc = fixCheckOutMsg(s, msg, len);
    if (rc < 0)
        return rc;
    // The session thread restamps and sends nothing of FIX_MAX_MSG bytes or
    // more: such a message would be taken here and dropped there.
    if (len >= FIX_MAX_MSG || len > FIX_AP_MAX_FRAME) {
        logErr(s->log, "FixSend, message of %d bytes is longer than %d\n", len, FIX_MAX_MSG - 1);
        return -2005;
    }
    return fixApSend(s->apfd, msg, len) == len ? len : -2006;
}

int FixRecv(fixs_t *s, char *buf, int size)
{
    if (!initialised(s))
        return -2020;
    for (;;) {
        if (s->apfd < 0)
            return -2006;
        // A message that an earlier read brought along is taken without a wait.
        if (fixApReady(s))
            return fixReadAP(s, buf, size);
        struct pollfd p = {s->apfd, POLLIN, 0};
        // Waits at most 100 ms; 0 when nothing came.
        int n = poll(&p, 1, 100);
        if (n < 0) {
            if (errno == EINTR || errno == EINPROGRESS)
                continue;
            logErr(s->log, "FixRecv, Failed to recv data because (%d) (%s)\n", errno,
                   logErrText(errno));
            return -2;
        }
        if (n == 0)
            return 0;
        if (!p.revents)
            return -3;
        return fixReadAP(s, buf, size);
    }
}

int FixAlterHB(fixs_t *s, int seconds)
{
    if (!initialised(s))
        return -2020;
    if (seconds < 0)
        return -1;
    if (CLIAlterHB(s, seconds) != 0)
        return -2;
    char msg[FIX_MAX_MSG + 1];
    // A Logon with the new interval and no reset, sent through FixSend like a caller's message.
    int len = fixBuildLogon(s, msg, seconds, s->EncryptMethod, 0);
    if (len < 0)
        return len;
    int rc = FixSend(s, len, msg);
    return rc < 0 ? rc : 0;
}

int FixDisconnect(fixs_t *s)
{
    if (!initialised(s))
        return 0;
    int rc = 0;
    {
        // The send lock keeps the session thread from sending while the logout is asked for.
        fixSendLock lock(s);
        // A session that already ended has no connection to log out of.
        if (s->state != FIX_ST_UNCONNECTED && s->sock >= 0) {
            // fixSendCallerFrames runs before the Logout is requested, both under the send lock.
            fixSendCallerFrames(s, s->sock);
            // force 0 leaves a pending logout alone; testReqFirst 1 sends a TestRequest first and
            // takes the ApLogoutTimeout deadline.
            rc = requireLogout(s, s->sock, "AP FixDisconnect", 0, 1);
        }
    }
    // Closed after the lock is released; the logout's result is returned even when it failed.
    fixClose(s);
    return rc;
}
