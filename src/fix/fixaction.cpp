/*
 * Sending and resending of session messages. fixSendStamped is the one path for a new message:
 * under the context's send lock it builds the message, journals it as '<' in the slide file and
 * hands it to the batch. Received messages go into the same file as '>', under the same lock.
 * CLIperformResend answers a ResendRequest from that file: stored numbers are sent again or
 * gap-filled, missing ones are covered by gap fills, and its close can send a SequenceReset and a
 * deferred Logout. The lock is taken again by nested calls, such as requireLogout inside
 * CLIperformResend or fixSendStamped inside requireLogout. Shared state is s->Seq, s->lowResend,
 * s->logoutFlag and the slide file.
 */
#include "fix/fixaction.h"

#include <stdio.h>
#include <string.h>

#include <memory>

#include "fix/fixapchan.h"
#include "fix/fixbatch.h"
#include "fix/fixbuild.h"
#include "fix/fixcheck.h"
#include "fix/fixio.h"
#include "fix/fixmsglog.h"
#include "fix/fixproto.h"
#include "fix/fixrepack.h"
#include "fix/fixsess.h"
#include "fix/fixslide2.h"
#include "fix/passwordtags.h"
#include "ut/uclock.h"

namespace
{

const char *P(const fixs_t *s)
{
    // Text put before the context's log lines.
    return s->logPrefix;
}

// The journal keeps no password: a message that carried one cannot be sent
// again as it was.
bool holdsPassword(const char *rec)
{
    // Any one of the password tags found in the record is enough.
    for (int i = 0; i < passwordTagCount; ++i)
        if (fixFindTag(rec, passwordTags[i]))
            return true;
    return false;
}

bool slideOpen(const fixs_t *s)
{
    // The slide file counts as open only while its magic matches.
    return s->slide.magic == SL_MAGIC;
}

} // namespace

int fixSaveSeq(fixs_t *s)
{
    return fixBatchNumbers(s);
}

void fixJournalIn(fixs_t *s, const char *msg, int len)
{
    if (!slideOpen(s))
        return;
    // Under the send lock so '>' records never fall between the build and the journal of a sent
    // message.
    fixSendLock lock(s);
    int rc = slAppend(s, &s->slide, '>', msg, len);
    if (rc != 0)
        logErr(s->log, "%sFailed to keep a received message in the slide file, rc = %d\n", P(s),
               rc);
}

int fixSendStamped(fixs_t *s, int sock, const std::function<int(char *)> &build)
{
    fixSendLock lock(s);
    char msg[FIX_MAX_MSG + 1];
    // The message is built under the lock, so the number it takes from s->Seq and its place in the
    // journal and on the wire keep the same order across threads.
    int len = build(msg);
    if (len < 0)
        return len;
    // Journalled before it goes out: a ResendRequest for it is answered from
    // the file, and the open after a crash sees the number as used.
    if (slideOpen(s)) {
        int rc = slAppend(s, &s->slide, '<', msg, len);
        // A message that could not be journalled is not sent.
        if (rc != 0) {
            logErr(s->log, "%sFailed to keep the message in the slide file, rc = %d\n", P(s), rc);
            return rc;
        }
    }
    return fixBatchSend(s, sock, msg, len);
}

int fixResendLocked(fixs_t *s, int sock, const char *msg, int len)
{
    fixSendLock lock(s);
    // What waits in the batch was numbered before: it goes first.
    int rc = fixCommit(s, sock);
    // Only -2004 stops the resend; any other commit code is dropped and the resend goes ahead.
    if (rc == -2004)
        return rc;
    return fixResendMsg(s, sock, msg, len);
}

int fixSendReject(fixs_t *s, int sock, int reason, int refTagID, int refSeqNum, const char *text,
                  int reasonFlag)
{
    return fixSendStamped(s, sock, [&](char *buf) {
        return fixBuildReject(s, buf, reason, refTagID, refSeqNum, text, reasonFlag);
    });
}

int fixSendTestRequest(fixs_t *s, int sock)
{
    return fixSendStamped(s, sock, [&](char *buf) { return fixBuildTestRequest(s, buf); });
}

int fixSendHeartbeat(fixs_t *s, int sock, const char *testReqID)
{
    return fixSendStamped(s, sock, [&](char *buf) { return fixBuildHeartbeat(s, buf, testReqID); });
}

int requireLogout(fixs_t *s, int sock, const char *text, int force, int testReqFirst)
{
    fixSendLock lock(s);
    // A pending logout is not repeated unless force is set; CLIperformResend sets it to send the
    // Logout it held back.
    if (s->logoutFlag && !force)
        return 0;
    logMsg1(s->log, "%slocal site require logout\n", P(s));
    // 'M' marks a logout asked for by this side; CLIperformResend looks for it after a resend.
    s->logoutFlag = 'M';
    if (testReqFirst) {
        s->logoutDeadline = uNow() + s->ApLogoutTimeout;
        logMsg1(s->log, "%sBefore Logout, send TestRequest\n", P(s));
        int rc = fixSendTestRequest(s, sock);
        if (rc < 0) {
            logErr(s->log, "%sFailed to send test request message\n", P(s));
            return rc;
        }
    } else {
        s->logoutDeadline = uNow() + s->SessLogoutTimeout;
    }
    logMsg1(s->log, "%ssend Logout...\n", P(s));
    int rc = fixSendStamped(s, sock, [&](char *buf) { return fixBuildLogout(s, buf, text); });
    if (rc < 0) {
        logErr(s->log, "%sfail to send Logout\n", P(s));
        return rc;
    }
    logMsg1(s->log, "%s...Logout sent OK!\n", P(s));
    return 0;
}

int fixConfirmLogout(fixs_t *s, int sock)
{
    logMsg1(s->log, "%sconfirm logout\n", P(s));
    return fixSendStamped(s, sock, [&](char *buf) { return fixBuildLogout(s, buf, nullptr); });
}

namespace
{

int sendGapFill(fixs_t *s, int sock, int seq, int newSeqNo)
{
    char buf[FIX_MAX_MSG + 1];
    // A SequenceReset with gap fill 1, numbered seq, telling the gateway the next number is
    // newSeqNo; it keeps its own number, so it goes out through fixResendLocked.
    int len = fixBuildSequenceReset(s, buf, seq, 1, newSeqNo);
    return len < 0 ? len : fixResendLocked(s, sock, buf, len);
}

// One stored message n: sent again, or replaced by a gap fill when it was
// sent before this logon and resending is off, or when it carried a password.
int resendOne(fixs_t *s, int sock, const char *rec, int n)
{
    char sentAt[32] = "";
    bool skip = false;
    // With Resend 'N' the record's SendingTime (tag 52) is compared as text with logonTime;
    // anything earlier is gap-filled instead of sent.
    if (s->Resend == 'N') {
        const char *t = fixFindTag(rec, 52);
        if (!t) {
            logErr(s->log, "%sCLIperformResend, lack tag(52) in [%s]\n", P(s), rec);
            return -2016;
        }
        fixGetValue(sentAt, t, 31);
        skip = strcmp(sentAt, s->logonTime) < 0;
    }
    skip = skip || holdsPassword(rec);
    char out[FIX_MAX_MSG + 1];
    // The stored message is rebuilt with the session's ids and its own number n.
    int len =
        FixRepackMsg(s, s->senderID, s->targetID, out, FIX_MAX_MSG, 1, n, 0, rec, (int)strlen(rec));
    if (len < 0) {
        logErr(s->log, "CLIperformResend, FixRepackMsg error(%d)\n", len);
        return len;
    }
    if (skip) {
        char shown[FIX_MAX_MSG + 1];
        // Unless LogBody is 'Y' the skipped message is logged without its body.
        if (s->LogBody == 'Y')
            snprintf(shown, sizeof shown, "%s", out);
        else
            fixStripBody(out, len, shown, sizeof shown);
        logMsg(s->log, "not resend [%s]\n", shown);
        // One gap fill from n to n + 1 replaces the skipped message.
        return sendGapFill(s, sock, n, n + 1);
    }
    return fixResendLocked(s, sock, out, len);
}

} // namespace

int CLIperformResend(fixs_t *s, int sock, int beginSeqNo, int endSeqNo)
{
    fixSendLock lock(s);
    // Numbers below lowResend are never sent again; after each resend lowResend moves up to Seq.
    int first = beginSeqNo > s->lowResend ? beginSeqNo : s->lowResend;
    setState(s, FIX_ST_OUTGO_RESEND);
    // endSeqNo 0 asks for everything sent so far, up to Seq - 1. end is exclusive.
    int last = endSeqNo == 0 ? s->Seq - 1 : endSeqNo;
    int end = last + 1;
    // Numbers from Seq on were never sent: the resend stops there.
    if (end > s->Seq)
        end = s->Seq;
    if (!slideOpen(s) || slRewind(s, &s->slide, first) != 0) {
        logErr(s->log, "Failed to slRewind\n");
        return -2007;
    }
    auto scan = std::make_unique<slScan_t>();
    int rc = 0;
    // With Seq 50, a request for 10 to 0, and stored numbers 10 and 12: 10 is resent, a gap fill
    // covers 11 to 12, 12 is resent, and after the loop a gap fill covers 13 to 50.
    while (first < end) {
        char *rec = nullptr;
        int n = slFindSeq(s, &s->slide, scan.get(), first, &rec);
        if (n < 0) {
            logErr(s->log, "Failed to slFindSeq\n");
            rc = -2007;
            break;
        }
        // 0 means no stored number is left; a number at or past end belongs to no resend.
        if (n == 0 || n >= end)
            break;
        // Numbers between first and the next stored one have no record and are covered by one gap
        // fill.
        if (n > first && (rc = sendGapFill(s, sock, first, n)) < 0)
            break;
        if ((rc = resendOne(s, sock, rec, n)) < 0)
            break;
        first = n + 1;
    }
    if (rc < 0)
        return rc;
    if (first < end && (rc = sendGapFill(s, sock, first, end)) < 0)
        return rc;
    // Puts the slide file back to where it was before the rewind.
    if (slRestore(s, &s->slide) != 0) {
        logErr(s->log, "Failed to slRestore\n");
        return -2007;
    }
    // A range that ends behind the numbers already used leaves Seq alone:
    // taking it back would reuse numbers the gateway has seen.
    if (end >= s->Seq) {
        s->Seq = end;
        // Above FIX 4.0 the resend ends with a stamped SequenceReset (gap fill 0) to Seq + 1.
        if (s->fixVer > 40) {
            rc = fixSendStamped(s, sock, [&](char *buf) {
                return fixBuildSequenceReset(s, buf, s->Seq, 0, s->Seq + 1);
            });
            if (rc < 0)
                return rc;
        }
    }
    s->lowResend = s->Seq;
    setState(s, FIX_ST_LOGON);
    if (s->logoutFlag == 'M')
        return requireLogout(s, sock, "cli logout after resend", 1, 0);
    return 0;
}

int fixForwardToAP(fixs_t *s, const char *msg)
{
    // A closed session end of the AP channel gives -2006.
    if (s->sessApfd < 0)
        return -2006;
    return fixBatchForward(s, msg, (int)strlen(msg));
}
