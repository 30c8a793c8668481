#include "fix/fixthread.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

#include "fix/fixaction.h"
#include "fix/fixapchan.h"
#include "fix/fixbatch.h"
#include "fix/fixcheck.h"
#include "fix/fixengine.h"
#include "fix/fixincoming.h"
#include "fix/fixio.h"
#include "fix/fixproto.h"
#include "fix/fixrepack.h"
#include "fix/fixsess.h"
#include "fix/fixslide2.h"
#include "ut/sema.h"
#include "ut/sock.h"
#include "ut/uclock.h"

namespace
{

std::atomic<int> g_stopFlag{0};

const int kServiceStopDistance = 300;
const int kStopWaitSeconds = 12;
// The wait for a session thread's end while the waits are stopped (uStopWaits).
const int64_t kStoppedLogoutMs = 250;
// Messages taken from each side in one turn: enough that one save serves a
// burst, few enough that the timers and the other side are not kept waiting.
const int kBatchMax = 512;
// Bytes accepted for the caller that it has not taken, above which the
// session ends (docs/developers.md). Below it the gateway is read whatever
// the caller does, so that its Heartbeats and TestRequests are answered
// while the caller's thread is busy.
std::atomic<size_t> g_callerHeldMax{FIX_CALLER_HELD_MAX};

bool running(const fixs_t *s)
{
    return __atomic_load_n(&s->thrRunning, __ATOMIC_ACQUIRE) != 0;
}

void closeFd(int *fd)
{
    if (*fd >= 0)
        close(*fd);
    *fd = -1;
}

void setSendBuf(int fd, int size)
{
    if (size > 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// The caller's end takes no more than a send buffer's worth either: what the
// caller has not taken waits in the session's own count (the held bound),
// not in a receive buffer that grows by itself up to the system's limit.
void setReceiveBuf(int fd, int size)
{
    if (size > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

// Both sides write small frames while the other writes too: without it a
// frame waits for the delayed acknowledgement of the one before.
void noDelay(fixs_t *s, int fd, const char *end)
{
    if (setNoDelay(fd) != 0)
        logErr(s->log, "fixThread, TCP_NODELAY on the %s end failed %d (%s)\n", end, errno,
               logErrText(errno));
}

int fail(fixs_t *s, const char *line, int *a, int *b, int *c)
{
    logErr(s->log, "%s", line);
    closeFd(a);
    closeFd(b);
    closeFd(c);
    return -2007;
}

// One caller message: checked, restamped and sent. Negative only when the
// session must end.
int fromCaller(fixs_t *s, int sock, const char *msg, int len)
{
    char out[FIX_MAX_MSG + 1];
    int n = fixCheckAPMsg(s, sock, msg, len, out, sizeof out);
    if (n <= 0)
        return 0;
    int repack = 0;
    int rc = fixSendStamped(s, sock, [&](char *buf) {
        repack = FixRepackMsg(s, s->senderID, s->targetID, buf, FIX_MAX_MSG, 0, 0, 0, out, n);
        return repack;
    });
    if (repack < 0) {
        logErr(s->log, "%sdrop the AP message, FixRepackMsg error(%d)\n", s->logPrefix, repack);
        return 0;
    }
    return rc;
}

// The timers of one turn: 0, or the code that ends the thread.
int timers(fixs_t *s, int sock, bool *hbTimeout)
{
    int64_t now = uNow();
    if (s->state == FIX_ST_TESTREQUEST && !s->logoutFlag && now >= s->testReqDeadline) {
        logErr(s->log, "Wait for HeartBeat message reply, timeout\n");
        fixSendReject(s, sock, 0, 0, s->RSeq, "TIMEOUT", 0);
        requireLogout(s, sock, "HeartBeat Timeout", 0, 0);
        *hbTimeout = true;
        return 0;
    }
    if (s->state == FIX_ST_LOGON && !s->logoutFlag && now >= s->remoteHBDeadline) {
        logMsg(s->log, "remote heartbeat timeout, so send TestRequest\n");
        if (fixSendTestRequest(s, sock) < 0) {
            logErr(s->log, "Failed to send TestRequest\n");
            return -2004;
        }
        setState(s, FIX_ST_TESTREQUEST);
        s->testReqDeadline = fixHbDeadline(now, s->HeartBtInt);
    }
    if (s->state == FIX_ST_LOGON && now >= s->nextHBTime) {
        int rc = fixSendHeartbeat(s, sock, nullptr);
        if (rc < 0) {
            logErr(s->log, "Failed to send Heartbeat\n");
            return rc;
        }
    }
    return 0;
}

// What the gateway sent and is whole in hand, up to kBatchMax messages.
int fromGateway(fixs_t *s, int sock)
{
    for (int k = 0; k < kBatchMax; ++k) {
        uint32_t before = s->inCount;
        int rc = incomingRequest(s, sock);
        if (rc < 0)
            return rc;
        if (s->inCount == before)
            return 0;
    }
    return 0;
}

// The caller's frames that are there, up to kBatchMax.
int fromCallerAll(fixs_t *s, int sock, char *apBuf)
{
    for (int k = 0; k < kBatchMax; ++k) {
        int len = fixApNext(s, apBuf);
        if (len <= 0)
            return len;
        int rc = fromCaller(s, sock, apBuf, len);
        if (rc < 0)
            return rc;
    }
    return 0;
}

// One turn's work on what is ready, as one batch: the numbers are saved once,
// then everything it sends and hands on goes out.
int batch(fixs_t *s, int sock, bool gw, bool ap, bool *hbTimeout)
{
    char apBuf[FIX_AP_MAX_FRAME + 1];
    fixSendLock lock(s);
    fixBatchBegin(s);
    int rc = 0;
    if (gw)
        rc = fromGateway(s, sock);
    // A message begun on the socket must be complete within ConnTimeout.
    if (rc >= 0 && fixPartialExpired(s))
        rc = -2004;
    if (rc >= 0 && ap)
        rc = fromCallerAll(s, sock, apBuf);
    if (rc >= 0)
        rc = timers(s, sock, hbTimeout);
    int crc = fixBatchEnd(s, sock);
    return rc < 0 ? rc : crc;
}

// A part of the session thread's work. An exception from it (memory, or a
// callback of the caller's) is logged and ends the session as an error
// would: nothing is thrown out of the thread, which would end the process.
template <class F> int guarded(fixs_t *s, const char *part, F f)
{
    try {
        return f();
    } catch (const std::exception &e) {
        logErr(s->log, "Session thread, exception in %s: %s\n", part, e.what());
    } catch (...) {
        logErr(s->log, "Session thread, exception in %s\n", part);
    }
    return -2000;
}

bool callerLeaving(const fixs_t *s)
{
    return __atomic_load_n(&s->callerLeft, __ATOMIC_ACQUIRE) ||
           __atomic_load_n(&s->stopReq, __ATOMIC_ACQUIRE) || g_stopFlag.load();
}

// Everything accepted from the gateway is counted as received already, so
// all of it reaches the caller before its channel closes, however slowly the
// caller reads. Only a caller that leaves (a disconnect, a stop) or closes
// its end cuts the wait short; what it left is dropped with a line.
int handOnRest(fixs_t *s)
{
    for (;;) {
        {
            fixSendLock lock(s);
            if (fixBatchFlushCaller(s) != 0 || fixBatchCallerBacklog(s) == 0)
                return 0;
            if (callerLeaving(s)) {
                fixBatchDropCaller(s, "the caller left");
                return 0;
            }
        }
        struct pollfd p = {s->sessApfd, POLLOUT, 0};
        poll(&p, 1, 10);
    }
}

// The caller has left more than the bound untaken: the session ends with a
// Logout that says why, and what was accepted still reaches the caller.
int callerTooSlow(fixs_t *s, int sock, size_t backlog)
{
    logErr(s->log,
           "%sThe caller has not taken %zu bytes of messages, more than the %zu held for it: "
           "logout\n",
           s->logPrefix, backlog, g_callerHeldMax.load());
    fixSendLock lock(s);
    requireLogout(s, sock, "AP too slow", 1, 0);
    return -2005;
}

int sessTurns(fixs_t *s, int sock, bool *hbTimeout)
{
    for (;;) {
        if (fixMidnightDistance() <= kServiceStopDistance && !s->logoutFlag) {
            logMsg(s->log, "fixSess require Logout because FIX Service stop\n");
            int rc = requireLogout(s, sock, "FIX Service Stop", 0, 1);
            if (rc < 0) {
                logErr(s->log, "fixSess, Failed to require logout rc = %d\n", rc);
                return rc;
            }
        }
        if (s->logoutFlag == 'M' && s->logoutDeadline && uNow() >= s->logoutDeadline) {
            s->logoutDeadline = 0;
            logErr(s->log, "Timeout before Logout Response\n");
            return -2017;
        }
        // What the caller has not taken waits here, and the gateway is read
        // all the same: its Heartbeats and TestRequests are answered, and
        // the caller's frames still go out, while the caller is busy.
        size_t backlog;
        bool ap;
        {
            // The caller's frames already read are also taken by a
            // disconnect, under the lock.
            fixSendLock lock(s);
            backlog = fixBatchCallerBacklog(s);
            ap = fixApSessReady(s) != 0;
        }
        if (backlog > g_callerHeldMax.load())
            return callerTooSlow(s, sock, backlog);
        // Bytes already read from either side are handled without a wait.
        bool gw = s->rbuf.pending != 0;
        struct pollfd p[2] = {{sock, POLLIN, 0},
                              {s->sessApfd, (short)(POLLIN | (backlog ? POLLOUT : 0)), 0}};
        int n = poll(p, 2, gw || ap ? 0 : 2);
        if (n < 0 && errno != EINTR && errno != EINPROGRESS) {
            logErr(s->log, "Failed to select message %d %s\n", errno, logErrText(errno));
            return -2007;
        }
        if (n > 0) {
            gw = gw || p[0].revents != 0;
            ap = ap || (p[1].revents & ~POLLOUT) != 0;
        }
        int rc = batch(s, sock, gw, ap, hbTimeout);
        if (rc < 0)
            return rc;
        if (g_stopFlag.load() || __atomic_load_n(&s->stopReq, __ATOMIC_ACQUIRE))
            return -2010;
    }
}

} // namespace

void fixSendCallerFrames(fixs_t *s, int sock)
{
    fixSendLock lock(s);
    if (s->sessApfd < 0 || !s->thr)
        return;
    char apBuf[FIX_AP_MAX_FRAME + 1];
    fixBatchBegin(s);
    int len;
    while ((len = fixApNext(s, apBuf)) > 0)
        if (fromCaller(s, sock, apBuf, len) < 0)
            break;
    fixBatchEnd(s, sock);
    // The stop word, or a channel the thread would have ended on.
    if (len < 0)
        __atomic_store_n(&s->stopReq, 1, __ATOMIC_RELEASE);
}

int fixStopFlag(void)
{
    return g_stopFlag.load();
}

void fixSetStopFlag(int on)
{
    g_stopFlag.store(on ? 1 : 0);
}

void fixSetCallerHeldMax(size_t bytes)
{
    g_callerHeldMax.store(bytes ? bytes : (size_t)FIX_CALLER_HELD_MAX);
}

size_t fixCallerHeldMax(void)
{
    return g_callerHeldMax.load();
}

void fixSessIn(fixs_t *s)
{
    int sock = s->thrSock;
    g_stopFlag.store(0);
    bool hbTimeout = false;
    int rc = guarded(s, "the session", [&] { return sessTurns(s, sock, &hbTimeout); });
    if (hbTimeout && rc != -2017)
        rc = -2017;
    logMsg(s->log, "Session thread is terminating, rc=%d\n", rc);
    {
        fixSendLock lock(s);
        sessCloseSess(s, 0);
        fixReadEnd(s);
        logMsg(s->log, "fixSess close socket from FIX Server\n");
        closeFd(&s->sock);
        s->logoutFlag = 0;
        s->logoutDeadline = 0;
        if (s->slide.fd > 0) {
            logMsg(s->log, "fixSess, close sl\n");
            slClose(&s->slide);
        }
    }
    // Nothing goes to the gateway any more: FixSend says so while the caller
    // still reads what was accepted.
    setState(s, FIX_ST_UNCONNECTED);
    guarded(s, "handing on the rest", [&] { return handOnRest(s); });
    {
        fixSendLock lock(s);
        fixBatchFree(s);
        logMsg(s->log, "fixSess close AP channel\n");
        closeFd(&s->sessApfd);
    }
    guarded(s, "the end's callback", [&] {
        if (s->eventFn)
            s->eventFn(1, s->eventArg);
        return 0;
    });
    logMsg(s->log, "Session thread is terminated\n");
    __atomic_store_n(&s->thrRunning, 0, __ATOMIC_RELEASE);
}

int fixThread(fixs_t *s, int sock)
{
    int lsn = -1, sessEnd = -1, apfd = -1;
    lsn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (lsn < 0)
        return fail(s, "fixThread, socket()\n", &lsn, &sessEnd, &apfd);
    int on = 1;
    setsockopt(lsn, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(lsn, (struct sockaddr *)&addr, sizeof addr) != 0)
        return fail(s, "fixThread, bind()\n", &lsn, &sessEnd, &apfd);
    socklen_t alen = sizeof addr;
    if (getsockname(lsn, (struct sockaddr *)&addr, &alen) != 0)
        return fail(s, "fixThread, getsockname()\n", &lsn, &sessEnd, &apfd);
    if (listen(lsn, 1) != 0) {
        logErr(s->log, "Failed to listen socket (%d)\n", errno);
        return fail(s, "", &lsn, &sessEnd, &apfd);
    }
    s->thrSock = sock;
    s->thrPort = ntohs(addr.sin_port);
    // Both ends are made here, before the thread starts: a channel that cannot
    // be set up fails the open at once and no thread is left to wait for.
    sessEnd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sessEnd < 0)
        return fail(s, "Failed to establish session/ap channel (sess.socket)\n", &lsn, &sessEnd,
                    &apfd);
    setSendBuf(sessEnd, s->maxMsgSize);
    if (connect(sessEnd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        logErr(s->log, "Failed to establish session/ap channel (sess.connect) %d (%s) \n", errno,
               logErrText(errno));
        return fail(s, "", &lsn, &sessEnd, &apfd);
    }
    struct pollfd p = {lsn, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1)
        return fail(s, "fixThread, select failure when waiting session thread connection\n", &lsn,
                    &sessEnd, &apfd);
    apfd = accept4(lsn, nullptr, nullptr, SOCK_CLOEXEC);
    if (apfd < 0)
        return fail(s, "fixThread, accept failure when waiting session thread connection\n", &lsn,
                    &sessEnd, &apfd);
    closeFd(&lsn);
    setSendBuf(apfd, s->maxMsgSize);
    setReceiveBuf(apfd, s->maxMsgSize);
    noDelay(s, sessEnd, "session");
    noDelay(s, apfd, "caller");
    int32_t hello = 0;
    if (send(sessEnd, &hello, 4, MSG_NOSIGNAL) != 4) {
        logErr(s->log, "Failed to establish session/ap channel (sess.send) %d (%s) \n", errno,
               logErrText(errno));
        return fail(s, "", &lsn, &sessEnd, &apfd);
    }
    if (recv(apfd, &hello, 4, MSG_WAITALL) != 4)
        return fail(s, "fixThread, recv failure when ap channel handshaking\n", &lsn, &sessEnd,
                    &apfd);
    int fl = fcntl(apfd, F_GETFL, 0);
    if (fl < 0 || fcntl(apfd, F_SETFL, fl | O_NONBLOCK) != 0)
        return fail(s, "fixThread, set ap channel to be non-blocking\n", &lsn, &sessEnd, &apfd);
    fl = fcntl(sessEnd, F_GETFL, 0);
    if (fl < 0 || fcntl(sessEnd, F_SETFL, fl | O_NONBLOCK) != 0)
        return fail(s, "fixThread, set ap channel to be non-blocking\n", &lsn, &sessEnd, &apfd);
    s->sessApfd = sessEnd;
    s->apfd = apfd;
    s->sessApIn.rpos = s->sessApIn.wpos = 0;
    s->callerApIn.rpos = s->callerApIn.wpos = 0;
    __atomic_store_n(&s->stopReq, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&s->callerLeft, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&s->thrRunning, 1, __ATOMIC_RELEASE);
    try {
        s->thr = new std::thread(fixSessIn, s);
    } catch (const std::exception &) {
        __atomic_store_n(&s->thrRunning, 0, __ATOMIC_RELEASE);
        s->sessApfd = s->apfd = -1;
        return fail(s, "fixThread(fixSessIn), _beginthread()\n", &lsn, &sessEnd, &apfd);
    }
    return 0;
}

void fixStopThread(fixs_t *s, int forceStopFlg)
{
    logMsg(s->log, "fixStopThread, forceStopFlg(%d). triggered By %s.\n", forceStopFlg,
           forceStopFlg ? "FIX Engine" : "AP FixDisconnect");
    if (!s->thr)
        return;
    // The caller reads no more: the thread's end does not wait for it.
    __atomic_store_n(&s->callerLeft, 1, __ATOMIC_RELEASE);
    if (forceStopFlg && s->apfd >= 0 && fixApSend(s->apfd, "", 0) != 0) {
        g_stopFlag.store(1);
        logMsg(s->log, "force to stop session thread\n");
    }
    int64_t start = uNowMs();
    // Short real waits, the time counted on the library's clock. A caller that
    // is ending gives the gateway's Logout answer a moment only.
    const auto limitMs = []() -> int64_t {
        return uWaitsStopped() ? kStoppedLogoutMs : kStopWaitSeconds * 1000LL;
    };
    while (running(s) && uNowMs() - start < limitMs()) {
        poll(nullptr, 0, 1);
        uSleepMs(9);
    }
    int waited = (int)((uNowMs() - start) / 1000);
    if (!running(s)) {
        logMsg(s->log, "Session graceful stopped, i(%d)\n", waited);
    } else {
        logMsg(s->log, "Session bruteforcefully stopped. i(%d)\n", waited);
        __atomic_store_n(&s->stopReq, 1, __ATOMIC_RELEASE);
    }
    std::thread *t = (std::thread *)s->thr;
    t->join();
    delete t;
    s->thr = nullptr;
}

int fixClose(fixs_t *s)
{
    if (s->state != FIX_ST_UNCONNECTED || s->thr) {
        fixStopThread(s, 0);
        if (s->state != FIX_ST_UNCONNECTED)
            setState(s, FIX_ST_UNCONNECTED);
    }
    if (s->apfd >= 0) {
        logMsg1(s->log, "close AP Channel apfd\n");
        closeFd(&s->apfd);
    }
    closeFd(&s->sessApfd);
    closeFd(&s->sock);
    fixBatchFree(s);
    sessCloseFiles(&s->sessOffHdl, &s->sessDatHdl);
    if (s->slide.fd > 0)
        logMsg(s->log, "fixClose, close sl\n");
    slClose(&s->slide);
    s->slide.magic = 0;
    fixFreeCompId(s);
    if (s->semaHeld) {
        logMsg(s->log, "client tries to unlock session...\n");
        if (semaUnlock(s->sessSema) == 0)
            logMsg(s->log, "client unlocked session successfully.\n");
        else
            logErr(s->log, "fixClose, semaUnlock failure\n");
        s->semaHeld = 0;
    }
    if (s->sessSema)
        semaClose(s->sessSema);
    s->sessSema = nullptr;
    s->connected = 0;
    s->logoutFlag = 0;
    s->logoutDeadline = 0;
    return 0;
}

int fixCheckAPMsg(fixs_t *s, int sock, const char *msg, int len, char *out, int outSize)
{
    const char *type = (const char *)memmem(msg, (size_t)len,
                                            "\x01"
                                            "35=",
                                            4);
    if (!type) {
        logErr(s->log, "lack MsgType(35)\n");
        logConsole(NULL, "lack MsgType(35)\n");
        return -2016;
    }
    if (type[4] == '!') {
        const char *v = fixFindTag(msg, 10009);
        if (!v) {
            logErr(s->log, "lack InfoReason(10009)\n");
            return -2016;
        }
        char reasonText[33];
        int reason = fixAtoi(fixGetValue(reasonText, v, 32));
        logMsg(s->log, "Received an internal message with reason %d from AP-level\n", reason);
        if (reason == 11) {
            const char *t = fixFindTag(msg, 58);
            if (!t) {
                logErr(s->log, "lack Text(58)\n");
                return -2016;
            }
            char text[257];
            fixGetValue(text, t, 256);
            const char *seq = fixFindTag(msg, 34);
            int refSeq = seq ? fixAtoi(seq) : s->RSeq;
            fixSendReject(s, sock, 0, 0, refSeq, text, 0);
            return 0;
        }
    }
    if (len + 1 > outSize)
        return -2005;
    memcpy(out, msg, (size_t)len);
    out[len] = '\0';
    return len;
}
