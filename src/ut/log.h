#pragma once
// Log module. Lines are "<time> [MSG] text" or "<time> [ERR] text", the text
// carrying its own line feed; the time is the local clock with milliseconds
// ("09:30:05.123 "), in time mode 1 preceded by the date ("2026/03/10 "), in
// any other mode left out. Files: <folder>/<yyyy-mm-dd>/<base>.<n> with daily
// folders, else <folder>/<base>.<n>; n starts at the highest number already
// there and moves on when a file reaches LOG_MAX_FILE_SIZE bytes; with daily
// folders the file changes at local midnight (by the library's clock). A
// line costs no look at the file: its size is taken when it is opened and
// counted on from the lines written, and the day's end is known in advance.
//
// Two kinds of log objects: one embedded in each engine context (log_t, a
// zero-filled one is valid and inactive) and the process's default log, which
// exists once one of the dlogSet* setters was called. A writer handed no log
// object writes to the default log; without that either, to standard output.
// All writers and setters are thread-safe (one lock for all log objects).
//
//   logSetPath(lg, path)        start file logging (the file opens on the next
//                               line); null stops it and closes the file
//   logMsg / logErr             always, tags MSG / ERR
//   logMsg1 / logMsg2           only when the object's level is 1+ / 2+
//   logMsgArg(lg, arg, ...)     level 1+, arg goes to the object's callback
//   dlogMsg / dlogErr           the default log
//   dlogMsgLater / dlogFlush    the default log, flushed once for a burst
//   logErrorReport / LOG_ERROR  "Error: ..." line with the code, returns code
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>

#include "ut/utdef.h"

#define LOG_MAX_FILE_SIZE 2000000000LL

// Receives every line instead of the file: the object's stream, the writer's
// argument, the format "%s[%s] <caller's format>" ready for prefix and tag
// already filled in, and the caller's arguments.
typedef void (*logCallback_t)(FILE *fp, void *arg, const char *fmt, va_list ap);

typedef struct log_s {
    char folder[PATH_MAX]; // "." when the path had no folder
    char baseName[NAME_MAX + 1];
    int32_t fileNo;            // number of the file in use
    unsigned char level;       // level writers need level >= their threshold
    unsigned char daily;       // 1: a folder per local day
    unsigned char timeMode;    // 0 time, 1 date and time, other: no prefix
    unsigned char fileLogging; // 1 once a path is set; 0 after a failed open
    int64_t day;               // local midnight of the open file's day
    int64_t dayEnd;            // the next local midnight
    int64_t size;              // bytes in the open file, counted as they are written
    FILE *fp;
    logCallback_t callback;
} log_t;

// The default object's settings: folder ".", level 100, daily, time only.
void logInit(log_t *lg);
// 0; -1 (file logging off, message on the console) when the folder is longer
// than PATH_MAX - 1 or the file name longer than NAME_MAX.
int logSetPath(log_t *lg, const char *path);
void logSetCallback(log_t *lg, logCallback_t cb);
void logSetLevel(log_t *lg, int level);
void logSetTimeMode(log_t *lg, int mode);
void logSetDaily(log_t *lg, int daily);

int dlogSetPath(const char *path);
void dlogSetCallback(logCallback_t cb);
void dlogSetLevel(int level);
// The default object, or null before any dlogSet* call.
log_t *dlogGet(void);

// Every writer ends here. The formatted text has the values of the password
// tags (fix/passwordtags.h) replaced by "******" before any output or callback.
void logWriteV(log_t *lg, void *arg, const char *tag, const char *fmt, va_list ap);
void logMsgArg(log_t *lg, void *arg, const char *fmt, ...) UT_PRINTF(3, 4);
void logMsg(log_t *lg, const char *fmt, ...) UT_PRINTF(2, 3);
void logMsg1(log_t *lg, const char *fmt, ...) UT_PRINTF(2, 3);
void logMsg2(log_t *lg, const char *fmt, ...) UT_PRINTF(2, 3);
void logErr(log_t *lg, const char *fmt, ...) UT_PRINTF(2, 3);
void dlogMsg(const char *fmt, ...) UT_PRINTF(1, 2);
void dlogErr(const char *fmt, ...) UT_PRINTF(1, 2);
// As dlogMsg, but the line may stay in the file's buffer until dlogFlush()
// or the next line written otherwise: for a burst of lines (the file
// channel's chunks), one write to the file instead of one a line.
void dlogMsgLater(const char *fmt, ...) UT_PRINTF(1, 2);
void dlogFlush(void);

// With a stream: writes and flushes it. Without: the text (at most 4095
// characters) goes to standard output.
void logConsole(FILE *fp, const char *fmt, ...) UT_PRINTF(2, 3);
void logConsoleV(FILE *fp, const char *fmt, va_list ap);

// The system's text for an error number, on one line (per-thread buffer).
const char *logErrText(int errnum);

// Counts the error and writes "Error: "<expr>" (<code>) at file <f>, line <n>"
// on the default log at ERR; returns code.
int logErrorReport(const char *expr, int code, const char *file, int line);
int logErrorCount(void);
#define LOG_ERROR(expr, code) logErrorReport(expr, code, __FILE__, __LINE__)
