#pragma once
// The longest FIX message korzgw's message server can make of a host record:
// its own framing with the widest header, a sender and a target of the 16
// characters the client library keeps and the largest sequence number. The
// library reads at most kLibraryReads bytes of a message.
#include "stores/RecordConverter.h"
#include "transport/PrebuiltMessage.h"

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace korztest
{

const size_t kLibraryReads = 2047;

// 0 for a record korzgw cannot convert.
inline size_t longestMessage(const korzgw::RecordConverter &converter, const std::string &record)
{
    std::string msgType, error;
    std::vector<korzgw::FixField> fields;
    if (!converter.toFix("02" + record, msgType, fields, error))
        return 0;
    return korzgw::PrebuiltMessage(msgType, fields)
        .frame("FIX.4.3", std::string(16, 'S'), std::string(16, 'T'), INT_MAX, "20260331-09:30:05")
        .size();
}

} // namespace korztest
