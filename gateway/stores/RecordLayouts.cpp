/*
 * Reads two separate descriptions of the records. The ini profile (parse) becomes RecordLayouts of
 * tagged columns keyed by message name. The csv tables (loadFields, parseFields, parseLines)
 * become FieldLayouts for the header, the records, the group items and the file lines, and
 * tags.csv (parseSecretTags) becomes the set of password tags. Record rows are counted from the
 * system identifier and moved to host-record positions by fromHostRecord; item and file-line rows
 * keep their offsets as written. parseFields, parseLines and parseSecretTags build into locals and
 * replace their members only after every row is read.
 */
#include "stores/RecordLayouts.h"

#include "stores/CsvTable.h"
#include "stores/GatewayIo.h"
#include "stores/IniText.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

namespace korzgw
{

namespace
{

// Splits on any one of the delimiter characters and drops empty pieces, so cobOffset "0-3,4-7"
// with " ,-" gives {"0","3","4","7"}, and "1,,2" gives {"1","2"}.
std::vector<std::string> tokens(const std::string &s, const std::string &delims)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (delims.find(c) != std::string::npos) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

bool parseNumber(const std::string &s, long &value)
{
    // Accepts only unsigned decimal digits. The limit of 9 keeps any value at or below 999999999,
    // which fits a 32-bit long and the int casts of the callers; signs, blanks and "" are refused.
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    value = std::atol(s.c_str());
    return true;
}

// The lines of the files korzgw writes: no records.
const char *const kFileLines = "filelines.csv";

// The header field in front of the host record, from which the layouts
// count their offsets: the system identifier of the message channel.
const char *const kSystemId = "SystemID";

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    // A string of only blanks, tabs and CRs trims to empty.
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Splits at every comma, with no quoting, and trims each cell. "a,,b" gives three cells with an
// empty middle one, and a line with no comma gives one cell.
std::vector<std::string> csvCells(const std::string &line)
{
    std::vector<std::string> cells;
    size_t at = 0;
    for (;;) {
        const size_t comma = line.find(',', at);
        cells.push_back(trimmed(line.substr(at, comma - at)));
        if (comma == std::string::npos)
            return cells;
        at = comma + 1;
    }
}

struct FieldRow {
    std::string where; // file and line
    std::string msgName;
    NamedField field; // its offsets as the table gives them
};

// The rows of one table; false with the file, line and reason of a bad one.
bool tableRows(const std::string &file, const std::string &text, std::vector<FieldRow> &rows,
               std::vector<std::string> &bare, std::string &error)
{
    return CsvTable::eachLine(
        file, text, false,
        [&](size_t n, const std::string &raw) {
            // A comment may come after blanks.
            const std::string line = trimmed(raw);
            // Blank lines and lines starting with '#' are skipped, even when the '#' comes after
            // leading blanks.
            if (line.empty() || line[0] == '#')
                return true;
            const std::vector<std::string> cells = csvCells(line);
            const std::string where = file + ":" + std::to_string(n) + ": ";
            // A name alone on its line goes to bare: parseFields gives it a record with the header
            // only, while parseLines and items.csv refuse it.
            if (cells.size() == 1 && !cells[0].empty()) {
                bare.push_back(cells[0]);
                return true;
            }
            long tag = 0, first = 0, last = 0;
            // Offsets are inclusive: first 10 and last 19 give at 10 and width 10. Because last
            // must not be below first, every field is at least one byte wide.
            if (cells.size() != 5 || cells[0].empty() || cells[1].empty() ||
                !parseNumber(cells[2], tag) || !parseNumber(cells[3], first) ||
                !parseNumber(cells[4], last) || last < first) {
                error = where + "expected msgName,field,tag,first,last";
                return false;
            }
            FieldRow row;
            row.where = where;
            row.msgName = cells[0];
            row.field.tag = static_cast<int>(tag);
            row.field.spot.name = cells[1];
            row.field.spot.at = size_t(first);
            row.field.spot.width = size_t(last - first + 1);
            rows.push_back(row);
            return true;
        },
        error);
}

// The records' rows in host-record positions: counted from the end of the
// system identifier, which lies before the host record; false when a field
// begins before it.
bool fromHostRecord(std::vector<FieldRow> &rows, std::string &error)
{
    size_t start = 0;
    bool found = false;
    // If the header has several SystemID rows, the last one sets start. For SystemID at 0 with
    // width 4, start is 4, and a field written at 4 moves to 0.
    for (const FieldRow &row : rows)
        if (row.msgName == "*" && row.field.spot.name == kSystemId) {
            start = row.field.spot.end();
            found = true;
        }
    if (!found) {
        error = std::string("the header has no ") + kSystemId;
        return false;
    }
    std::vector<FieldRow> host;
    // Each row is copied so that rows changes only when the whole pass succeeds. The SystemID row
    // itself is dropped, so the header layout never holds it.
    for (FieldRow row : rows) {
        if (row.msgName == "*" && row.field.spot.name == kSystemId)
            continue;
        // Header rows are checked too: any field that begins inside the system identifier is
        // refused.
        if (row.field.spot.at < start) {
            error = row.where + row.field.spot.name + " lies before the host record";
            return false;
        }
        row.field.spot.at -= start;
        host.push_back(row);
    }
    rows = host;
    return true;
}

// Adds a field to a layout; false when the name stands there already.
bool addField(FieldLayout &layout, const NamedField &f, const std::string &msgName,
              std::string &error)
{
    // Names must be unique within one layout. Because every record starts as a copy of the header,
    // a record cannot reuse a header field's name. length grows to the largest end, so gaps
    // between fields are allowed.
    if (layout.find(f.spot.name)) {
        error = msgName + " names " + f.spot.name + " twice";
        return false;
    }
    layout.fields.push_back(f);
    layout.length = std::max(layout.length, f.spot.end());
    return true;
}

void sortByPosition(FieldLayout &layout)
{
    // A stable sort keeps fields that share a position in their table order.
    std::stable_sort(
        layout.fields.begin(), layout.fields.end(),
        [](const NamedField &a, const NamedField &b) { return a.spot.at < b.spot.at; });
}

} // namespace

const NamedField *FieldLayout::find(const std::string &name) const
{
    for (const NamedField &f : fields)
        if (f.spot.name == name)
            return &f;
    return nullptr;
}

std::string RecordLayouts::msgName(const std::string &funCode)
{
    // Chooses the class by the first two characters: "0201" gives "L01" and "1105" gives "FI05".
    // Only the length is checked, not the digits.
    static const char *const classes[][2] = {
        {"01", "F"},  {"02", "L"},  {"04", "Y"},  {"05", "C"},  {"10", "FQ"}, {"11", "FI"},
        {"12", "FT"}, {"20", "IQ"}, {"21", "II"}, {"22", "IT"}, {"30", "WQ"}, {"31", "WI"},
        {"32", "WT"}, {"40", "OQ"}, {"41", "OI"}, {"42", "OT"}};
    if (funCode.size() != 4)
        return std::string();
    for (const auto &c : classes) {
        if (funCode.compare(0, 2, c[0]) == 0)
            return std::string(c[1]) + funCode.substr(2);
    }
    return std::string();
}

bool RecordLayouts::loadFields(const std::string &dir, std::string &error)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        error = "cannot open the record layouts' folder " + dir;
        return false;
    }
    // Takes every .csv file except the three special tables; size() > 4 leaves out a file named
    // just ".csv".
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0 &&
            name != "tags.csv" && name != "items.csv" && name != kFileLines)
            names.push_back(name);
    }
    ::closedir(d);
    // Sorting fixes the reading order whatever readdir returns. That order decides which SystemID
    // row wins and which row a duplicate error names.
    std::sort(names.begin(), names.end());
    // An emptied file of layouts is refused by its name, not by a record
    // that later misses its fields.
    const auto read = [&error](const std::string &path, std::string &text) {
        std::vector<FieldRow> rows;
        std::vector<std::string> bare;
        // Here each file is read only to check that it holds a row; parseFields reads the rows
        // again from the kept text.
        if (!readFileBytes(path, text, error) || !tableRows(path, text, rows, bare, error))
            return false;
        if (rows.empty() && bare.empty())
            error = path + ": it holds no record layout";
        return !rows.empty() || !bare.empty();
    };
    std::vector<NamedText> files;
    for (const std::string &name : names) {
        std::string text;
        if (!read(dir + "/" + name, text))
            return false;
        files.push_back({dir + "/" + name, text});
    }
    std::string items;
    // items.csv must exist and hold a row. It is checked before the check that any record file was
    // found.
    if (!read(dir + "/items.csv", items))
        return false;
    if (files.empty()) {
        error = dir + " holds no record layouts";
        return false;
    }
    std::string lines;
    // filelines.csv is read only after parseFields has succeeded and replaced the record tables.
    return parseFields(files, items, error) &&
           readFileBytes(dir + "/" + kFileLines, lines, error) && parseLines(lines, error);
}

bool RecordLayouts::parseLines(const std::string &text, std::string &error)
{
    std::vector<FieldRow> rows;
    std::vector<std::string> bare;
    if (!tableRows(kFileLines, text, rows, bare, error))
        return false;
    if (!bare.empty()) {
        error = std::string(kFileLines) + ": " + bare.front() + " has no fields";
        return false;
    }
    if (rows.empty()) {
        error = std::string(kFileLines) + ": it holds no file lines";
        return false;
    }
    // Rows are keyed by their code cell, so "515" and "515.item" become separate layouts, and
    // lineItem finds the second.
    std::map<std::string, FieldLayout> lines;
    for (const FieldRow &row : rows)
        if (!addField(lines[row.msgName], row.field, std::string(kFileLines) + ": " + row.msgName,
                      error))
            return false;
    for (auto &l : lines)
        sortByPosition(l.second);
    lines_ = lines;
    return true;
}

const FieldLayout *RecordLayouts::line(const std::string &fileCode) const
{
    auto it = lines_.find(fileCode);
    return it == lines_.end() ? nullptr : &it->second;
}

const FieldLayout *RecordLayouts::lineItem(const std::string &fileCode) const
{
    return line(fileCode + ".item");
}

bool RecordLayouts::parseFields(const std::vector<NamedText> &recordFiles, const std::string &items,
                                std::string &error)
{
    std::vector<FieldRow> rows, itemRows;
    std::vector<std::string> bare, noItems;
    for (const NamedText &file : recordFiles)
        if (!tableRows(file.first, file.second, rows, bare, error))
            return false;
    // Only record rows are moved to host-record positions; item rows keep their offsets inside one
    // item.
    if (!fromHostRecord(rows, error) || !tableRows("items.csv", items, itemRows, noItems, error))
        return false;
    if (!noItems.empty()) {
        error = "items.csv: " + noItems.front() + " has no item fields";
        return false;
    }
    FieldLayout header;
    std::map<std::string, FieldLayout> records, groupItems;
    for (const FieldRow &row : rows)
        if (row.msgName == "*" && !addField(header, row.field, "the header", error))
            return false;
    sortByPosition(header);
    // A bare name gets a copy of the header only. Every other record also starts as a header copy,
    // so its fields and length include the header's.
    for (const std::string &name : bare)
        records[name] = header;
    for (const FieldRow &row : rows) {
        if (row.msgName == "*")
            continue;
        if (!records.count(row.msgName))
            records[row.msgName] = header;
        if (!addField(records[row.msgName], row.field, row.msgName, error))
            return false;
    }
    for (auto &r : records)
        sortByPosition(r.second);
    for (const FieldRow &row : itemRows)
        if (!addField(groupItems[row.msgName], row.field, row.msgName + "'s item", error))
            return false;
    for (auto &i : groupItems)
        sortByPosition(i.second);
    header_ = header;
    records_ = records;
    items_ = groupItems;
    return true;
}

const FieldLayout *RecordLayouts::record(const std::string &msgName) const
{
    auto it = records_.find(msgName);
    return it == records_.end() ? nullptr : &it->second;
}

const FieldLayout *RecordLayouts::item(const std::string &msgName) const
{
    auto it = items_.find(msgName);
    return it == items_.end() ? nullptr : &it->second;
}

// When a tag appears twice, the first column with it wins.
const Column *RecordLayout::find(int tag) const
{
    for (const Column &c : columns) {
        if (c.tag == tag)
            return &c;
    }
    return nullptr;
}

size_t RecordLayout::fixedLength() const
{
    // A layout with no columns has length 0.
    size_t len = 0;
    for (const Column &c : columns)
        len = std::max(len, c.end());
    return len;
}

bool RecordLayouts::loadFile(const std::string &path, std::string &error)
{
    std::string text;
    if (!readFileBytes(path, text, error))
        return false;
    if (!parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool RecordLayouts::parse(const std::string &text, std::string &error)
{
    // layouts_ is emptied first and then filled section by section as each one parses.
    layouts_.clear();
    IniText ini;
    ini.parse(text);
    for (const std::string &name : ini.sections()) {
        if (!ini.hasKey(name, "colName") || !ini.hasKey(name, "cobOffset")) {
            error = "[" + name + "] lacks colName or cobOffset";
            return false;
        }
        // cobOffset is also split on '-', so each column gives a first and a last byte. For
        // example, colName "80002 44" with cobOffset "0-3, 4-11" gives tag 80002 over bytes 0 to 3
        // (length 4) and tag 44 over bytes 4 to 11 (length 8).
        std::vector<std::string> names = tokens(ini.value(name, "colName"), " ,");
        std::vector<std::string> offsets = tokens(ini.value(name, "cobOffset"), " ,-");
        if (offsets.size() != names.size() * 2) {
            error = "[" + name + "] colName and cobOffset do not match";
            return false;
        }
        RecordLayout layout;
        layout.msgName = name;
        for (size_t i = 0; i < names.size(); ++i) {
            long tag = 0, first = 0, last = 0;
            if (!parseNumber(names[i], tag) || !parseNumber(offsets[2 * i], first) ||
                !parseNumber(offsets[2 * i + 1], last) || last < first) {
                error = "[" + name + "] bad column " + names[i];
                return false;
            }
            Column c;
            c.tag = static_cast<int>(tag);
            c.first = static_cast<size_t>(first);
            c.length = static_cast<size_t>(last - first + 1);
            layout.columns.push_back(c);
        }
        layouts_[name] = layout;
    }
    return true;
}

const RecordLayout *RecordLayouts::find(const std::string &msgName) const
{
    auto it = layouts_.find(msgName);
    return it == layouts_.end() ? nullptr : &it->second;
}

std::vector<std::string> RecordLayouts::names() const
{
    std::vector<std::string> out;
    // The names come in the map's sorted order.
    for (const auto &l : layouts_)
        out.push_back(l.first);
    return out;
}

bool RecordLayouts::loadSecretTags(const std::string &tagsCsvPath, std::string &error)
{
    std::string text;
    if (!readFileBytes(tagsCsvPath, text, error) || !parseSecretTags(tagsCsvPath, text, error))
        return false;
    // A list that marks no tag as secret is refused, just like an unreadable one.
    if (secretTags_.empty()) {
        error = tagsCsvPath + " marks no password tag";
        return false;
    }
    return true;
}

bool RecordLayouts::parseSecretTags(const std::string &path, const std::string &text,
                                    std::string &error)
{
    // A row that cannot be read might be a password's: the list is refused.
    std::set<int> secret;
    const auto take = [&](size_t n, const std::string &line) {
        // Empty lines are skipped.
        if (line.empty())
            return true;
        // The meaning after the third comma may hold commas of its own.
        const size_t c1 = line.find(',');
        const size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        const size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
        const std::string mark =
            c2 == std::string::npos ? std::string() : line.substr(c2 + 1, c3 - c2 - 1);
        long tag = 0;
        // The tag must be digits only, the name (between the first two commas) must not be empty,
        // and the mark must be exactly "Y" or "N".
        if (c2 == std::string::npos || !parseNumber(line.substr(0, c1), tag) || c2 == c1 + 1 ||
            (mark != "Y" && mark != "N")) {
            error = path + " line " + std::to_string(n) + ": expected tag,name,secret,meaning";
            return false;
        }
        if (mark == "Y")
            secret.insert(int(tag));
        return true;
    };
    if (!CsvTable::eachLine(path, text, false, take, error))
        return false;
    // The old set is replaced only when every row has been read.
    secretTags_.swap(secret);
    return true;
}

} // namespace korzgw
