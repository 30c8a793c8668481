#pragma once
// Slide file: the day's journal of a session's FIX messages,
// <base>/slide/<yyyy-mm-dd>/<SessID>.sl (an empty base: ./slide/...), one
// record per message:
//
//   '<' (sent) or '>' (received), SOH, the message "8=..." to the SOH after
//   "10=ddd", a line feed
//
// Records are at most SL_MAX_REC bytes. A record counts only when its
// BodyLength leads exactly to "10=ddd" SOH LF and the checksum is right, so
// a record cut short by a crash (and anything appended after it) never reads
// as garbage: both scans skip it.
//
// The engine appends every sent message with slAppend before it goes to the
// socket; slLastSeq gives the day's last numbers at open; a resend is
// slRewind, slFindSeq until 0, slRestore. slClose at the end of the session.
//
// A resend reads only what it sends: the slide state keeps an index of the
// sent application records (file position and number), built by one pass
// over the day's file when it is opened and kept up to date by slAppend and
// by a look at bytes others appended. The journal is cut at a sequence
// reset: a sent record whose number is not above the one sent before it
// starts the numbers afresh, and the records before it are no longer found,
// so a resend never sends an earlier connection's message under a new
// connection's number.
#include <stdint.h>
#include <sys/types.h>

#include "fix/fixs.h"

#define SL_MAGIC 13260
#define SL_MAX_REC 8192

// Read state of slFindSeq, owned by its caller; zero-fill before the first call
// after slRewind.
typedef struct {
    char buf[SL_MAX_REC]; // the record last returned
    int pos;              // the next index entry to look at
    int count;            // unused
} slScan_t;

int slInit(fixs_t *f, fixSlide_t *sl);
// Today's file open (created 0600, folders 0700): 0 or -2007.
int slOpen(fixSlide_t *sl, fixs_t *f);
void slClose(fixSlide_t *sl);

// Appends one record: dir '<' or '>', msg a complete message of len bytes.
// The values of password fields (fix/passwordtags.h) are kept as asterisks.
// 0; -2008 for a bad direction or a message that does not end in its
// CheckSum field; -2005 when the record would exceed SL_MAX_REC; -2007 when
// the file cannot be opened; -2019 when the write failed (the file is cut
// back, nothing half-written stays).
int slAppend(fixs_t *f, fixSlide_t *sl, char dir, const char *msg, int len);

int slBackwardScan(fixs_t *f, fixSlide_t *sl, int32_t *seq, int32_t *rseq, off_t *pos);
int slLastSeq(fixs_t *f, fixSlide_t *sl, int32_t *lastSeq, int32_t *lastRSeq);
// Prepares a resend: 0, or -2019 for an empty file or a read error.
int slRewind(fixs_t *f, fixSlide_t *sl, int32_t first);
// The MsgSeqNum of the next sent application record since the last cut
// numbered first or later (*rec: the message, NUL-terminated inside scan,
// valid until the next call); 0 when there is none; -2019 on a read error.
int slFindSeq(fixs_t *f, fixSlide_t *sl, slScan_t *scan, int32_t first, char **rec);
int slRestore(fixs_t *f, fixSlide_t *sl);
// The start of the next complete record among count bytes at pos (its line
// feed becomes NUL), or null.
char *slForwardScan(char *pos, int count);
