#pragma once
// The message channel's handle: a FIX session and the record-layout profile
// loaded at connect.
#include <stdint.h>

#include "fix/fixs.h"
#include "ut/prof.h"

#define MSG_CLI_MAGIC 0x0182E56Du
#define MSG_CLI_FREED 0x0585AB6Du

typedef struct msgCliHdl_s {
    uint32_t magic;
    int32_t busy; // 0 free, 1 taken by one engine call
    fixs_t session;
    prof_t *prof; // layouts, read-only after connect
    heap_t *profArena;
} msgCliHdl;

// The errCode of msgCliFixConn for a failed FixConnect result, after the
// table's log lines.
int msgCliConnErrCode(int rc);
