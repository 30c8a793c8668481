/*
 * Implements the byte-wise padding, cutting, searching and splitting of Big5 record texts, along
 * with the function-code and clock-stamp helpers. The file-local trim and findDelim serve only the
 * two splitters. SplitStr trims each item and also the rest after every delimiter, while
 * SplitFields keeps the bytes as they are. Positions handed back count from 1, with 0 for none;
 * the list search returns indices from 0, with -1 for none.
 */
#include "core/text/TextHelpers.h"

#include "platform/AppLog.h"
#include "platform/Clock.h"

#include <cstdio>

namespace korz
{
namespace
{

// Blanks and control bytes, as the class library's Trim takes them off.
bool isTrimmed(char c)
{
    // The cast to unsigned char keeps Big5 lead bytes, which are negative as a signed char, from
    // being taken for control bytes and trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

size_t findDelim(const std::string &s, const std::string &delim)
{
    // Without this check, find would match an empty delimiter at 0 on every pass, and SplitStr
    // would fill up to its capacity with empty items.
    return delim.empty() ? std::string::npos : s.find(delim);
}

} // namespace

std::string PadLeft(const std::string &s, int len, char fill)
{
    if (len <= 0)
        return {};
    // A negative len has already returned, so the cast cannot wrap. PadLeft("7", 3, '0') gives
    // "007"; PadLeft("12345", 3, '0') gives "123".
    size_t n = static_cast<size_t>(len);
    if (s.size() < n)
        return std::string(n - s.size(), fill) + s;
    return s.substr(0, n);
}

std::string PadRight(const std::string &s, int len, char fill)
{
    if (len <= 0)
        return {};
    size_t n = static_cast<size_t>(len);
    if (s.size() < n)
        return s + std::string(n - s.size(), fill);
    return s.substr(0, n);
}

std::string FormatFixed(double v, int decimals)
{
    char buf[64];
    // The precision comes from decimals, so FormatFixed(2.5, 2) gives "2.50".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string FormatDecimal(const std::string &s, int intLen, int fracLen)
{
    if (intLen < 0 || fracLen < 0)
        return {};
    size_t dot = s.find('.');
    std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // FormatDecimal("12.5", 4, 2) gives "0012.50". For "123456.789" the whole part is cut to
    // "1234" and the fraction to "78", giving "1234.78".
    return PadLeft(intPart, intLen, '0') + "." + PadRight(fracPart, fracLen, '0');
}

std::string GetFunCode(const std::string &rec)
{
    if (rec.size() >= 22)
        return rec.substr(0, 4);
    // A shorter record is logged with its length, and the caller gets the placeholder code rather
    // than an out-of-range substr.
    appLog("GetFunCode < 22[" + std::to_string(rec.size()) + "]", 1);
    return "0000";
}

std::string NowHHMMSS()
{
    // Reads the client clock once and formats it through the QTime overload.
    return NowHHMMSS(Clock::now().time());
}

std::string NowHHMMSS(const QTime &time)
{
    // "HH" is the hour on the 24-hour clock, zero-padded, so 09:05:07 gives "090507".
    return time.toString(QStringLiteral("HHmmss")).toStdString();
}

bool IsAllDigits(const std::string &s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string RightStr(const std::string &s, int n)
{
    if (n <= 0)
        return {};
    if (static_cast<size_t>(n) >= s.size())
        return s;
    return s.substr(s.size() - static_cast<size_t>(n));
}

int PosFrom(int start, const std::string &s, const std::string &sub)
{
    if (sub.empty())
        return 0;
    // A start of 1 or less searches from the first byte. PosFrom(3, "abcabc", "a") searches from
    // index 2, finds index 3 and returns 4.
    size_t from = start > 1 ? static_cast<size_t>(start - 1) : 0;
    // A start past the end of s gives 0 without a search.
    if (from >= s.size())
        return 0;
    size_t p = s.find(sub, from);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int IndexOfText(const std::vector<std::string> *list, const std::string &sub)
{
    if (!list || sub.empty())
        return -1;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].find(sub) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

int IndexOfText(const std::vector<std::string> &list, const std::string &sub)
{
    // Forwards to the pointer overload, where the search is done.
    return IndexOfText(&list, sub);
}

void SplitStr(const std::string &s, int &count, const std::string &delim,
              std::vector<std::string> &items, int capacity)
{
    count = 0;
    items.clear();
    if (capacity <= 0)
        return;
    std::string rest = s;
    for (;;) {
        size_t p = findDelim(rest, delim);
        if (p == std::string::npos) {
            items.push_back(trim(rest));
            return;
        }
        items.push_back(trim(rest.substr(0, p)));
        // The capacity test comes after the push, so the split stops with exactly capacity items;
        // at that point count is capacity - 1 and the rest of the text is dropped.
        if (static_cast<int>(items.size()) == capacity)
            return;
        // After a trailing delimiter rest becomes empty, and the next pass pushes it as the last
        // empty item. For example, "a, b," split at "," gives "a", "b", "" with count 2.
        rest = trim(rest.substr(p + delim.size()));
        ++count;
    }
}

void SplitFields(const std::string &s, int &count, const std::string &delim,
                 std::vector<std::string> &items, int capacity)
{
    count = 0;
    items.clear();
    std::string rest = s;
    // The loop stops once rest is empty, so a trailing delimiter adds nothing. "a,,b," split at
    // "," gives "a", "", "b" with count 3.
    while (!rest.empty() && count < capacity) {
        size_t p = findDelim(rest, delim);
        if (p == std::string::npos) {
            items.push_back(rest);
            rest.clear();
        } else {
            items.push_back(rest.substr(0, p));
            rest = rest.substr(p + delim.size());
        }
        ++count;
    }
}

void TextBetween(const std::string &open, const std::string &close, const std::string &s,
                 std::string &out)
{
    out.clear();
    size_t o = s.find(open);
    if (o == std::string::npos)
        return;
    // Both searches start from the beginning of s; close counts only when it lies wholly after the
    // end of open.
    size_t from = o + open.size();
    size_t c = s.find(close);
    // For "(3)", open "(" is found at 0, so from is 1; close ")" is found at 2, and out becomes
    // "3".
    if (c == std::string::npos || c < from)
        return;
    out = s.substr(from, c - from);
}

} // namespace korz
