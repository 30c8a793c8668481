/*
 * Frames, checks, parses and packs the file channel's FIX messages. FileFrameReader keeps unread
 * bytes in a buffer. next() moves the buffer's start to the next "8=FIX" and frameAt() measures
 * the frame found there. A garbled or over-long frame loses only its first five bytes, so the scan
 * resumes inside it. checkSumOk and parseFileMessage work on one cut message, taking RawData by
 * its length so the data may contain SOH. appendFileMessage computes BodyLength before writing and
 * CheckSum after, both over the bytes it appends.
 */
#include "transport/FileFrame.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace korzgw
{

namespace
{

const char kSoh = '\x01';

bool digitsIn(const std::string &s, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return true;
}

} // namespace

// Called only with the buffer starting at "8=FIX", since next() erases whatever came before. It
// checks the rest of BeginString, BodyLength, "35=" at the body's start and a CheckSum field right
// after the body. length is set only on Complete.
FileFrameReader::Frame FileFrameReader::frameAt(size_t &length) const
{
    const std::string &b = buffer_;
    const size_t n = b.size();
    // "8=FIX" and at most 15 further characters before SOH.
    if (n < 5)
        return Frame::Incomplete;
    size_t p = 5;
    size_t soh = b.find(kSoh, p);
    if (soh == std::string::npos)
        return n - p > 15 ? Frame::Garbled : Frame::Incomplete;
    if (soh - p > 15)
        return Frame::Garbled;
    p = soh + 1;
    if (n < p + 2)
        return Frame::Incomplete;
    if (b.compare(p, 2, "9=") != 0)
        return Frame::Garbled;
    p += 2;
    soh = b.find(kSoh, p);
    if (soh == std::string::npos)
        return n - p > 10 || !digitsIn(b, p, n) ? Frame::Garbled : Frame::Incomplete;
    if (soh == p || soh - p > 10 || !digitsIn(b, p, soh))
        return Frame::Garbled;
    long long bodyLength = std::atoll(b.substr(p, soh - p).c_str());
    if (bodyLength < 1 || bodyLength > 2147483647LL)
        return Frame::Garbled;
    p = soh + 1;
    // "10=ddd" SOH follows the body.
    if (maxFrame_ > 0 && static_cast<unsigned long long>(bodyLength) + p + 7 > maxFrame_)
        return Frame::OverLong;
    if (n < p + 3)
        return Frame::Incomplete;
    if (b.compare(p, 3, "35=") != 0)
        return Frame::Garbled;
    if (n < p + static_cast<size_t>(bodyLength))
        return Frame::Incomplete;
    p += static_cast<size_t>(bodyLength);
    // "10=", at most three digits, SOH; the value is not checked.
    if (n < p + 3)
        return Frame::Incomplete;
    if (b.compare(p, 3, "10=") != 0)
        return Frame::Garbled;
    p += 3;
    // i counts the digits seen. An SOH at i from 0 to 3 ends the frame, so "10=" with fewer than
    // three digits is cut here and left for checkSumOk to reject. A fourth character that is not
    // SOH makes the frame garbled.
    for (size_t i = 0; i <= 3; ++i) {
        if (p + i >= n)
            return Frame::Incomplete;
        if (b[p + i] == kSoh) {
            length = p + i + 1;
            return Frame::Complete;
        }
        if (i == 3 || b[p + i] < '0' || b[p + i] > '9')
            return Frame::Garbled;
    }
    return Frame::Garbled;
}

// Loops until a frame is complete or more bytes are needed. Every byte dropped on the way is added
// to discarded_.
bool FileFrameReader::next(std::string &message)
{
    for (;;) {
        size_t start = buffer_.find("8=FIX");
        if (start == std::string::npos) {
            // Keep a tail that may be the beginning of "8=FIX".
            if (buffer_.size() > 4) {
                discarded_ += buffer_.size() - 4;
                buffer_.erase(0, buffer_.size() - 4);
            }
            return false;
        }
        discarded_ += start;
        buffer_.erase(0, start);
        size_t length = 0;
        Frame f = frameAt(length);
        if (f == Frame::Incomplete)
            return false;
        if (f == Frame::Garbled || f == Frame::OverLong) {
            ++garbled_;
            // An over-long frame counts in both garbled_ and overLong_.
            overLong_ += f == Frame::OverLong;
            // Dropping only "8=FIX" lets a real frame that begins inside the garbled bytes be
            // found on the next pass.
            discarded_ += 5;
            buffer_.erase(0, 5);
            continue;
        }
        message = buffer_.substr(0, length);
        buffer_.erase(0, length);
        return true;
    }
}

bool checkSumOk(const std::string &message)
{
    // The last SOH "10=" must sit exactly eight bytes from the end: SOH, "10=", three digits and
    // SOH. The sum covers every byte up to and including that SOH, modulo 256, so bytes summing to
    // 1000 need "10=232".
    const size_t at = message.rfind(std::string(1, kSoh) + "10=");
    if (at == std::string::npos || message.size() != at + 8 || message.back() != kSoh ||
        !digitsIn(message, at + 4, at + 7))
        return false;
    unsigned sum = 0;
    for (size_t i = 0; i <= at; ++i)
        sum += static_cast<unsigned char>(message[i]);
    return sum % 256 == static_cast<unsigned>(std::atoi(message.substr(at + 4, 3).c_str()));
}

bool parseFileMessage(const std::string &message, std::vector<FixField> &fields)
{
    fields.clear();
    size_t p = 0;
    long rawLength = -1;
    while (p < message.size()) {
        size_t eq = message.find('=', p);
        if (eq == std::string::npos || eq == p || eq - p > 10 || !digitsIn(message, p, eq))
            return false;
        int tag = std::atoi(message.substr(p, eq - p).c_str());
        size_t v = eq + 1;
        size_t end;
        // After a positive RawDataLength, RawData is cut by that length and must be followed by
        // SOH, so SOH bytes inside the data do not split it. With a length of 0, or no length,
        // RawData is read up to the next SOH.
        if (tag == 96 && rawLength > 0) {
            end = v + static_cast<size_t>(rawLength);
            if (end >= message.size() || message[end] != kSoh)
                return false;
        } else {
            end = message.find(kSoh, v);
            if (end == std::string::npos)
                return false;
        }
        std::string value = message.substr(v, end - v);
        if (tag == 95) {
            if (value.empty() || value.size() > 9 || !digitsIn(value, 0, value.size()))
                return false;
            rawLength = std::atol(value.c_str());
        } else if (tag == 96) {
            // A RawDataLength applies only to the next RawData.
            rawLength = -1;
        }
        fields.push_back({tag, value});
        p = end + 1;
    }
    return true;
}

namespace
{

// The sum of the bytes, eight at a time: a download's chunk is summed for
// its CheckSum, and a byte loop was a good part of what a chunk cost.
unsigned byteSum(const char *p, size_t n)
{
    const uint64_t low = 0x00FF00FF00FF00FFull;
    uint64_t pairs = 0;
    unsigned sum = 0;
    size_t i = 0;
    // Each 64-bit word is split into its even and odd bytes, which are added into four 16-bit
    // lanes. The lanes are folded into sum every 1024 bytes and again at the end.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        pairs += (w & low) + ((w >> 8) & low);
        // Four 16-bit lanes hold at most 510 a word: folded long before
        // they could carry over.
        if ((i & 1023) == 1016) {
            sum += unsigned((pairs & 0xFFFF) + ((pairs >> 16) & 0xFFFF) + ((pairs >> 32) & 0xFFFF) +
                            (pairs >> 48));
            pairs = 0;
        }
    }
    sum += unsigned((pairs & 0xFFFF) + ((pairs >> 16) & 0xFFFF) + ((pairs >> 32) & 0xFFFF) +
                    (pairs >> 48));
    // The last n mod 8 bytes are added one at a time.
    for (; i < n; ++i)
        sum += static_cast<unsigned char>(p[i]);
    return sum;
}

void appendField(std::string &out, int tag, const char *value, size_t size)
{
    char t[16];
    // Writes the tag and "=" into out without the terminating NUL.
    const int n = std::snprintf(t, sizeof t, "%d=", tag);
    out.append(t, size_t(n));
    out.append(value, size);
    out += kSoh;
}

size_t digitCount(size_t v)
{
    // The count of decimal digits, which is 1 for 0. It sizes a tag's text without formatting it.
    size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

} // namespace

void appendFileMessage(std::string &out, const std::string &msgType, const std::string &sender,
                       const std::string &target, int seq, const std::string &sendingTime,
                       const std::vector<FixField> &body, int rawTag, const char *raw,
                       size_t rawSize)
{
    const std::string seqText = std::to_string(seq);
    // BodyLength first: every part's length, "tag=" and SOH included.
    size_t inner = 3 + msgType.size() + 1 + 3 + sender.size() + 1 + 3 + target.size() + 1 + 3 +
                   seqText.size() + 1 + 3 + sendingTime.size() + 1;
    for (const FixField &f : body)
        inner += digitCount(size_t(f.tag)) + 1 + f.value.size() + 1;
    if (raw)
        inner += digitCount(size_t(rawTag)) + 1 + rawSize + 1;
    // Only the bytes from start onward belong to this message. Earlier messages already in out are
    // left out of the checksum below.
    const size_t start = out.size();
    const std::string length = std::to_string(inner);
    // 9 bytes for "8=FIX.4.3", 1 for SOH, 2 for "9=", the length digits, 1 for SOH, the body, and
    // 7 for "10=ddd" SOH. The whole message then fits one allocation.
    out.reserve(start + 9 + 1 + 2 + length.size() + 1 + inner + 7);
    out.append("8=FIX.4.3");
    out += kSoh;
    appendField(out, 9, length.data(), length.size());
    appendField(out, 35, msgType.data(), msgType.size());
    appendField(out, 49, sender.data(), sender.size());
    appendField(out, 56, target.data(), target.size());
    appendField(out, 34, seqText.data(), seqText.size());
    appendField(out, 52, sendingTime.data(), sendingTime.size());
    for (const FixField &f : body)
        appendField(out, f.tag, f.value.data(), f.value.size());
    if (raw)
        appendField(out, rawTag, raw, rawSize);
    char cks[16];
    // %03u pads the checksum to the three digits that checkSumOk and frameAt require, so a sum of
    // 7 becomes "10=007".
    std::snprintf(cks, sizeof cks, "10=%03u",
                  byteSum(out.data() + start, out.size() - start) % 256);
    out.append(cks);
    out += kSoh;
}

std::string packFileMessage(const std::string &msgType, const std::string &sender,
                            const std::string &target, int seq, const std::string &sendingTime,
                            const std::vector<FixField> &body)
{
    std::string out;
    appendFileMessage(out, msgType, sender, target, seq, sendingTime, body);
    return out;
}

std::string utcSendingTime()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    // The format is YYYYMMDD-HH:MM:SS. gmtime_r keeps it in UTC whatever the local zone is.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H:%M:%S", &tm);
    return buf;
}

} // namespace korzgw
