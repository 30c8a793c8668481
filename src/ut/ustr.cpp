/*
 * Trims and parses text in place with one blank set that ignores the locale, and splits tokens
 * keeping all position in the caller's next pointer. The b-prefixed functions take n as a count of
 * characters, in a buffer of n + 1 bytes. uVsnprintf measures the output first to give the Windows
 * contract of a print cut at count.
 */
#include "ut/ustr.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace
{

bool isBlank(unsigned char c)
{
    // Explicit set: the process's locale must not turn Big5 bytes into blanks.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

char *uRTrim(char *text)
{
    if (!text)
        return text;
    size_t len = strlen(text);
    // Empty or all-blank text ends as the empty string.
    while (len > 0 && isBlank((unsigned char)text[len - 1]))
        --len;
    text[len] = '\0';
    return text;
}

char *uLTrim(char *text)
{
    if (!text)
        return text;
    size_t skip = 0;
    while (text[skip] && isBlank((unsigned char)text[skip]))
        ++skip;
    // memmove because source and destination overlap; the + 1 moves the terminator too.
    if (skip)
        memmove(text, text + skip, strlen(text + skip) + 1);
    return text;
}

char *uTrim(char *text)
{
    return uLTrim(uRTrim(text));
}

int uAtoi(const char *text, int *out)
{
    if (!text)
        return -1;
    const char *p = text;
    while (*p && isBlank((unsigned char)*p))
        ++p;
    const char *end = p + strlen(p);
    while (end > p && isBlank((unsigned char)end[-1]))
        --end;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    int dots = 0;
    int digits = 0;
    // The first pass only validates: "1.2.3" fails at its second dot, "-" has no digit, " 42 "
    // passes.
    for (const char *q = p; q < end; ++q) {
        if (*q == '.') {
            if (++dots > 1)
                return -1;
        } else if (*q >= '0' && *q <= '9') {
            ++digits;
        } else {
            return -1;
        }
    }
    if (digits == 0)
        return -1;
    long long value = 0;
    // The second pass stops at the dot, so "12.7" gives 12 and ".5" gives 0.
    for (const char *q = p; q < end && *q >= '0' && *q <= '9'; ++q) {
        value = value * 10 + (*q - '0');
        // INT_MAX + 1 lets "-2147483648" through before negation; "2147483648" then fails the
        // range check, and long digit strings stop before long long could overflow.
        if (value > (long long)INT_MAX + 1)
            return -1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return -1;
    if (out)
        *out = (int)value;
    return 0;
}

FIXAPI char *strtoken(char *text, const char *delim, char **next)
{
    if (!text || !*text) {
        if (next && text)
            *next = text;
        return nullptr;
    }
    // One bit for each byte value: ',' (44) sets bit 4 of set[5]. A null delim leaves the set
    // empty, so the rest of the text is one token.
    unsigned char set[32] = {0};
    if (delim)
        for (const unsigned char *d = (const unsigned char *)delim; *d; ++d)
            set[*d >> 3] |= (unsigned char)(1u << (*d & 7));
    auto isDelim = [&set](unsigned char c) { return (set[c >> 3] >> (c & 7)) & 1; };

    unsigned char *p = (unsigned char *)text;
    while (*p && isDelim(*p))
        ++p;
    if (!*p) {
        if (next)
            *next = (char *)p;
        return nullptr;
    }
    char *token = (char *)p;
    while (*p && !isDelim(*p))
        ++p;
    // At the terminator *next stays on it, so the next call returns null.
    if (*p) {
        *p = '\0';
        ++p;
    }
    if (next)
        *next = (char *)p;
    return token;
}

int uVsnprintf(char *buf, size_t count, const char *fmt, va_list ap)
{
    va_list probe;
    // Measuring consumes a va_list, so the copy is used and ap stays for the real print.
    va_copy(probe, ap);
    int need = vsnprintf(nullptr, 0, fmt, probe);
    va_end(probe);
    if (need < 0)
        return -1;
    if ((size_t)need < count)
        return vsnprintf(buf, count, fmt, ap);
    // With no room nothing is written; only empty output counts as a success.
    if (count == 0)
        return need == 0 ? 0 : -1;
    // Longer than count, or exactly count: the first count characters without
    // a terminator, which vsnprintf cannot give directly.
    char local[1024];
    char *tmp = (size_t)need < sizeof local ? local : (char *)malloc((size_t)need + 1);
    if (!tmp)
        return -1;
    vsnprintf(tmp, (size_t)need + 1, fmt, ap);
    memcpy(buf, tmp, count);
    if (tmp != local)
        free(tmp);
    // Example: count 5 and "hello" copy five characters without a terminator and return 5;
    // "hello!" copies "hello" and returns -1.
    return (size_t)need == count ? (int)count : -1;
}

int bSprintf(char *buf, int n, const char *fmt, ...)
{
    if (!buf)
        return 0;
    if (n < 0)
        n = 0;
    va_list ap;
    va_start(ap, fmt);
    int rc = vsnprintf(buf, (size_t)n + 1, fmt, ap);
    va_end(ap);
    if (rc < 0) {
        buf[0] = '\0';
        return 0;
    }
    // Example: n 3 and "abcdef" leave "abc" and return 3.
    return rc > n ? n : rc;
}

char *bStrcat(char *dst, const char *src, int n)
{
    if (!dst || !src)
        return nullptr;
    if (n < 0)
        n = 0;
    // strnlen stops at n, so a dst of n or more characters gets room 0 and the terminator at
    // dst[n] cuts it.
    size_t len = strnlen(dst, (size_t)n);
    size_t room = (size_t)n - len;
    size_t add = strnlen(src, room);
    memcpy(dst + len, src, add);
    dst[len + add] = '\0';
    return dst;
}

int bStrncmp(const char *a, const char *b, int n)
{
    // Gives -1 for a null a only, 1 for a null b only, 0 for both.
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    if (n <= 0)
        return 0;
    return strncmp(a, b, (size_t)n);
}

char *bStrcpy(char *dst, const char *src, int n)
{
    if (!dst || !src)
        return nullptr;
    if (n < 0)
        n = 0;
    size_t len = strnlen(src, (size_t)n);
    memmove(dst, src, len);
    dst[len] = '\0';
    return dst;
}

int bStrlen(const char *text, int n)
{
    if (!text || n <= 0)
        return 0;
    return (int)strnlen(text, (size_t)n);
}

char *bStrstr(const char *text, const char *pattern, int n)
{
    if (!text || n <= 0)
        return nullptr;
    if (!pattern)
        return (char *)text;
    size_t len = strnlen(text, (size_t)n);
    size_t plen = strlen(pattern);
    if (plen > len)
        return nullptr;
    for (size_t i = 0; i + plen <= len; ++i)
        if (memcmp(text + i, pattern, plen) == 0)
            return (char *)text + i;
    return nullptr;
}

char *strReplaceChr(char *text, char oldc, char newc)
{
    if (!text)
        return text;
    for (char *p = text; *p; ++p)
        if (*p == oldc)
            *p = newc;
    return text;
}

int64_t fileSize(FILE *fp)
{
    if (!fp)
        return -1;
    struct stat st;
    // fstat sees the size on disk, not bytes still waiting in the stream's buffer.
    if (fstat(fileno(fp), &st) != 0)
        return -1;
    return (int64_t)st.st_size;
}
