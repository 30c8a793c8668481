#pragma once
// Record to FIX: every column of the record's layout becomes one body field;
// the raw data of an upload chunk (F03, file channel) and the counterparty
// firms of the quote and inquiry messages (382/375, message channel) follow.
#include "fix/cobconv.h"
#include "fix/cobgroups.h"

// The packed message in out (outSize bytes); its length, or the failing
// step's code (0 or less).
int cob2Fix(const cobConv_t *cv, const bndConvMap_t *entry, int recLen, const char *rec,
            int outSize, char *out);

// Builds and packs the message from a layout bound to the record, whose
// recLen bytes bound every count's data.
int cob2FixConv(char *out, const cobLayout_t *layout, const cobConv_t *cv,
                const bndConvMap_t *entry, int outSize, const char *rec, int recLen);

// File channel, F03 only: field 96 with the raw data counted by column 95.
int cob2FixAddVarFld(fixmsg_t *fm, const char *msgName, const cobLayout_t *layout,
                     const char *recEnd);
// Message channel, the eight names of cobIterMsgNames only: one field 375 per
// 4-byte item counted by column 382.
int cob2FixAddIterFld(fixmsg_t *fm, const char *msgName, const cobLayout_t *layout,
                      const char *recEnd);
