#pragma once
// Receiving half of the session protocol: states, the header checks of every
// incoming message, acceptance of the gateway's Logon answer, and the parts of
// the session actions that only move the context's numbers and deadlines.
#include "fix/fixs.h"

// The value of tag in a SOH-separated message (NUL-terminated), or null.
const char *fixFindTag(const char *msg, int tag);

const char *fixStateName(char state);
// Logs "TRANSFER <old> to <new> state" and sets the state.
void setState(fixs_t *s, char state);
// 0, or -2015 when the state is not Connected; sets Logon.
int confirmLogon(fixs_t *s);

// now + hb + max(1, hb / 10); FIX_HB_NEVER for 0.
int64_t fixHbDeadline(int64_t now, int hb);

// The gateway's Logon answer: 0, -2001 (*refTag the faulty field), -2015.
int COMacceptLogon(fixs_t *s, const char *msg, int *refTag, int *reset);
// Also checks the answer's SenderCompID: -2018 when it is not our target.
int CLIacceptLogon(fixs_t *s, int sock, const char *msg, int *refTag, int *reset);

// Outcome of the header checks of one incoming message.
typedef struct {
    int pass;      // 1: all checks passed
    int drop;      // 1: dropped without answer (wrong CheckSum)
    int reject;    // 1: answer with a Reject of the fields below
    int reason;    // SessionRejectReason
    int refTag;    // RefTagID
    int refSeq;    // RefSeqNum
    int advance;   // 1: RSeq grows by one when the message carries it
    int logout;    // 1: a Logout with text follows the Reject
    char text[96]; // Reject and Logout text
} fixHdrCheck_t;

// The header checks, in their order, with the lines they log. msg is the
// NUL-terminated message of len bytes.
void fixCheckHeader(fixs_t *s, const char *msg, int len, fixHdrCheck_t *out);

// The open's result for an answer other than Logon while Connected: -2026,
// -2027, -2029, -2030 for a Reject with one of the known logon texts, else
// -2015.
int fixLogonAnswerCode(const char *msg);

// A received SequenceReset, after RSeq moved behind it: 0, -2001 (NewSeqNo
// missing or below 1), -2018 (below RSeq). *newSeq gets NewSeqNo.
int fixApplySequenceReset(fixs_t *s, int sock, const char *msg, int *newSeq);

// New heartbeat interval for both sides' timers: 0, or -1 when negative.
int CLIAlterHB(fixs_t *s, int seconds);
