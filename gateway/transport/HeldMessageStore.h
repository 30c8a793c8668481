// A FIX session's store whose changes (messages kept for resends, sequence
// numbers sent and received) wait in memory until commit(): korzgw's loop
// commits them once its day store has the pass on disk, just before the
// pass's messages leave. So a kill never leaves the session's files ahead of
// the day: a message of a pass that was not kept is neither resent after a
// restart nor counted as sent, and a record of such a pass counts as not
// received (the client's resend brings it again).
#ifndef KORZGW_HELDMESSAGESTORE_H
#define KORZGW_HELDMESSAGESTORE_H

#include <quickfix/MessageStore.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korzgw
{

class HeldMessageStore : public FIX::MessageStore
{
  public:
    // kept: the session's store on disk, owned from now on.
    explicit HeldMessageStore(FIX::MessageStore *kept) : kept_(kept) {}

    // What waits goes to the store on disk.
    void commit();

    bool set(int number, const std::string &message) throw(FIX::IOException) override;
    void get(int begin, int end, std::vector<std::string> &messages) const
        throw(FIX::IOException) override;
    int getNextSenderMsgSeqNum() const throw(FIX::IOException) override;
    int getNextTargetMsgSeqNum() const throw(FIX::IOException) override;
    void setNextSenderMsgSeqNum(int number) throw(FIX::IOException) override;
    void setNextTargetMsgSeqNum(int number) throw(FIX::IOException) override;
    void incrNextSenderMsgSeqNum() throw(FIX::IOException) override;
    void incrNextTargetMsgSeqNum() throw(FIX::IOException) override;
    FIX::UtcTimeStamp getCreationTime() const throw(FIX::IOException) override;
    void reset() throw(FIX::IOException) override;
    void refresh() throw(FIX::IOException) override;

  private:
    std::unique_ptr<FIX::MessageStore> kept_;
    std::map<int, std::string> messages_;
    // 0: as kept.
    int nextSender_ = 0;
    int nextTarget_ = 0;
};

} // namespace korzgw

#endif
