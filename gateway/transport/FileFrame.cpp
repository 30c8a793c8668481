#include "transport/FileFrame.h"

#include <cstdio>
#include <cstdlib>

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
        return Frame::Garbled;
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
        if (f == Frame::Garbled) {
            ++garbled_;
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
            rawLength = -1;
        }
        fields.push_back({tag, value});
        p = end + 1;
    }
    return true;
}

std::string packFileMessage(const std::string &msgType, const std::string &sender,
                            const std::string &target, int seq, const std::string &sendingTime,
                            const std::vector<FixField> &body)
{
    std::string inner = "35=" + msgType + kSoh + "49=" + sender + kSoh + "56=" + target + kSoh +
                        "34=" + std::to_string(seq) + kSoh + "52=" + sendingTime + kSoh;
    for (const FixField &f : body)
        inner += std::to_string(f.tag) + "=" + f.value + kSoh;
    std::string out =
        std::string("8=FIX.4.3") + kSoh + "9=" + std::to_string(inner.size()) + kSoh + inner;
    unsigned sum = 0;
    for (unsigned char c : out)
        sum += c;
    char cks[8];
    std::snprintf(cks, sizeof cks, "%03u", sum % 256);
    out += std::string("10=") + cks + kSoh;
    return out;
}

} // namespace korzgw
