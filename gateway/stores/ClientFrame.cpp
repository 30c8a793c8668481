#include "stores/ClientFrame.h"

#include <vector>

namespace korzgw
{

namespace
{

size_t fieldBytes(int tag, size_t valueBytes)
{
    return std::to_string(tag).size() + 1 + valueBytes + 1;
}

// The widest value of the fields korzgw's header and trailer carry.
const size_t kCompIDBytes = 16;     // SenderCompID(49), TargetCompID(56)
const size_t kSeqNumBytes = 10;     // MsgSeqNum(34): the largest int
const size_t kTimeBytes = 17;       // SendingTime(52), whole seconds
const size_t kBeginStringBytes = 7; // "FIX.4.3"
const size_t kCheckSumBytes = 3;    // CheckSum(10)

} // namespace

size_t ClientFrame::longestMessage(const std::string &record) const
{
    std::string msgType, error;
    std::vector<FixField> fields;
    if (!converter_.toFix("02" + record, msgType, fields, error))
        return 0;
    // BodyLength counts from MsgType(35) to the CheckSum.
    size_t body = fieldBytes(35, msgType.size()) + 2 * fieldBytes(49, kCompIDBytes) +
                  fieldBytes(34, kSeqNumBytes) + fieldBytes(52, kTimeBytes);
    for (const FixField &f : fields)
        body += fieldBytes(f.tag, f.value.size());
    return fieldBytes(8, kBeginStringBytes) + fieldBytes(9, std::to_string(body).size()) + body +
           fieldBytes(10, kCheckSumBytes);
}

bool ClientFrame::readable(const std::string &record) const
{
    const size_t message = longestMessage(record);
    return message > 0 && message <= kMostMessageBytes && 2 + record.size() <= kMostLineBytes;
}

} // namespace korzgw
