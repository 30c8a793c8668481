/*
 * Prefixes each record with the SystemID, queues it when a queue is set, and logs it with its
 * passwords masked.
 */
#include "core/session/HostLineOut.h"

#include "core/text/HostRecord.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

namespace korz
{

HostLineOut::HostLineOut(QueueLine queue) : queue_(std::move(queue)) {}

void HostLineOut::SendHostRecord(const std::string &Rec) const
{
    // Without a queue, the record is only logged.
    if (queue_)
        queue_(HostRecord::SystemID + Rec);
    appLog(big5("送出 ") + HostRecord::MsgName(Rec) + "==>" + HostRecord::SystemID +
               HostRecord::MaskPasswords(Rec),
           0);
}

} // namespace korz
