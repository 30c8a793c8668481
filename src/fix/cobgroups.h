#pragma once
// The records that carry more than their columns: the counterparty firms
// (382 with 4-byte 375 items) of outgoing quotes and inquiries, and the
// repeating groups of incoming messages, each a count column followed by
// fixed-width items. The conversions and the profile check share this table.

// Whether the records of msgName carry 382 and its 375 items.
int isCobIterMsg(const char *msgName);
// The message names of isCobIterMsg, null-terminated.
extern const char *const cobIterMsgNames[];

// One field of a group item: its slot width and the codes for a value too
// long for the slot and for a value that does not fit into the buffer.
typedef struct fixGrpFld_s {
    int tag;
    int width;
    int tooLong;
    int noRoom;
} fixGrpFld_t;

#define FIX_GRP_MAX_FLDS 11

typedef struct fixGrpDef_s {
    const char *msgName;
    const char *handler;  // the name its log lines begin with
    const char *countCol; // the count column, the layout's last
    int firstSkip;        // the first search starts this far into the message
    int skip;             // later searches start this far after the last find
    int nFld;
    fixGrpFld_t fld[FIX_GRP_MAX_FLDS];
} fixGrpDef_t;

// The group of a message name, or null.
const fixGrpDef_t *fixGrpDefOf(const char *msgName);
// Bytes of one item.
int fixGrpItemWidth(const fixGrpDef_t *grp);
// The groups, in the order their handlers are tried.
const fixGrpDef_t *fixGrpDefs(int *count);
