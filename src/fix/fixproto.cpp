/*
 * Checks and acts on received messages for a FIX session context. fixCheckHeader validates each
 * incoming header in a fixed order and fills a fixHdrCheck_t with the answer to give.
 * CLIacceptLogon and COMacceptLogon judge the counterparty's Logon answer, and fixLogonAnswerCode
 * maps a Reject answer to an open result. fixApplySequenceReset moves RSeq, and CLIAlterHB
 * recomputes the heartbeat deadlines. Tags are found with fixFindTag, which uses strstr, so every
 * message passed in must be NUL-terminated. Every state change goes through setState and is
 * therefore logged.
 */
#include "fix/fixproto.h"

#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"
#include "ut/uclock.h"

namespace
{

const char *P(const fixs_t *s)
{
    return s->logPrefix;
}

// Sets reject and overwrites every answer field; text is cut to fit c->text.
void setCheck(fixHdrCheck_t *c, int reason, int refTag, int advance, int logout, const char *text)
{
    c->reject = 1;
    c->reason = reason;
    c->refTag = refTag;
    c->advance = advance;
    c->logout = logout;
    snprintf(c->text, sizeof c->text, "%s", text);
}

// "<fmt with one %s>" filled with at most 31 characters of a value.
void setCheckV(fixHdrCheck_t *c, int reason, int refTag, int logout, const char *fmt,
               const char *value)
{
    // The value is copied with at most 31 characters before formatting; advance is always 1 on
    // this path.
    char v[32];
    fixGetValue(v, value, 31);
    char text[96];
    snprintf(text, sizeof text, fmt, v);
    setCheck(c, reason, refTag, 1, logout, text);
}

} // namespace

const char *fixFindTag(const char *msg, int tag)
{
    if (!msg)
        return nullptr;
    char key[16];
    // A tag at the very start of msg needs no SOH before it. Elsewhere the key starts with SOH so
    // that, for example, tag 4 cannot match inside "34=". A repeated tag yields its first value.
    int n = snprintf(key, sizeof key, "%d=", tag);
    if (strncmp(msg, key, (size_t)n) == 0)
        return msg + n;
    n = snprintf(key, sizeof key, "\x01%d=", tag);
    const char *p = strstr(msg, key);
    return p ? p + n : nullptr;
}

const char *fixStateName(char state)
{
    switch (state) {
    case FIX_ST_UNCONNECTED:
        return "Unconnected";
    case FIX_ST_CONNECTED:
        return "Connected";
    case FIX_ST_LOGON:
        return "Logon";
    case FIX_ST_TESTREQUEST:
        return "TestRequest";
    case FIX_ST_OUTGO_RESEND:
        return "Outgo_Resend";
    case FIX_ST_INCOM_GAPFILL:
        return "Incom_Gapfill";
    default:
        return "Unknown";
    }
}

void setState(fixs_t *s, char state)
{
    logMsg(s->log, "%sTRANSFER %s to %s state\n", P(s), fixStateName(s->state),
           fixStateName(state));
    s->state = state;
}

int confirmLogon(fixs_t *s)
{
    if (s->state != FIX_ST_CONNECTED)
        return -2015;
    setState(s, FIX_ST_LOGON);
    return 0;
}

int64_t fixHbDeadline(int64_t now, int hb)
{
    if (hb <= 0)
        return FIX_HB_NEVER;
    // The slack is a tenth of the interval, at least 1: hb 30 gives now + 33, and hb 5 gives now +
    // 6.
    int extra = hb / 10;
    return now + hb + (extra < 1 ? 1 : extra);
}

int COMacceptLogon(fixs_t *s, const char *msg, int *refTag, int *reset)
{
    if (s->state != FIX_ST_CONNECTED) {
        logErr(s->log, "Receive a logon message on wrong state %s\n", fixStateName(s->state));
        return -2015;
    }
    *reset = 0;
    // Only "8=FIX.4.2", "8=FIX.4.3" or "8=FIX.4.4" followed by SOH passes. The '\0' test is needed
    // because strchr also matches the string's terminator.
    if (strncmp(msg, "8=FIX.4.", 8) != 0 || !strchr("234", msg[8]) || msg[8] == '\0' ||
        msg[9] != '\x01') {
        *refTag = 8;
        return -2001;
    }
    const char *v = fixFindTag(msg, 98);
    // A missing EncryptMethod is accepted; a present one is compared by its first character only.
    if (v && *v != s->EncryptMethod) {
        *refTag = 98;
        return -2001;
    }
    v = fixFindTag(msg, 108);
    if (!v || *v == '-' || *v < '0' || *v > '9') {
        *refTag = 108;
        return -2001;
    }
    s->HeartBtInt = fixAtoi(v);
    s->remoteHBDeadline = fixHbDeadline(uNow(), s->HeartBtInt);
    v = fixFindTag(msg, 141);
    // An absent ResetSeqNumFlag(141), or N, accepts the answer without a reset. Y additionally
    // requires MsgSeqNum 1 before *reset is set.
    if (!v || *v == 'N' || *v == 'n')
        return 0;
    if (*v != 'Y' && *v != 'y') {
        *refTag = 141;
        return -2001;
    }
    const char *seq = fixFindTag(msg, 34);
    if (!seq) {
        logErr(s->log, "%sCOMacceptLogon, Missing MsgSeqNum(34) tag in [%s]\n", P(s), msg);
        *refTag = 34;
        return -2001;
    }
    if (fixAtoi(seq) != 1) {
        logErr(s->log, "%sCOMacceptLogon, got NewSeqNo(%d) from [%s]\n", P(s), fixAtoi(seq), msg);
        *refTag = 34;
        return -2001;
    }
    *reset = 1;
    return 0;
}

int CLIacceptLogon(fixs_t *s, int sock, const char *msg, int *refTag, int *reset)
{
    (void)sock;
    if (s->state != FIX_ST_CONNECTED) {
        logErr(s->log, "Receive a logon message on wrong state %s\n", fixStateName(s->state));
        return -2015;
    }
    // The answer's SenderCompID must equal our targetID. This is checked after the state but
    // before any field that COMacceptLogon checks.
    const char *v = fixFindTag(msg, 49);
    if (!v) {
        *refTag = 49;
        return -2001;
    }
    if (fixCmpValue(s->targetID, v) != 0)
        return -2018;
    return COMacceptLogon(s, msg, refTag, reset);
}

void fixCheckHeader(fixs_t *s, const char *msg, int len, fixHdrCheck_t *c)
{
    // The struct is zeroed so that each outcome sets only its own fields; pass, drop and reject
    // all stay 0 until one check decides.
    memset(c, 0, sizeof *c);
    const char *seq = fixFindTag(msg, 34);
    if (!seq) {
        logErr(s->log, "%sLose MsgSeqNum(34) in [%s]\n", P(s), msg);
        setCheck(c, 1, 34, 0, 1, "missing MsgSeqNum(34) tag");
        return;
    }
    // refSeq is taken before the later checks so that every Reject built afterwards refers to this
    // message's number.
    c->refSeq = fixAtoi(seq);
    // The session's own fixVer is checked, not the message's BeginString. Outside 42 to 44 the
    // result is a Logout without a Reject: fixVer 41 gives "FIX.4.1".
    if (s->fixVer < 42 || s->fixVer > 44) {
        char ver[16];
        snprintf(ver, sizeof ver, "FIX.%d.%d", s->fixVer / 10, s->fixVer % 10);
        logErr(s->log, "%s[8=%s]\n", P(s), ver);
        logErr(s->log, "%sincorrect BeginString(8) [%s]\n", P(s), ver);
        char text[96];
        snprintf(text, sizeof text, "incorrect BeginString(8) [%s]", ver);
        setCheck(c, 0, 0, 0, 1, text);
        c->reject = 0;
        return;
    }
    // A bad checksum is dropped silently, with neither Reject nor Logout.
    if (!fixCheckSumOk(msg, len)) {
        logMsg(s->log, "%sWarning: Invalid checksum [%s]\n", P(s), msg);
        c->drop = 1;
        return;
    }
    const char *v = fixFindTag(msg, 56);
    if (!v) {
        logErr(s->log, "%sLose TargetCompID(56) in [%s]\n", P(s), msg);
        setCheck(c, 1, 56, 1, 1, "missing TargetCompID(56) tag");
        return;
    }
    // The message's TargetCompID must be our senderID.
    if (fixCmpValue(s->senderID, v) != 0) {
        logErr(s->log, "%sInvalid TargetCompID(56) [%s]\n", P(s), msg);
        setCheckV(c, 9, 56, 1, "Wrong TargetCompID(56) [%s]", v);
        return;
    }
    // SenderCompID is checked only once the state has left Connected.
    if (s->state != FIX_ST_CONNECTED) {
        v = fixFindTag(msg, 49);
        if (!v) {
            logErr(s->log, "%sLose SenderCompID(49) in [%s]\n", P(s), msg);
            setCheck(c, 1, 49, 1, 1, "missing SenderCompID(49) tag");
            return;
        }
        if (fixCmpValue(s->targetID, v) != 0) {
            logErr(s->log, "%sInvalid SenderCompID(49) [%s]\n", P(s), msg);
            setCheckV(c, 9, 49, 1, "Invalid SenderCompID(49) [%s]", v);
            return;
        }
    }
    v = fixFindTag(msg, 52);
    if (!v) {
        logErr(s->log, "%sLose SendingTime(52) in [%s]\n", P(s), msg);
        setCheck(c, 1, 52, 1, 1, "SendingTime(52) is missing");
        return;
    }
    char tm[32];
    if (fixValidDateTime(fixGetValue(tm, v, 31)) < 0) {
        logErr(s->log, "%sWrong SendingTime(52) [%s]\n", P(s), msg);
        setCheckV(c, 10, 52, 1, "Wrong SendingTime(52) [%s]", v);
        return;
    }
    v = fixFindTag(msg, 35);
    if (!v) {
        logErr(s->log, "%sLose MsgType(35) in [%s]\n", P(s), msg);
        setCheck(c, 1, 35, 1, 1, "MsgType(35) is missing");
        return;
    }
    char type[32];
    fixGetValue(type, v, 31);
    // A MsgType that is neither valid for the version nor a user type is rejected with reason 11,
    // but without a Logout.
    if (!isValidMsgType(s->fixVer, type) && !isUserMsgType(type)) {
        logMsg(s->log, "%sWarning: Invalid MsgType(35) in [%s]\n", P(s), msg);
        setCheck(c, 11, 35, 1, 0, "Invalid MsgType");
        return;
    }
    // Tags 115 and 128 are checked only when present and a compTab exists. Each value (at most 16
    // characters) must be in compTab, else the message is rejected without a Logout.
    static const int compTags[] = {115, 128};
    for (int tag : compTags) {
        v = fixFindTag(msg, tag);
        if (!v || !s->compTab)
            continue;
        char comp[17];
        fixGetValue(comp, v, 16);
        if (!hsFindSym(s->compTab, comp)) {
            logErr(s->log, "%sCompID problem in [%s]\n", P(s), msg);
            setCheck(c, 9, tag, 1, 0, "CompID problem");
            return;
        }
    }
    c->pass = 1;
}

int fixLogonAnswerCode(const char *msg)
{
    static const struct {
        const char *text;
        int code;
    } known[] = {
        {"58=Invalid logon message, refTag(108)", -2026},
        {"58=Wrong TargetCompID(56)", -2027},
        {"58=Access denied: invalid SenderCompID(49)", -2029},
        {"58=Access denied: invalid EncryptMethod(98)", -2030},
    };
    const char *type = fixFindTag(msg, 35);
    // Only Reject answers (35=3) are matched. Each known text includes "58=", so it has to begin
    // the Text field's value.
    if (type && fixCmpValue("3", type) == 0) {
        for (const auto &k : known)
            if (strstr(msg, k.text))
                return k.code;
    }
    return -2015;
}

int fixApplySequenceReset(fixs_t *s, int sock, const char *msg, int *newSeq)
{
    (void)sock;
    const char *v = fixFindTag(msg, 36);
    if (!v) {
        logErr(s->log, "%sLose NewSeqNo(36) in SequenceReset message [%s]\n", P(s), msg);
        return -2001;
    }
    int n = fixAtoi(v);
    *newSeq = n;
    if (n < 1) {
        logErr(s->log, "%sInvalid NewSeqNo(36) in SequenceReset message [%s]\n", P(s), msg);
        return -2001;
    }
    // A NewSeqNo equal to RSeq is accepted; only a lower one is refused.
    if (n < s->RSeq) {
        logErr(s->log, "%sTry to reset seq number (%d) that is less than monitored (%d)\n", P(s), n,
               s->RSeq);
        return -2018;
    }
    const char *gap = fixFindTag(msg, 123);
    // From FIX 4.1 on, GapFillFlag Y moves RSeq without leaving the gap-fill state. Before 4.1, a
    // NewSeqNo below resendEnd is treated the same way. Any other reset returns Incom_Gapfill to
    // Logon.
    if (s->fixVer >= 41) {
        if (gap && (*gap == 'Y' || *gap == 'y')) {
            s->RSeq = n;
            return 0;
        }
    } else if (n < s->resendEnd) {
        s->RSeq = n;
        return 0;
    }
    if (s->state == FIX_ST_INCOM_GAPFILL)
        setState(s, FIX_ST_LOGON);
    s->RSeq = n;
    return 0;
}

int CLIAlterHB(fixs_t *s, int seconds)
{
    if (seconds < 0) {
        dlogErr("CLIAlterHB, invalid heartbeat interval(%d)\n", seconds);
        return -1;
    }
    // One clock reading serves both deadlines so they agree. With seconds 0, both become
    // FIX_HB_NEVER, and a pending TestRequest deadline follows them.
    int64_t now = uNow();
    s->HeartBtInt = seconds;
    s->remoteHBDeadline = fixHbDeadline(now, seconds);
    s->reqHeartBtInt = seconds;
    s->nextHBTime = fixHbDeadline(now, seconds);
    if (s->state == FIX_ST_TESTREQUEST)
        s->testReqDeadline = s->nextHBTime;
    return 0;
}
