// The file channel's wire format: complete FIX messages cut out of a byte
// stream (garbled frames skipped up to the next "8=FIX"), their fields read
// with RawData(96) taken as RawDataLength(95) bytes, and messages packed.
#ifndef KORZGW_FILEFRAME_H
#define KORZGW_FILEFRAME_H

#include "RecordConverter.h"

#include <string>
#include <vector>

namespace korzgw
{

class FileFrameReader
{
  public:
    void append(const char *data, size_t size) { buffer_.append(data, size); }
    // The next complete message; false when none is complete yet. Garbled
    // frames are dropped (counted in garbled()).
    bool next(std::string &message);
    size_t garbled() const { return garbled_; }
    size_t pending() const { return buffer_.size(); }

  private:
    enum class Frame { Complete, Incomplete, Garbled };
    Frame frameAt(size_t &length) const;

    std::string buffer_;
    size_t garbled_ = 0;
};

// The fields of one message in wire order, header fields included; false
// when a field is malformed.
bool parseFileMessage(const std::string &message, std::vector<FixField> &fields);

// "8=FIX.4.3", BodyLength, header 35/49/56/34/52, the body fields in the
// order given, CheckSum.
std::string packFileMessage(const std::string &msgType, const std::string &sender,
                            const std::string &target, int seq, const std::string &sendingTime,
                            const std::vector<FixField> &body);

} // namespace korzgw

#endif
