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

// A key ranked as a number, as read from its text.
struct NumberKey {
    bool hash = false;   // holds a "#"
    bool number = false; // else: a number, whose value follows
    double value = 0;
};

NumberKey readNumberKey(const std::string &text)
{
    NumberKey key;
    key.hash = text.find('#') != std::string::npos;
    key.number = !key.hash && toNumber(text, key.value);
    return key;
}

// A row's keys ranked as numbers, read once for a whole sort.
using RowNumberKeys = std::array<NumberKey, 3>;

// <0: A before B, >0: A after B, 0: equal.
int compareNumbers(const NumberKey &a, const NumberKey &b, bool descending)
{
    // Two "#" values are equal: ordering each after the other would make the
    // comparison contradict itself.
    if (a.hash && b.hash)
        return 0;
    if (a.hash)
        return descending ? -1 : 1;
    if (b.hash)
        return descending ? 1 : -1;
    if (!a.number || !b.number || a.value == b.value)
        return 0;
    const int c = a.value < b.value ? -1 : 1;
    return descending ? -c : c;
}

const std::string &text(const TextRowKeys &row, size_t k)
{
    static const std::string empty;
    return row[k] ? *row[k] : empty;
}

// The number keys given are those of a and b as read before; without them
// they are read here.
int compareRows(const TextRowKeys &a, const TextRowKeys &b, const TextRowSortKeys &keys,
                const RowNumberKeys *numbersA = nullptr, const RowNumberKeys *numbersB = nullptr)
{
    for (size_t k = 0; k < 3; ++k) {
        const std::string &x = text(a, k);
        const std::string &y = text(b, k);
        // Equal texts leave it to the next key; the last key decides.
        if (k < 2 && x == y)
            continue;
        if (keys.type[k] != 1) {
            const int c = compareNoCase(x, y);
            return keys.descending[k] ? -c : c;
        }
        return compareNumbers(numbersA ? (*numbersA)[k] : readNumberKey(x),
                              numbersB ? (*numbersB)[k] : readNumberKey(y), keys.descending[k]);
    }
    return 0;
}
} // namespace

int CompareTextRowKeys(const TextRowKeys &a, const TextRowKeys &b, const TextRowSortKeys &keys)
{
    return compareRows(a, b, keys);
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
std::vector<size_t> SortTextRowOrder(const std::vector<TextRowKeys> &rows,
                                     const TextRowSortKeys &keys)
{
    const size_t n = rows.size();
    // A key ranked as a number is read from its text once a row, not at each
    // of the sort's n log n comparisons.
    std::vector<RowNumberKeys> numbers(n);
    for (size_t k = 0; k < 3; ++k)
        if (keys.type[k] == 1)
            for (size_t r = 0; r < n; ++r)
                numbers[r][k] = readNumberKey(text(rows[r], k));
    const auto before = [&](size_t a, size_t b) {
        return compareRows(rows[a], rows[b], keys, &numbers[a], &numbers[b]) < 0;
    };
    std::vector<size_t> order(n), buffer(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t out = lo;
            while (i < mid && j < hi)
                buffer[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                buffer[out++] = order[i++];
            while (j < hi)
                buffer[out++] = order[j++];
        }
        order.swap(buffer);
    }
    return order;
}

void SortTextRows(std::vector<std::vector<std::string>> &rows, const TextRowSortKeys &keys)
{
    std::vector<TextRowKeys> keyed(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < 3; ++k)
            keyed[r][k] = k < rows[r].size() ? &rows[r][k] : nullptr;
    const std::vector<size_t> order = SortTextRowOrder(keyed, keys);
    std::vector<std::vector<std::string>> sorted(rows.size());
    for (size_t r = 0; r < order.size(); ++r)
        sorted[r] = std::move(rows[order[r]]);
    rows.swap(sorted);
}

} // namespace korz
