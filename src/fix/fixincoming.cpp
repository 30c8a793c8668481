/*
 * Handles one incoming message per call of incomingRequest on the client side of a FIX session.
 * The message is read, checked by fixCheckHeader and journaled; while the session is only
 * connected, acceptLogon also verifies a Logon answer. countIn then refreshes the heartbeat
 * deadline, adopts the peer's sequence number and screens PossDup messages, after which RSeq
 * advances and is saved. Finally, dispatchLoggedOn routes session messages to their handlers and
 * hands application messages to the AP. Results are 0 to continue, -3000 after a Logout, and other
 * negative codes to end the call.
 */
#include "fix/fixincoming.h"

#include <stdio.h>
#include <string.h>

#include "fix/fixaction.h"
#include "fix/fixcheck.h"
#include "fix/fixio.h"
#include "fix/fixmsglog.h"
#include "fix/fixproto.h"
#include "ut/uclock.h"

namespace
{

const char *P(const fixs_t *s)
{
    return s->logPrefix;
}

// The message as its log lines show it.
struct Shown {
    // Room for a whole message plus NUL; each Shown sits on the stack of the call that logs it.
    char text[FIX_MAX_MSG + 1];
    Shown(const fixs_t *s, const char *msg, int len)
    {
        // With LogBody 'Y' the full message is logged; otherwise the log shows fixStripBody's
        // output.
        if (s->LogBody == 'Y')
            snprintf(text, sizeof text, "%s", msg);
        else
            fixStripBody(msg, len, text, sizeof text);
    }
};

bool isYes(const char *v)
{
    // Only a leading 'Y' or 'y' counts, and a missing tag counts as no.
    return v && (*v == 'Y' || *v == 'y');
}

// RSeq grows past a message that carried the expected number.
void advance(fixs_t *s, int seq)
{
    // Only the expected number moves RSeq, so a gap or a duplicate leaves it unchanged.
    if (seq == s->RSeq) {
        ++s->RSeq;
        fixSaveSeq(s);
    }
}

// Answer of a failed header check; the call itself still succeeds.
int answerHeader(fixs_t *s, int sock, const fixHdrCheck_t &c)
{
    // Returns 0 in every case so that the caller keeps reading. If sending the reject fails, the
    // logout request is skipped.
    if (c.drop)
        return 0;
    if (c.advance)
        advance(s, c.refSeq);
    if (c.reject && fixSendReject(s, sock, c.reason, c.refTag, c.refSeq, c.text, 1) < 0)
        return 0;
    if (c.logout)
        requireLogout(s, sock, c.text, 0, 0);
    return 0;
}

// Counts a message that passed the header check: deadlines, the lenient
// sequence number, PossDup. 1 when the message goes on to the dispatch, 0 when
// it was answered or ignored here, negative to end the call.
int countIn(fixs_t *s, int sock, const char *msg, int len, int admin)
{
    // Every message that passed the header check pushes the peer's heartbeat deadline forward.
    if (s->HeartBtInt > 0)
        s->remoteHBDeadline = fixHbDeadline(uNow(), s->HeartBtInt);
    int seq = fixAtoi(fixFindTag(msg, 34));
    // A gap or a duplicate is only logged, and RSeq adopts the incoming number. For example,
    // expected 10 and received 12 leaves RSeq at 13 after this call.
    if (seq != s->RSeq) {
        if (seq > s->RSeq)
            logMsg(s->log, "%sIncoming MsgSeqNum (%d) is greater than expected (%d) [Msg Lost]\n",
                   P(s), seq, s->RSeq);
        else
            logMsg1(s->log, "%sIncoming SeqNum (%d) is less than expected (%d) [Msg Dup]\n", P(s),
                    seq, s->RSeq);
        logMsg1(s->log, "%sconfirmLogon and Reset expected seqNum as incoming\n", P(s));
        s->RSeq = seq;
        logMsg(s->log, "%sReset seqNum sucessed ! Incoming MsgSeqNum (%d) = expected (%d)\n", P(s),
               seq, s->RSeq);
    }
    // Checked after the adoption, so a zero or missing MsgSeqNum ends the call with -2001 and
    // leaves RSeq at that value.
    if (seq < 1) {
        logErr(s->log, "%sInvalid MsgSeqNum(34) in [%s]\n", P(s), Shown(s, msg, len).text);
        return -2001;
    }
    if (isYes(fixFindTag(msg, 43))) {
        const char *orig = fixFindTag(msg, 122);
        char origText[32], sentText[32];
        if (!orig) {
            logErr(s->log, "%sLose OrigSendingTime(122) [%s]\n", P(s), Shown(s, msg, len).text);
            advance(s, seq);
            fixSendReject(s, sock, 1, 122, seq, "missing OrigSendingTime tag", 1);
            return 0;
        }
        fixGetValue(origText, orig, 31);
        char text[96];
        if (fixValidDateTime(origText) < 0) {
            logErr(s->log, "%sInvalid OrigSendingTime(122) [%s]\n", P(s), Shown(s, msg, len).text);
            snprintf(text, sizeof text, "Wrong OrigSendingTime(122) [%s]", origText);
            advance(s, seq);
            if (fixSendReject(s, sock, 5, 122, seq, text, 1) >= 0)
                requireLogout(s, sock, text, 0, 0);
            return 0;
        }
        fixGetValue(sentText, fixFindTag(msg, 52), 31);
        // Both values are fixed-width yyyymmdd-hh:mm:ss, so byte order equals time order, and an
        // OrigSendingTime later than SendingTime is rejected.
        if (strncmp(origText, sentText, 17) > 0) {
            logErr(s->log, "%sInaccurate SendingTime(52) [%s]\n", P(s), Shown(s, msg, len).text);
            snprintf(text, sizeof text, "Inaccurate SendingTime(52) [%s]", sentText);
            advance(s, seq);
            if (fixSendReject(s, sock, 10, 52, seq, text, 1) >= 0)
                requireLogout(s, sock, text, 0, 0);
            return 0;
        }
        // PossDup session messages other than SequenceReset are counted but not dispatched.
        // PossDup application messages and SequenceReset go on.
        if (admin && admin != '4') {
            advance(s, seq);
            return 0;
        }
    }
    // RSeq equals seq here, so it becomes seq + 1 and is persisted.
    ++s->RSeq;
    fixSaveSeq(s);
    return 1;
}

int onTestRequest(fixs_t *s, int sock, const char *msg, int seq)
{
    const char *id = fixFindTag(msg, 112);
    // A missing TestReqID is rejected but still answered with a Heartbeat carrying "0".
    char reqId[65] = "0";
    if (id) {
        fixGetValue(reqId, id, 64);
    } else {
        int rc =
            fixSendReject(s, sock, 1, 112, seq, "TestReqID is missing on TestRequest message", 1);
        if (rc < 0)
            return rc;
    }
    int rc = fixSendHeartbeat(s, sock, reqId);
    if (rc < 0)
        logErr(s->log, "%sFailed to reply Heartbeat message, rc = %d\n", P(s), rc);
    return rc < 0 ? rc : 0;
}

int onResendRequest(fixs_t *s, int sock, const char *msg, int len, int seq)
{
    static const struct {
        int tag;
        const char *line;
        const char *text;
    } need[] = {
        {7, "%sLose BeginSeqNo(7) in ResendRequest message [%s]\n", "missing BeginSeqNo(7) tag"},
        {16, "%sLose EndSeqNo(16) in ResendRequest message [%s]\n", "missing EndSeqNo(16) tag"},
    };
    // Both BeginSeqNo and EndSeqNo are required. The first missing one gets a reject and a logout
    // request, and the call still returns 0.
    for (const auto &n : need) {
        if (fixFindTag(msg, n.tag))
            continue;
        logErr(s->log, n.line, P(s), Shown(s, msg, len).text);
        if (fixSendReject(s, sock, 1, n.tag, seq, n.text, 1) >= 0)
            requireLogout(s, sock, n.text, 0, 0);
        return 0;
    }
    int rc = CLIperformResend(s, sock, fixAtoi(fixFindTag(msg, 7)), fixAtoi(fixFindTag(msg, 16)));
    if (rc < 0)
        logErr(s->log, "%sFailed to perform resend procedure, rc = %d\n", P(s), rc);
    return rc < 0 ? rc : 0;
}

int onSequenceReset(fixs_t *s, int sock, const char *msg, int seq)
{
    if (isYes(fixFindTag(msg, 123)))
        logMsg1(s->log, "%sReceive a SeqReset-GapFill message [eq seq]\n", P(s));
    else
        logMsg1(s->log, "%sReceive a SeqReset-Reset message [eq seq]\n", P(s));
    int newSeq = 0;
    // GapFill and Reset differ only in the log line. fixApplySequenceReset handles both and
    // reports the offered number in newSeq.
    int rc = fixApplySequenceReset(s, sock, msg, &newSeq);
    if (rc == 0) {
        fixSaveSeq(s);
        return 0;
    }
    logErr(s->log, "%sFailed to reset incomming SeqNo, rc = %d\n", P(s), rc);
    char text[96];
    // The -2018 case names an attempt to lower the sequence number. Either way the reject is sent
    // and the call returns 0.
    if (rc == -2018)
        snprintf(text, sizeof text, "attempt to lower sequnce number, invalid value NewSeqNum=<%d>",
                 newSeq);
    else
        snprintf(text, sizeof text, "invalid msg. may have no valid NewSeqNum(36) field.");
    fixSendReject(s, sock, 5, 36, seq, text, 1);
    return 0;
}

int onLogout(fixs_t *s, int sock)
{
    // With logoutFlag 'M', the incoming Logout is taken as the peer's confirmation. The result is
    // -3000 in every case except a failed confirmation.
    if (s->logoutFlag == 'M') {
        logMsg1(s->log, "%sOpposite confirm logout\n", P(s));
        return -3000;
    }
    if (s->logoutFlag == 'R')
        logMsg1(s->log, "%sReceive more than one Logout message\n", P(s));
    // A repeated Logout is logged and confirmed again.
    s->logoutFlag = 'R';
    int rc = fixConfirmLogout(s, sock);
    if (rc < 0) {
        logErr(s->log, "%sFailed to confim logout, rc = %d\n", P(s), rc);
        return rc;
    }
    return -3000;
}

// What a message does once the session is logged on.
int dispatchLoggedOn(fixs_t *s, int sock, const char *msg, int len, char admin, int seq)
{
    switch (admin) {
    case 'A': {
        // A Logon after logon is rejected; the call ends only if sending the reject fails.
        int rc = fixSendReject(s, sock, 0, 0, seq, "Garbled Logon", 0);
        return rc < 0 ? rc : 0;
    }
    case '0':
        // A Heartbeat carrying a TestReqID answers our TestRequest and moves the state back to
        // LOGON.
        if (fixFindTag(msg, 112) && s->state == FIX_ST_TESTREQUEST)
            setState(s, FIX_ST_LOGON);
        return 0;
    case '1':
        return onTestRequest(s, sock, msg, seq);
    case '2':
        return onResendRequest(s, sock, msg, len, seq);
    case '3':
        logMsg1(s->log, "%sReceive a Reject message [%s]\n", P(s), Shown(s, msg, len).text);
        return 0;
    case '4':
        return onSequenceReset(s, sock, msg, seq);
    case '5':
        return onLogout(s, sock);
    // Application messages (admin 0) and any other type go to the AP; if forwarding fails, the
    // call ends with -2000.
    default: {
        int rc = fixForwardToAP(s, msg);
        if (rc < 0) {
            logErr(s->log, "%sFailed to forward AP message, rc = %d [%s]\n", P(s), rc,
                   Shown(s, msg, len).text);
            return -2000;
        }
        return 0;
    }
    }
}

// The gateway's answer to our Logon.
int acceptLogon(fixs_t *s, int sock, const char *msg)
{
    logMsg(s->log, "%scheck Logon\n", P(s));
    int refTag = 0, reset = 0;
    int rc = CLIacceptLogon(s, sock, msg, &refTag, &reset);
    if (rc < 0) {
        if (rc == -2001)
            logErr(s->log, "Invalid logon message, refTag = %d\n", refTag);
        return rc;
    }
    // After a reset both counters restart at 1 before countIn runs, so the Logon itself is
    // expected to carry MsgSeqNum 1.
    if (reset) {
        logMsg(s->log, "%sRequire to reset sequence number\n", P(s));
        s->Seq = 1;
        s->RSeq = 1;
    }
    logMsg(s->log, "%sLogon checked\n", P(s));
    return 0;
}

} // namespace

int incomingRequest(fixs_t *s, int sock)
{
    if (s->state == FIX_ST_UNCONNECTED) {
        logErr(s->log, "%sINTERNAL ERROR: Receive a incoming message, but wrong state\n", P(s));
        return -2000;
    }
    if (sock < 1) {
        logErr(s->log, "%sINTERNAL ERROR: Wrong socket handle\n", P(s));
        return -2000;
    }
    char msg[FIX_MAX_MSG + 1];
    // The open waits for its Logon answer, up to its own time; the session
    // thread takes what has come and goes on with its turn while a message
    // is incomplete.
    int len = s->logonUntil ? fixReadMsg(s, msg, FIX_MAX_MSG, s->logonUntil)
                            : fixTryReadMsg(s, msg, FIX_MAX_MSG);
    // 0 means no complete message has arrived yet.
    if (len == 0)
        return 0;
    if (len == -2005) {
        logErr(s->log, "%sSystem limitation, buffer is not enough to receive data\n", P(s));
        return -2005;
    }
    if (len < 1) {
        logErr(s->log, "%sincomingRequest, fixReadMsg error(%d)\n", P(s), len);
        return len;
    }
    if (len >= FIX_MAX_MSG) {
        logErr(s->log,
               "%s internal error. incomingRequest, fixReadMsg return too large value(%d)\n", P(s),
               len);
        return -2000;
    }
    // While a TestRequest is outstanding, any arriving message gives the peer another 5 seconds.
    if (s->state == FIX_ST_TESTREQUEST)
        s->testReqDeadline = uNow() + 5;
    const char *sender = fixFindTag(msg, 49);
    // An empty targetID is learned from the first SenderCompID, cut to 16 characters.
    if (!s->targetID[0] && sender)
        fixGetValue(s->targetID, sender, 16);

    fixHdrCheck_t check;
    // The header check comes before journaling, so a message that fails it is not journaled.
    fixCheckHeader(s, msg, len, &check);
    if (!check.pass)
        return answerHeader(s, sock, check);
    fixJournalIn(s, msg, len);

    const char *typeValue = fixFindTag(msg, 35);
    // isAdminMsgType refuses a null value, so typeValue[0] is read only when the tag exists. admin
    // stays 0 for application messages.
    char admin = isAdminMsgType(typeValue) ? typeValue[0] : 0;
    // The Logon answer is verified before countIn, so a reset it asks for applies to this
    // message's own number.
    if (admin == 'A' && s->state == FIX_ST_CONNECTED) {
        int rc = acceptLogon(s, sock, msg);
        if (rc < 0)
            return rc;
    }
    // Read before countIn moves RSeq, so handlers refer to the message's own number.
    int seq = fixAtoi(fixFindTag(msg, 34));
    int rc = countIn(s, sock, msg, len, admin);
    // 0 means countIn already answered or ignored the message.
    if (rc <= 0)
        return rc;

    switch (s->state) {
    case FIX_ST_CONNECTED:
        if (admin == 'A') {
            logMsg(s->log, "%sconfirmLogon\n", P(s));
            confirmLogon(s);
            logMsg(s->log, "%sconfirmLogon OK\n", P(s));
            return 0;
        }
        logErr(s->log, "%sExpected a logon message, but [%s]\n", P(s), Shown(s, msg, len).text);
        // Anything other than a Logon while connected ends the call with the code
        // fixLogonAnswerCode derives from the message.
        return fixLogonAnswerCode(msg);
    case FIX_ST_LOGON:
    case FIX_ST_TESTREQUEST:
    case FIX_ST_INCOM_GAPFILL:
        return dispatchLoggedOn(s, sock, msg, len, admin, seq);
    case FIX_ST_UNCONNECTED:
        logErr(s->log, "%sincomingRequest, session was closed\n", P(s));
        return -2000;
    default:
        logErr(s->log, "%sincomingRequest, Wrong state(%c)\n", P(s), s->state);
        return -2000;
    }
}
