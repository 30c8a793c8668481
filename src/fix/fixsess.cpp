/*
 * Keeps each FIX session's persistent state in a per-day folder. An offset file holds fixed-size
 * records keyed by target ID, each pointing at a pair of session-record slots in a data file. A
 * record counts only when its stamp equals its tail, and every save writes the slot that is not
 * current under a newer stamp. A save cut short therefore leaves the previous slot in force.
 * sessOpenSess finds or creates the records and loads the numbers into the context; sessSaveSess
 * and sessCloseSess rewrite them under the semaphore sessInit opened, flushing afterwards.
 */
#include "fix/fixsess.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "fix/fixfile.h"
#include "ut/dir.h"
#include "ut/dtime.h"
#include "ut/log.h"
#include "ut/sema.h"
#include "ut/uclock.h"
#include "ut/ufile.h"

// Records go to disk as raw structs, so their integers are in the host's byte order; only
// little-endian hosts build.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the store files are little-endian");

namespace
{

log_t *lg(fixs_t *f)
{
    return f ? f->log : nullptr;
}
const char *pfx(fixs_t *f)
{
    return f ? f->logPrefix : "";
}

// Stamps only grow, so the slot written last carries the larger stamp. At INT32_MAX the counter
// stops, later records share that stamp, and currentSlot then picks slot 0 on the tie.
int32_t newStamp(fixs_t *f)
{
    if (f->recStamp >= INT32_MAX) {
        logErr(lg(f),
               "%srecord's timestamp overflow. maybe, will have problem in crash/recovery.\n",
               pfx(f));
        return INT32_MAX;
    }
    return ++f->recStamp;
}

// dst must hold 17 bytes: at most 16 characters are copied and the 17th byte stays NUL, so a
// longer key is cut.
void setKey(char *dst, const char *key)
{
    memset(dst, 0, 17);
    strncpy(dst, key, 16);
}

// Only the first 16 characters count, matching what setKey stores.
bool sameKey(const char *stored, const char *key)
{
    return strncmp(stored, key, 16) == 0;
}

// The current slot of a pair: 0 first, 1 second, -1 none complete.
int currentSlot(const omSession_t rec[2])
{
    // Example: stamp/tail 5/5 and 6/6 give slot 1; if slot 1 was cut off mid-write as 7/6, slot 0
    // stays current.
    bool c0 = rec[0].stamp == rec[0].tail;
    bool c1 = rec[1].stamp == rec[1].tail;
    if (c0 && c1)
        return rec[1].stamp > rec[0].stamp ? 1 : 0;
    return c0 ? 0 : c1 ? 1 : -1;
}

// O_EXCL first tells a new file from an existing one. On EEXIST the file is opened as it is,
// keeping its records.
int openOne(uFileKind_t kind, const std::string &path)
{
    int fd = uFileOpen(kind, path.c_str(), O_RDWR | O_CREAT | O_EXCL);
    if (fd >= 0)
        return fd;
    if (errno != EEXIST) {
        dlogErr("fail to create file %s. errno(%d)\n", path.c_str(), errno);
        return -1;
    }
    fd = uFileOpen(kind, path.c_str(), O_RDWR);
    if (fd < 0)
        dlogErr("fail to open existing file %s. errno(%d)\n", path.c_str(), errno);
    return fd;
}

// Takes the session lock for a store function when the open of the session
// does not hold it already: 1 taken, 0 not needed, -1 failed.
int lockIfIdle(fixs_t *f)
{
    // Only a return of 1 obliges the caller to call semaUnlock later.
    if (f->connected || !f->sessSema)
        return 0;
    return semaLock(f->sessSema) == 0 ? 1 : -1;
}

void nowText(char *buf)
{
    uDateTimeStr(uNow(), buf);
}

// A stored key as text; a record written elsewhere may lack the terminator.
std::string sessKeyText(const char *stored)
{
    return std::string(stored, strnlen(stored, 16));
}

} // namespace

// An offset record that is complete but has any other kind is treated as absent by findOmSessOff.
int omOffComplete(const omSessOff_t *r)
{
    return r->stamp == r->tail && (r->kind == OM_KIND_NODATA || r->kind == OM_KIND_DATA);
}

int sessOpenFiles(const char *baseDir, const char *senderID, int *sessOffHdl, int *sessDatHdl)
{
    if (!senderID || !sessOffHdl || !sessDatHdl)
        return -1;
    *sessOffHdl = *sessDatHdl = 0;
    // Both handles read 0 on every failure, the value sessCloseFiles treats as closed.
    std::string dir;
    // The folder is the "sess" folder of the day at the current local midnight; a failing rc
    // carries a negated errno.
    int rc = fixDayDir(baseDir, "sess", localMidnight(nullptr), &dir);
    if (rc != 0) {
        dlogErr("fail to create folder %s. errno(%d)\n", dir.c_str(), -rc);
        return -1;
    }
    std::string offPath = dir + U_PATH_SEP + senderID + ".off";
    std::string datPath = dir + U_PATH_SEP + senderID + ".dat";
    // The data file is opened only when the offset file was. A path of PATH_MAX or more characters
    // is refused without any open.
    int off = offPath.size() < PATH_MAX ? openOne(UF_SESS_OFFSETS, offPath) : -1;
    int dat = off >= 0 && datPath.size() < PATH_MAX ? openOne(UF_SESS_DATA, datPath) : -1;
    // A half-opened pair is closed again, so the caller never holds one handle without the other.
    if (off < 0 || dat < 0) {
        if (off >= 0)
            close(off);
        if (offPath.size() >= PATH_MAX || datPath.size() >= PATH_MAX)
            dlogErr("fail to create file %s. errno(%d)\n", datPath.c_str(), ENAMETOOLONG);
        return -1;
    }
    *sessOffHdl = off;
    *sessDatHdl = dat;
    dlogMsg("open session files OK! sessOffFile(%s) sessDatFile(%s)\n", offPath.c_str(),
            datPath.c_str());
    return 0;
}

void sessCloseFiles(int *sessOffHdl, int *sessDatHdl)
{
    // Only handles above 0 are closed. Both are reset to 0 afterwards, so a second call does
    // nothing.
    if (sessDatHdl && *sessDatHdl > 0) {
        dlogMsg("close session data file...\n");
        close(*sessDatHdl);
        dlogMsg("close session data file OK!\n");
    }
    if (sessOffHdl && *sessOffHdl > 0) {
        dlogMsg("close session offset file...\n");
        close(*sessOffHdl);
        dlogMsg("close session offset file OK!\n");
    }
    if (sessDatHdl)
        *sessDatHdl = 0;
    if (sessOffHdl)
        *sessOffHdl = 0;
}

int sessInit(const char *baseDir, const char *senderID, const char *targetID, sema_t **sema)
{
    if (!senderID || !targetID || !sema)
        return -1;
    const char sep = '\\';
    // The name joins baseDir, "sess", sender and target with backslashes, so each sender/target
    // pair gets its own semaphore.
    std::string name = std::string(baseDir ? baseDir : "") + sep + "sess" + sep + senderID + "." +
                       targetID + ".semaSess";
    *sema = semaOpen(name.c_str());
    if (!*sema) {
        dlogErr("%s: sessInit, fail to create or attach semaphore\n", senderID);
        return -1;
    }
    return 0;
}

// Scans records in file order and returns the first complete one whose key matches: 1 with *pos
// (and *rec) set, 0 when none matches, -1 on a size or read failure.
int findOmSessOff(fixs_t *f, int sessOffHdl, const char *key, off_t *pos, omSessOff_t *rec)
{
    off_t size;
    if (fixFileSize(sessOffHdl, &size) != 0) {
        logErr(lg(f), "%sfindOmSessOff, fail to seek file end. errno(%d)\n", pfx(f), errno);
        return -1;
    }
    // A torn record at the end (a crash in the middle of an insertion) is
    // not a session; the next insertion overwrites it.
    for (off_t at = 0; at + OM_OFF_SIZE <= size; at += OM_OFF_SIZE) {
        omSessOff_t r;
        ssize_t n = fixPread(sessOffHdl, &r, sizeof r, at);
        // A short read inside the size just measured counts as an error, not as a torn tail.
        if (n != (ssize_t)sizeof r) {
            if (n < 0)
                logErr(lg(f), "%sfindOmSessOff, errno(%d)\n", pfx(f), errno);
            else
                logErr(lg(f), "%sfindOmSessOff, file access error while reading offset record\n",
                       pfx(f));
            return -1;
        }
        if (omOffComplete(&r) && sameKey(r.SessID, key)) {
            *pos = at;
            if (rec)
                *rec = r;
            logMsg1(lg(f), "%s findOmSessOff, found session offset(%ld)\n", pfx(f), (long)at);
            return 1;
        }
    }
    return 0;
}

// Reads both slots of the pair at pairOff. Mode 'w' returns the slot to write next. Mode 'r'
// returns the current slot only when it is complete and carries key, and 0 otherwise. A misaligned
// offset or a short read gives -1.
int getSessRecOff(int sessDatHdl, char mode, off_t pairOff, const char *key, off_t *slotOff,
                  omSession_t *rec)
{
    if (pairOff < 0 || pairOff % OM_PAIR_SIZE != 0) {
        dlogErr("getSessRecOff, session not opened yet.\n");
        return -1;
    }
    omSession_t pair[2];
    ssize_t n = fixPread(sessDatHdl, pair, sizeof pair, pairOff);
    if (n < 0) {
        dlogErr("lseek first rec, errno(%d)\n", errno);
        return -1;
    }
    if (n < (ssize_t)sizeof pair[0]) {
        dlogErr("read first rec, errno(%d)\n", errno);
        return -1;
    }
    if (n < (ssize_t)sizeof pair) {
        dlogErr("read second rec, errno(%d)\n", errno);
        return -1;
    }
    int cur = currentSlot(pair);
    if (mode == 'w') {
        // Current slot 0 gives slot 1 at pairOff + OM_REC_SIZE; current slot 1, or none complete,
        // gives slot 0 at pairOff.
        int slot = cur == 0 ? 1 : 0;
        *slotOff = pairOff + slot * OM_REC_SIZE;
        if (rec)
            *rec = pair[slot];
        return 1;
    }
    if (cur < 0 || !sameKey(pair[cur].SessID, key ? key : "")) {
        dlogErr("pid(%d) getSessRecOff('r'), (%d, %.*s, %d) (%d, %.*s, %d)\n", (int)getpid(),
                pair[0].stamp, 16, pair[0].SessID, pair[0].tail, pair[1].stamp, 16, pair[1].SessID,
                pair[1].tail);
        return 0;
    }
    *slotOff = pairOff + cur * OM_REC_SIZE;
    if (rec)
        *rec = pair[cur];
    return 1;
}

// Returns -1 on error and 0 when the target has no offset record. It returns 2 when the record
// exists but no usable pair does, with *offPos and *pairOff set. It returns 1 with every output
// set.
int findOmSession(fixs_t *f, int sessOffHdl, int sessDatHdl, const char *key, off_t *offPos,
                  off_t *pairOff, off_t *slotOff, omSession_t *rec)
{
    if (sessOffHdl < 1 || sessDatHdl < 1) {
        logErr(lg(f), "%sinvalid file handles, sessOffHdl(%d) or sessDatHdl(%d)\n", pfx(f),
               sessOffHdl, sessDatHdl);
        return -1;
    }
    omSessOff_t off;
    int rc = findOmSessOff(f, sessOffHdl, key, offPos, &off);
    if (rc < 0) {
        logErr(lg(f), "%serror when find offset for targetID(%s)\n", pfx(f), key);
        return -1;
    }
    if (rc == 0) {
        logMsg1(lg(f), "%sno offset for targetID(%s)\n", pfx(f), key);
        return 0;
    }
    *pairOff = off.datOff;
    // A no-data record marks an insertion that stopped between the offset record and the data
    // pair; the caller completes it.
    if (off.kind == OM_KIND_NODATA)
        return 2;
    rc = getSessRecOff(sessDatHdl, 'r', off.datOff, key, slotOff, rec);
    if (rc < 0) {
        logErr(lg(f), "%serror when read record for targetID(%s)\n", pfx(f), key);
        return -1;
    }
    if (rc == 0) {
        logErr(lg(f),
               "%sinternal error. has offset record, but no data record -- should not happen "
               "here.\n",
               pfx(f));
        return 2;
    }
    return 1;
}

int insertInitOmSessOff(fixs_t *f, int sessOffHdl, const char *key, off_t *pos)
{
    off_t size;
    if (fixFileSize(sessOffHdl, &size) != 0) {
        logErr(lg(f),
               "%sinsertInitOmSessOff, fail to seek file end of session offset record. "
               "errno(%d)\n",
               pfx(f), errno);
        return -1;
    }
    // Example: a file of three whole records plus a few torn bytes gets the new record at 3 ×
    // OM_OFF_SIZE, over the torn bytes.
    off_t at = size - size % OM_OFF_SIZE; // over a torn last record
    omSessOff_t r;
    memset(&r, 0, sizeof r);
    r.stamp = r.tail = newStamp(f);
    // The record starts as no-data with datOff 0 and is pointed at a pair only after the pair is
    // on disk. A stop in between leaves a record that findOmSession reports as 2.
    r.kind = OM_KIND_NODATA;
    setKey(r.SessID, key);
    r.datOff = 0;
    if (fixPwrite(sessOffHdl, &r, sizeof r, at) != (ssize_t)sizeof r) {
        logErr(lg(f), "%sinsertInitOmSessOff, fail to write offset record. nb(%d) errno(%d)\n",
               pfx(f), 0, errno);
        return -1;
    }
    *pos = at;
    return 0;
}

int insertInitOmSessRec(fixs_t *f, int sessDatHdl, const char *key, char encryptMethod,
                        const unsigned char *keyMaterial, off_t *pairOff, off_t *slotOff,
                        omSession_t *rec)
{
    off_t size;
    if (fixFileSize(sessDatHdl, &size) != 0) {
        logErr(lg(f),
               "%sinsertInitOmSessRec, fail to seek file end of session data record. errno(%d)\n",
               pfx(f), errno);
        return -1;
    }
    off_t at = size - size % OM_PAIR_SIZE; // over a torn last pair
    omSession_t r;
    memset(&r, 0, sizeof r);
    // The first slot holds the starting state: both sequence numbers 1, state 'N', not locked,
    // today's date.
    r.stamp = r.tail = newStamp(f);
    setKey(r.SessID, key);
    strcpy(r.text, " ");
    r.kind = 'A';
    uTodayStr(r.date);
    r.Seq = 1;
    r.RSeq = 1;
    r.State = 'N';
    r.Locked = 'N';
    r.EncryptMethod = encryptMethod;
    if (keyMaterial)
        memcpy(r.key, keyMaterial, sizeof r.key);
    if (fixPwrite(sessDatHdl, &r, sizeof r, at) != (ssize_t)sizeof r) {
        logErr(lg(f), "%sinsertInitOmSessRec, fail to write first session data record. errno(%d)\n",
               pfx(f), errno);
        return -1;
    }
    // The zeroed second slot has stamp equal to tail (both 0), so it counts as complete.
    // currentSlot still takes the first slot while that slot's stamp is above 0.
    omSession_t zero;
    memset(&zero, 0, sizeof zero);
    if (fixPwrite(sessDatHdl, &zero, sizeof zero, at + OM_REC_SIZE) != (ssize_t)sizeof zero) {
        logErr(lg(f),
               "%sinsertInitOmSessRec, fail to write second session data record. errno(%d)\n",
               pfx(f), errno);
        return -1;
    }
    *pairOff = at;
    *slotOff = at;
    if (rec)
        *rec = r;
    return 0;
}

// Rewrites the offset record at pos in place with the pair's offset, the given kind and a fresh
// stamp; key is unused. The offset is stored as 32 bits.
int replaceInitOmSess(fixs_t *f, int sessOffHdl, const char *key, off_t pos, off_t pairOff,
                      char kind)
{
    (void)key;
    omSessOff_t r;
    ssize_t n = fixPread(sessOffHdl, &r, sizeof r, pos);
    if (n < 0) {
        logErr(lg(f), "%sreplaceInitOmSess, fail to lseek the offset record. errno(%d)\n", pfx(f),
               errno);
        return -1;
    }
    if (n != (ssize_t)sizeof r) {
        logErr(lg(f), "%sreplaceInitOmSess, read, errno(%d)\n", pfx(f), errno);
        return -1;
    }
    r.datOff = (int32_t)pairOff;
    r.kind = kind;
    r.stamp = r.tail = newStamp(f);
    if (fixPwrite(sessOffHdl, &r, sizeof r, pos) != (ssize_t)sizeof r) {
        logErr(lg(f), "%sreplaceInitOmSess, fail to write offset record. errno(%d)\n", pfx(f),
               errno);
        return -1;
    }
    return 0;
}

namespace
{

// sessOpenSess without the lock and the flush.
int openSess(fixs_t *f, int mode)
{
    const char *key = f->targetID;
    off_t offPos = -1, pairOff = -1, slotOff = -1;
    omSession_t rec;
    memset(&rec, 0, sizeof rec);
    // Found 0 adds an offset record first. Found 0 or 2 then writes a data pair and only
    // afterwards marks the record as data, so the record never points at a pair not yet written.
    int found =
        findOmSession(f, f->sessOffHdl, f->sessDatHdl, key, &offPos, &pairOff, &slotOff, &rec);
    if (found < 0) {
        logErr(lg(f), "%serror when fetch omSession of tragetID(%s)\n", pfx(f), key);
        return -2000;
    }
    if (found == 0 && insertInitOmSessOff(f, f->sessOffHdl, key, &offPos) != 0) {
        logErr(lg(f), "%serror when insert offset record for tragetID(%s) omSession\n", pfx(f),
               key);
        return -2000;
    }
    if (found == 0 || found == 2) {
        if (offPos < 0) {
            logErr(lg(f), "%sinternal error for tragetID(%s). offOff should > 0. rc(2)\n", pfx(f),
                   key);
            return -2000;
        }
        if (insertInitOmSessRec(f, f->sessDatHdl, key, f->EncryptMethod, f->key, &pairOff, &slotOff,
                                &rec) != 0) {
            logErr(lg(f), "%serror when insert omSession record for tragetID(%s)\n", pfx(f), key);
            return -2000;
        }
        if (replaceInitOmSess(f, f->sessOffHdl, key, offPos, pairOff, OM_KIND_DATA) != 0) {
            logErr(lg(f), "%serror when update omSessOff record for tragetID(%s)\n", pfx(f), key);
            return -2000;
        }
        logMsg(lg(f), "%sinsert omSession of tragetID(%s) OK!\n", pfx(f), key);
    }
    if (pairOff < 0) {
        logErr(lg(f), "%sinternal error for tragetID(%s). omSessOff should > 0. rc(1)\n", pfx(f),
               key);
        return -2000;
    }
    f->datOffset = (int32_t)pairOff;
    // Later stamps continue from the current record's, so the next save outranks it.
    f->recStamp = rec.stamp;
    if (slotOff < 0) {
        logErr(lg(f), "%s'%s' internal error: offDataSpecific < 0\n", pfx(f), key);
        return -2000;
    }
    // Only mode 0 is served; any other mode fails with datOffset and recStamp already set.
    if (mode != 0) {
        logErr(lg(f), "%s'%s' sessOpenSess, failed to access omSession\n", pfx(f), key);
        return -2000;
    }
    f->Seq = rec.Seq;
    f->RSeq = rec.RSeq;
    f->LOffset = rec.LOffset;
    memset(f->recDate, 0, sizeof f->recDate);
    // recDate takes the stored date's 10 characters and stays NUL-terminated from the memset.
    memcpy(f->recDate, rec.date, 10);
    f->recDateLoaded = 1;
    sessDump(f, slotOff, &rec, "session record before Logon");
    // A locked record, or one in state 'L', refuses the open with -2003 after the numbers are
    // already loaded into the context.
    if (rec.Locked == 'Y') {
        logErr(lg(f), "%s'%s' session is locked.\n", pfx(f), key);
        return -2003;
    }
    if (rec.State == 'L') {
        logErr(lg(f), "%s'%s' session is occupied.\n", pfx(f), key);
        return -2003;
    }
    return 0;
}

} // namespace

int sessOpenSess(fixs_t *f, int mode)
{
    if (!f)
        return -1;
    // Returns -2028 when the semaphore cannot be taken. Otherwise both files are flushed even when
    // openSess failed, and a failed flush or unlock turns a success into -1 but keeps an earlier
    // error code.
    int took = lockIfIdle(f);
    if (took < 0) {
        logErr(lg(f), "%ssessOpenSess, targetID(%s), semaLock failure\n", pfx(f), f->targetID);
        return -2028;
    }
    int rc = openSess(f, mode);
    if (f->sessDatHdl > 0 && fdatasync(f->sessDatHdl) != 0) {
        logErr(lg(f), "sessOpenSess(), fsync(sessDatHdl) failure\n");
        if (rc >= 0)
            rc = -1;
    }
    if (f->sessOffHdl > 0 && fdatasync(f->sessOffHdl) != 0) {
        logErr(lg(f), "sessOpenSess(), fsync(sessOffHdl) failure\n");
        if (rc >= 0)
            rc = -1;
    }
    if (took > 0 && semaUnlock(f->sessSema) != 0) {
        logErr(lg(f), "sessOpenSess, semaUnlock failure\n");
        if (rc >= 0)
            rc = -1;
    }
    return rc;
}

namespace
{

// Gives rec a new stamp and the context's numbers and writes it into the slot
// that the next save uses, so the current slot stays intact until then.
int writeNextSlot(fixs_t *f, omSession_t *rec, const char *fn, const char *dumpTitle)
{
    // The stamp is taken before the slot is chosen. getSessRecOff reads the pair from disk, so the
    // target slot follows the file, not the context.
    rec->stamp = rec->tail = newStamp(f);
    rec->Seq = f->Seq;
    rec->RSeq = f->RSeq;
    rec->LOffset = f->LOffset;
    off_t slotOff;
    if (getSessRecOff(f->sessDatHdl, 'w', f->datOffset, f->targetID, &slotOff, nullptr) != 1) {
        logErr(lg(f), "%s'%s' %s, fail to get a space for writing session data record\n", pfx(f),
               f->targetID, fn);
        return -1;
    }
    if (dumpTitle)
        sessDump(f, slotOff, rec, dumpTitle);
    // Fields other than the stamp and the three numbers keep rec's values, which the callers read
    // from the current slot.
    if (fixPwrite(f->sessDatHdl, rec, sizeof *rec, slotOff) != (ssize_t)sizeof *rec) {
        logErr(lg(f), "%s%s, fail to write session data record. errno(%d)\n", pfx(f), fn, errno);
        return -1;
    }
    return 0;
}

// Takes the lock when the open does not hold it and reads the current
// record: 0; -1 when the read failed (the lock is then still to release);
// -2 when the lock could not be taken.
int lockAndRead(fixs_t *f, const char *fn, const char *readFail, int *took, omSession_t *rec)
{
    *took = lockIfIdle(f);
    if (*took < 0) {
        logErr(lg(f), "%s'%s' %s, semaLock failure\n", pfx(f), f->targetID, fn);
        return -2;
    }
    off_t slotOff;
    // On this failure the lock may already be held (*took is 1), so callers still go through
    // finishWrite.
    if (getSessRecOff(f->sessDatHdl, 'r', f->datOffset, f->targetID, &slotOff, rec) != 1) {
        logErr(lg(f), "%s'%s' %s, %s\n", pfx(f), f->targetID, fn, readFail);
        return -1;
    }
    return 0;
}

// Flushes the data file and releases a lock that lockIfIdle took.
int finishWrite(fixs_t *f, int rc, int took, const char *fn, const char *what)
{
    // The data file is flushed even when rc already reports a failure; any failure here turns rc
    // into -1.
    if (fdatasync(f->sessDatHdl) != 0) {
        logErr(lg(f), "%s(), fsync(sessDatHdl) failure\n", fn);
        rc = -1;
    }
    if (took > 0 && semaUnlock(f->sessSema) != 0) {
        logErr(lg(f), "%s, semaUnlock failure\n", fn);
        rc = -1;
    }
    if (rc < 0)
        logErr(lg(f),
               "%s'%s' try to %s but failed to access files; state [%c] seq [%d] rseq [%d] \n",
               pfx(f), f->targetID, what, f->state ? f->state : ' ', f->Seq, f->RSeq);
    return rc;
}

} // namespace

int sessSaveSess(fixs_t *f)
{
    if (!f)
        return -1;
    const char *key = f->targetID;
    if (f->sessDatHdl <= 0) {
        logErr(lg(f), "%s'%s' sessSaveSess, not open Session Data file yet!\n", pfx(f), key);
        return -1;
    }
    // A save before the session is open opens it first. That loads Seq, RSeq and LOffset from the
    // file into the context, replacing values set earlier.
    if (f->datOffset == -1) {
        logMsg(lg(f),
               "%ssessSaveSess:sessOpenSess try to save session record before accept Logon\n",
               pfx(f));
        int rc = sessOpenSess(f, 0);
        if (rc < 0) {
            logErr(lg(f), "%ssessSaveSess:sessOpenSess, error(%d)\n", pfx(f), rc);
            return -1;
        }
        logMsg(lg(f), "%ssessSaveSess:sessOpenSess session record offset was got\n", pfx(f));
    }
    if (f->datOffset < 0 || f->datOffset % OM_PAIR_SIZE != 0) {
        logErr(lg(f), "%s'%s' sessSaveSess, session is not open yet. Maybe, session was rejected\n",
               pfx(f), key);
        return -1;
    }
    int took;
    omSession_t rec;
    int rc =
        lockAndRead(f, "sessSaveSess", "fail to get a complete session data record", &took, &rec);
    // -2 means the lock was not taken, so there is nothing to flush or release.
    if (rc == -2)
        return -1;
    if (rc == 0) {
        // The encryption method and key come from the context; every other field is carried over
        // from the current slot.
        rec.EncryptMethod = f->EncryptMethod;
        memcpy(rec.key, f->key, sizeof rec.key);
        rc = writeNextSlot(f, &rec, "sessSaveSess", nullptr);
    }
    return finishWrite(f, rc, took, "sessSaveSess", "save session data");
}

int sessCloseSess(fixs_t *f, int kill)
{
    if (!f)
        return -1;
    const char *key = f->targetID;
    // No open data file means there is nothing to close, and that counts as success.
    if (f->sessDatHdl <= 0) {
        logMsg(lg(f), "%s'%s' sessCloseSess, Session Data file was closed previously!\n", pfx(f),
               key);
        return 0;
    }
    int took;
    omSession_t rec;
    int rc =
        lockAndRead(f, "sessCloseSess", "fail to read a complete session data record", &took, &rec);
    if (rc == -2)
        return -1;
    // Only a record in state 'L', which sessOpenSess refuses as occupied, is rewritten. Otherwise
    // nothing is written, but the file is still flushed and the lock released.
    if (rc == 0 && rec.State != 'L') {
        logMsg(lg(f), "%ssessCloseSess, session has closed.\n", pfx(f));
    } else if (rc == 0) {
        // kill leaves the state as 'A' instead of 'N', and the save time is set to the current
        // time.
        rec.State = kill ? 'A' : 'N';
        nowText(rec.saveTime);
        rc = writeNextSlot(f, &rec, "sessCloseSess", "save session record when Logout");
    }
    return finishWrite(f, rc, took, "sessCloseSess", "close session");
}

// Zero state, lock and method bytes print as spaces; the offset shown is the slot's position in
// the data file.
void sessDump(fixs_t *f, off_t slotOff, const omSession_t *rec, const char *title)
{
    if (!f || !rec)
        return;
    logMsg(lg(f),
           "-------- %s ---------\n%stargetID(%s) offset(%ld)\nSessID(%s) Seq(%d) RSeq(%d)\n"
           "LOffset(%d) State(%c) Locked(%c) EncryptMethod(%c)\n"
           "--------------------------------------------------\n",
           title, pfx(f), f->targetID, (long)slotOff, sessKeyText(rec->SessID).c_str(), rec->Seq,
           rec->RSeq, rec->LOffset, rec->State ? rec->State : ' ', rec->Locked ? rec->Locked : ' ',
           rec->EncryptMethod ? rec->EncryptMethod : ' ');
}
