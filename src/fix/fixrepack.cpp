/*
 * Rebuilds a complete FIX message with the session's current header values. It first checks that
 * the input carries MsgType, TargetCompID, MsgSeqNum and SendingTime and ends in a CheckSum
 * trailer. It then adjusts PossDupFlag, PossResend and OrigSendingTime in a private copy and
 * writes a new body through a bounded Out buffer. Finally it wraps that body with BeginString,
 * BodyLength and a recomputed checksum. Every malformed input goes through refuse, which logs the
 * reason and yields one error code. Overflow is recorded in Out and reported once, as -2005.
 */
#include "fix/fixrepack.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "fix/fixcheck.h"

namespace
{

int refuse(fixs_t *s, const char *fmt, ...) UT_PRINTF(2, 3);
// Formats the reason into at most 599 characters (longer text is cut) and sends it to both the
// session log and the console. It returns -2016, the code FixRepackMsg gives for every malformed
// input.
int refuse(fixs_t *s, const char *fmt, ...)
{
    char text[600];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    logErr(s->log, "%s", text);
    logConsole(NULL, "%s", text);
    return -2016;
}

// Searches only [m, end), so a match never runs past the copied message; an empty or reversed
// range yields null.
char *find(char *m, char *end, const char *needle)
{
    return (char *)memmem(m, end > m ? (size_t)(end - m) : 0, needle, strlen(needle));
}

// The value of a one-letter flag field: 'Y' or 'N' followed by SOH.
bool flagOk(const char *v, const char *end)
{
    return v + 1 < end && (v[0] == 'Y' || v[0] == 'N') && v[1] == '\x01';
}

// A put that would pass cap is dropped and clears ok, so callers append freely and check ok once
// at the end.
struct Out {
    char *p;
    int len = 0;
    int cap;
    bool ok = true;
    void put(const char *b, int n)
    {
        if (n <= 0)
            return;
        if (len + n > cap) {
            ok = false;
            return;
        }
        memcpy(p + len, b, n);
        len += n;
    }
    // Formats into 64 bytes, so a piece longer than 63 characters is cut before it is appended.
    void fmt(const char *f, ...) UT_PRINTF(2, 3)
    {
        char t[64];
        va_list ap;
        va_start(ap, f);
        int n = vsnprintf(t, sizeof t, f, ap);
        va_end(ap);
        put(t, n < (int)sizeof t ? n : (int)sizeof t - 1);
    }
};

} // namespace

int FixRepackMsg(fixs_t *s, const char *senderID, const char *targetID, char *out, int outSz,
                 int possDup, int possDupSeq, int possResend, const char *msg, int len)
{
    if (len >= FIX_MAX_MSG)
        return refuse(s, "FixRepackMsg, imsgLen too large\n");
    if (!msg || len < 1)
        return refuse(s, "lack MsgType(35)\n");
    char m[FIX_MAX_MSG + 1];
    // Works on a NUL-terminated copy so fields 43, 97 and 122 can be edited in place while the
    // caller's msg stays unchanged.
    memcpy(m, msg, len);
    m[len] = '\0';
    char *end = m + len;
    char now[18];
    fixUtcNow(now);

    char *f43 = find(m, end,
                     "\x01"
                     "43=");
    if (f43) {
        if (!flagOk(f43 + 4, end))
            return refuse(s, "invalid PossDupFlag(43) field\n");
        // When both possDup and possResend are set, the later assignment wins and an existing 43
        // ends as 'N'.
        if (possDup)
            f43[4] = 'Y';
        if (possResend)
            f43[4] = 'N';
    }
    char *f97 = find(m, end,
                     "\x01"
                     "97=");
    if (f97) {
        if (!flagOk(f97 + 4, end))
            return refuse(s, "invalid PossResend(97) field\n");
        if (possResend)
            f97[4] = 'Y';
    }
    char *f122 = find(m, end,
                      "\x01"
                      "122=");
    if (f122) {
        // The value must hold 17 characters before end; they are overwritten with the current
        // time, so the message length does not change.
        if (f122 + 5 + 17 > end)
            return refuse(s, "invalid OrigSendingTime(122) field\n");
        memcpy(f122 + 5, now, 17);
    }

    if (!find(m, end,
              "\x01"
              "34="))
        return refuse(s, "No MsgSeqNum(34)\n");
    if (!find(m, end,
              "\x01"
              "52="))
        return refuse(s, "No SendingTime(52)\n");
    char *f35 = find(m, end,
                     "\x01"
                     "35=");
    if (!f35)
        return refuse(s, "lack MsgType(35)\n");
    char *f56 = find(m, end,
                     "\x01"
                     "56=");
    if (!f56)
        return refuse(s, "lack TargetCompID(56)\n");
    char *e56 = (char *)memchr(f56 + 4, '\x01', end - (f56 + 4));
    if (!e56)
        return refuse(s, "TargetCompID(56) is not ended with <SOH>\n");
    // MsgSeqNum and SendingTime are searched only behind TargetCompID, because the body is rebuilt
    // from the bytes after 56 and these are the two fields replaced there.
    char *f34 = find(e56, end,
                     "\x01"
                     "34=");
    if (!f34)
        return refuse(s, "lack MsgSeqNum(34)\n");
    char *f52 = find(e56, end,
                     "\x01"
                     "52=");
    if (!f52)
        return refuse(s, "No SendingTime(52) after MsgSeqNum(34)\n");
    char *e34 = (char *)memchr(f34 + 4, '\x01', end - (f34 + 4));
    if (!e34)
        return refuse(s, "MsgSeqNum(34) is not ended with <SOH>\n");
    char *e52 = (char *)memchr(f52 + 4, '\x01', end - (f52 + 4));
    if (!e52)
        return refuse(s, "SendingTime(52) is not ended with <SOH>\n");
    // The message must end with an 8-byte trailer: SOH, "10=", three checksum characters and SOH.
    // Anything after it is refused.
    if (len < 8 ||
        memcmp(end - 8,
               "\x01"
               "10=",
               4) != 0 ||
        end[-1] != '\x01')
        return refuse(s, "lack CheckSum(10); or, has garbage data after CheckSum(10). [%.*s]\n",
                      len < 8 ? len : 8, len < 8 ? m : end - 8);
    char *cs = end - 8; // the SOH before "10="

    char type[16 + 1];
    int typeLen = 0;
    for (const char *p = f35 + 4; p < end && *p != '\x01' && typeLen < 16; ++p)
        type[typeLen++] = *p;
    type[typeLen] = '\0';

    // Orders 34 and 52 by position. Each copied segment runs from one field's closing SOH to the
    // SOH before the next replaced field, so the two fields must not overlap and both must end
    // before the trailer.
    char *first = f34 < f52 ? f34 : f52;
    char *second = f34 < f52 ? f52 : f34;
    char *firstEnd = f34 < f52 ? e34 : e52;
    char *secondEnd = f34 < f52 ? e52 : e34;
    if (second < firstEnd || cs < secondEnd)
        return refuse(s, "SendingTime(52) is not ended with <SOH>\n");

    char body[FIX_MAX_MSG + 64];
    // Everything up to the end of 56 is replaced by new 35, 49 and 56 fields, with the sender and
    // target IDs cut to 16 characters.
    Out b{body, 0, FIX_MAX_MSG, true};
    b.fmt("35=%s\x01"
          "49=%.16s\x01"
          "56=%.16s\x01",
          type, senderID ? senderID : "", targetID ? targetID : "");
    // Copies from after 56's SOH through the SOH at first. When 34 or 52 directly follows 56, the
    // length is 0 and put adds nothing.
    b.put(e56 + 1, (int)(first - e56));
    // A duplicate keeps the caller's sequence number; otherwise s->Seq is used, and it is not
    // advanced here.
    b.fmt("34=%d\x01", possDup ? possDupSeq : s->Seq);
    b.put(firstEnd + 1, (int)(second - firstEnd));
    if (possDup && !f43)
        b.put("43=Y\x01", 5);
    if (possResend && !f97)
        b.put("97=Y\x01", 5);
    b.fmt("52=%s\x01", now);
    if (possDup && !f122) {
        char old[18];
        int oldLen = (int)(e52 - (f52 + 4));
        fixGetValue(old, f52 + 4, oldLen < 17 ? oldLen : 17);
        // A stored time later than now (a clock set back) is no original time.
        b.fmt("122=%s\x01", strcmp(old, now) > 0 ? now : old);
    }
    b.put(secondEnd + 1, (int)(cs - secondEnd));
    if (!b.ok)
        return -2005;

    // cap is outSz - 1 to leave a byte for the NUL. Example: a 100-byte body with fixVer 43 gives
    // "8=FIX.4.3" SOH (10 bytes) and "9=100" SOH (6 bytes), 116 bytes in all. Adding 7 for the
    // checksum means outSz must be at least 124.
    Out o{out, 0, outSz - 1, true};
    o.fmt("8=FIX.%d.%d\x01"
          "9=%d\x01",
          s->fixVer / 10, s->fixVer % 10, b.len);
    o.put(body, b.len);
    if (!o.ok || o.len + 7 > o.cap)
        return -2005;
    // The checksum covers header and body; its field fills the 7 bytes reserved after them.
    fixPutCheckSum(out + o.len, fixCheckSum(out, o.len));
    o.len += 7;
    out[o.len] = '\0';
    return o.len;
}
