#pragma once
// Text utilities of the library: trims, the checked decimal conversion, the
// re-entrant tokenizer, length-bounded string functions and the Windows-style
// counted print.
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include "ut/utdef.h"

// Removes trailing white space in place; returns text (null stays null).
char *uRTrim(char *text);
// Removes leading white space by moving the rest to the front; returns text.
char *uLTrim(char *text);
// Both sides.
char *uTrim(char *text);

// Checked decimal: blanks around, one leading '-', digits and at most one '.'
// (the value stops there: "12.7" gives 12). 0 and *out set, or -1 (null, no
// digit, any other character, or a value beyond int).
int uAtoi(const char *text, int *out);

// Next token of text split at any byte of delim; the delimiter after the token
// becomes NUL and *next points past it (or at the terminator). Null when the
// text is null or empty or only delimiters remain. All state is in *next.
FIXAPI char *strtoken(char *text, const char *delim, char **next);

// The counted print of the Windows runtime: the number of characters written;
// when the text is longer than count, count characters are written and -1 is
// returned; when it is exactly count long, no terminator follows. Kept apart
// from the C library's vsnprintf, whose contract the rest of the process needs.
int uVsnprintf(char *buf, size_t count, const char *fmt, va_list ap);

// Formats at most n characters into buf (n + 1 bytes), always terminated;
// returns the length in buf, 0 for a null buffer.
int bSprintf(char *buf, int n, const char *fmt, ...) UT_PRINTF(3, 4);
// Appends so that dst holds at most n characters (n + 1 bytes); a dst already
// holding n or more is cut to n. Null (nothing changed) when either is null.
char *bStrcat(char *dst, const char *src, int n);
// strncmp on at most n characters; null sorts before non-null.
int bStrncmp(const char *a, const char *b, int n);
// Copies at most n characters and terminates (dst holds n + 1 bytes).
char *bStrcpy(char *dst, const char *src, int n);
// Characters before the terminator, counting at most n; 0 for null.
int bStrlen(const char *text, int n);
// First place within the first n characters of text where all of pattern
// stands; text itself for a null pattern; null when not found.
char *bStrstr(const char *text, const char *pattern, int n);
// Replaces every oldc by newc; returns text.
char *strReplaceChr(char *text, char oldc, char newc);
// Size of an open file from its descriptor's status; -1 on failure.
int64_t fileSize(FILE *fp);
