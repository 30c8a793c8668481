#pragma once
// FIX to record: every field of the message whose tag names a column is
// stored into that column; the raw data of a download chunk (F13, file
// channel) and the repeating groups of eleven messages (message channel)
// follow the fixed part.
#include "fix/cobconv.h"
#include "fix/cobgroups.h"

// The record in buf (bufSize bytes, blank-filled, no terminator); its length,
// or the failing step's negative code. Nothing is cut to fit.
int fix2Cob(const bndConvMap_t *entry, char *buf, const cobConv_t *cv, int msgLen, const char *msg,
            int bufSize);

// File channel, F13 only: the raw data after the fixed part; its length (0
// when there is none) or -1.
int fix2CobAddVarFld(fixmsg_t *fm, const cobLayout_t *layout, const char *msgName, int room,
                     char *place);
// Message channel: the group items of the message name behind its count
// column; the bytes of all items, 0 for a name without a group, or the
// group's negative code.
int fix2CobAddIterFld(const char *msg, int msgLen, const bndConvMap_t *entry,
                      const cobLayout_t *layout, int bufSize, char *buf);
