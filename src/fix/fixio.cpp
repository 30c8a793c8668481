/*
 * Moves bytes between a session and its gateway socket. The raw loops send or receive without
 * blocking, retry a stalled socket a bounded number of times with short waits, and give up within
 * FIX_STOP_DISTANCE seconds of local midnight. Received frames come from the frame reader over a
 * channel built from the session. Each is then counted, decrypted when EncryptMethod is '2', and
 * logged. Sending checks the length, moves Seq, encrypts if needed, writes, logs and moves the
 * next heartbeat time; a resend skips the Seq step.
 */
#include "fix/fixio.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>

#include "fix/fixcheck.h"
#include "fix/fixdes.h"
#include "fix/fixmsglog.h"
#include "fix/fixreader.h"
#include "ut/dtime.h"
#include "ut/sock.h"
#include "ut/uclock.h"

// Limit on consecutive stalls in both raw loops. Moving any byte resets the count, so a slow but
// live peer never hits it.
#define FIX_RETRY_MAX 1000

int fixMidnightDistance(void)
{
    return uMidnightDistance();
}

int fixwriten(int sock, const char *buf, int len)
{
    // Empty writes report failure, which fixWrite turns into -2004.
    if (len < 1)
        return -1;
    int done = 0, retry = 0;
    while (done < len) {
        // Checked before every send, so a long write also stops once it enters the stop window.
        if (fixMidnightDistance() <= FIX_STOP_DISTANCE) {
            dlogMsg("fixwriten, FIX Service Stop Communication\n");
            return -2002;
        }
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE. MSG_DONTWAIT
        // leaves all waiting to this loop.
        ssize_t n = send(sock, buf + done, (size_t)(len - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += (int)n;
            retry = 0;
            continue;
        }
        // errno is saved before the logging calls below can change it.
        int e = errno;
        if (n < 0 && (e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS || e == EINTR)) {
            if (retry > FIX_RETRY_MAX) {
                dlogErr("write data to socket over 50 times (5 sec)\n");
                return -999;
            }
            // A caller that is ending does not wait for a peer that takes nothing.
            if (uWaitsStopped()) {
                dlogErr("fixwriten, the write is stopped\n");
                return -999;
            }
            ++retry;
            // Goes on as soon as the peer took some, at the latest after 2 ms.
            struct pollfd p = {sock, POLLOUT, 0};
            // The poll result is ignored: send is simply tried again, whether the wait ended early
            // or timed out.
            poll(&p, 1, 2);
            continue;
        }
        // Any other error, or a send that moved nothing, ends the write with send's own result.
        dlogErr("fixwriten, nwritten(%d), %d %s\n", (int)n, e, logErrText(e));
        return (int)n;
    }
    return len;
}

int fixWrite(int sock, const char *buf, int len)
{
    int rc = fixwriten(sock, buf, len);
    // For example, -2002 (midnight) and -999 (stalled) both reach the caller as -2004.
    return rc < 1 ? -2004 : rc;
}

int fixreadn(int sock, char *buf, int count)
{
    if (count < 1) {
        dlogErr("fixreadn, nbytes(%d)\n", count);
        return -1;
    }
    int done = 0, retry = 0;
    while (done < count) {
        if (fixMidnightDistance() <= FIX_STOP_DISTANCE) {
            dlogMsg("fixreadn, FIX Service Stop Communication\n");
            return -2002;
        }
        ssize_t n = recv(sock, buf + done, (size_t)(count - done), MSG_DONTWAIT);
        if (n > 0) {
            done += (int)n;
            retry = 0;
            continue;
        }
        int e = errno;
        // Unlike fixwriten, ENOBUFS is not retried here, and each stall is a fixed 2 ms sleep
        // rather than a poll.
        if (n < 0 && (e == EAGAIN || e == EWOULDBLOCK || e == EINTR)) {
            if (retry > FIX_RETRY_MAX) {
                dlogErr("write data to socket over 50 times (5 sec)\n");
                return -999;
            }
            ++retry;
            dlogMsg("got errno(%d) try again\n", e);
            uSleepMs(2);
            continue;
        }
        // For n == 0 (peer closed) errno means nothing, so 0 is logged instead.
        dlogErr("fixreadn, nread(%d), %d %s\n", (int)n, n < 0 ? e : 0, logErrText(n < 0 ? e : 0));
        return (int)n;
    }
    return count;
}

int fixRead(int sock, char *buf, int count)
{
    int rc = fixreadn(sock, buf, count);
    // A peer that closed gets its own code, -2011, apart from read errors.
    if (rc == 0)
        return -2011;
    return rc < 0 ? -2004 : rc;
}

// The gateway connection as the frame reader sees it.
static fixRdChan_t gwChan(fixs_t *s)
{
    // ConnTimeout is in seconds and falls back to 5 when unset or not positive, so ConnTimeout 0
    // gives 5000 ms.
    const int64_t limitMs = (s->ConnTimeout > 0 ? s->ConnTimeout : 5) * 1000LL;
    fixRdChan_t c = {s->sock, s->log, s->logPrefix, limitMs, 1, &s->stopReq};
    return c;
}

// A whole frame of n bytes in buf, taken: counted, decrypted and logged.
static int taken(fixs_t *s, char *buf, int n, int size)
{
    // Counted before decryption, so a frame that fails to decrypt is still counted.
    ++s->inCount;
    if (s->EncryptMethod == '2') {
        if (n > FIX_MAX_MSG + 1)
            return -2005;
        // The ciphertext is copied out because the plaintext is written back into buf. Checking n
        // first keeps the copy within this local frame.
        char frame[FIX_MAX_MSG + 2];
        memcpy(frame, buf, n);
        buf[0] = '\0';
        int outLen = 0;
        // size - 1 keeps a byte for the NUL written after the plaintext.
        int rc = fixdec(s->key, frame, n, buf, size - 1, &outLen);
        if (rc != 0) {
            logErr(s->log, "%sFail to decrypt data, rc(%d)\n", s->logPrefix, rc);
            buf[0] = '\0';
            return -2000;
        }
        n = outLen;
        buf[n] = '\0';
    }
    fixLogMsg(s, 2, "recv", buf, n);
    return n;
}

static int readDone(fixs_t *s, char *buf, int n, int size)
{
    if (n > 0)
        return taken(s, buf, n, size);
    // -2005 (too large) is passed on without a line here; 0 means nothing whole yet and passes
    // silently.
    if (n < 0 && n != -2005)
        logErr(s->log, "%sfixReadMsg, fixMustReadSome failure, rc(%d)\n", s->logPrefix, n);
    return n;
}

int fixTryReadMsg(fixs_t *s, char *buf, int size)
{
    fixRdChan_t c = gwChan(s);
    return readDone(s, buf, fixRdTake(&c, &s->rbuf, buf, size), size);
}

int fixReadMsg(fixs_t *s, char *buf, int size, int64_t until)
{
    fixRdChan_t c = gwChan(s);
    return readDone(s, buf, fixRdRead(&c, &s->rbuf, buf, size, until), size);
}

int fixPartialExpired(fixs_t *s)
{
    fixRdChan_t c = gwChan(s);
    return fixRdPartialExpired(&c, &s->rbuf);
}

void fixReadEnd(fixs_t *s)
{
    fixRdChan_t c = gwChan(s);
    fixRdReset(&c, &s->rbuf);
}

// Seq moves before the write: the number stays used when the write fails.
void fixCountSent(fixs_t *s, const char *msg, int len)
{
    // The SOH before "35=" makes the match the MsgType tag itself, not a tag that merely ends in
    // 35.
    const char *t = (const char *)memmem(msg, len,
                                         "\x01"
                                         "35=",
                                         4);
    // Only MsgType exactly "4" (SequenceReset) qualifies; t + 5 < end keeps t[5] inside the
    // message.
    if (t && t + 5 < msg + len && t[4] == '4' && t[5] == '\x01') {
        const char *r = (const char *)memmem(msg, len,
                                             "\x01"
                                             "36=",
                                             4);
        if (r) {
            char v[16];
            // The bytes left after "36=", capped at 15 so the value and its NUL fit in v.
            int max = (int)(msg + len - r - 4);
            fixGetValue(v, r + 4, max < 15 ? max : 15);
            int seq = fixAtoi(v);
            // A NewSeqNo below 1, or one that does not parse, falls through to the plain
            // increment.
            if (seq >= 1) {
                s->Seq = seq;
                return;
            }
        }
    }
    ++s->Seq;
}

void fixMoveHeartbeat(fixs_t *s)
{
    int hb = s->reqHeartBtInt;
    // The heartbeat is due a tenth of the interval early, and at least one unit early: hb 30 gives
    // now + 27, while hb 5 gives now + 4.
    if (hb > 0)
        s->nextHBTime = uNow() + hb - (hb / 10 > 1 ? hb / 10 : 1);
}

int fixSendLenOk(fixs_t *s, int len)
{
    if (len < 1) {
        logErr(s->log, "len passed to fixSendMsg is wrong. len(%d)\n", len);
        return -2007;
    }
    // A length equal to FIX_MAX_MSG is rejected too.
    if (len >= FIX_MAX_MSG) {
        logErr(s->log, "len passed to fixSendMsg is near %d. len(%d)\n", FIX_MAX_MSG, len);
        return -2007;
    }
    return 0;
}

int fixWireForm(fixs_t *s, const char *msg, int len, char *area, const char **out, int *outLen)
{
    *out = msg;
    *outLen = len;
    // Plaintext goes out as is; *out and *outLen already describe msg.
    if (s->EncryptMethod != '2')
        return 0;
    int rc = fixenc(s->key, msg, len, area, FIX_CRYPT_AREA, outLen);
    if (rc != 0) {
        logErr(s->log, "fixSendMsg. Fail to encrypt data: [%d].\n", rc);
        return -2000;
    }
    *out = area;
    return 0;
}

int fixWriteMsg(fixs_t *s, int sock, const char *msg, int len)
{
    char area[FIX_CRYPT_AREA];
    const char *out;
    int outLen;
    // fixWireForm returns only 0 or -2000.
    if (fixWireForm(s, msg, len, area, &out, &outLen) != 0)
        return -2000;
    if (fixWrite(sock, out, outLen) < 0) {
        int e = errno;
        logErr(s->log, "%sFailed to send message, because %d %s\n", s->logPrefix, e, logErrText(e));
        return -2004;
    }
    // The plaintext is logged only after a whole write. The heartbeat time moves only then too, so
    // a failed write leaves both unchanged.
    fixLogMsg(s, 1, "sent", msg, len);
    fixMoveHeartbeat(s);
    return 0;
}

int fixSendMsg(fixs_t *s, int sock, const char *msg, int len)
{
    int rc = fixSendLenOk(s, len);
    if (rc != 0)
        return rc;
    // Logged before Seq moves and before the write, so a failed send still leaves this line.
    fixLogMsg(s, 1, "send", msg, len);
    fixCountSent(s, msg, len);
    return fixWriteMsg(s, sock, msg, len);
}

int fixResendMsg(fixs_t *s, int sock, const char *msg, int len)
{
    if (len < 1) {
        logErr(s->log, "fixResendMsg, wrong len(%d) argument\n", len);
        return -2000;
    }
    // The limit here is the encryption area, not FIX_MAX_MSG as in fixSendMsg.
    if (len > FIX_CRYPT_AREA)
        return -2005;
    fixLogMsg(s, 10, "resend", msg, len);
    char area[FIX_CRYPT_AREA];
    const char *out = msg;
    int outLen = len;
    if (s->EncryptMethod == '2') {
        int rc = fixenc(s->key, msg, len, area, sizeof area, &outLen);
        if (rc != 0) {
            logErr(s->log, "Fail to encrypt data, rc(%d)\n", rc);
            return -2000;
        }
        out = area;
    }
    if (fixWrite(sock, out, outLen) < 0) {
        int e = errno;
        logErr(s->log, "%sFailed to resend message because (%d) (%s)\n", s->logPrefix, e,
               logErrText(e));
        return -2004;
    }
    // Seq is left unchanged and there is no "sent" line, but the heartbeat time moves as for a
    // fresh send.
    fixMoveHeartbeat(s);
    return 0;
}
