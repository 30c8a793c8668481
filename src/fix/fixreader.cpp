#include "fix/fixreader.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>

#include "fix/fixio.h"
#include "ut/log.h"
#include "ut/uclock.h"

namespace
{

const char kSoh = '\x01';
// A wait's real slice: bytes are taken as they come, and the limits are
// looked at this often while nothing does.
const int kWaitSliceMs = 10;
// Garbled frames are told at most this often.
const int64_t kGarbledLineMs = 1000;

bool midnightStop(const fixRdChan_t *c)
{
    if (!c->midnight || fixMidnightDistance() > FIX_STOP_DISTANCE)
        return false;
    logMsg(c->log, "%sfixMustReadSome, FIX Service Stop Communication\n", c->prefix);
    return true;
}

// What the socket holds now, without waiting: the count, 0 when nothing, or
// -2002, -2004, -2011.
int readAvailable(const fixRdChan_t *c, char *buf, int size)
{
    if (midnightStop(c))
        return -2002;
    for (;;) {
        ssize_t n = recv(c->sock, buf, (size_t)size, MSG_DONTWAIT);
        if (n > 0)
            return (int)n;
        if (n == 0) {
            logErr(c->log, "%sNo data received, must be the opposite link broken\n", c->prefix);
            return -2011;
        }
        int e = errno;
        if (e == EINTR)
            continue;
        if (e == EAGAIN || e == EWOULDBLOCK)
            return 0;
        logErr(c->log, "%sFailed to recv data because (%d) (%s)\n", c->prefix, e, logErrText(e));
        return -2004;
    }
}

// Walks a frame's bytes in hand. Each step answers 1 when its part is there
// and right, 0 when the bytes in hand end before it does (so far right), -1
// when it is wrong.
struct FrameWalk {
    const char *p;
    int64_t n;
    int64_t i;

    int text(const char *t)
    {
        for (; *t; ++t, ++i) {
            if (i == n)
                return 0;
            if (p[i] != *t)
                return -1;
        }
        return 1;
    }
    // At most max characters, then SOH.
    int upToSoh(int max)
    {
        for (int k = 0;; ++k, ++i) {
            if (i == n)
                return 0;
            if (p[i] == kSoh)
                break;
            if (k == max)
                return -1;
        }
        ++i;
        return 1;
    }
    // At most max digits, then SOH; their value.
    int number(int max, int64_t *value)
    {
        *value = 0;
        for (int k = 0;; ++k, ++i) {
            if (i == n)
                return 0;
            if (p[i] == kSoh)
                break;
            if (p[i] < '0' || p[i] > '9' || k == max)
                return -1;
            *value = *value * 10 + (p[i] - '0');
        }
        ++i;
        return 1;
    }
    // Steps over the bytes up to at, not looked at.
    int skipTo(int64_t at)
    {
        i = at < n ? at : n;
        return at <= n ? 1 : 0;
    }
};

// The frame at p, of which n bytes are in hand: its length when whole; 0
// while the bytes are a valid beginning; -1 when garbled; -2005 when it does
// not fit into size bytes with its NUL. BeginString "8=FIX" and at most 15
// characters more, BodyLength of 1 to 10 digits (the body holds at least
// "35="), the body past its "35=" not looked at, CheckSum of at most 3
// digits (its value is checked later); each ended by SOH.
int frameAt(const char *p, int n, int size)
{
    FrameWalk w = {p, n, 0};
    int64_t bodyLen = 0, sum = 0;
    int r = w.text("8=FIX");
    if (r > 0)
        r = w.upToSoh(15);
    if (r > 0)
        r = w.text("9=");
    if (r > 0)
        r = w.number(10, &bodyLen);
    if (r > 0 && (bodyLen < 3 || bodyLen > INT32_MAX))
        r = -1;
    const int64_t bodyEnd = w.i + bodyLen;
    if (r > 0)
        r = w.text("35=");
    // The shortest CheckSum ("10=" and SOH) cannot fit behind the body.
    if (r > 0 && bodyEnd + 4 >= size)
        return -2005;
    if (r > 0)
        r = w.skipTo(bodyEnd);
    if (r > 0)
        r = w.text("10=");
    if (r > 0)
        r = w.number(3, &sum);
    if (r < 0)
        return -1;
    if (w.i >= size)
        return -2005;
    return r > 0 ? (int)w.i : 0;
}

void tellGarbled(const fixRdChan_t *c, fixRbuf_t *rb, int64_t now)
{
    logErr(c->log, "%signore garbled message... %u skipped since the last such line\n", c->prefix,
           (unsigned)rb->garbled);
    rb->garbled = 0;
    rb->garbledLine = now;
}

// A garbled frame: counted, and told when the last line is a second old (or
// the clock went back).
void garbled(const fixRdChan_t *c, fixRbuf_t *rb)
{
    ++rb->garbled;
    int64_t now = uNowMs();
    if (!rb->garbledLine || now - rb->garbledLine >= kGarbledLineMs || now < rb->garbledLine)
        tellGarbled(c, rb, now);
}

// Moves the read position to the next "8=FIX": true when found; otherwise the
// last bytes, which may begin a header, stay.
bool findHeader(fixRbuf_t *rb)
{
    int unread = rb->wpos - rb->rpos;
    const char *from = rb->buf + rb->rpos;
    const char *hit = unread > 0 ? (const char *)memmem(from, (size_t)unread, "8=FIX", 5) : NULL;
    if (hit) {
        rb->rpos = (int32_t)(hit - rb->buf);
        return true;
    }
    rb->rpos = rb->wpos - (unread < 4 ? unread : 4);
    return false;
}

// The frame in hand began the channel's limit ago or earlier.
bool partialLate(const fixRdChan_t *c, const fixRbuf_t *rb)
{
    if (!rb->partialSince || uNowMs() - rb->partialSince < c->limitMs)
        return false;
    logErr(c->log, "%sthe rest of a message did not come within %d seconds\n", c->prefix,
           (int)(c->limitMs / 1000));
    return true;
}

// One turn of a wait for more bytes until the library clock reaches until: 0
// to go on, 1 when it passed, or -2002, -2004.
int waitTurn(const fixRdChan_t *c, const fixRbuf_t *rb, int64_t until)
{
    if (midnightStop(c))
        return -2002;
    if ((c->stopReq && __atomic_load_n(c->stopReq, __ATOMIC_ACQUIRE)) || uWaitsStopped()) {
        logErr(c->log, "%sfixMustReadSome, the read is stopped\n", c->prefix);
        return -2004;
    }
    // The wait's own time comes first: it ends the wait whatever is in hand.
    if (uNowMs() >= until)
        return 1;
    if (partialLate(c, rb))
        return -2004;
    // Bytes a run of garbled frames left in hand are read on at once.
    if (rb->pending)
        return 0;
    if (uWaitReadable(c->sock, kWaitSliceMs) < 0 && errno != EINTR) {
        int e = errno;
        logErr(c->log, "%sfixMustReadSome, Failed to recv data because (%d) (%s)\n", c->prefix, e,
               logErrText(e));
        return -2004;
    }
    return 0;
}

// One step of the reading through the bytes in hand: the frame at the read
// position as frameAt tells it (a whole one's length, left for the caller to
// pass; -2005), 0 when nothing whole is in hand (no header found yet, no
// bytes, a frame begun), or -1 for a garbled frame, whose first byte is
// passed so that the search for a header goes on inside it.
int stepInHand(fixRbuf_t *rb, int size)
{
    if (rb->resync && findHeader(rb))
        rb->resync = 0;
    if (rb->resync || rb->rpos >= rb->wpos)
        return 0;
    int n = frameAt(rb->buf + rb->rpos, rb->wpos - rb->rpos, size);
    if (n == -1) {
        ++rb->rpos;
        rb->resync = 1;
    }
    return n;
}

// Counts the garbled frames among the bytes in hand, as the reading would
// have had it gone on: the connection's end drops them, and the log tells of
// them all. Whole messages and a frame begun are no garbage.
void countGarbledInHand(fixRbuf_t *rb)
{
    for (;;) {
        int n = stepInHand(rb, FIX_RBUF_SIZE + 1);
        if (n > 0)
            rb->rpos += n;
        else if (n == -1)
            ++rb->garbled;
        else
            return;
    }
}

} // namespace

int fixRdTake(const fixRdChan_t *c, fixRbuf_t *rb, char *out, int size)
{
    int skipped = 0;
    for (;;) {
        int n = stepInHand(rb, size);
        if (n == -2005) {
            rb->pending = 0;
            return -2005;
        }
        if (n > 0) {
            memcpy(out, rb->buf + rb->rpos, (size_t)n);
            out[n] = '\0';
            rb->rpos += n;
            rb->pending = rb->rpos < rb->wpos;
            rb->partialSince = 0;
            return n;
        }
        if (n < 0) {
            garbled(c, rb);
            rb->partialSince = 0;
            if (++skipped >= FIX_RD_GARBLED_TURN) {
                rb->pending = 1;
                return 0;
            }
            continue;
        }
        // Nothing whole in hand: what there is moves to the buffer's start
        // and the socket is asked for more.
        memmove(rb->buf, rb->buf + rb->rpos, (size_t)(rb->wpos - rb->rpos));
        rb->wpos -= rb->rpos;
        rb->rpos = 0;
        if (!rb->resync && rb->wpos > 0 && !rb->partialSince)
            rb->partialSince = uNowMs();
        if (rb->wpos >= (int)sizeof rb->buf) {
            rb->pending = 0;
            return -2005;
        }
        int got = readAvailable(c, rb->buf + rb->wpos, (int)sizeof rb->buf - rb->wpos);
        if (got < 0) {
            fixRdReset(c, rb);
            return got;
        }
        if (got == 0) {
            rb->pending = 0;
            return 0;
        }
        rb->wpos += got;
    }
}

int fixRdRead(const fixRdChan_t *c, fixRbuf_t *rb, char *out, int size, int64_t until)
{
    // Without a time of its own a call waits only for the rest of a frame
    // begun and, however many frames garbage begins and breaks meanwhile, no
    // longer than the channel's limit in all.
    const int64_t end = until ? until : uNowMs() + c->limitMs;
    for (;;) {
        int n = fixRdTake(c, rb, out, size);
        if (n != 0)
            return n;
        if (!until && (rb->pending || !rb->partialSince))
            return 0;
        int rc = waitTurn(c, rb, end);
        if (rc < 0) {
            fixRdReset(c, rb);
            return rc;
        }
        if (rc > 0)
            return 0;
    }
}

int fixRdPartialExpired(const fixRdChan_t *c, const fixRbuf_t *rb)
{
    return partialLate(c, rb) ? 1 : 0;
}

void fixRdReset(const fixRdChan_t *c, fixRbuf_t *rb)
{
    countGarbledInHand(rb);
    if (rb->garbled)
        tellGarbled(c, rb, uNowMs());
    rb->rpos = rb->wpos = 0;
    rb->pending = 0;
    rb->resync = 0;
    rb->partialSince = 0;
}
