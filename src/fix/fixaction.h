#pragma once
// Sending half of the session protocol: every message this side writes to the
// gateway goes through fixSendStamped, which stamps it with the next MsgSeqNum,
// keeps it in the day's slide file, saves the sequence numbers and writes it
// (within a batch of the session thread one save serves every message of the
// batch: fix/fixbatch.h), all under the context's send lock, so the session
// thread and the caller's FixDisconnect never interleave and a reconnect goes
// on with the day's numbers.
#include <functional>

#include "fix/fixs.h"

// Holds the context's send lock for its scope (recursive: the actions nest).
class fixSendLock
{
  public:
    explicit fixSendLock(fixs_t *s) : s_(s) { pthread_mutex_lock(&s_->sendMu); }
    ~fixSendLock() { pthread_mutex_unlock(&s_->sendMu); }
    fixSendLock(const fixSendLock &) = delete;
    fixSendLock &operator=(const fixSendLock &) = delete;

  private:
    fixs_t *s_;
};

// build writes one complete message stamped with s->Seq into buf
// (FIX_MAX_MSG bytes) and returns its length or a negative code. 0, the
// builder's code, a slide code (-2005, -2007, -2008, -2019) or fixSendMsg's.
int fixSendStamped(fixs_t *s, int sock, const std::function<int(char *buf)> &build);
// Writes a message that keeps its own number (resends, gap fills): 0 or
// fixResendMsg's code.
int fixResendLocked(fixs_t *s, int sock, const char *msg, int len);
// Saves Seq and RSeq when the session files are open (within a batch: at its
// commit): 0, or -1.
int fixSaveSeq(fixs_t *s);
// Keeps a received message in the slide file (when one is open).
void fixJournalIn(fixs_t *s, const char *msg, int len);

int fixSendReject(fixs_t *s, int sock, int reason, int refTagID, int refSeqNum, const char *text,
                  int reasonFlag);
int fixSendTestRequest(fixs_t *s, int sock);
int fixSendHeartbeat(fixs_t *s, int sock, const char *testReqID);
// The logout request: force repeats it while one is pending; testReqFirst
// sends a TestRequest first and takes the ApLogoutTimeout deadline, else the
// SessLogoutTimeout one.
int requireLogout(fixs_t *s, int sock, const char *text, int force, int testReqFirst);
int fixConfirmLogout(fixs_t *s, int sock);
// Answers a ResendRequest from the slide file.
int CLIperformResend(fixs_t *s, int sock, int beginSeqNo, int endSeqNo);
// One application message to the caller's end of the AP channel, once the
// number that counts it is saved: 0 or -2006.
int fixForwardToAP(fixs_t *s, const char *msg);
