/*
 * Lays out a message's MsgType and body once, with their byte sum; frame() wraps them per session
 * and sums only the bytes it has just written, adding the stored sum.
 */
#include "transport/PrebuiltMessage.h"

#include <cstdio>

namespace korzgw
{

namespace
{

unsigned byteSum(const std::string &s, unsigned sum = 0)
{
    for (unsigned char c : s)
        sum += c;
    return sum;
}

void appendField(std::string &out, int tag, const std::string &value)
{
    out += std::to_string(tag);
    out += '=';
    out += value;
    out += '\x01';
}

} // namespace

PrebuiltMessage::PrebuiltMessage(const std::string &msgType, const std::vector<FixField> &body)
{
    appendField(type_, 35, msgType);
    for (const FixField &f : body)
        appendField(body_, f.tag, f.value);
    sum_ = byteSum(body_, byteSum(type_));
}

std::string PrebuiltMessage::frame(const std::string &beginString, const std::string &sender,
                                   const std::string &target, int seq,
                                   const std::string &sendingTime) const
{
    std::string header;
    header.reserve(64 + target.size() + sender.size());
    appendField(header, 34, std::to_string(seq));
    appendField(header, 49, sender);
    appendField(header, 52, sendingTime);
    appendField(header, 56, target);
    // BodyLength counts the bytes from "35=" through the body's last SOH, that is, those after the
    // 9 field and before the 10 field.
    const size_t length = type_.size() + header.size() + body_.size();

    std::string out;
    out.reserve(length + beginString.size() + 32);
    appendField(out, 8, beginString);
    appendField(out, 9, std::to_string(length));
    // The CheckSum is the sum of every byte before "10="; unsigned wrap-around keeps it right
    // modulo 256, since 2^32 is a multiple of 256.
    const unsigned sum = byteSum(out) + byteSum(header) + sum_;
    out += type_;
    out += header;
    out += body_;
    char trailer[8];
    // sum % 256 is at most 255, so "10=", three digits and SOH take seven of the eight bytes,
    // leaving one for the terminator.
    std::snprintf(trailer, sizeof trailer, "10=%03u\x01", sum % 256);
    out += trailer;
    return out;
}

} // namespace korzgw
