#pragma once
// Record <-> FIX conversion: what both directions share.
#include "fix/bndconv.h"
#include "fix/cobparser.h"
#include "fix/fixmsg.h"

enum { COB_MSG_CHANNEL = 0, COB_FILE_CHANNEL = 1 };

// What a conversion reads besides the record or message; the channel's
// handle fills it. The two channels differ only where the channel says so.
typedef struct cobConv_s {
    int channel;
    const prof_t *prof;   // the profile loaded at connect (message channel), or the
                          // file channel's as it stands now (null: read profPath)
    const char *profPath; // file channel: the profile file
    fixs_t *sess;         // stamps 49, 56 and 34 of an outgoing message
} cobConv_t;

// Builds the layout of msgName from the channel's profile.
int cobOpenLayout(const cobConv_t *cv, const char *msgName, cobLayout_t *layout);

// The count held in a count column and the place right after the column.
// 0; -1 no such column; -2 (message channel) or uAtoi's code (file channel)
// when the text is no number. A text of blanks counts 0.
int getCobVarColDef(const char *colName, const cobLayout_t *layout, int channel, int *count,
                    char **after);

// Writes "****" over a password for log lines; other values pass unchanged.
const char *cobLogValue(int tag, const char *value);
