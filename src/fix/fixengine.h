#pragma once
// Engine context set-up: fixInit, the options, FixInitClient with the CLIENT
// section of "<base>/<target>.ini", and the company list of the open.
#include "fix/fixs.h"

#define FIX_OPT_LOGPATH 1
#define FIX_OPT_LOGHBT 2
#define FIX_OPT_LOGCALLBACK 3
#define FIX_OPT_BASEDIR 4
#define FIX_OPT_LOGLEVEL 5
#define FIX_OPT_MAXMSG 6
#define FIX_OPT_DESKEY 7
#define FIX_OPT_NOCRYPT 8
#define FIX_OPT_LOGONWAIT 9

// 0, -2008 (null context or folder), -2020 (already initialised).
int fixInit(fixs_t *s, const char *baseDir);
// One setting: 0, or -2008 (unknown option, bad value, not initialised).
// value is a pointer (options 1, 3, 4, 7) or an integer (the others).
int fixSetOption(fixs_t *s, int option, const void *ptr, long value);
// A file of the session stands at its name but the file layer refused it
// (ut/ufile.h): its settings file, its log.
#define FIX_FILE_REFUSED -3004

// 0, -1 (a null argument), fixInit's code, or FIX_FILE_REFUSED.
int FixInitClient(const char *senderID, const char *targetID, const char *baseDir, int fixVer,
                  const unsigned char *key, fixs_t *s);
// Closes the context's log file and frees its company list (the handle that
// holds the context is released next, or the context set up again).
void fixRelease(fixs_t *s);
// The company identifiers of "<base>/<sender>.comp.txt": 0 (also without a
// file), -1 when memory ran out or the file layer refused the file.
int loadCompId(fixs_t *s);
void fixFreeCompId(fixs_t *s);
