/*
 * Reads comma-separated tables strictly and writes the escaped form that reads back to the same
 * values. The three loaders reset the table and pass the file's text to parse. Parse walks the
 * lines through eachLine with one lambda that takes the day line, then the header, then each row.
 * For each row it checks the field count, unescapes, checks each cell against its column and
 * records the key in a map to catch repeats. rows_ and lines_ grow together so refuse can name a
 * row's line, and fail builds every message, with kept_ switching it to the kept-table wording.
 */
#include "stores/CsvTable.h"

#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"
#include "stores/PercentEscape.h"

#include <algorithm>
#include <map>

namespace korzgw
{

namespace
{

// korzgw writes its tables whole, each line ended: a last line without its
// end was cut.
const char *const kCut = "is cut short: it has no line end";

size_t lastLine(const std::string &text)
{
    return size_t(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Splits at every comma with no quoting: "a,,b" gives three cells with the middle one empty, and
// an empty line gives one empty cell.
std::vector<std::string> splitLine(const std::string &line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

bool holdsOne(CsvCell cell, const std::string &s)
{
    switch (cell) {
    case CsvCell::Text:
        return true;
    case CsvCell::Digits:
        return allDigits(s);
    case CsvCell::Number: {
        const size_t point = s.find('.');
        // Digits before the first point and, if there is a point, digits after it: "1.2.3" fails
        // because "2.3" is not all digits.
        return allDigits(s.substr(0, point)) &&
               (point == std::string::npos || allDigits(s.substr(point + 1)));
    }
    case CsvCell::SignedNumber:
        // At most one leading minus is stripped before the Number check.
        return holdsOne(CsvCell::Number, s.compare(0, 1, "-") == 0 ? s.substr(1) : s);
    case CsvCell::Flag:
        return s == "Y" || s == "N";
    }
    // Reached only for a value outside the enum's listed members.
    return false;
}

bool holds(const CsvColumn &column, const std::string &s)
{
    switch (column.count) {
    case CsvCount::One:
        return holdsOne(column.cell, s);
    case CsvCount::OneOrBlank:
        return s.empty() || holdsOne(column.cell, s);
    case CsvCount::Words:
        break;
    }
    // Words: pieces are cut at each blank, and empty pieces from doubled or edge blanks are
    // skipped, so "1  2" checks "1" and "2" and an empty cell passes.
    size_t at = 0;
    while (at < s.size()) {
        const size_t end = std::min(s.find(' ', at), s.size());
        if (end > at && !holdsOne(column.cell, s.substr(at, end - at)))
            return false;
        at = end + 1;
    }
    return true;
}

// Wording for refusals: Number with OneOrBlank gives "a number or blank"; Digits with Words gives
// "whole numbers separated by blanks".
std::string what(const CsvColumn &column)
{
    const bool words = column.count == CsvCount::Words;
    std::string kind;
    switch (column.cell) {
    case CsvCell::Text:
        kind = "text";
        break;
    case CsvCell::Digits:
        kind = words ? "whole numbers" : "a whole number";
        break;
    case CsvCell::Number:
        kind = words ? "numbers" : "a number";
        break;
    case CsvCell::SignedNumber:
        kind = words ? "numbers, each with or without a minus sign"
                     : "a number with or without a minus sign";
        break;
    case CsvCell::Flag:
        kind = words ? "Y or N words" : "Y or N";
        break;
    }
    return kind + (words                                  ? " separated by blanks"
                   : column.count == CsvCount::OneOrBlank ? " or blank"
                                                          : "");
}

} // namespace

std::string CsvTable::escape(const std::string &value)
{
    // The set of escaped bytes is built once, on the first call.
    static const EscapedBytes kCell = escapedBytesWhere(
        [](unsigned char b) { return b == '%' || b == ',' || b == '#' || b < 0x20 || b == 0x7F; });
    return percentEscaped(value, kCell);
}

bool CsvTable::unescape(const std::string &cell, std::string &value)
{
    value.clear();
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '%') {
            value += cell[i];
            continue;
        }
        char byte = 0;
        // A "%" needs two more bytes: "5%" and "%4" at the end of a cell are refused.
        if (i + 2 >= cell.size() || !percentByte(cell[i + 1], cell[i + 2], byte))
            return false;
        value += byte;
        // Skips the two hex digits just taken.
        i += 2;
    }
    return true;
}

std::string CsvTable::row(const CsvForm &form, const std::vector<std::string> &values)
{
    std::string line;
    for (size_t i = 0; i < values.size(); ++i)
        line += (i ? "," : "") + (form.escaped ? escape(values[i]) : values[i]);
    return line + "\n";
}

std::string CsvTable::text(const CsvForm &form, const std::string &comment,
                           const std::vector<std::vector<std::string>> &rows,
                           const std::string &day)
{
    std::string t = form.dayFirst ? day + "\n" : std::string();
    t += "# " + comment + "\n" + header(form) + "\n";
    for (const std::vector<std::string> &r : rows)
        t += row(form, r);
    return t;
}

bool CsvTable::load(const std::string &path, const CsvForm &form, std::string &error)
{
    *this = CsvTable();
    std::string text;
    return readFileBytes(path, text, error) && parse(path, text, form, error);
}

bool CsvTable::loadIfThere(const std::string &path, const CsvForm &form, bool &there,
                           std::string &error)
{
    *this = CsvTable();
    std::string text;
    // A missing file leaves an empty table with no header, and parse is never run.
    return readFileIfThere(path, text, there, error) && (!there || parse(path, text, form, error));
}

bool CsvTable::loadKeptOrSample(const std::string &kept, const std::string &sample,
                                const CsvForm &form, std::string &error)
{
    *this = CsvTable();
    std::string text, from;
    if (!readKeptOrSample(kept, sample, text, from, error))
        return false;
    // Neither file exists: true, with an empty table and from() empty.
    if (from.empty())
        return true;
    // Set before parse so that fail gives the kept-table wording with what to do.
    kept_ = from == kept;
    return parse(from, text, form, error);
}

bool CsvTable::parse(const std::string &path, const std::string &text, const CsvForm &form,
                     std::string &error)
{
    from_ = path;
    day_.clear();
    header_.clear();
    rows_.clear();
    lines_.clear();
    if (text.empty())
        return fail(0, "it is empty", error);
    if (text.back() != '\n')
        return fail(lastLine(text), kCut, error);
    // Zero until the header is taken; line numbers start at 1.
    size_t headerLine = 0;
    // Each key's line.
    std::map<std::vector<std::string>, size_t> keys;
    const auto take = [&](size_t n, const std::string &line) {
        if (form.dayFirst && n == 1) {
            if (!allDigits(line) || line.size() != 8)
                return fail(n, "is not the table's day (yyyymmdd)", error);
            day_ = line;
            return true;
        }
        if (line.empty())
            return fail(n, "is blank", error);
        std::vector<std::string> cells = splitLine(line);
        if (!headerLine) {
            header_ = cells;
            headerLine = n;
            for (const CsvColumn &c : form.columns)
                if (!c.optional && column(c.name) < 0)
                    return fail(
                        n, "is not the table's header: it names no column " + std::string(c.name),
                        error);
            // column() returns the first match, so a name repeated at index i gives an earlier
            // index and is refused as named twice.
            for (size_t i = 0; i < header_.size(); ++i)
                if (header_[i].empty() || column(header_[i]) != int(i))
                    return fail(n,
                                std::string("is not the table's header: it names a column ") +
                                    (header_[i].empty() ? "without a name" : "twice"),
                                error);
            return true;
        }
        // The count is checked against the file's header, not the form, so a table may carry extra
        // columns.
        if (cells.size() != header_.size())
            return fail(n,
                        "has " + std::to_string(cells.size()) + " fields where the header (line " +
                            std::to_string(headerLine) + ") names " +
                            std::to_string(header_.size()),
                        error);
        // Cells are unescaped first so the checks below see the values.
        if (form.escaped)
            for (std::string &cell : cells) {
                std::string value;
                if (!unescape(cell, value))
                    return fail(n,
                                "holds \"" + cell +
                                    "\", which is not a cell as korzgw writes it (\"%\" before "
                                    "two hex digits only)",
                                error);
                cell = value;
            }
        for (const CsvColumn &c : form.columns) {
            const int i = column(c.name);
            // An optional column missing from the header (i < 0) is not checked.
            if (i >= 0 && !holds(c, cells[size_t(i)]))
                return fail(n,
                            "holds " + std::string(c.name) + " \"" + cells[size_t(i)] +
                                "\", which is not " + what(c),
                            error);
        }
        std::vector<std::string> key;
        std::string named;
        for (const CsvColumn &c : form.columns)
            if (c.key) {
                const int i = column(c.name);
                // A missing optional key column counts as blank; named joins the parts with blanks
                // for the message, e.g. "A 1".
                key.push_back(i < 0 ? std::string() : cells[size_t(i)]);
                named += (named.empty() ? "" : " ") + key.back();
            }
        if (!key.empty()) {
            // emplace fails on a key already present, and first.first->second gives that key's
            // earlier line.
            const auto first = keys.emplace(key, n);
            if (!first.second)
                return fail(n,
                            "repeats the key \"" + named + "\" of line " +
                                std::to_string(first.first->second),
                            error);
        }
        // rows_ and lines_ stay the same length, which refuse relies on.
        rows_.push_back(std::move(cells));
        lines_.push_back(n);
        return true;
    };
    // A cut text was refused above, as a kept table's fault is told.
    if (!eachLine(path, text, form.dayFirst, take, error))
        return false;
    if (!headerLine)
        return fail(0, "it has no header line", error);
    if (form.needsRows && rows_.empty())
        return fail(0, "it has no row after its header", error);
    return true;
}

bool CsvTable::endsWhole(const std::string &path, const std::string &text, std::string &error)
{
    // Empty text passes here; parse refuses it before calling this.
    if (text.empty() || text.back() == '\n')
        return true;
    error = path + " line " + std::to_string(lastLine(text)) + " " + kCut;
    return false;
}

bool CsvTable::eachLine(const std::string &path, const std::string &text, bool firstAsItIs,
                        const LineTaker &take, std::string &error)
{
    if (!endsWhole(path, text, error))
        return false;
    size_t n = 0;
    // endsWhole guarantees a final "\n", so find never returns npos inside the loop.
    for (size_t at = 0; at < text.size();) {
        ++n;
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Strips one CR so that CR LF tables read the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comment lines are skipped but still counted in n, so line numbers match the file.
        if (!(firstAsItIs && n == 1) && !line.empty() && line[0] == '#')
            continue;
        if (!take(n, line))
            return false;
    }
    return true;
}

std::string CsvTable::header(const CsvForm &form)
{
    std::string line;
    for (const CsvColumn &c : form.columns)
        line += (line.empty() ? "" : ",") + std::string(c.name);
    return line;
}

bool CsvTable::refuse(size_t row, const std::string &why, std::string &error) const
{
    return fail(row < lines_.size() ? lines_[row] : 0, ": " + why, error);
}

bool CsvTable::fail(size_t line, const std::string &why, std::string &error) const
{
    // A line's own fault follows its number ("line 3 is blank"), a reader's
    // after a colon.
    const std::string said =
        line ? "line " + std::to_string(line) + (why.compare(0, 2, ": ") == 0 ? "" : " ") + why
             : why.substr(why.compare(0, 2, ": ") == 0 ? 2 : 0);
    if (!kept_) {
        error = from_ + (line ? " " : ": ") + said;
        return false;
    }
    error = "the kept table " + from_ + " cannot be read (" + said +
            "); nothing was changed. Look for what made it so; to start all the same, remove " +
            from_ +
            " on purpose: korzgw then takes the data folder's sample in its place, as at its "
            "first start, and what the table kept is lost";
    return false;
}

int CsvTable::column(const std::string &name) const
{
    // The first match wins; -1 when the header lacks the name.
    for (size_t i = 0; i < header_.size(); ++i) {
        if (header_[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CsvTable::cell(size_t row, const std::string &name) const
{
    int c = column(name);
    // Empty for a missing column or an out-of-range row, so a missing optional column reads as
    // blank cells.
    if (c < 0 || row >= rows_.size() || static_cast<size_t>(c) >= rows_[row].size())
        return std::string();
    return rows_[row][static_cast<size_t>(c)];
}

} // namespace korzgw
