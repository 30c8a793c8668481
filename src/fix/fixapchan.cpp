/*
 * Frames the AP channel between the caller's thread and the session thread, and checks a caller's
 * message before it is sent. fixApSend writes a 4-byte native length and the bytes in one write; a
 * length of 0 is the stop word. fixApRecv reads a frame with blocking reads. fixApNext (session
 * side) and fixReadAP (caller side) read without waiting into a fixApBuf_t each, sessApIn and
 * callerApIn, where wpos ends the bytes read and rpos starts the next frame. fill compacts a
 * buffer and reads once; frameReady says whether a whole frame is held. A frame that needs several
 * reads makes several calls return 0 first.
 */
#include "fix/fixapchan.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include "fix/fixcheck.h"
#include "ut/log.h"
#include "ut/sock.h"
#include "ut/uclock.h"

namespace
{

// Exactly n bytes, waiting for each part: n, 0 at an end of stream, -1.
int readExact(int fd, char *buf, int n)
{
    // Loops until n bytes have arrived; bytes read before an end of stream are lost, since 0 is
    // returned.
    int got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buf + got, (size_t)(n - got), 0);
        if (r > 0) {
            got += (int)r;
            continue;
        }
        if (r == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // On a socket with no data yet it waits up to a second and tries again; the outcome of
        // poll only matters when it fails.
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0 && errno != EINTR)
            return -1;
    }
    return n;
}

// Reads and drops n bytes: 0, or -1.
int skipBytes(int fd, int n)
{
    char tmp[4096];
    while (n > 0) {
        // Drops at most 4096 bytes per read.
        int part = n < (int)sizeof tmp ? n : (int)sizeof tmp;
        if (readExact(fd, tmp, part) != part)
            return -1;
        n -= part;
    }
    return 0;
}

void outErr(fixs_t *s, const char *text)
{
    logErr(s->log, "FixSend, %s", text);
    printf("[ERR] %s", text);
}

} // namespace

int fixApSend(int fd, const char *msg, int len)
{
    if (fd < 0 || len < 0)
        return -2006;
    // Length and bytes share one buffer so a single writen sends the whole frame.
    std::string frame(4 + (size_t)len, '\0');
    int32_t n = len;
    memcpy(&frame[0], &n, 4);
    memcpy(&frame[4], msg, (size_t)len);
    return writen(fd, frame.data(), (int)frame.size()) == (int)frame.size() ? len : -2006;
}

int fixApRecv(fixs_t *s, int fd, char *buf)
{
    int32_t len = 0;
    if (readExact(fd, (char *)&len, 4) != 4) {
        logErr(s->log, "Failed to read data from apin %d\n", errno);
        return -2006;
    }
    // A frame from the caller must not exceed FIX_AP_MAX_FRAME; buf needs one more byte for the
    // terminator.
    if (len > FIX_AP_MAX_FRAME || len < 0) {
        logErr(s->log, "aplen(%d) > %d\n", len, FIX_AP_MAX_FRAME - 1);
        return -2005;
    }
    // A zero length is the stop word and ends the read with -2006 before any data is read.
    if (len == 0 || readExact(fd, buf, len) != len) {
        logErr(s->log, "Failed to read data from apin %d\n", errno);
        return -2006;
    }
    // A sender that counted its NUL gets it dropped: "abc" plus NUL sent as 4 bytes returns 3.
    if (buf[len - 1] == '\0')
        len--;
    buf[len] = '\0';
    return len;
}

namespace
{

// The length of the frame at the buffer's read position, or -1 while its
// 4 length bytes are not all there.
int32_t frameLength(const fixApBuf_t *b)
{
    if (b->wpos - b->rpos < 4)
        return -1;
    int32_t len;
    // memcpy reads the length from any byte offset without an aligned access.
    memcpy(&len, b->buf + b->rpos, 4);
    return len;
}

// The frame at the read position lies whole in the buffer.
bool frameReady(const fixApBuf_t *b)
{
    int32_t len = frameLength(b);
    // A length above FIX_AP_BUF - 4 can never be held whole, so such a frame is never ready.
    return len >= 0 && len <= FIX_AP_BUF - 4 && b->wpos - b->rpos >= 4 + len;
}

// Reads what fd holds now behind the bytes kept: the count, 0 when nothing
// is there, -1 at an end of stream, -2 on a failure (errno kept).
int fill(fixApBuf_t *b, int fd)
{
    // Moves the kept bytes to the start so all free space lies behind wpos.
    if (b->rpos > 0) {
        memmove(b->buf, b->buf + b->rpos, (size_t)(b->wpos - b->rpos));
        b->wpos -= b->rpos;
        b->rpos = 0;
    }
    // A full buffer reads nothing and returns 0.
    if (b->wpos >= FIX_AP_BUF)
        return 0;
    for (;;) {
        ssize_t n = recv(fd, b->buf + b->wpos, (size_t)(FIX_AP_BUF - b->wpos), MSG_DONTWAIT);
        if (n > 0) {
            b->wpos += (int32_t)n;
            return (int)n;
        }
        if (n == 0)
            return -1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -2;
    }
}

} // namespace

int fixApNext(fixs_t *s, char *buf)
{
    fixApBuf_t *b = &s->sessApIn;
    int32_t len = frameLength(b);
    // Reads only when no whole frame is there and the length is either still unknown (-1) or
    // within 0 to FIX_AP_MAX_FRAME; a bad length is reported below without another read.
    if (!frameReady(b) && len <= FIX_AP_MAX_FRAME && len >= -1) {
        int got = fill(b, s->sessApfd);
        // A failed fill has read nothing, so no whole frame can be there and the read fails.
        if (got < 0 && !frameReady(b)) {
            logErr(s->log, "Failed to read data from apin %d\n", got == -1 ? 0 : errno);
            return -2006;
        }
        len = frameLength(b);
    }
    if (len == -1)
        return 0;
    if (len == 0) {
        // The stop word.
        b->rpos += 4;
        logErr(s->log, "Failed to read data from apin %d\n", 0);
        return -2006;
    }
    if (len > FIX_AP_MAX_FRAME || len < 0) {
        logErr(s->log, "aplen(%d) > %d\n", len, FIX_AP_MAX_FRAME - 1);
        return -2005;
    }
    // The length is good but its bytes have not all arrived; a later call picks it up.
    if (!frameReady(b))
        return 0;
    memcpy(buf, b->buf + b->rpos + 4, (size_t)len);
    b->rpos += 4 + len;
    if (buf[len - 1] == '\0')
        len--;
    buf[len] = '\0';
    return len;
}

int fixApSessReady(const fixs_t *s)
{
    return frameReady(&s->sessApIn) ? 1 : 0;
}

int fixApReady(const fixs_t *s)
{
    return frameReady(&s->callerApIn) ? 1 : 0;
}

int fixReadAP(fixs_t *s, char *buf, int size)
{
    fixApBuf_t *b = &s->callerApIn;
    if (!frameReady(b)) {
        // One non-blocking read; what it brings stays in callerApIn for later calls.
        int got = fill(b, s->apfd);
        // An end of stream with no kept bytes means the engine closed its end.
        if (got == -1 && b->wpos == b->rpos) {
            logErr(s->log, "connection broken by engine\n");
            return -2006;
        }
        if ((got == -2 || got == -1) && !frameReady(b)) {
            int e = got == -2 ? errno : 0;
            logErr(s->log, "Failed to invoke fixReadAP(data) %d %s\n", e, logErrText(e));
            return -2006;
        }
    }
    int32_t len = frameLength(b);
    if (len == -1)
        return 0;
    // Any negative length other than -1 leaves the channel out of step.
    if (len < 0) {
        logErr(s->log, "Failed to invoke fixReadAP(len) %d %s\n", 0, logErrText(0));
        return -2006;
    }
    int have = b->wpos - b->rpos - 4;
    // buf needs len + 1 bytes for the terminator.
    if (len + 1 > size) {
        logErr(s->log, "msg size(%d) from engine cannot be stored to AP buffer size(%d)\n", len,
               size);
        // The message is dropped whole, so the next read starts at a frame.
        if (have >= len) {
            b->rpos += 4 + len;
            return -2005;
        }
        // Only have bytes of the frame are held; the buffer is emptied and the other len - have
        // are read from the socket and dropped, waiting for them. With len 150 and have 60, 90
        // bytes are skipped.
        b->rpos = b->wpos = 0;
        return skipBytes(s->apfd, len - have) == 0 ? -2005 : -2006;
    }
    if (len > FIX_AP_BUF - 4) {
        // Longer than the buffer: the rest is read straight into buf.
        memcpy(buf, b->buf + b->rpos + 4, (size_t)have);
        b->rpos = b->wpos = 0;
        if (readExact(s->apfd, buf + have, len - have) != len - have) {
            logErr(s->log, "Failed to invoke fixReadAP(data) %d %s\n", errno, logErrText(errno));
            return -2006;
        }
    } else {
        if (!frameReady(b))
            return 0;
        memcpy(buf, b->buf + b->rpos + 4, (size_t)len);
        b->rpos += 4 + len;
    }
    // Unlike fixApNext, a trailing NUL in the frame is kept in the length.
    buf[len] = '\0';
    return len;
}

int fixCheckOutMsg(fixs_t *s, const char *msg, int len)
{
    // The message must start with "8=FIX".
    if (len < 5 || strncmp(msg, "8=FIX", 5) != 0) {
        outErr(s, "invalid BeginString(8) field\n");
        return -2016;
    }
    const char *soh1 = (const char *)memchr(msg, '\x01', (size_t)len);
    const char *bl = nullptr;
    for (const char *p = msg; p + 3 <= msg + len; p++)
        if (p[0] == '\x01' && p[1] == '9' && p[2] == '=') {
            bl = p;
            break;
        }
    if (!bl) {
        logErr(s->log, "lack BodyLength(9)\n");
        printf("lack BodyLength(9)\n");
        return -2016;
    }
    // BodyLength must be the second field: the first SOH must be the one before "9=".
    if (bl != soh1) {
        outErr(s, "invalid msg data between BeginString(8) and BodyLength(9)\n");
        return -2016;
    }
    const char *end = (const char *)memchr(bl + 3, '\x01', (size_t)(msg + len - (bl + 3)));
    int body = fixAtoi(bl + 3);
    // Bytes after the SOH that ends BodyLength, less 1 for that SOH and 7 for a "10=nnn" SOH
    // trailer. For "...9=5" SOH "35=0" SOH "10=123" SOH, 12 bytes follow the SOH after 5, so
    // actual is 12 - 1... taken as len - offset - 8 = 5, matching BodyLength 5.
    int actual = end ? len - (int)(end - msg) - 8 : -1;
    if (!end || body != actual) {
        char text[96];
        snprintf(text, sizeof text, "BodyLength=%d not match the actual msg length=%d\n", body,
                 actual);
        outErr(s, text);
        return -2016;
    }
    if (!fixCheckSumOk(msg, len)) {
        outErr(s, "invalid checksum\n");
        return -2016;
    }
    return 0;
}
