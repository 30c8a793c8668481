/*
 * Byte-level helpers for FIX messages: the modulo-256 checksum and its "10=nnn" trailer, MsgType
 * classification, copying, comparing and parsing of values, SendingTime validation and a cached
 * UTC timestamp. Values are read in place from the raw message, and each ends at SOH or NUL, so
 * callers pass pointers into the buffer instead of copied strings. fixCheckSumOk and
 * fixPutCheckSum share the seven-byte trailer layout, and fixCheckSum's result fills it.
 */
#include "fix/fixcheck.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include "ut/dtime.h"
#include "ut/uclock.h"

int fixCheckSum(const char *buf, int len)
{
    // Eight bytes per step: every byte of a message passes through here once.
    const unsigned char *p = (const unsigned char *)buf;
    // Each 16-bit lane collects two bytes per word: the mask keeps bytes 0, 2, 4 and 6, and the
    // shifted copy brings bytes 1, 3, 5 and 7 into the same lanes.
    uint64_t lanes = 0;
    unsigned int sum = 0;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        // Byte-wise sums in 16-bit lanes; a lane holds at most 255 * 2 per step.
        lanes += (w & 0x00FF00FF00FF00FFULL) + ((w >> 8) & 0x00FF00FF00FF00FFULL);
        // i is a multiple of 8, so the mask matches once every 1024 bytes (i = 1016, 2040, ...).
        // By then there have been 128 steps of at most 510 each, which gives 65280, below 65536,
        // so no lane carries into its neighbour.
        if ((i & 0x3F8) == 0x3F8) { // fold before a 16-bit lane can overflow
            for (int k = 0; k < 4; ++k)
                sum += (unsigned)(lanes >> (16 * k)) & 0xFFFF;
            lanes = 0;
        }
    }
    // Folds what the lanes gathered since the last fold. Only the low byte of sum is returned, and
    // unsigned wrap-around does not change that byte.
    for (int k = 0; k < 4; ++k)
        sum += (unsigned)(lanes >> (16 * k)) & 0xFFFF;
    // The last 0 to 7 bytes are added one at a time.
    for (; i < len; ++i)
        sum += p[i];
    return (int)(sum & 0xFF);
}

// sum must be in 0..255 for three digits to hold it; 7 is written as "007".
void fixPutCheckSum(char *p, int sum)
{
    p[0] = '1';
    p[1] = '0';
    p[2] = '=';
    p[3] = (char)('0' + sum / 100 % 10);
    p[4] = (char)('0' + sum / 10 % 10);
    p[5] = (char)('0' + sum % 10);
    p[6] = '\x01';
}

int fixCheckSumOk(const char *msg, int len)
{
    if (!msg || len < 7)
        return 0;
    // t is the 7-byte trailer, and the checksum covers only the bytes before it. For example, a
    // message ending "...<SOH>10=042<SOH>" passes when those bytes sum to 42 modulo 256.
    const char *t = msg + len - 7;
    if (t[0] != '1' || t[1] != '0' || t[2] != '=')
        return 0;
    int stored = 0;
    for (int i = 3; i < 6; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return 0;
        stored = stored * 10 + (t[i] - '0');
    }
    return fixCheckSum(msg, len - 7) == stored ? 1 : 0;
}

static bool endsValue(char c)
{
    return c == '\0' || c == '\x01';
}

int isAdminMsgType(const char *t)
{
    // An empty type ends at t[0]: nothing behind it may be read.
    if (!t || endsValue(t[0]) || !endsValue(t[1]))
        return 0;
    // Only one character counts, so "AB" is already refused by the t[1] test.
    return strchr("012345A", t[0]) ? 1 : 0;
}

int isValidMsgType(int fixVer, const char *t)
{
    if (!t || endsValue(t[0]))
        return 0;
    char c = t[0];
    // One-character types: digits, upper case and 'a' to 'm' for every version; 'n' to 'z' only
    // when fixVer is 43.
    if (endsValue(t[1])) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'm'))
            return 1;
        return fixVer == 43 && c >= 'n' && c <= 'z' ? 1 : 0;
    }
    // Two characters are accepted only as "AA" to "AI" under fixVer 43; three or more characters
    // never are.
    if (endsValue(t[2]))
        return fixVer == 43 && c == 'A' && t[1] >= 'A' && t[1] <= 'I' ? 1 : 0;
    return 0;
}

int isUserMsgType(const char *t)
{
    return t && t[0] == 'U' ? 1 : 0;
}

int fixAtoi(const char *text)
{
    if (!text)
        return 0;
    bool neg = *text == '-';
    if (neg)
        ++text;
    // Accumulates in unsigned so that long digit runs wrap instead of overflowing a signed int.
    // "-12x" gives -12, while "" and "-" give 0.
    unsigned int v = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        v = v * 10u + (unsigned)(*text - '0');
    return neg ? (int)(0u - v) : (int)v;
}

char *fixGetValue(char *dst, const char *value, int max)
{
    int i = 0;
    // dst needs max + 1 bytes: up to max characters plus the NUL written at dst[i].
    for (; i < max && !endsValue(value[i]); ++i)
        dst[i] = value[i];
    dst[i] = '\0';
    return dst;
}

int fixCmpValue(const char *text, const char *value)
{
    size_t i = 0;
    for (; text[i]; ++i)
        if (text[i] != value[i])
            return 1;
    // Equal only when value continues with SOH exactly where text ends: text "AB" matches
    // "AB<SOH>" but not "ABC<SOH>". A value that ends earlier differs at the first mismatched
    // byte.
    return value[i] == '\x01' ? 0 : 1;
}

int64_t fixValidDateTime(const char *v)
{
    if (!v) {
        dlogErr("fixValidDateTime, szDateTime is NULL\n");
        return -1;
    }
    int n = 0;
    // Needs exactly 17 characters followed by SOH or NUL; fractional seconds put a '.' at v[17],
    // which fails the next test.
    while (n < 17 && !endsValue(v[n]))
        ++n;
    if (n < 17) {
        dlogErr("fixValidDateTime, szDateTime wrong length(%d)\n", n);
        return -1;
    }
    if (!endsValue(v[17])) {
        dlogErr("fixValidDateTime, szDateTime end with %02X\n", (unsigned char)v[17]);
        return -1;
    }
    if (v[8] != '-' || v[11] != ':' || v[14] != ':') {
        dlogErr("fixValidDateTime, szDateTime wrong format\n");
        return -1;
    }
    char my[32];
    // Reorders yyyymmdd-hh:mm:ss into yyyy/mm/dd hh:mm:ss for uCheckFullDateStr. The separator
    // checks above guarantee that the slices line up.
    snprintf(my, sizeof my, "%4.4s/%2.2s/%2.2s %2.2s:%2.2s:%2.2s", v, v + 4, v + 6, v + 9, v + 12,
             v + 15);
    int64_t t = uCheckFullDateStr(my);
    if (t < 0) {
        dlogErr("fixValidDateTime, uCheckFullDateStr szMyDateTime(%s) failure\n", my);
        return -1;
    }
    return t;
}

void fixAssert(log_t *lg, const char *expr, const char *file, int line)
{
    logErr(lg, "Assertion: (%s) at file %s, line %d\n", expr, file, line);
}

char *fixUtcNow(char *buf)
{
    // Many messages per second: format each second once per thread.
    static thread_local int64_t lastSec = -1;
    // 17 characters plus NUL. buf receives the same 18 bytes, so the caller must provide that
    // many.
    static thread_local char last[18];
    int64_t now = uNow();
    // uNow's value is used as whole seconds, so the string is rebuilt only when the second
    // changes.
    if (now != lastSec) {
        time_t t = (time_t)now;
        struct tm tm;
        gmtime_r(&t, &tm);
        strftime(last, sizeof last, "%Y%m%d-%H:%M:%S", &tm);
        lastSec = now;
    }
    memcpy(buf, last, 18);
    return buf;
}
