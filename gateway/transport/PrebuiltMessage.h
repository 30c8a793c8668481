// An application message converted to FIX once and sent on many sessions:
// its MsgType and body are laid out once; each session's copy only adds its
// own header (sequence number, target, sending time), BodyLength and
// CheckSum around them, in the layout QuickFIX gives its own messages, so
// that a session's store and resends read it like any other.
#ifndef KORZGW_PREBUILTMESSAGE_H
#define KORZGW_PREBUILTMESSAGE_H

#include "stores/RecordConverter.h"

#include <string>
#include <vector>

namespace korzgw
{

class PrebuiltMessage
{
  public:
    PrebuiltMessage(const std::string &msgType, const std::vector<FixField> &body);

    // 8, 9, 35, then 34, 49, 52, 56, the body in the given order, and 10.
    std::string frame(const std::string &beginString, const std::string &sender,
                      const std::string &target, int seq, const std::string &sendingTime) const;

  private:
    std::string type_; // "35=..." and its SOH
    std::string body_;
    unsigned sum_ = 0; // of type_ and body_
};

} // namespace korzgw

#endif
