// The file channel's wire format: complete FIX messages cut out of a byte
// stream (garbled frames skipped up to the next "8=FIX"), their fields read
// with RawData(96) taken as RawDataLength(95) bytes, and messages packed.
#ifndef KORZGW_FILEFRAME_H
#define KORZGW_FILEFRAME_H

#include "stores/RecordConverter.h"

#include <string>
#include <vector>

namespace korzgw
{

class FileFrameReader
{
  public:
    // A frame longer than maxFrame bytes is dropped, counted in garbled()
    // and overLong() (0: no limit beyond the format's own), so that no
    // declared length makes the reader hold more than that.
    explicit FileFrameReader(size_t maxFrame = 0) : maxFrame_(maxFrame) {}

    void append(const char *data, size_t size) { buffer_.append(data, size); }
    // The next complete message; false when none is complete yet. Garbled
    // frames are dropped (counted in garbled()).
    bool next(std::string &message);
    size_t garbled() const { return garbled_; }
    // Frames dropped for declaring more than maxFrame bytes.
    size_t overLong() const { return overLong_; }
    // Bytes thrown away so far: noise before a frame and garbled frames.
    size_t discarded() const { return discarded_; }
    size_t pending() const { return buffer_.size(); }

  private:
    enum class Frame { Complete, Incomplete, Garbled, OverLong };
    Frame frameAt(size_t &length) const;

    size_t maxFrame_;
    std::string buffer_;
    size_t garbled_ = 0;
    size_t overLong_ = 0;
    size_t discarded_ = 0;
};

// Whether CheckSum(10) is three digits and the sum of the bytes before it.
bool checkSumOk(const std::string &message);

// The fields of one message in wire order, header fields included; false
// when a field is malformed.
bool parseFileMessage(const std::string &message, std::vector<FixField> &fields);

// "8=FIX.4.3", BodyLength, header 35/49/56/34/52, the body fields in the
// order given, CheckSum.
// Also the session-less answers of the message server.
std::string packFileMessage(const std::string &msgType, const std::string &sender,
                            const std::string &target, int seq, const std::string &sendingTime,
                            const std::vector<FixField> &body);
// The same message appended to out, with (raw given) a last field rawTag of
// rawSize bytes read in place: a download's chunk is not copied on its way.
void appendFileMessage(std::string &out, const std::string &msgType, const std::string &sender,
                       const std::string &target, int seq, const std::string &sendingTime,
                       const std::vector<FixField> &body, int rawTag = 0, const char *raw = nullptr,
                       size_t rawSize = 0);
// Now as a SendingTime(52), in UTC as both of korzgw's channels stamp it.
std::string utcSendingTime();

} // namespace korzgw

#endif
