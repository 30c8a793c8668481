/*
 * Builds the session's administrative messages as text. header writes the fields after BodyLength
 * into a work buffer. Each builder formats a small body, with piece clipping optional text to
 * FIX_MAX_MSG, then calls fixBuildSessMsg or fixBuildSessMsgSeq. Both end in finish, which puts
 * BeginString and BodyLength in front, copies work and body after them, and closes with the
 * CheckSum.
 */
#include "fix/fixbuild.h"

#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"

namespace
{

int finish(fixs_t *s, char *buf, int size, const char *work, int workLen, const char *body)
{
    // Scanning stops at FIX_MAX_MSG + 1, so an overlong body reads as too long without being
    // scanned to its end.
    int bodyLen = body ? (int)strnlen(body, FIX_MAX_MSG + 1) : 0;
    if (workLen + bodyLen > FIX_MAX_MSG)
        return -2005;
    char pre[40];
    // A fixVer of 44 gives "8=FIX.4.4"; BodyLength counts the header fields plus the body.
    int preLen = snprintf(pre, sizeof pre,
                          "8=FIX.%d.%d\x01"
                          "9=%d\x01",
                          s->fixVer / 10, s->fixVer % 10, workLen + bodyLen);
    // The extra 7 bytes are the CheckSum field, "10=" with three digits and the SOH. With work 60
    // and body 20, pre is "8=FIX.4.4\x019=80\x01" (15 bytes), so total is 15 + 80 + 7 = 102, and
    // size must be at least 103 for the NUL.
    int total = preLen + workLen + bodyLen + 7;
    // A cut message would go out with a wrong BodyLength: refuse it whole.
    if (!buf || total + 1 > size)
        return -2005;
    char *p = buf;
    memcpy(p, pre, preLen);
    p += preLen;
    memcpy(p, work, workLen);
    p += workLen;
    memcpy(p, body, bodyLen);
    p += bodyLen;
    // The sum covers every byte written before the CheckSum field.
    fixPutCheckSum(p, fixCheckSum(buf, (int)(p - buf)));
    buf[total] = '\0';
    return total;
}

int header(fixs_t *s, char *work, const char *msgType, int seq, int possDup)
{
    char now[18];
    fixUtcNow(now);
    // A possible duplicate carries OrigSendingTime equal to SendingTime, both taken from one clock
    // read.
    if (possDup)
        return snprintf(work, FIX_MAX_MSG,
                        "35=%.16s\x01"
                        "49=%.16s\x01"
                        "56=%.16s\x01"
                        "34=%d\x01"
                        "43=Y\x01"
                        "52=%s\x01"
                        "122=%s\x01",
                        msgType, s->senderID, s->targetID, seq, now, now);
    return snprintf(work, FIX_MAX_MSG,
                    "35=%.16s\x01"
                    "49=%.16s\x01"
                    "56=%.16s\x01"
                    "34=%d\x01"
                    "52=%s\x01",
                    msgType, s->senderID, s->targetID, seq, now);
}

// Appends to body at *len what fits into FIX_MAX_MSG.
void piece(char *body, int *len, const char *fmt, ...) UT_PRINTF(3, 4);
void piece(char *body, int *len, const char *fmt, ...)
{
    int room = FIX_MAX_MSG - *len;
    // With one byte of room or less, vsnprintf could write only the NUL, so nothing is appended.
    if (room <= 1)
        return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(body + *len, room, fmt, ap);
    va_end(ap);
    *len += n < room ? n : room - 1;
}

} // namespace

int fixBuildSessMsg(fixs_t *s, char *buf, int size, const char *msgType, const char *body)
{
    char work[FIX_MAX_MSG];
    int n = header(s, work, msgType, s->Seq, 0);
    return finish(s, buf, size, work, n, body ? body : "");
}

int fixBuildSessMsgSeq(fixs_t *s, char *buf, int size, const char *msgType, int seq, int possDup,
                       const char *body)
{
    char work[FIX_MAX_MSG];
    int n = header(s, work, msgType, seq, possDup);
    return finish(s, buf, size, work, n, body ? body : "");
}

int fixBuildLogon(fixs_t *s, char *buf, int heartBtInt, char encryptMethod, int reset)
{
    char body[64];
    snprintf(body, sizeof body,
             "108=%d\x01"
             "98=%c\x01"
             "%s",
             heartBtInt, encryptMethod, reset ? "141=Y\x01" : "");
    // Every builder takes buf as FIX_MAX_MSG bytes long.
    return fixBuildSessMsg(s, buf, FIX_MAX_MSG, "A", body);
}

// A message whose body is one text field when the text is given, else empty.
static int withText(fixs_t *s, char *buf, const char *msgType, int tag, const char *text)
{
    char body[FIX_MAX_MSG];
    int len = 0;
    body[0] = '\0';
    if (text)
        piece(body, &len, "%d=%s\x01", tag, text);
    return fixBuildSessMsg(s, buf, FIX_MAX_MSG, msgType, body);
}

int fixBuildLogout(fixs_t *s, char *buf, const char *text)
{
    return withText(s, buf, "5", 58, text);
}

int fixBuildHeartbeat(fixs_t *s, char *buf, const char *testReqID)
{
    return withText(s, buf, "0", 112, testReqID);
}

int fixBuildTestRequest(fixs_t *s, char *buf)
{
    char body[32];
    // The TestReqID is the Seq this TestRequest is built with.
    snprintf(body, sizeof body, "112=%d\x01", s->Seq);
    return fixBuildSessMsg(s, buf, FIX_MAX_MSG, "1", body);
}

int fixBuildResendRequest(fixs_t *s, char *buf, int beginSeqNo, int endSeqNo)
{
    char body[48];
    snprintf(body, sizeof body,
             "7=%d\x01"
             "16=%d\x01",
             beginSeqNo, endSeqNo);
    return fixBuildSessMsg(s, buf, FIX_MAX_MSG, "2", body);
}

int fixBuildReject(fixs_t *s, char *buf, int reason, int refTagID, int refSeqNum, const char *text,
                   int reasonFlag)
{
    char body[FIX_MAX_MSG];
    int len = 0;
    body[0] = '\0';
    // Without reasonFlag, SessionRejectReason (373) is left out and only RefSeqNum is sent.
    if (reasonFlag)
        piece(body, &len,
              "45=%d\x01"
              "373=%d\x01",
              refSeqNum, reason);
    else
        piece(body, &len, "45=%d\x01", refSeqNum);
    if (text)
        piece(body, &len, "58=%s\x01", text);
    if (refTagID > 0)
        piece(body, &len, "371=%d\x01", refTagID);
    return fixBuildSessMsg(s, buf, FIX_MAX_MSG, "3", body);
}

int fixBuildSequenceReset(fixs_t *s, char *buf, int seq, int gapFill, int newSeqNo)
{
    char body[48];
    snprintf(body, sizeof body,
             "36=%d\x01"
             "%s",
             newSeqNo, gapFill ? "123=Y\x01" : "");
    // gapFill also serves as possDup, so a gap fill gets 43=Y and OrigSendingTime.
    return fixBuildSessMsgSeq(s, buf, FIX_MAX_MSG, "4", seq, gapFill, body);
}
