#include "components/nugrid/SortKey.h"

#include "components/nugrid/TFrmSort.h"
#include "components/nugrid/TFrmSortModel.h"
#include "components/nugrid/TNuGrid.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cctype>

namespace korz
{

namespace
{
// Directions and key types of the last specification read or built: a digit
// other than "0" or "1" in a specification keeps the previous setting.
std::array<bool, 3> lastDescending{false, false, false};
std::array<int, 3> lastKeyType{0, 0, 0};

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

struct Key {
    bool descending;
    int type;
};

// <0: A before B, >0: A after B, 0: equal.
int compareKey(const std::string &a, const std::string &b, const Key &key)
{
    if (key.type != 1) {
        const int c = compareNoCase(a, b);
        return key.descending ? -c : c;
    }
    const bool hashA = a.find('#') != std::string::npos;
    const bool hashB = b.find('#') != std::string::npos;
    // Two "#" values are equal: ordering each after the other would make the
    // comparison contradict itself.
    if (hashA && hashB)
        return 0;
    if (hashA)
        return key.descending ? -1 : 1;
    if (hashB)
        return key.descending ? 1 : -1;
    double x = 0;
    double y = 0;
    if (!toNumber(a, x) || !toNumber(b, y))
        return 0;
    if (x == y)
        return 0;
    const int c = x < y ? -1 : 1;
    return key.descending ? -c : c;
}

using Row = std::vector<std::string>;

const std::string &at(const Row &row, int i)
{
    static const std::string empty;
    return i < static_cast<int>(row.size()) ? row[static_cast<size_t>(i)] : empty;
}

int compareRows(const Row &a, const Row &b, const std::array<Key, 3> &keys)
{
    for (int k = 0; k < 2; ++k)
        if (at(a, k) != at(b, k))
            return compareKey(at(a, k), at(b, k), keys[static_cast<size_t>(k)]);
    return compareKey(at(a, 2), at(b, 2), keys[2]);
}

// A merge sort whose loops are bounded by the counts alone, so that a
// comparison that is not a consistent order cannot make it misbehave.
void mergeSort(std::vector<Row> &rows, const std::array<Key, 3> &keys)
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
} // namespace

int SortColumnOfChar(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'k')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'K')
        return ch - 'A' + 10;
    return -1;
}

char SortCharOfColumn(int column)
{
    if (column >= 0 && column <= 9)
        return static_cast<char>('0' + column);
    if (column >= 10 && column <= 20)
        return static_cast<char>('a' + column - 10);
    return 0;
}

bool ApplySortSpec(TNuGrid &grid, const std::string &spec)
{
    const int n = grid.ColCount() - 1;
    const size_t comma = spec.find(',');
    const std::string order = spec.substr(0, comma);
    const std::string rest = comma == std::string::npos ? std::string() : spec.substr(comma + 1);

    // Everything is checked before the first cell is written.
    std::vector<int> cols;
    for (int i = 0; i < n; ++i) {
        if (i >= static_cast<int>(order.size()))
            return false;
        const int c = SortColumnOfChar(order[static_cast<size_t>(i)]);
        if (c < 0 || c >= grid.Columns().Count())
            return false;
        cols.push_back(c);
    }
    std::array<Key, 3> keys;
    for (size_t k = 0; k < 3; ++k) {
        const char d = k < rest.size() ? rest[k] : '\0';
        if (d == '0' || !std::isdigit(static_cast<unsigned char>(d)) || d == '1')
            lastDescending[k] = d != '0';
        const char t = k + 3 < rest.size() ? rest[k + 3] : '\0';
        if (t == '1')
            lastKeyType[k] = 1;
        else if (t == '0' || !std::isdigit(static_cast<unsigned char>(t)))
            lastKeyType[k] = 0;
        keys[k] = {lastDescending[k], lastKeyType[k]};
    }
    if (n <= 0)
        return true;

    std::vector<QString> captions;
    std::vector<TAlignment> alignments;
    for (int c : cols) {
        const TColumn &column = grid.Columns().Items(c);
        captions.push_back(column.Title().Caption());
        alignments.push_back(column.Alignment());
    }
    std::vector<Row> rows;
    for (int r = 1; r < grid.RowCount(); ++r) {
        Row row;
        for (int c : cols)
            row.push_back(grid.Cells(c, r));
        rows.push_back(std::move(row));
    }
    mergeSort(rows, keys);

    grid.BeginLayout();
    grid.BeginCellUpdate();
    for (int i = 0; i < n; ++i) {
        TColumn &column = grid.Columns().Items(i + 1);
        column.Title().SetCaption(captions[static_cast<size_t>(i)]);
        column.SetAlignment(alignments[static_cast<size_t>(i)]);
    }
    for (size_t k = 0; k < rows.size(); ++k)
        for (int i = 0; i < n; ++i)
            grid.SetCells(i + 1, static_cast<int>(k) + 1, rows[k][static_cast<size_t>(i)]);
    grid.EndCellUpdate();
    grid.EndLayout();
    return true;
}

void ShowSortDialog(TNuGrid &grid, std::string &spec, const TSortKeyList &firstKeys,
                    const TSortKeyList &secondKeys, const TSortKeyList &thirdKeys)
{
    TFrmSortModel model(grid, firstKeys, secondKeys, thirdKeys);
    TFrmSort dialog(model);
    dialog.ShowModal();
    if (dialog.ModalResult() == mrOk && model.Confirmed())
        spec = model.Spec();
}

} // namespace korz
