#include "platform/TextRowSort.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace korz
{

namespace
{
// Directions and key types of the last sort keys read.
TextRowSortKeys lastKeys;

// The byte comparison of the class library's CompareText: ASCII letters
// without regard to case.
int compareNoCase(const std::string &a, const std::string &b)
{
    auto fold = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = fold(a[i]);
        const int cb = fold(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool toNumber(const std::string &text, double &value)
{
    const QByteArray bytes = QByteArray::fromStdString(text).trimmed();
    if (bytes.isEmpty())
        return false;
    // Only plain decimal numbers: no "inf", "nan" or hexadecimal forms.
    const int first = (bytes[0] == '+' || bytes[0] == '-') ? 1 : 0;
    if (first >= bytes.size() ||
        !(std::isdigit(static_cast<unsigned char>(bytes[first])) || bytes[first] == '.'))
        return false;
    bool ok = false;
    value = bytes.toDouble(&ok);
    return ok;
}

// <0: A before B, >0: A after B, 0: equal.
int compareKey(const std::string &a, const std::string &b, bool descending, int type)
{
    if (type != 1) {
        const int c = compareNoCase(a, b);
        return descending ? -c : c;
    }
    const bool hashA = a.find('#') != std::string::npos;
    const bool hashB = b.find('#') != std::string::npos;
    // Two "#" values are equal: ordering each after the other would make the
    // comparison contradict itself.
    if (hashA && hashB)
        return 0;
    if (hashA)
        return descending ? -1 : 1;
    if (hashB)
        return descending ? 1 : -1;
    double x = 0;
    double y = 0;
    if (!toNumber(a, x) || !toNumber(b, y))
        return 0;
    if (x == y)
        return 0;
    const int c = x < y ? -1 : 1;
    return descending ? -c : c;
}

using Row = std::vector<std::string>;

const std::string &at(const Row &row, int i)
{
    static const std::string empty;
    return i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : empty;
}

int compareRows(const Row &a, const Row &b, const TextRowSortKeys &keys, size_t first = 0)
{
    for (size_t k = 0; k < 2; ++k)
        if (at(a, int(first + k)) != at(b, int(first + k)))
            return compareKey(at(a, int(first + k)), at(b, int(first + k)), keys.descending[k],
                              keys.type[k]);
    return compareKey(at(a, int(first + 2)), at(b, int(first + 2)), keys.descending[2],
                      keys.type[2]);
}
} // namespace

int CompareTextRows(const std::vector<std::string> &a, const std::vector<std::string> &b,
                    const TextRowSortKeys &keys, size_t first)
{
    return compareRows(a, b, keys, first);
}

int TextRowSortColumn(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'k')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'K')
        return ch - 'A' + 10;
    return -1;
}

TextRowSortKeys ReadTextRowSortKeys(const std::string &rest)
{
    for (size_t k = 0; k < 3; ++k) {
        const char d = k < rest.size() ? rest[k] : '\0';
        if (d == '0' || !std::isdigit(static_cast<unsigned char>(d)) || d == '1')
            lastKeys.descending[k] = d != '0';
        const char t = k + 3 < rest.size() ? rest[k + 3] : '\0';
        if (t == '1')
            lastKeys.type[k] = 1;
        else if (t == '0' || !std::isdigit(static_cast<unsigned char>(t)))
            lastKeys.type[k] = 0;
    }
    return lastKeys;
}

// A merge sort whose loops are bounded by the counts alone, so that a
// comparison that is not a consistent order cannot make it misbehave.
void SortTextRows(std::vector<std::vector<std::string>> &rows, const TextRowSortKeys &keys)
{
    const size_t n = rows.size();
    std::vector<Row> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t out = lo;
            while (i < mid && j < hi)
                buffer[out++] =
                    std::move(compareRows(rows[j], rows[i], keys) < 0 ? rows[j++] : rows[i++]);
            while (i < mid)
                buffer[out++] = std::move(rows[i++]);
            while (j < hi)
                buffer[out++] = std::move(rows[j++]);
        }
        rows.swap(buffer);
    }
}

} // namespace korz
