#pragma once
// Small checks shared by the codec, the framing and the session protocol.
#include <stdint.h>
#include <string.h>

#include "ut/log.h"

// The first SOH in [p, end), or null: memchr for the short spans between
// fields, eight bytes a step.
static inline const char *fixFindSoh(const char *p, const char *end)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t highs = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t v;
        memcpy(&v, p, 8);
        v ^= ones; // an SOH byte becomes zero
        uint64_t zero = (v - ones) & ~v & highs;
        if (zero != 0)
            return p + (__builtin_ctzll(zero) >> 3);
        p += 8;
    }
#endif
    for (; p < end; p++) {
        if (*p == '\x01')
            return p;
    }
    return NULL;
}

// Sum of the bytes modulo 256.
int fixCheckSum(const char *buf, int len);
// Writes "10=nnn<SOH>" (7 bytes, no NUL) at p.
void fixPutCheckSum(char *p, int sum);
// 1 when the last 7 bytes ("10=", three digits, SOH) hold the sum of the bytes
// before them, else 0.
int fixCheckSumOk(const char *msg, int len);
// 1 for "0" "1" "2" "3" "4" "5" "A" (ended by NUL or SOH).
int isAdminMsgType(const char *msgType);
int isValidMsgType(int fixVer, const char *msgType);
int isUserMsgType(const char *msgType);
// Optional '-', digits up to the first non-digit; 0 without digits.
int fixAtoi(const char *text);
// Copies a value up to SOH (or NUL) or max characters and ends it with NUL.
char *fixGetValue(char *dst, const char *value, int max);
// 0 when the NUL-terminated text equals the SOH-terminated value.
int fixCmpValue(const char *text, const char *value);
// SendingTime "yyyymmdd-hh:mm:ss" (whole seconds): its time value, or -1.
int64_t fixValidDateTime(const char *value);
void fixAssert(log_t *lg, const char *expr, const char *file, int line);
#define FIX_ASSERT(lg, e) ((e) ? (void)0 : fixAssert(lg, #e, __FILE__, __LINE__))
// Current UTC time as "%Y%m%d-%H:%M:%S" into buf of at least 18 bytes.
char *fixUtcNow(char *buf);
