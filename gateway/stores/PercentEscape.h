// The one writing of a byte that a stored form may not hold as it is: "%"
// and two upper-case hex digits ("," as "%2C"). Each form names the bytes it
// escapes (a kept table's cell, a stored profile's file name, a field of the
// day store's journal); the writing is this one for all of them, and must
// stay so: what korzgw wrote before reads back only as it was written.
#ifndef KORZGW_PERCENTESCAPE_H
#define KORZGW_PERCENTESCAPE_H

#include <array>
#include <string>

namespace korzgw
{

// The bytes a form writes escaped, a flag a byte.
using EscapedBytes = std::array<bool, 256>;
EscapedBytes escapedBytesWhere(bool (*escaped)(unsigned char byte));

// Appends the text, each byte of the set as "%XX", every other as it is.
void appendPercentEscaped(std::string &out, const std::string &text, const EscapedBytes &escaped);
std::string percentEscaped(const std::string &text, const EscapedBytes &escaped);

// The byte that two hex digits (of either case) write; false when either is
// no hex digit.
bool percentByte(char high, char low, char &byte);

} // namespace korzgw

#endif
