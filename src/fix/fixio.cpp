#include "fix/fixio.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>

#include "fix/fixcheck.h"
#include "fix/fixdes.h"
#include "fix/fixmsglog.h"
#include "ut/dtime.h"
#include "ut/sock.h"
#include "ut/uclock.h"

#define FIX_STOP_DISTANCE 180
#define FIX_RETRY_MAX 1000
// Garbled frames skipped in one read before the session's turn goes on.
#define FIX_GARBLED_TURN 64

int fixMidnightDistance(void)
{
    return uMidnightDistance();
}

int fixwriten(int sock, const char *buf, int len)
{
    if (len < 1)
        return -1;
    int done = 0, retry = 0;
    while (done < len) {
        if (fixMidnightDistance() <= FIX_STOP_DISTANCE) {
            dlogMsg("fixwriten, FIX Service Stop Communication\n");
            return -2002;
        }
        ssize_t n = send(sock, buf + done, (size_t)(len - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += (int)n;
            retry = 0;
            continue;
        }
        int e = errno;
        if (n < 0 && (e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS || e == EINTR)) {
            if (retry > FIX_RETRY_MAX) {
                dlogErr("write data to socket over 50 times (5 sec)\n");
                return -999;
            }
            ++retry;
            // Goes on as soon as the peer took some, at the latest after 2 ms.
            struct pollfd p = {sock, POLLOUT, 0};
            poll(&p, 1, 2);
            continue;
        }
        dlogErr("fixwriten, nwritten(%d), %d %s\n", (int)n, e, logErrText(e));
        return (int)n;
    }
    return len;
}

int fixWrite(int sock, const char *buf, int len)
{
    int rc = fixwriten(sock, buf, len);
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
        dlogErr("fixreadn, nread(%d), %d %s\n", (int)n, n < 0 ? e : 0, logErrText(n < 0 ? e : 0));
        return (int)n;
    }
    return count;
}

int fixRead(int sock, char *buf, int count)
{
    int rc = fixreadn(sock, buf, count);
    if (rc == 0)
        return -2011;
    return rc < 0 ? -2004 : rc;
}

static bool midnightStop(fixs_t *s)
{
    if (fixMidnightDistance() > FIX_STOP_DISTANCE)
        return false;
    logMsg(s->log, "%sfixMustReadSome, FIX Service Stop Communication\n", s->logPrefix);
    return true;
}

static int64_t connTimeoutMs(const fixs_t *s)
{
    return (s->ConnTimeout > 0 ? s->ConnTimeout : 5) * 1000LL;
}

static void resetRbuf(fixRbuf_t *rb)
{
    rb->rpos = rb->wpos = 0;
    rb->pending = 0;
    rb->resync = 0;
    rb->partialSince = 0;
}

// What the socket holds now, without waiting: the count, 0 when nothing, or
// -2002, -2004, -2011.
static int readAvailable(fixs_t *s, char *buf, int size)
{
    if (midnightStop(s))
        return -2002;
    for (;;) {
        ssize_t n = recv(s->sock, buf, (size_t)size, MSG_DONTWAIT);
        if (n > 0)
            return (int)n;
        if (n == 0) {
            logErr(s->log, "%sNo data received, must be the opposite link broken\n", s->logPrefix);
            return -2011;
        }
        int e = errno;
        if (e == EINTR)
            continue;
        if (e == EAGAIN || e == EWOULDBLOCK)
            return 0;
        logErr(s->log, "%sFailed to recv data because (%d) (%s)\n", s->logPrefix, e, logErrText(e));
        return -2004;
    }
}

// Waits until the socket is readable: 0, or -2002, -2004. Short real waits,
// the time counted on the library's clock, so a manual clock runs the limit
// out without real seconds.
static int waitReadable(fixs_t *s)
{
    const fixRbuf_t *rb = &s->rbuf;
    int64_t until = (rb->partialSince ? rb->partialSince : uNowMs()) + connTimeoutMs(s);
    for (;;) {
        if (midnightStop(s))
            return -2002;
        if (__atomic_load_n(&s->stopReq, __ATOMIC_ACQUIRE)) {
            logErr(s->log, "%sfixMustReadSome, the read is stopped\n", s->logPrefix);
            return -2004;
        }
        struct pollfd pf = {s->sock, POLLIN, 0};
        int rc = poll(&pf, 1, 1);
        if (rc > 0)
            return 0;
        if (rc < 0 && errno != EINTR && errno != EINPROGRESS) {
            int e = errno;
            logErr(s->log, "%sfixMustReadSome, Failed to recv data because (%d) (%s)\n",
                   s->logPrefix, e, logErrText(e));
            return -2004;
        }
        if (uNowMs() >= until) {
            if (rb->partialSince)
                fixPartialExpired(s);
            else
                logErr(s->log, "%sfixMustReadSome, no data within %d seconds\n", s->logPrefix,
                       (int)(connTimeoutMs(s) / 1000));
            return -2004;
        }
        uSleepMs(9);
    }
}

int fixMustReadSome(fixs_t *s, char *buf, int size)
{
    for (;;) {
        int n = readAvailable(s, buf, size);
        if (n != 0)
            return n;
        int rc = waitReadable(s);
        if (rc < 0)
            return rc;
    }
}

int fixPartialExpired(fixs_t *s)
{
    const fixRbuf_t *rb = &s->rbuf;
    if (!rb->partialSince || uNowMs() - rb->partialSince < connTimeoutMs(s))
        return 0;
    logErr(s->log, "%sthe rest of a message did not come within %d seconds\n", s->logPrefix,
           (int)(connTimeoutMs(s) / 1000));
    return 1;
}

int locateHeader(fixs_t *s)
{
    fixRbuf_t *rb = &s->rbuf;
    int unread = rb->wpos - rb->rpos;
    if (unread < 0) {
        fixAssert(s->log, "tbufLen >= 0", __FILE__, __LINE__);
        unread = 0;
    }
    const char *from = rb->buf + rb->rpos;
    const char *hit = unread > 0 ? (const char *)memmem(from, (size_t)unread, "8=FIX", 5) : NULL;
    // A header may be split across two reads: without a hit its first bytes
    // stay.
    int keepFrom = hit ? (int)(hit - rb->buf) : rb->wpos - (unread < 4 ? unread : 4);
    memmove(rb->buf, rb->buf + keepFrom, (size_t)(rb->wpos - keepFrom));
    rb->wpos -= keepFrom;
    rb->rpos = 0;
    return hit ? 0 : 1;
}

namespace
{

enum { ST_BEGIN, ST_BEGINSTR, ST_BODYLEN, ST_BODY, ST_CHECKSUM };

// Checks one byte against the frame; false when the message is garbled.
struct Frame {
    int state = ST_BEGIN;
    int pos = 0;       // bytes taken by the current state
    int64_t value = 0; // BodyLength read so far
    int digits = 0;
    bool done = false;

    bool take(char c)
    {
        switch (state) {
        case ST_BEGIN:
            if (c != '8')
                return false;
            state = ST_BEGINSTR;
            pos = 1;
            return true;
        case ST_BEGINSTR:
            if (pos < 5) {
                if (c != "8=FIX"[pos])
                    return false;
                ++pos;
                return true;
            }
            if (c == '\x01') {
                state = ST_BODYLEN;
                pos = 0;
                return true;
            }
            return ++pos < 20;
        case ST_BODYLEN:
            if (pos < 2) {
                if (c != "9="[pos])
                    return false;
                ++pos;
                return true;
            }
            if (c >= '0' && c <= '9') {
                if (++digits > 10)
                    return false;
                value = value * 10 + (c - '0');
                return value <= INT32_MAX;
            }
            if (c != '\x01' || digits == 0 || value < 1)
                return false;
            state = ST_BODY;
            pos = 0;
            return true;
        case ST_BODY:
            if (pos < 3 && c != "35="[pos])
                return false;
            if (++pos == value) {
                state = ST_CHECKSUM;
                pos = 0;
                digits = 0;
            }
            return true;
        default:
            if (pos < 3) {
                if (c != "10="[pos])
                    return false;
                ++pos;
                return true;
            }
            if (c >= '0' && c <= '9')
                return ++digits <= 3;
            if (c != '\x01' || digits == 0)
                return false;
            done = true;
            return true;
        }
    }
};

} // namespace

// The frame at the read position: its length when complete, 0 when the
// bytes read so far are a valid beginning, -1 when garbled, -2005 when it
// does not fit into size bytes with its NUL.
static int frameAt(const fixRbuf_t *rb, int size)
{
    Frame f;
    int n = 0;
    for (int i = rb->rpos; i < rb->wpos && !f.done; ++i, ++n) {
        if (!f.take(rb->buf[i]))
            return -1;
        if (n + 1 >= size)
            return -2005;
    }
    return f.done ? n : 0;
}

int fixTryReadMsg(fixs_t *s, char *buf, int size)
{
    fixRbuf_t *rb = &s->rbuf;
    int n = 0, skipped = 0;
    for (;;) {
        n = 0;
        if (rb->resync && locateHeader(s) == 0) {
            rb->resync = 0;
            logMsg(s->log, "%snew msg was read.\n", s->logPrefix);
        }
        if (!rb->resync && rb->rpos < rb->wpos) {
            n = frameAt(rb, size);
            if (n == -2005) {
                rb->pending = 0;
                return -2005;
            }
            if (n < 0) {
                // Skipped at once, not after a pause: a peer's garbage must
                // hold up neither the timers nor a disconnect waiting for the
                // send lock. The search goes on behind the bad frame's first
                // byte, so a header inside it is found.
                logErr(s->log, "%signore garbled message...\n", s->logPrefix);
                ++rb->rpos;
                rb->resync = 1;
                rb->partialSince = 0;
                if (++skipped >= FIX_GARBLED_TURN) {
                    // The rest waits for the next turn, taken without a wait.
                    rb->pending = 1;
                    return 0;
                }
                continue;
            }
        }
        if (n > 0)
            break;
        // Nothing complete: what there is moves to the buffer's start and the
        // socket is asked for more.
        memmove(rb->buf, rb->buf + rb->rpos, (size_t)(rb->wpos - rb->rpos));
        rb->wpos -= rb->rpos;
        rb->rpos = 0;
        if (!rb->resync && rb->wpos > 0 && !rb->partialSince)
            rb->partialSince = uNowMs();
        if (rb->wpos >= (int)sizeof rb->buf) {
            // A frame longer than any message this side takes.
            rb->pending = 0;
            return -2005;
        }
        int got = readAvailable(s, rb->buf + rb->wpos, (int)sizeof rb->buf - rb->wpos);
        if (got < 0) {
            logErr(s->log, "%sfixReadMsg, fixMustReadSome failure, rc(%d)\n", s->logPrefix, got);
            resetRbuf(rb);
            return got;
        }
        if (got == 0) {
            rb->pending = 0;
            return 0;
        }
        rb->wpos += got;
    }
    memcpy(buf, rb->buf + rb->rpos, (size_t)n);
    rb->rpos += n;
    ++s->inCount;
    rb->pending = rb->rpos < rb->wpos;
    rb->partialSince = 0;
    if (s->EncryptMethod == '2') {
        if (n > FIX_MAX_MSG + 1)
            return -2005;
        char frame[FIX_MAX_MSG + 2];
        memcpy(frame, buf, n);
        buf[0] = '\0';
        int outLen = 0;
        int rc = fixdec(s->key, frame, n, buf, size - 1, &outLen);
        if (rc != 0) {
            logErr(s->log, "%sFail to decrypt data, rc(%d)\n", s->logPrefix, rc);
            buf[0] = '\0';
            return -2000;
        }
        n = outLen;
    }
    buf[n] = '\0';
    fixLogMsg(s, 2, "recv", buf, n);
    return n;
}

int fixReadMsg(fixs_t *s, char *buf, int size)
{
    for (;;) {
        int n = fixTryReadMsg(s, buf, size);
        if (n != 0)
            return n;
        // Bytes left by a run of garbled frames are read on without a wait.
        if (s->rbuf.pending)
            continue;
        int rc = waitReadable(s);
        if (rc < 0) {
            logErr(s->log, "%sfixReadMsg, fixMustReadSome failure, rc(%d)\n", s->logPrefix, rc);
            resetRbuf(&s->rbuf);
            return rc;
        }
    }
}

// Seq moves before the write: the number stays used when the write fails.
void fixCountSent(fixs_t *s, const char *msg, int len)
{
    const char *t = (const char *)memmem(msg, len,
                                         "\x01"
                                         "35=",
                                         4);
    if (t && t + 5 < msg + len && t[4] == '4' && t[5] == '\x01') {
        const char *r = (const char *)memmem(msg, len,
                                             "\x01"
                                             "36=",
                                             4);
        if (r) {
            char v[16];
            int max = (int)(msg + len - r - 4);
            fixGetValue(v, r + 4, max < 15 ? max : 15);
            int seq = fixAtoi(v);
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
    if (hb > 0)
        s->nextHBTime = uNow() + hb - (hb / 10 > 1 ? hb / 10 : 1);
}

int fixSendLenOk(fixs_t *s, int len)
{
    if (len < 1) {
        logErr(s->log, "len passed to fixSendMsg is wrong. len(%d)\n", len);
        return -2007;
    }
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
    if (fixWireForm(s, msg, len, area, &out, &outLen) != 0)
        return -2000;
    if (fixWrite(sock, out, outLen) < 0) {
        int e = errno;
        logErr(s->log, "%sFailed to send message, because %d %s\n", s->logPrefix, e, logErrText(e));
        return -2004;
    }
    fixLogMsg(s, 1, "sent", msg, len);
    fixMoveHeartbeat(s);
    return 0;
}

int fixSendMsg(fixs_t *s, int sock, const char *msg, int len)
{
    int rc = fixSendLenOk(s, len);
    if (rc != 0)
        return rc;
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
    fixMoveHeartbeat(s);
    return 0;
}
