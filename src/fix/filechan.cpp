#include "fix/filechan.h"

#include <errno.h>
#include <poll.h>
#include <string.h>

#include "ut/log.h"
#include "ut/sock.h"
#include "ut/uclock.h"

int fileMustReadSome(fileCliHdl *h, char *dst, int max)
{
    // The time counted on the library's clock; the real waits are short, so
    // data is taken as soon as it comes.
    const int64_t until = uNowMs() + FILE_TIMEOUT * 1000LL;
    for (;;) {
        struct pollfd p = {h->sock, POLLIN, 0};
        int rc = poll(&p, 1, 10);
        if (rc < 0) {
            int err = errno;
            if (err == EINTR || err == EINPROGRESS)
                continue;
            dlogErr("%s[%d] fileMustReadSome, Failed to recv data because (%d) (%s)\n", h->host,
                    h->port, err, logErrText(err));
            return -2004;
        }
        if (rc > 0 && p.revents != 0)
            break;
        if (uNowMs() >= until) {
            dlogErr("%s[%d] fileMustReadSome, no data within %d seconds\n", h->host, h->port,
                    FILE_TIMEOUT);
            return -2004;
        }
    }
    errno = 0;
    int n = readSome(h->sock, dst, max, FILE_TIMEOUT);
    if (n == 0) {
        dlogErr("%s[%d] No data received, must be the opposite link broken\n", h->host, h->port);
        return -2011;
    }
    if (n < 0) {
        int err = errno;
        dlogErr("%s[%d] Failed to recv data because (%d) (%s)\n", h->host, h->port, err,
                logErrText(err));
        return -2004;
    }
    return n;
}

void fileBufReset(fileCliHdl *h)
{
    h->rpos = 0;
    h->wpos = 0;
    h->pending = 0;
}

static const char kHeader[] = "8=FIX";
enum { kHeaderLen = 5 };

int locateHeader(fileCliHdl *h)
{
    // Searched by bytes, not as text: a zero byte of noise does not hide
    // what follows it.
    for (;;) {
        int len = h->wpos - h->rpos;
        const char *from = h->rbuf + h->rpos;
        const char *at =
            len > 0 ? (const char *)memmem(from, (size_t)len, kHeader, kHeaderLen) : NULL;
        if (at) {
            int keep = (int)(h->rbuf + h->wpos - at);
            memmove(h->rbuf, at, (size_t)keep);
            h->rpos = 0;
            h->wpos = keep;
            h->pending = keep > 0;
            return 0;
        }
        // Keep a tail that may be the first characters of a header whose
        // rest is still on its way.
        int keep = len < kHeaderLen - 1 ? len : kHeaderLen - 1;
        memmove(h->rbuf, h->rbuf + h->wpos - keep, (size_t)keep);
        h->rpos = 0;
        h->wpos = keep;
        int n = fileMustReadSome(h, h->rbuf + keep, FILE_READ_MAX - keep);
        if (n < 0) {
            dlogErr("locateHeder, fileMustReadSome failure, rc(%d)\n", n);
            h->pending = 0;
            return n;
        }
        h->wpos = keep + n;
    }
}

void logMsgHead(const char *msg)
{
    const char *f = strstr(msg, "\x01"
                                "52=");
    if (!f) {
        dlogErr("msg lack SendingTime(52)\n");
        return;
    }
    const char *end = strchr(f + 1, '\x01');
    if (!end) {
        dlogErr("SendingTime(52) field lack <SOH> as an ending.\n");
        return;
    }
    // A download's chunks come in bursts: their lines reach the file once a
    // burst has been taken (fileCliRecv flushes when nothing more is in hand).
    dlogMsgLater("%s %s %.*s\n", ">", "recv", (int)(end - msg + 1), msg);
}

namespace
{

enum FrameState { ST_BEGIN, ST_VERSION, ST_LENGTH, ST_BODY, ST_CHECKSUM };
enum Verdict { FR_MORE, FR_GARBLED, FR_DONE };

struct Frame {
    FrameState state = ST_BEGIN;
    int64_t n = 0;     // bytes of the current state taken
    int64_t value = 0; // body length being read
    int64_t bodyLen = 0;

    void go(FrameState s)
    {
        state = s;
        n = 0;
        value = 0;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    Verdict take(char c)
    {
        switch (state) {
        case ST_BEGIN:
            if (c != '8')
                return FR_GARBLED;
            go(ST_VERSION);
            return FR_MORE;
        case ST_VERSION:
            if (n < 4) {
                if (c != "=FIX"[n])
                    return FR_GARBLED;
            } else if (c == '\x01') {
                go(ST_LENGTH);
                return FR_MORE;
            } else if (n >= 4 + 15) {
                return FR_GARBLED;
            }
            ++n;
            return FR_MORE;
        case ST_LENGTH:
            if (n < 2) {
                if (c != "9="[n])
                    return FR_GARBLED;
            } else if (c == '\x01') {
                if (n == 2 || value < 1)
                    return FR_GARBLED;
                bodyLen = value;
                go(ST_BODY);
                return FR_MORE;
            } else if (!digit(c) || n >= 2 + 10) {
                return FR_GARBLED;
            } else {
                value = value * 10 + (c - '0');
                if (value > 2147483647LL)
                    return FR_GARBLED;
            }
            ++n;
            return FR_MORE;
        case ST_BODY:
            if (n < 3 && c != "35="[n])
                return FR_GARBLED;
            ++n;
            if (n == bodyLen) {
                // A body too short to hold "35=" is no message.
                if (n < 3)
                    return FR_GARBLED;
                go(ST_CHECKSUM);
            }
            return FR_MORE;
        case ST_CHECKSUM:
            if (n < 3) {
                if (c != "10="[n])
                    return FR_GARBLED;
            } else if (c == '\x01') {
                return FR_DONE;
            } else if (!digit(c) || n >= 3 + 3) {
                return FR_GARBLED;
            }
            ++n;
            return FR_MORE;
        }
        return FR_GARBLED;
    }
};

} // namespace

int fileReadMsg(fileCliHdl *h, char *out, int size)
{
    if (size < 1)
        return -2005;
    for (;;) {
        Frame fr;
        int len = 0;
        int start = h->rpos; // frame start, -1 once those bytes were replaced
        int pos = h->rpos;
        Verdict v = FR_MORE;
        while (v == FR_MORE) {
            if (pos >= h->wpos) {
                h->rpos = pos;
                int n = fileMustReadSome(h, h->rbuf, FILE_READ_MAX);
                if (n < 0) {
                    dlogErr("%s(%d) fileReadMsg, fileMustReadSome failure, rc(%d)\n", h->host,
                            h->port, n);
                    fileBufReset(h);
                    out[0] = '\0';
                    return n;
                }
                h->rpos = 0;
                h->wpos = n;
                pos = 0;
                start = -1;
            }
            if (len >= size - 1) {
                h->rpos = pos;
                h->pending = h->rpos < h->wpos;
                out[len] = '\0';
                return -2005;
            }
            char c = h->rbuf[pos++];
            out[len++] = c;
            v = fr.take(c);
            // The body past its "35=" is not looked at: it is copied as far as
            // it lies in the buffer, its last byte left to take() to end it.
            if (v == FR_MORE && fr.state == ST_BODY && fr.n >= 3) {
                int64_t k = fr.bodyLen - fr.n - 1;
                if (k > h->wpos - pos)
                    k = h->wpos - pos;
                if (k > size - 1 - len)
                    k = size - 1 - len;
                if (k > 0) {
                    memcpy(out + len, h->rbuf + pos, (size_t)k);
                    len += (int)k;
                    pos += (int)k;
                    fr.n += k;
                }
            }
        }
        if (v == FR_DONE) {
            h->rpos = pos;
            out[len] = '\0';
            logMsgHead(out);
            h->pending = h->rpos < h->wpos;
            return len;
        }
        uSleepMs(1);
        dlogErr("%s(%d) ignore garbled message...\n", h->host, h->port);
        // Resume one byte past the bad frame's start while it is still in the
        // buffer, otherwise at the byte that broke it, so that a header
        // inside the bad bytes is not skipped.
        h->rpos = start >= 0 ? start + 1 : pos - 1;
        int rc = locateHeader(h);
        if (rc != 0) {
            dlogErr("%s(%d) locateHeader failure, rc(%d)\n", h->host, h->port, rc);
            return rc;
        }
        dlogMsg("%s(%d) new msg was read.\n", h->host, h->port);
    }
}
