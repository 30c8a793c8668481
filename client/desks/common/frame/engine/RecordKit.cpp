/*
 * Writes and reads fixed-width host records by byte position from 1. The writer places padded
 * values in a blank record and keeps the name of the first refused field, the reader returns only
 * fields the record fully holds, and Big5 cutting keeps double-byte characters whole.
 */
#include "desks/common/frame/engine/RecordKit.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"

#include <cmath>
#include <cstdio>

namespace korz
{

int big5Prefix(const std::string &text, int width)
{
    int n = 0;
    const int size = int(text.size());
    // A lead byte makes a two-byte step, and the loop stops before a step past width or the text's
    // end, so "A" plus one double-byte character at width 2 gives 1.
    while (n < size) {
        const int step = isBig5LeadByte(static_cast<unsigned char>(text[size_t(n)])) ? 2 : 1;
        if (n + step > width || n + step > size)
            break;
        n += step;
    }
    return n;
}

std::string fitBig5(const std::string &text, int width)
{
    if (width <= 0)
        return std::string();
    std::string out = text.substr(0, size_t(big5Prefix(text, width)));
    out.resize(size_t(width), ' ');
    return out;
}

std::string midField(const std::string &rec, const RecordField &f)
{
    return midText(rec, f.pos, f.width);
}

RecordWriter::RecordWriter(int length) : rec_(size_t(length > 0 ? length : 0), ' ') {}

// Grows the record with blanks when a field ends beyond it, so fields may be written in any order.
bool RecordWriter::inside(const RecordField &f)
{
    if (f.pos < 1 || f.width < 1)
        return refuse(f);
    if (size_t(f.end()) > rec_.size())
        rec_.resize(size_t(f.end()), ' ');
    return true;
}

// Only the first refused field's name is kept; returning false lets callers return this directly.
bool RecordWriter::refuse(const RecordField &f)
{
    if (refused_.empty())
        refused_ = f.name;
    return false;
}

bool RecordWriter::appendItem(const RecordField &f, const std::string &value)
{
    if (f.pos != 1 || f.width < 1 || int(value.size()) > f.width)
        return refuse(f);
    rec_ += fitBig5(value, f.width);
    return true;
}

bool RecordWriter::text(const RecordField &f, const std::string &value)
{
    if (!inside(f) || int(value.size()) > f.width)
        return refuse(f);
    std::string v = value;
    v.resize(size_t(f.width), ' ');
    rec_.replace(size_t(f.pos - 1), size_t(f.width), v);
    return true;
}

bool RecordWriter::digits(const RecordField &f, long long value)
{
    if (value < 0)
        return refuse(f);
    const std::string d = std::to_string(value);
    if (int(d.size()) > f.width)
        return refuse(f);
    // Width 4 and 42 give "0042"; 12345 is refused.
    return text(f, std::string(size_t(f.width) - d.size(), '0') + d);
}

bool RecordWriter::signedDigits(const RecordField &f, long long value)
{
    if (value >= 0)
        return digits(f, value);
    const std::string d = std::to_string(-value);
    if (int(d.size()) > f.width - 1)
        return refuse(f);
    // The sign takes one place: width 4 and -42 give "-042"; -1234 is refused.
    return text(f, "-" + std::string(size_t(f.width - 1) - d.size(), '0') + d);
}

bool RecordWriter::rate(const RecordField &f, double value)
{
    if (!(value >= 0) || !std::isfinite(value) || f.width < 6)
        return refuse(f);
    char buf[64];
    // Width 8 and 3.5 give "003.5000"; a value whose text is wider than the field is then refused
    // by text().
    std::snprintf(buf, sizeof buf, "%0*.4f", f.width, value);
    return text(f, buf);
}

bool RecordReader::has(const RecordField &f) const
{
    return f.pos >= 1 && f.width >= 0 && size_t(f.end()) <= rec_.size();
}

bool RecordReader::text(const RecordField &f, std::string &out) const
{
    if (!has(f))
        return false;
    out = rec_.substr(size_t(f.pos - 1), size_t(f.width));
    return true;
}

bool RecordReader::number(const RecordField &f, long long &out) const
{
    std::string t;
    return text(f, t) && parseIntText(trimText(t), out);
}

bool RecordReader::decimal(const RecordField &f, double &out) const
{
    std::string t;
    return text(f, t) && parseDecimalText(t, out);
}

std::string formIdOfKey(const std::string &key)
{
    std::string k = key;
    if (k.size() < 8)
        k.insert(0, 8 - k.size(), '0');
    // Key "1234" gives "00001234".
    return k.substr(0, 8);
}

std::string replyErrorText(const std::string &rec)
{
    const std::string fun = midField(rec, HeaderField::FunCode);
    const std::string code = midField(rec, HeaderField::ErrorCode);
    // Without the program object the two codes are simply joined.
    return plixAP ? plixAP->GetErrMsg(fun, code) : fun + code;
}

std::string recordHeader(const std::string &funCode, const std::string &key,
                         const std::string &hhmmss)
{
    // With a four-byte function code this is 4 + 8 + 6 + 4 = 22 bytes.
    return funCode + formIdOfKey(key) + hhmmss + "0000";
}

} // namespace korz
