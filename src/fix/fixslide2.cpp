#include "fix/fixslide2.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "fix/fixcheck.h"
#include "fix/fixfile.h"
#include "fix/passwordtags.h"
#include "ut/dir.h"
#include "ut/dtime.h"
#include "ut/log.h"
#include "ut/uclock.h"
#include "ut/ufile.h"

namespace
{

const char SOH = '\x01';
const int32_t SEQ_MAX = 2147483647;

log_t *lg(fixs_t *f)
{
    return f ? f->log : nullptr;
}

enum RecState { REC_OK, REC_SHORT, REC_BAD };

bool isDir(char c)
{
    return c == '<' || c == '>';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Password values of a message whose CheckSum field starts at csAt become
// asterisks of the same length, the CheckSum made right again.
void maskPasswords(char *msg, int csAt)
{
    bool masked = false;
    for (int i = 0; i < csAt;) {
        int tag = 0, j = i;
        while (j < csAt && isDigit(msg[j]) && j - i < 9)
            tag = tag * 10 + (msg[j++] - '0');
        int end = j;
        while (end < csAt && msg[end] != SOH)
            ++end;
        if (j > i && j < end && msg[j] == '=' && isPasswordTag(tag)) {
            memset(msg + j + 1, '*', (size_t)(end - j - 1));
            masked = true;
        }
        i = end + 1;
    }
    if (masked) {
        char cs[4];
        snprintf(cs, sizeof cs, "%03u", (unsigned)fixCheckSum(msg, csAt) % 1000u);
        memcpy(msg + csAt + 3, cs, 3);
    }
}

// Is there a complete record at p (avail bytes)? REC_SHORT: what is there
// fits the form so far but ends before the record would.
RecState recAt(const char *p, int avail, int *recLen)
{
    static const char head[] = {'<', SOH, '8', '='};
    for (int i = 0; i < 4; ++i) {
        if (i >= avail)
            return REC_SHORT;
        if (i == 0 ? !isDir(p[0]) : p[i] != head[i])
            return REC_BAD;
    }
    // BeginString value, then "9=" and the BodyLength digits.
    int i = 4;
    while (i < avail && p[i] != SOH && p[i] != '\n' && i < 32)
        ++i;
    if (i >= avail)
        return REC_SHORT;
    if (p[i] != SOH)
        return REC_BAD;
    ++i;
    for (const char c : {'9', '='}) {
        if (i >= avail)
            return REC_SHORT;
        if (p[i++] != c)
            return REC_BAD;
    }
    int64_t bodyLen = 0;
    int digits = 0;
    while (i < avail && isDigit(p[i]) && digits < 8) {
        bodyLen = bodyLen * 10 + (p[i++] - '0');
        ++digits;
    }
    if (i >= avail)
        return REC_SHORT;
    if (digits == 0 || p[i] != SOH)
        return REC_BAD;
    int64_t csAt = i + 1 + bodyLen; // "10=" of the CheckSum field
    int64_t total = csAt + 8;       // "10=ddd" SOH LF
    if (bodyLen < 1 || total > SL_MAX_REC)
        return REC_BAD;
    if (total > avail)
        return REC_SHORT;
    const char *cs = p + csAt;
    if (cs[-1] != SOH || memcmp(cs, "10=", 3) != 0 || !isDigit(cs[3]) || !isDigit(cs[4]) ||
        !isDigit(cs[5]) || cs[6] != SOH || cs[7] != '\n')
        return REC_BAD;
    if (fixCheckSum(p + 2, (int)csAt - 2) !=
        (cs[3] - '0') * 100 + (cs[4] - '0') * 10 + (cs[5] - '0'))
        return REC_BAD;
    *recLen = (int)total;
    return REC_OK;
}

// The first complete record among n bytes at p: true with its start and
// length. Otherwise *keep is where bytes that may still become a record begin
// (n when none).
bool nextRecord(const char *p, int n, int *start, int *len, int *keep)
{
    *keep = n;
    for (int i = 0; i < n; ++i) {
        if (!isDir(p[i]))
            continue;
        RecState st = recAt(p + i, n - i, len);
        if (st == REC_OK) {
            *start = i;
            return true;
        }
        if (st == REC_SHORT) {
            if (*keep == n)
                *keep = i;
            continue;
        }
        if (n - i >= 4 && p[i + 1] == SOH && p[i + 2] == '8' && p[i + 3] == '=')
            dlogErr("written sl msg might be not complete. search next msg.\n");
    }
    return false;
}

// The value of a field in a record of len bytes ("\x01" "34=" ...), or null.
const char *fieldIn(const char *rec, int len, const char *tagEq)
{
    std::string pat = std::string(1, SOH) + tagEq;
    const void *hit = memmem(rec, (size_t)len, pat.data(), pat.size());
    return hit ? (const char *)hit + pat.size() : nullptr;
}

int32_t seqOf(const char *rec, int len)
{
    const char *v = fieldIn(rec, len, "34=");
    return v ? fixAtoi(v) : 0;
}

} // namespace

// The sent application records since the last cut, in file order (their
// numbers rise), and how far the file has been looked at.
struct slIndex_s {
    struct Entry {
        int32_t seq;
        int32_t len; // the whole record, direction to line feed
        off_t at;
    };
    std::vector<Entry> ents;
    int32_t lastSent = 0; // the number of the last sent record seen
    off_t scanned = 0;    // bytes of the file taken into account
};

namespace
{

// One complete record at file position at.
void indexNote(slIndex_s *ix, const char *r, int len, off_t at)
{
    if (r[0] != '<')
        return;
    int32_t seq = seqOf(r, len);
    if (seq < 1)
        return;
    // Numbers that go back mark a reset: what came before belongs to
    // numbers that are used again.
    if (seq <= ix->lastSent)
        ix->ents.clear();
    ix->lastSent = seq;
    const char *type = fieldIn(r, len, "35=");
    if (type && isAdminMsgType(type))
        return;
    ix->ents.push_back({seq, len, at});
}

void indexFree(fixSlide_t *sl)
{
    delete sl->index;
    sl->index = nullptr;
}

// Takes the bytes behind what the index has seen into account: 0 or -2019.
int indexCatchUp(fixs_t *f, fixSlide_t *sl)
{
    if (!sl->index) {
        sl->index = new (std::nothrow) slIndex_s;
        if (!sl->index) {
            logErr(lg(f), "slide index, memory not enough\n");
            return -2019;
        }
    }
    slIndex_s *ix = sl->index;
    off_t size;
    if (fixFileSize(sl->fd, &size) != 0) {
        logErr(lg(f), "Failed to seek end of file (%d, %s)\n", errno, logErrText(errno));
        return -2019;
    }
    sl->size = size;
    std::vector<char> buf(2 * SL_MAX_REC);
    while (ix->scanned < size) {
        size_t want = (size_t)std::min<off_t>((off_t)buf.size(), size - ix->scanned);
        ssize_t n = fixPread(sl->fd, buf.data(), want, ix->scanned);
        if (n <= 0) {
            logErr(lg(f), "Failed to read slide (%d, %s)\n", errno, logErrText(errno));
            return -2019;
        }
        int from = 0, start = 0, len = 0, keep = 0;
        while (from < n && nextRecord(buf.data() + from, (int)n - from, &start, &len, &keep)) {
            indexNote(ix, buf.data() + from + start, len, ix->scanned + from + start);
            from += start + len;
        }
        // A record still being written (or cut short by a crash) is looked
        // at again once more bytes follow it.
        int used = from < n ? from + keep : (int)n;
        if (used == 0)
            break;
        ix->scanned += used;
    }
    return 0;
}

} // namespace

int slInit(fixs_t *f, fixSlide_t *sl)
{
    (void)f;
    if (!sl)
        return -2019;
    if (sl->magic == SL_MAGIC)
        indexFree(sl);
    sl->magic = SL_MAGIC;
    sl->fd = 0;
    sl->day = 0;
    sl->dayEnd = 0;
    sl->size = 0;
    sl->index = nullptr;
    return 0;
}

int slOpen(fixSlide_t *sl, fixs_t *f)
{
    FIX_ASSERT(f ? f->log : nullptr, f != NULL && sl != NULL);
    if (!f || !sl)
        return -2007;
    if (sl->magic != SL_MAGIC) {
        logErr(lg(f), "slOpen, slide state not initialised\n");
        return -2007;
    }
    int64_t now = uNow();
    if (sl->fd > 0 && now >= sl->day && now < sl->dayEnd)
        return 0;
    int64_t today = localMidnightOf(now);
    std::string dir;
    int rc = fixDayDir(f->baseDir, "slide", today, &dir);
    std::string path = dir + U_PATH_SEP + std::string(f->SessID, strnlen(f->SessID, 16)) + ".sl";
    int fd = -1;
    if (rc != 0)
        errno = -rc;
    else if (path.size() >= PATH_MAX)
        errno = ENAMETOOLONG;
    else
        fd = uFileOpen(UF_SLIDE, path.c_str(), O_RDWR | O_APPEND | O_CREAT);
    if (fd < 0) {
        int err = errno;
        logErr(lg(f), "Failed to open slide file %s (%d, %s)\n", path.c_str(), err,
               logErrText(err));
        // The old file stays open, but the day is not taken as done: the next
        // call tries today's file again.
        return -2007;
    }
    off_t size = 0;
    if (fixFileSize(fd, &size) != 0) {
        int err = errno;
        logErr(lg(f), "Failed to seek end of file (%d, %s)\n", err, logErrText(err));
        close(fd);
        return -2007;
    }
    if (sl->fd > 0)
        close(sl->fd);
    sl->fd = fd;
    sl->day = today;
    sl->dayEnd = nextLocalMidnight(now);
    sl->size = size;
    // The one pass over the day's file: later resends read only what they send.
    indexFree(sl);
    indexCatchUp(f, sl);
    return 0;
}

void slClose(fixSlide_t *sl)
{
    if (!sl)
        return;
    if (sl->fd > 0)
        close(sl->fd);
    sl->fd = 0;
    sl->day = 0;
    sl->dayEnd = 0;
    sl->size = 0;
    if (sl->magic == SL_MAGIC)
        indexFree(sl);
}

int slAppend(fixs_t *f, fixSlide_t *sl, char dir, const char *msg, int len)
{
    if (!f || !sl || !isDir(dir) || !msg || len <= 0)
        return -2008;
    if (len + 3 > SL_MAX_REC) {
        logErr(lg(f), "slAppend, message of %d bytes exceeds the slide record limit %d\n", len,
               SL_MAX_REC);
        return -2005;
    }
    char rec[SL_MAX_REC];
    rec[0] = dir;
    rec[1] = SOH;
    memcpy(rec + 2, msg, (size_t)len);
    rec[len + 2] = '\n';
    int recLen = 0;
    if (recAt(rec, len + 3, &recLen) != REC_OK || recLen != len + 3) {
        logErr(lg(f), "slAppend, not a complete FIX message (%d bytes)\n", len);
        return -2008;
    }
    // A password never rests in the file; such a message is not resent.
    maskPasswords(rec + 2, len - 7);
    int rc = slOpen(sl, f);
    if (rc != 0)
        return rc;
    off_t size = (off_t)sl->size;
    int done = 0;
    while (done < recLen) {
        ssize_t w = write(sl->fd, rec + done, (size_t)(recLen - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += (int)w;
    }
    if (done < recLen) {
        int err = errno;
        logErr(lg(f), "Failed to write slide (%d, %s)\n", err, logErrText(err));
        if (ftruncate(sl->fd, size) != 0)
            logErr(lg(f), "Failed to cut slide back to %ld (%d, %s)\n", (long)size, errno,
                   logErrText(errno));
    }
    if (done < recLen)
        return -2019;
    sl->size = size + recLen;
    // Written right behind what the index has seen: noted at once; else the
    // next catch-up reads it with what came before it.
    if (sl->index && sl->index->scanned == size) {
        indexNote(sl->index, rec, recLen, size);
        sl->index->scanned = size + recLen;
    }
    return 0;
}

int slBackwardScan(fixs_t *f, fixSlide_t *sl, int32_t *seq, int32_t *rseq, off_t *pos)
{
    int rc = slOpen(sl, f);
    if (rc != 0)
        return -2019;
    off_t size;
    if (fixFileSize(sl->fd, &size) != 0 || size == 0) {
        if (size != 0)
            logErr(lg(f), "Failed to seek end of file (%d, %s)\n", errno, logErrText(errno));
        return -2019;
    }
    const int32_t inSeq = *seq, inRSeq = *rseq;
    int32_t sent = inSeq == 0 ? 1 : SEQ_MAX;
    int32_t recv = inRSeq == 0 ? 1 : SEQ_MAX;
    // Piece plus the bytes kept from the later piece (never more than one
    // record's worth).
    std::vector<char> buf(2 * SL_MAX_REC);
    int carry = 0;
    off_t pieceEnd = size;
    off_t outPos = size;
    bool stopped = false;
    std::vector<std::pair<int, int>> recs;
    while (pieceEnd > 0 && !stopped) {
        int piece = (int)(pieceEnd > SL_MAX_REC ? SL_MAX_REC : pieceEnd);
        off_t at = pieceEnd - piece;
        memmove(buf.data() + piece, buf.data(), (size_t)carry);
        ssize_t n = fixPread(sl->fd, buf.data(), (size_t)piece, at);
        if (n != piece) {
            if (n < 0)
                logErr(lg(f), "Failed to read slide (%d, %s)\n", errno, logErrText(errno));
            else
                logErr(lg(f), "Failed to seek slide to %ld (%d, %s)\n", (long)at, errno,
                       logErrText(errno));
            return -2019;
        }
        int total = piece + carry;
        recs.clear();
        int from = 0, start = 0, len = 0, keep = 0;
        while (from < total && nextRecord(buf.data() + from, total - from, &start, &len, &keep)) {
            recs.emplace_back(from + start, len);
            from += start + len;
        }
        for (size_t k = recs.size(); k-- > 0 && !stopped;) {
            const char *r = buf.data() + recs[k].first;
            int rl = recs[k].second;
            if (r[0] == '<' && sent >= inSeq) {
                if (fieldIn(r, rl, "34="))
                    sent = seqOf(r, rl);
            } else if (r[0] == '>' && recv >= inRSeq) {
                if (fieldIn(r, rl, "34="))
                    recv = seqOf(r, rl);
            } else if (!isDir(r[0])) {
                logErr(lg(f), "Failed to backward scan message\n");
                return -2019;
            }
            outPos = at + recs[k].first;
            if (sent < inSeq && recv < inRSeq) {
                outPos += rl;
                stopped = true;
            }
        }
        // Keep what lies before the piece's first record: the tail of a
        // record that begins in the earlier piece.
        carry = recs.empty() ? total : recs[0].first;
        if (carry > SL_MAX_REC)
            carry = SL_MAX_REC;
        pieceEnd = at;
    }
    *seq = sent;
    *rseq = recv;
    if (pos)
        *pos = outPos;
    return 0;
}

int slLastSeq(fixs_t *f, fixSlide_t *sl, int32_t *lastSeq, int32_t *lastRSeq)
{
    int32_t s = SEQ_MAX, r = SEQ_MAX;
    int rc = slBackwardScan(f, sl, &s, &r, nullptr);
    *lastSeq = s == SEQ_MAX ? 0 : s;
    *lastRSeq = r == SEQ_MAX ? 0 : r;
    return rc;
}

int slRewind(fixs_t *f, fixSlide_t *sl, int32_t first)
{
    (void)first;
    if (slOpen(sl, f) != 0)
        return -2019;
    off_t size;
    if (fixFileSize(sl->fd, &size) != 0 || size == 0) {
        if (size != 0)
            logErr(lg(f), "Failed to seek end of file (%d, %s)\n", errno, logErrText(errno));
        return -2019;
    }
    return indexCatchUp(f, sl);
}

char *slForwardScan(char *pos, int count)
{
    int start, len, keep;
    if (!pos || count <= 0 || !nextRecord(pos, count, &start, &len, &keep))
        return nullptr;
    pos[start + len - 1] = '\0';
    return pos + start;
}

int slFindSeq(fixs_t *f, fixSlide_t *sl, slScan_t *scan, int32_t first, char **rec)
{
    if (!sl || sl->fd <= 0 || !scan || !sl->index)
        return -2019;
    const std::vector<slIndex_s::Entry> &ents = sl->index->ents;
    if (scan->pos < 0 || (size_t)scan->pos > ents.size())
        return -2019;
    auto it = std::lower_bound(ents.begin() + scan->pos, ents.end(), first,
                               [](const slIndex_s::Entry &e, int32_t n) { return e.seq < n; });
    if (it == ents.end()) {
        scan->pos = (int)ents.size();
        return 0;
    }
    scan->pos = (int)(it - ents.begin()) + 1;
    ssize_t n = fixPread(sl->fd, scan->buf, (size_t)it->len, it->at);
    int len = 0;
    if (n != it->len || recAt(scan->buf, it->len, &len) != REC_OK || len != it->len) {
        logErr(lg(f), "Failed to read slide (%d, %s)\n", errno, logErrText(errno));
        return -2019;
    }
    scan->buf[len - 1] = '\0';
    if (rec)
        *rec = scan->buf + 2;
    return it->seq;
}

int slRestore(fixs_t *f, fixSlide_t *sl)
{
    if (!sl || sl->fd <= 0 || lseek(sl->fd, 0, SEEK_END) < 0) {
        logErr(lg(f), "Failed to seek end of file (%d, %s)\n", errno, logErrText(errno));
        return -2019;
    }
    return 0;
}
