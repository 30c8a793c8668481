/*
 * Writes each byte flagged in a 256-entry table as "%XX" in upper-case hex and every other byte as
 * it is. The table is filled once from a predicate, and percentByte reads a pair of hex digits of
 * either case back into its byte.
 */
#include "stores/PercentEscape.h"

namespace korzgw
{

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

EscapedBytes escapedBytesWhere(bool (*escaped)(unsigned char byte))
{
    EscapedBytes set{};
    // Every byte value from 0 to 255 is asked once, so writing later only looks up a flag.
    for (int b = 0; b < 256; ++b)
        set[size_t(b)] = escaped(static_cast<unsigned char>(b));
    return set;
}

void appendPercentEscaped(std::string &out, const std::string &text, const EscapedBytes &escaped)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        // The cast keeps a byte above 0x7F from indexing the table with a negative value.
        const unsigned char b = static_cast<unsigned char>(c);
        if (!escaped[b]) {
            out += c;
            continue;
        }
        out += '%';
        // High nibble first, then the low one: the byte 0x2C (",") comes out as '2' then 'C'.
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
}

std::string percentEscaped(const std::string &text, const EscapedBytes &escaped)
{
    std::string out;
    out.reserve(text.size());
    appendPercentEscaped(out, text, escaped);
    return out;
}

bool percentByte(char high, char low, char &byte)
{
    const int h = hexValue(high), l = hexValue(low);
    if (h < 0 || l < 0)
        return false;
    // For example, '2' and 'c' give 2 * 16 + 12 = 44.
    byte = static_cast<char>(h * 16 + l);
    return true;
}

} // namespace korzgw
