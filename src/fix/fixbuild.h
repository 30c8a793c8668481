#pragma once
// Builders of the session's administrative messages, written as text. Each
// writes one complete message (BeginString to CheckSum, NUL-terminated) into
// a buffer of FIX_MAX_MSG bytes and returns its length, or -2005 when it does
// not fit. Seq is not moved here: fixSendMsg does that.
#include "fix/fixs.h"

// MsgSeqNum = Seq.
int fixBuildSessMsg(fixs_t *s, char *buf, int size, const char *msgType, const char *body);
// The given MsgSeqNum; with possDup also 43=Y and OrigSendingTime = SendingTime.
int fixBuildSessMsgSeq(fixs_t *s, char *buf, int size, const char *msgType, int seq, int possDup,
                       const char *body);

int fixBuildLogon(fixs_t *s, char *buf, int heartBtInt, char encryptMethod, int reset);
int fixBuildLogout(fixs_t *s, char *buf, const char *text);
int fixBuildHeartbeat(fixs_t *s, char *buf, const char *testReqID);
// The TestReqID is the TestRequest's own MsgSeqNum.
int fixBuildTestRequest(fixs_t *s, char *buf);
int fixBuildResendRequest(fixs_t *s, char *buf, int beginSeqNo, int endSeqNo);
// RefMsgType(372) is never carried.
int fixBuildReject(fixs_t *s, char *buf, int reason, int refTagID, int refSeqNum, const char *text,
                   int reasonFlag);
// With gapFill: PossDup, OrigSendingTime and 123=Y.
int fixBuildSequenceReset(fixs_t *s, char *buf, int seq, int gapFill, int newSeqNo);
