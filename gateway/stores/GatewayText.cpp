/*
 * Text helpers for fixed-width records: UTF-8 converted to CP950, cut and blank-padded to a byte
 * width without splitting a two-byte character, numbers padded, blanks trimmed, bare newlines
 * given a carriage return, digit and code fields tested, and fields taken at fixed spots.
 */
#include "stores/GatewayText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace korzgw
{

bool toBig5(const std::string &utf8, std::string &big5, std::string &error)
{
    big5.clear();
    if (utf8.empty())
        return true;
    // Each call opens its own converter and closes it before returning, so calls share no
    // conversion state.
    iconv_t cd = ::iconv_open("CP950", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        error = "no UTF-8 to CP950 conversion";
        return false;
    }
    std::string in = utf8;
    char *inPtr = &in[0];
    size_t inLeft = in.size();
    // A CP950 character takes at most two bytes and UTF-8 takes at least one per character, so
    // twice the input fits.
    std::string out(in.size() * 2 + 8, '\0');
    char *outPtr = &out[0];
    size_t outLeft = out.size();
    size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // errno is saved before iconv_close can change it.
    int err = errno;
    ::iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        // Quotes up to 12 bytes from where conversion stopped; only EILSEQ, a character with no
        // CP950 form, goes without the added note.
        error = "text has no Big5 form near \"" +
                utf8.substr(static_cast<size_t>(inPtr - &in[0]), 12) + "\"" +
                (err == EILSEQ ? "" : " (conversion error)");
        return false;
    }
    out.resize(out.size() - outLeft);
    big5.swap(out);
    return true;
}

std::string fitBig5(const std::string &big5, size_t width)
{
    std::string r;
    size_t i = 0;
    while (i < big5.size()) {
        unsigned char c = static_cast<unsigned char>(big5[i]);
        // Example: width 5 and "AB" followed by two two-byte characters: the first character makes
        // 4 bytes, the second would make 6, so it stops and one blank pads to 5.
        size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < big5.size()) ? 2 : 1;
        if (r.size() + len > width)
            break;
        r.append(big5, i, len);
        i += len;
    }
    r.resize(width, ' ');
    return r;
}

std::string padLeft(const std::string &text, size_t width, char fill)
{
    // Longer text keeps its rightmost characters: padLeft("12345", 3, '0') gives "345".
    if (text.size() >= width)
        return text.substr(text.size() - width);
    return std::string(width - text.size(), fill) + text;
}

std::string zeroPadded(long long n, int width)
{
    char buf[32];
    // zeroPadded(42, 5) gives "00042" and zeroPadded(-42, 5) gives "-0042"; wider numbers are not
    // cut.
    std::snprintf(buf, sizeof buf, "%0*lld", width, n);
    return buf;
}

std::string trimBlanks(const std::string &s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string withCrLf(const std::string &text)
{
    std::string r;
    r.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // An existing CRLF is left alone, so running this twice changes nothing more.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            r += '\r';
        r += text[i];
    }
    return r;
}

bool allDigits(const std::string &s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool paddedCode(const std::string &text)
{
    // Trailing blanks pass, but leading or inner blanks fail, and so does an all-blank field: "AB1
    // " is true, " AB" is false.
    const size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos)
        return false;
    for (size_t i = 0; i <= end; ++i)
        if (!std::isalnum(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

std::string fieldAt(const std::string &record, size_t pos, size_t len)
{
    return pos + len <= record.size() ? record.substr(pos, len) : std::string();
}

std::string fieldAt(const std::string &record, const FieldSpot &spot)
{
    return fieldAt(record, spot.at, spot.width);
}

std::string fieldOrBlanks(const std::string &record, const FieldSpot &spot)
{
    // A short record gives the part it has, padded with blanks: "ABC" at 1 with width 4 gives "BC
    // ".
    std::string f = spot.at < record.size() ? record.substr(spot.at, spot.width) : std::string();
    f.resize(spot.width, ' ');
    return f;
}

} // namespace korzgw
