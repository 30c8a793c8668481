#include "fix/fixbatch.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "fix/fixaction.h"
#include "fix/fixapchan.h"
#include "fix/fixio.h"
#include "fix/fixmsglog.h"
#include "fix/fixsess.h"
#include "fix/fixthread.h"

struct fixBatch_s {
    int collecting = 0;
    int numbersChanged = 0;
    // Stamped messages for the gateway, as they go on the wire, and their
    // plain texts for the "sent" lines.
    std::string wire;
    std::vector<std::string> wireMsgs;
    // Frames for the caller that wait for the save.
    std::string held;
    std::vector<size_t> heldStarts;
    // Committed frames the caller's channel has not taken yet, from out on.
    std::string out;
    size_t outAt = 0;
    struct Frame {
        size_t start, end;
    };
    std::deque<Frame> outFrames;
};

namespace
{

// Committed bytes for the caller kept before they are moved to the front.
const size_t kCompactAt = 1 << 20;
// More than one turn of the session thread adds to the caller's backlog
// after the held bound was checked (512 messages of at most 2 kB).
const size_t kTurnSlack = 2 << 20;

const char *P(const fixs_t *s)
{
    return s->logPrefix;
}

// A backlog past kCompactAt gets its room up to the held bound at once: a
// string that doubled as it grew would hold its old and new copies together
// at each step, near twice the bound at the last. Pages are touched only as
// bytes are written, so what is resident is what waits.
void roomForOut(fixBatch_s *b, size_t more)
{
    size_t need = b->out.size() + more;
    size_t room = fixCallerHeldMax() + kTurnSlack;
    if (need > b->out.capacity() && need > kCompactAt && need <= room)
        b->out.reserve(room);
}

void appendFrame(std::string &to, const char *msg, int len)
{
    int32_t n = len;
    to.append((const char *)&n, 4);
    to.append(msg, (size_t)len);
}

// The frames the caller's channel has taken completely: logged and told.
void framesTaken(fixs_t *s, fixBatch_s *b)
{
    while (!b->outFrames.empty() && b->outFrames.front().end <= b->outAt) {
        const fixBatch_s::Frame f = b->outFrames.front();
        b->outFrames.pop_front();
        if (s->LogBody == 'Y') {
            std::string msg = b->out.substr(f.start + 4, f.end - f.start - 4);
            logMsg2(s->log, "AP> sent %s\n", msg.c_str());
        }
        if (s->eventFn)
            s->eventFn(0, s->eventArg);
    }
    if (b->outAt == b->out.size()) {
        b->out.clear();
        b->outAt = 0;
        // A backlog's room goes back once it was taken.
        if (b->out.capacity() > kCompactAt)
            std::string().swap(b->out);
        return;
    }
    // The first frame left may be half sent: the bytes go up to its start,
    // so its offsets stay within the buffer.
    size_t cut = b->outFrames.empty() ? b->outAt : b->outFrames.front().start;
    // Moved only once the taken part is as long as the rest: a backlog of
    // many megabytes is then moved a few times, not once a megabyte taken.
    if (cut >= kCompactAt && cut >= b->out.size() - cut) {
        b->out.erase(0, cut);
        for (fixBatch_s::Frame &f : b->outFrames) {
            f.start -= cut;
            f.end -= cut;
        }
        b->outAt -= cut;
    }
}

// What waits for the caller goes, with a line that says how much.
void dropCaller(fixs_t *s, fixBatch_s *b, const char *why)
{
    if (!b->outFrames.empty())
        logErr(s->log, "%s%d messages for the caller dropped, %s\n", P(s), (int)b->outFrames.size(),
               why);
    b->out.clear();
    b->outAt = 0;
    b->outFrames.clear();
}

int flushCaller(fixs_t *s, fixBatch_s *b)
{
    while (b->outAt < b->out.size()) {
        if (s->sessApfd < 0) {
            errno = EBADF;
            break;
        }
        ssize_t n = send(s->sessApfd, b->out.data() + b->outAt, b->out.size() - b->outAt,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            b->outAt += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            framesTaken(s, b);
            return 0;
        }
        int e = errno;
        const fixBatch_s::Frame f =
            b->outFrames.empty() ? fixBatch_s::Frame{0, 0} : b->outFrames.front();
        std::string msg =
            f.end > f.start + 4 ? b->out.substr(f.start + 4, f.end - f.start - 4) : std::string();
        char shown[FIX_MAX_MSG + 1];
        if (s->LogBody == 'Y')
            snprintf(shown, sizeof shown, "%s", msg.c_str());
        else
            fixStripBody(msg.data(), (int)msg.size(), shown, sizeof shown);
        logErr(s->log, "%sFailed to forward AP message, rc = %d [%s] (%d %s)\n", P(s), -2006, shown,
               e, logErrText(e));
        dropCaller(s, b, "the channel failed");
        return -2000;
    }
    framesTaken(s, b);
    return 0;
}

} // namespace

int fixBatchCollecting(const fixs_t *s)
{
    return s->batch && s->batch->collecting;
}

int fixBatchSend(fixs_t *s, int sock, const char *msg, int len)
{
    int rc = fixSendLenOk(s, len);
    if (rc != 0)
        return rc;
    fixSendLock lock(s);
    fixLogMsg(s, 1, "send", msg, len);
    fixCountSent(s, msg, len);
    fixBatch_s *b = s->batch;
    if (!b || !b->collecting) {
        // Earlier messages of a batch are written at its commit, so nothing
        // waits here: saved, then written.
        if (s->sessDatHdl > 0 && sessSaveSess(s) != 0)
            logErr(s->log, "%sFailed to save the sequence numbers, Seq(%d) RSeq(%d)\n", P(s),
                   s->Seq, s->RSeq);
        return fixWriteMsg(s, sock, msg, len);
    }
    b->numbersChanged = 1;
    char area[FIX_CRYPT_AREA];
    const char *out;
    int outLen;
    if (fixWireForm(s, msg, len, area, &out, &outLen) != 0)
        return -2000;
    b->wire.append(out, (size_t)outLen);
    b->wireMsgs.emplace_back(msg, (size_t)len);
    return 0;
}

int fixBatchForward(fixs_t *s, const char *msg, int len)
{
    fixSendLock lock(s);
    fixBatch_s *b = s->batch;
    if (!b || !b->collecting) {
        // Outside a batch the number was saved when it was counted.
        if (b && fixBatchCallerBacklog(s) > 0) {
            roomForOut(b, 4 + (size_t)len);
            b->outFrames.push_back({b->out.size(), b->out.size() + 4 + (size_t)len});
            appendFrame(b->out, msg, len);
            return flushCaller(s, b) == 0 ? 0 : -2006;
        }
        if (fixApSend(s->sessApfd, msg, len) != len)
            return -2006;
        if (s->LogBody == 'Y')
            logMsg2(s->log, "AP> sent %s\n", msg);
        if (s->eventFn)
            s->eventFn(0, s->eventArg);
        return 0;
    }
    b->heldStarts.push_back(b->held.size());
    appendFrame(b->held, msg, len);
    return 0;
}

int fixBatchNumbers(fixs_t *s)
{
    fixSendLock lock(s);
    fixBatch_s *b = s->batch;
    if (b && b->collecting) {
        b->numbersChanged = 1;
        return 0;
    }
    if (s->sessDatHdl <= 0)
        return 0;
    return sessSaveSess(s) == 0 ? 0 : -1;
}

int fixBatchBegin(fixs_t *s)
{
    fixSendLock lock(s);
    if (!s->batch)
        s->batch = new (std::nothrow) fixBatch_s;
    if (!s->batch)
        return -1;
    s->batch->collecting = 1;
    return 0;
}

int fixBatchEnd(fixs_t *s, int sock)
{
    fixSendLock lock(s);
    if (s->batch)
        s->batch->collecting = 0;
    return fixCommit(s, sock);
}

int fixCommit(fixs_t *s, int sock)
{
    fixSendLock lock(s);
    fixBatch_s *b = s->batch;
    if (!b)
        return 0;
    if (b->numbersChanged) {
        b->numbersChanged = 0;
        if (s->sessDatHdl > 0 && sessSaveSess(s) != 0)
            logErr(s->log, "%sFailed to save the sequence numbers, Seq(%d) RSeq(%d)\n", P(s),
                   s->Seq, s->RSeq);
    }
    int rc = 0;
    if (!b->wire.empty()) {
        if (fixWrite(sock, b->wire.data(), (int)b->wire.size()) < 0) {
            int e = errno;
            logErr(s->log, "%sFailed to send message, because %d %s\n", P(s), e, logErrText(e));
            rc = -2004;
        } else {
            for (const std::string &m : b->wireMsgs)
                fixLogMsg(s, 1, "sent", m.data(), (int)m.size());
            fixMoveHeartbeat(s);
        }
        b->wire.clear();
        b->wireMsgs.clear();
    }
    if (!b->held.empty()) {
        size_t base = b->out.size();
        for (size_t i = 0; i < b->heldStarts.size(); ++i) {
            size_t end = i + 1 < b->heldStarts.size() ? b->heldStarts[i + 1] : b->held.size();
            b->outFrames.push_back({base + b->heldStarts[i], base + end});
        }
        roomForOut(b, b->held.size());
        b->out += b->held;
        b->held.clear();
        b->heldStarts.clear();
    }
    int frc = flushCaller(s, b);
    return rc < 0 ? rc : frc;
}

size_t fixBatchCallerBacklog(const fixs_t *s)
{
    const fixBatch_s *b = s->batch;
    return b ? b->out.size() - b->outAt : 0;
}

int fixBatchFlushCaller(fixs_t *s)
{
    fixSendLock lock(s);
    return s->batch ? flushCaller(s, s->batch) : 0;
}

void fixBatchDropCaller(fixs_t *s, const char *why)
{
    fixSendLock lock(s);
    if (s->batch)
        dropCaller(s, s->batch, why);
}

void fixBatchFree(fixs_t *s)
{
    delete s->batch;
    s->batch = nullptr;
}
