// Text of the files korzgw serves: the sample data is written in UTF-8, the
// client reads Big5 bytes whose widths count bytes.
#ifndef KORZGW_GATEWAYTEXT_H
#define KORZGW_GATEWAYTEXT_H

#include "stores/RecordLayouts.h"

#include <string>

namespace korzgw
{

// UTF-8 to Big5 (code page CP950); false with a reason when a character has
// no Big5 form or the text is no UTF-8.
bool toBig5(const std::string &utf8, std::string &big5, std::string &error);

// Bytes cut or blank-padded on the right to width. A cut never splits a
// double-byte character: its lead byte becomes a blank.
std::string fitBig5(const std::string &big5, size_t width);

// Right-aligned in width with the fill byte; a longer text keeps its last bytes.
std::string padLeft(const std::string &text, size_t width, char fill);

// True for a text of one or more ASCII digits.
bool allDigits(const std::string &s);
// True for a code of letters and digits, then blanks to the end of its field
// (a bond ID).
bool paddedCode(const std::string &text);

// The bytes at pos of a record, or empty when the record is shorter.
std::string fieldAt(const std::string &record, size_t pos, size_t len);
// The field's bytes in a record (or an item), or empty when it is shorter.
std::string fieldAt(const std::string &record, const FieldSpot &spot);
// The field's bytes, blank-padded to its width where the record is shorter.
std::string fieldOrBlanks(const std::string &record, const FieldSpot &spot);

// n zero-padded on the left to width digits.
std::string zeroPadded(long long n, int width);

// Blanks taken off both ends.
std::string trimBlanks(const std::string &s);

// Line ends made CR LF (the client's files come from a Windows host).
std::string withCrLf(const std::string &text);

} // namespace korzgw

#endif
