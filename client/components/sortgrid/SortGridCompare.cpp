/*
 * Compares the text of grid cells for sorting. CompareSortTexts picks the comparison by sort
 * style. Numbers, date-times and times are parsed to doubles (dates as days from 1899-12-30, times
 * as fractions of a day), and a byte comparison is used when either side does not parse. The
 * extended numeric style compares only the parts where two texts differ. DetectSortStyleOf tries
 * the same parsers on every text, and StableSortIndexes gives the row order for any such
 * comparison without moving rows.
 */
#include "components/sortgrid/SortGridCompare.h"

#include "platform/Big5Text.h"
#include "platform/CLocaleNumber.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace korz
{

namespace
{

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

std::string trimmed(const std::string &text)
{
    // Only spaces and tabs are trimmed; all-blank text becomes empty.
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

// Lower-cases A to Z where they are characters of their own: the second byte
// of a Big5 character is left as it is.
std::string lowerAscii(const std::string &text)
{
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // A lead byte in the last position has no second byte and is treated as a byte of its own.
        if (isBig5LeadByte(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads digits at pos; false when there are none or too many.
bool readNumber(const std::string &s, size_t &pos, int &value, size_t maxDigits)
{
    size_t start = pos;
    long v = 0;
    // Stops after maxDigits; a further digit then fails, so "123" with a limit of 2 is rejected
    // rather than read as 12.
    while (pos < s.size() && isDigit(s[pos]) && pos - start < maxDigits)
        v = v * 10 + (s[pos++] - '0');
    if (pos == start || (pos < s.size() && isDigit(s[pos])))
        return false;
    value = static_cast<int>(v);
    return true;
}

bool parseTimeAt(const std::string &s, size_t &pos, double &value)
{
    int h = 0, n = 0, sec = 0;
    // Hours and minutes are required and seconds optional: "9:05" gives (9 * 3600 + 5 * 60) /
    // 86400 = 32700 / 86400, and "12:00" gives 0.5.
    if (!readNumber(s, pos, h, 2) || pos >= s.size() || s[pos] != ':')
        return false;
    ++pos;
    if (!readNumber(s, pos, n, 2))
        return false;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!readNumber(s, pos, sec, 2))
            return false;
    }
    // Ranges are checked after reading, so "24:00" and "10:60" fail.
    if (h > 23 || n > 59 || sec > 59)
        return false;
    value = (h * 3600.0 + n * 60.0 + sec) / 86400.0;
    return true;
}

long daysFromCivil(int y, int m, int d)
{
    // Counts days so that consecutive dates differ by one. The year is taken to start in March so
    // a leap day falls at its end, and the 400-year era split keeps the division right for
    // negative years.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool parseDateAt(const std::string &s, size_t &pos, double &value)
{
    int y = 0, m = 0, d = 0;
    // Up to four year digits, then '/' or '-', and the same separator again before the day:
    // "2024-03-05" and "2024/3/5" pass, "2024-03/05" fails.
    if (!readNumber(s, pos, y, 4) || pos >= s.size() || (s[pos] != '/' && s[pos] != '-'))
        return false;
    char sep = s[pos++];
    if (!readNumber(s, pos, m, 2) || pos >= s.size() || s[pos] != sep)
        return false;
    ++pos;
    if (!readNumber(s, pos, d, 2))
        return false;
    // The table lets February have 29 days; the leap rule then rejects 1900-02-29 (divisible by
    // 100, not by 400) and accepts 2000-02-29.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1])
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap)
        return false;
    // 1899-12-30 is day 0, so 1900-01-01 gives 2.
    value = double(daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30));
    return true;
}

bool toWholeNumber(const std::string &text, long &value)
{
    std::string t = trimmed(text);
    size_t i = 0;
    // An optional sign followed only by digits, at most ten of them and within int range; a sign
    // alone or empty text fails.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    if (i == t.size())
        return false;
    for (size_t j = i; j < t.size(); ++j)
        if (!isDigit(t[j]))
            return false;
    if (t.size() - i > 10)
        return false;
    long v = std::strtol(t.c_str(), nullptr, 10);
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = v;
    return true;
}

template <typename T> int order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool SortTextToFloat(const std::string &text, double &value)
{
    // The form is checked first: optional sign, digits with an optional point and at least one
    // digit, an optional exponent that must have digits, and nothing after. "1.", ".5" and "-2e3"
    // pass; ".", "1e" and "1,5" fail.
    std::string t = trimmed(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exp;
        if (exp == 0)
            return false;
    }
    if (i != t.size())
        return false;
    // A leading '+' is skipped before parseCNumber gets the text.
    const size_t from = !t.empty() && t[0] == '+' ? 1 : 0;
    return parseCNumber(t.data() + from, t.data() + t.size(), value);
}

bool SortTextToDateTime(const std::string &text, double &value)
{
    std::string t = trimmed(text);
    size_t pos = 0;
    double day = 0, time = 0;
    // A date with an optional time after one or more spaces, or a time alone; a date alone is
    // whole days, so "2024-01-02 12:00" is half a day after "2024-01-02".
    if (parseDateAt(t, pos, day)) {
        if (pos < t.size()) {
            if (t[pos] != ' ')
                return false;
            while (pos < t.size() && t[pos] == ' ')
                ++pos;
            if (!parseTimeAt(t, pos, time))
                return false;
        }
    } else {
        // Reset, because a failed date read may have moved pos.
        pos = 0;
        if (!parseTimeAt(t, pos, time))
            return false;
    }
    if (pos != t.size())
        return false;
    value = day + time;
    return true;
}

bool SortTextToTime(const std::string &text, double &value)
{
    std::string t = trimmed(text);
    size_t pos = 0;
    return parseTimeAt(t, pos, value) && pos == t.size();
}

int CompareSortBytes(const std::string &a, const std::string &b)
{
    int c = a.compare(b); // char_traits<char> compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareNumericExtended(const std::string &a, const std::string &b)
{
    // An empty side is compared by bytes, so empty text sorts first.
    if (a.empty() || b.empty())
        return CompareSortBytes(a, b);
    const size_t n = std::min(a.size(), b.size());
    std::string t1, t2;
    // Positions up to the shorter length where both texts hold the same non-digit are skipped.
    // Other characters are collected pairwise, and at the last position both remaining tails are
    // added. "item9" against "item10" skips "item" and keeps "9" and "10".
    for (size_t p = 1; p <= n; ++p) {
        const char ca = a[p - 1], cb = b[p - 1];
        if (ca == cb && !isDigit(ca))
            continue;
        if (p < n) {
            t1 += ca;
            t2 += cb;
        } else {
            t1 += a.substr(p - 1);
            t2 += b.substr(p - 1);
        }
    }
    const std::string u1 = t1, u2 = t2;
    const size_t m = std::min(u1.size(), u2.size());
    // Counting from the end of the collected copies, each position where both hold the same
    // non-digit drops one character from the end of each.
    for (size_t i = 0; i < m; ++i) {
        const char c1 = u1[u1.size() - 1 - i], c2 = u2[u2.size() - 1 - i];
        if (c1 == c2 && !isDigit(c1) && !t1.empty() && !t2.empty()) {
            t1.pop_back();
            t2.pop_back();
        }
    }
    if (t1 == t2)
        return 0;
    long n1 = 0, n2 = 0;
    // When both remaining parts are whole numbers they are compared as numbers, so "9" sorts
    // before "10" and "item9" before "item10".
    if (toWholeNumber(t1, n1) && toWholeNumber(t2, n2))
        return n1 < n2 ? -1 : 1;
    return CompareSortBytes(t1, t2);
}

int CompareSortTexts(const std::string &a, const std::string &b, TSortStyle style,
                     bool caseSensitive, const TSortCompare &custom)
{
    // Ignoring case lowers only ASCII letters, before any style applies.
    const std::string x = caseSensitive ? a : lowerAscii(a);
    const std::string y = caseSensitive ? b : lowerAscii(b);
    double u = 0, v = 0;
    switch (style) {
    case ssNumeric:
        // The numeric, date-time and time styles fall back to bytes unless both sides parse.
        if (SortTextToFloat(x, u) && SortTextToFloat(y, v))
            return order(u, v);
        break;
    case ssNumericExtended:
        return CompareNumericExtended(x, y);
    case ssDateTime:
        if (SortTextToDateTime(x, u) && SortTextToDateTime(y, v))
            return order(u, v);
        break;
    case ssTime:
        if (SortTextToTime(x, u) && SortTextToTime(y, v))
            return order(u, v);
        break;
    case ssCustom:
        // The custom result is reduced to -1, 0 or 1; without a function the bytes are compared.
        if (custom) {
            int c = custom(x, y);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        break;
    case ssAutomatic:
    case ssNormal:
        break;
    }
    return CompareSortBytes(x, y);
}

TSortStyle DetectSortStyleOf(const std::vector<std::string> &texts)
{
    // Each flag stays set only while every text parses; the loop stops once all three fail. An
    // empty list yields ssNumeric. Numbers win over date-times, and date-times over times.
    bool number = true, dateTime = true, time = true;
    double v = 0;
    for (const std::string &t : texts) {
        if (number && !SortTextToFloat(t, v))
            number = false;
        if (dateTime && !SortTextToDateTime(t, v))
            dateTime = false;
        if (time && !SortTextToTime(t, v))
            time = false;
        if (!number && !dateTime && !time)
            break;
    }
    if (number)
        return ssNumeric;
    if (dateTime)
        return ssDateTime;
    if (time)
        return ssTime;
    return ssNormal;
}

std::vector<int> StableSortIndexes(int n, const std::function<int(int a, int b)> &compare)
{
    std::vector<int> items;
    for (int i = 0; i < n; ++i)
        items.push_back(i);
    std::vector<int> buffer(items.size());
    // Bottom-up merge sort of the indexes 0..n-1 in runs of width 1, 2, 4, and so on; each pass
    // writes every position of buffer, which then becomes the current order.
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, items.size());
            const size_t hi = std::min(lo + 2 * width, items.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
    // n of 0 or less gives an empty order, and n of 1 gives [0] without calling compare.
    return items;
}

} // namespace korz
