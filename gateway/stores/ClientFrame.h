// What the client reads of korzgw's records. Its library takes a FIX message
// into 2,048 bytes with the NUL it puts behind it and ends the session on a
// longer one; the client polls each record into 1,501 bytes. korzgw measures
// a record by the longest message it can become on the wire: sender and
// target of the 16 characters the library keeps and the largest sequence
// number (the library never asks for a resend, so none adds its fields).
#ifndef KORZGW_CLIENTFRAME_H
#define KORZGW_CLIENTFRAME_H

#include "stores/RecordConverter.h"

#include <cstddef>
#include <string>

namespace korzgw
{

class ClientFrame
{
  public:
    // The longest FIX message the library reads, and the longest record
    // line (system identifier and host record) the client's poll takes.
    static const size_t kMostMessageBytes = 2047;
    static const size_t kMostLineBytes = 1500;

    explicit ClientFrame(RecordLayouts layouts) : converter_(std::move(layouts)) {}

    // The bytes of the longest message the host record (without the system
    // identifier) can make; 0 when it does not convert.
    size_t longestMessage(const std::string &record) const;
    // Whether the client can read the record: it converts, its message fits
    // the library's frame and its line the client's poll.
    bool readable(const std::string &record) const;

  private:
    RecordConverter converter_;
};

} // namespace korzgw

#endif
