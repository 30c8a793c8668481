/*
 * Wraps a kept FIX message store so that sent messages and sequence-number changes wait in memory
 * until commit() writes them to it. Reads merge both: a number set since the last commit wins over
 * the kept one, and get() appends waiting messages after the kept ones. reset() and refresh() drop
 * what waits before passing the call on.
 */
#include "transport/HeldMessageStore.h"

namespace korzgw
{

void HeldMessageStore::commit()
{
    for (const auto &m : messages_)
        kept_->set(m.first, m.second);
    messages_.clear();
    if (nextSender_)
        kept_->setNextSenderMsgSeqNum(nextSender_);
    if (nextTarget_)
        kept_->setNextTargetMsgSeqNum(nextTarget_);
    // Zero means none set, so the getters fall back to the kept store, which now holds these
    // values.
    nextSender_ = nextTarget_ = 0;
}

bool HeldMessageStore::set(int number, const std::string &message) throw(FIX::IOException)
{
    // Setting a number again replaces its waiting message; nothing reaches the kept store before
    // commit().
    messages_[number] = message;
    return true;
}

void HeldMessageStore::get(int begin, int end, std::vector<std::string> &messages) const
    throw(FIX::IOException)
{
    // The waiting messages come after every kept one: numbers only grow.
    kept_->get(begin, end, messages);
    // E.g. waiting 5 to 7, begin 6, end 9: adds 6 and 7.
    for (auto m = messages_.lower_bound(begin); m != messages_.end() && m->first <= end; ++m)
        messages.push_back(m->second);
}

int HeldMessageStore::getNextSenderMsgSeqNum() const throw(FIX::IOException)
{
    return nextSender_ ? nextSender_ : kept_->getNextSenderMsgSeqNum();
}

int HeldMessageStore::getNextTargetMsgSeqNum() const throw(FIX::IOException)
{
    return nextTarget_ ? nextTarget_ : kept_->getNextTargetMsgSeqNum();
}

void HeldMessageStore::setNextSenderMsgSeqNum(int number) throw(FIX::IOException)
{
    nextSender_ = number;
}

void HeldMessageStore::setNextTargetMsgSeqNum(int number) throw(FIX::IOException)
{
    nextTarget_ = number;
}

void HeldMessageStore::incrNextSenderMsgSeqNum() throw(FIX::IOException)
{
    // With nextSender_ 0 and the kept store at 12, it becomes 13 and waits.
    nextSender_ = getNextSenderMsgSeqNum() + 1;
}

void HeldMessageStore::incrNextTargetMsgSeqNum() throw(FIX::IOException)
{
    nextTarget_ = getNextTargetMsgSeqNum() + 1;
}

FIX::UtcTimeStamp HeldMessageStore::getCreationTime() const throw(FIX::IOException)
{
    return kept_->getCreationTime();
}

void HeldMessageStore::reset() throw(FIX::IOException)
{
    messages_.clear();
    nextSender_ = nextTarget_ = 0;
    kept_->reset();
}

void HeldMessageStore::refresh() throw(FIX::IOException)
{
    messages_.clear();
    nextSender_ = nextTarget_ = 0;
    kept_->refresh();
}

} // namespace korzgw
