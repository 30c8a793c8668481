/*
 * Byte-level text helpers: 1-based cuts, trimming, strict integer and decimal parsing, and a
 * block-wise line reader; the file helpers first resolve the path through findExistingPath.
 */
#include "core/text/CoreText.h"

#include "platform/CLocaleNumber.h"
#include "platform/ClientFiles.h"
#include "platform/FileLookup.h"

#include <QFileInfo>
#include <climits>
#include <iterator>

namespace korz
{

std::string midText(const std::string &s, int pos, int len)
{
    // A Pos beyond the last byte gives empty text, while a Len running past the end is cut by
    // substr: "ABC", 2, 5 gives "BC".
    if (pos < 1 || len <= 0 || static_cast<size_t>(pos) > s.size())
        return std::string();
    return s.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
}

std::string tailText(const std::string &s, int pos)
{
    if (pos < 1)
        pos = 1;
    if (static_cast<size_t>(pos) > s.size())
        return std::string();
    return s.substr(static_cast<size_t>(pos - 1));
}

std::string trimText(const std::string &s)
{
    size_t b = 0, e = s.size();
    // The unsigned cast keeps Big5 bytes of 0x80 and above as text, while every control byte
    // counts as blank.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

bool isBlankText(const std::string &s)
{
    for (unsigned char c : s)
        if (c > ' ')
            return false;
    return true;
}

bool parseIntText(const std::string &s, long long &out)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    // A sign with no digits fails, and so does empty text; trailing blanks are not skipped, so "12
    // " fails while " 12" gives 12.
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
        // This check runs after each digit, so v is at most LLONG_MAX before the next multiply and
        // v * 10 + 9 cannot wrap the unsigned value.
        if (v > static_cast<unsigned long long>(LLONG_MAX))
            return false;
    }
    out = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

int intOrDefault(const std::string &s, int def)
{
    long long v = 0;
    if (!parseIntText(trimText(s), v) || v < INT_MIN || v > INT_MAX)
        return def;
    return static_cast<int>(v);
}

bool parseDecimalText(const std::string &text, double &out)
{
    const std::string s = trimText(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // The grammar is checked by hand before converting: " -1.5e3 " passes with two mantissa digits
    // and one exponent digit, while "." (no digits) and "1e" (no exponent digits) fail.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++exp;
        if (exp == 0)
            return false;
    }
    if (i != s.size())
        return false;
    // A leading '+' is dropped before the span goes to parseCNumber; a '-' is kept.
    const size_t from = s[0] == '+' ? 1 : 0;
    return parseCNumber(s.data() + from, s.data() + s.size(), out);
}

bool readTextLines(const std::string &path, std::vector<std::string> &lines)
{
    const std::string existing = findExistingPath(path);
    ClientFiles::File in(existing.empty() ? path : existing);
    if (!in.ok())
        return false;
    // This runs only after the open succeeds, so a file that cannot be opened leaves the caller's
    // lines untouched.
    lines.clear();
    // In blocks, each line taken as it ends: a day's deal file is a
    // megabyte, and a buffer of all of it would be as much new memory again.
    std::vector<char> block(64 * 1024);
    std::string line;
    // This flag carries across blocks, so a CR that ends one block and an LF that starts the next
    // still make a single line end.
    bool afterCr = false;
    for (;;) {
        const ssize_t got = in.read(block.data(), block.size());
        if (got < 0) {
            lines.clear();
            return false;
        }
        if (got == 0)
            break;
        const char *p = block.data();
        const char *const end = p + got;
        while (p < end) {
            if (afterCr) {
                afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char *stop = p;
            while (stop < end && *stop != '\r' && *stop != '\n')
                ++stop;
            line.append(p, stop);
            // A line cut by the block's end stays in line and is continued by the next read.
            if (stop == end)
                break;
            lines.push_back(std::move(line));
            line.clear();
            afterCr = *stop == '\r';
            p = stop + 1;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return true;
}

bool fileExists(const std::string &path)
{
    const std::string existing = findExistingPath(path);
    return !existing.empty() && QFileInfo(QString::fromLocal8Bit(existing.c_str())).isFile();
}

} // namespace korz
