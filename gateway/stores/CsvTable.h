// Every table korzgw reads, of its data folder and of its store: comma-
// separated lines, "#" comments, the first other line names the columns.
// A table korzgw keeps is written and read through one form: every cell of
// it escaped (so no cell holds a comma, a line end or a "#" that would make
// its row a comment), each read back as it was written.
// Columns are looked up by name, so a table may grow columns without
// breaking its readers. Each reader names the columns it reads and what
// their cells hold, and the table is read strictly here or not at all: a
// header without them, a row of another number of fields than the header's,
// a cell that is not what its column holds, a blank line, a last line
// without its line end (korzgw writes its tables whole, each line ended, so
// such a line was cut) or an empty file is refused with the file and the
// line. A table korzgw keeps that is refused so stops its start with what to
// do: what it kept and cannot read is damage, never "nothing".
#ifndef KORZGW_CSVTABLE_H
#define KORZGW_CSVTABLE_H

#include <functional>
#include <string>
#include <vector>

namespace korzgw
{

// What a column's cells hold.
enum class CsvCell {
    Text,
    // A whole number, digits only ("0001", "131087").
    Digits,
    // Digits with at most one point between them ("001.6500", "5").
    Number,
    // A number, or one after a minus sign ("-1.0000").
    SignedNumber,
    // "Y" or "N".
    Flag,
};

// How many of them a cell holds.
enum class CsvCount {
    One,
    // One, or a blank cell.
    OneOrBlank,
    // Any number of them separated by blanks, a blank cell too.
    Words,
};

struct CsvColumn {
    const char *name;
    CsvCell cell = CsvCell::Text;
    CsvCount count = CsvCount::One;
    // Whether a table's header may lack it (its cells are then blank): a
    // column that tables grew later.
    bool optional = false;
    // Part of the row's key: no two rows of a table hold the same key.
    bool key = false;
};

// A key column (CsvColumn::key).
inline CsvColumn keyColumn(const char *name, CsvCell cell = CsvCell::Text)
{
    CsvColumn c{name, cell};
    c.key = true;
    return c;
}

// What a reader takes of a table.
struct CsvForm {
    std::vector<CsvColumn> columns;
    // The first line holds the day the table belongs to (yyyymmdd).
    bool dayFirst = false;
    // A table korzgw writes: every cell escaped (escape()), "%" only before
    // two hex digits, and read back unescaped.
    bool escaped = false;
    // A table without a row is refused (the firms, users, terminals, bonds
    // and option bonds a data folder must have).
    bool needsRows = false;
};

class CsvTable
{
  public:
    // A table of the data folder (or another file korzgw is given), read to
    // its bound: false with the file, the line and the reason.
    bool load(const std::string &path, const CsvForm &form, std::string &error);
    // The same for a table that may be left out: true with there false when
    // the file is missing.
    bool loadIfThere(const std::string &path, const CsvForm &form, bool &there, std::string &error);
    // The table korzgw keeps in its store (kept; empty: none) when it is
    // there, else the data folder's sample (empty: none): false with the
    // reason, for a kept one with what to do. from() names the file read,
    // empty when there was neither.
    bool loadKeptOrSample(const std::string &kept, const std::string &sample, const CsvForm &form,
                          std::string &error);
    // A table's text already read from path.
    bool parse(const std::string &path, const std::string &text, const CsvForm &form,
               std::string &error);

    // The header line of a form, as korzgw writes the tables it keeps.
    static std::string header(const CsvForm &form);
    // A row of an escaped form as korzgw writes it: the values in the form's
    // column order, each escaped, the line end "\n" after them.
    static std::string row(const CsvForm &form, const std::vector<std::string> &values);
    // A whole table of the form as korzgw keeps it: its day (a dayFirst
    // form), a comment line saying what it is, the header and the rows.
    static std::string text(const CsvForm &form, const std::string &comment,
                            const std::vector<std::vector<std::string>> &rows,
                            const std::string &day = std::string());
    // A cell of a kept table: "%", ",", "#" and every control byte written as
    // "%" and two hex digits, every other byte as it is.
    static std::string escape(const std::string &value);
    // The value an escaped cell holds; false when a "%" has no two hex
    // digits after it.
    static bool unescape(const std::string &cell, std::string &value);
    // Whether a table's text ends with a line end, as every table korzgw
    // reads must (a last line without one was cut): false with the file and
    // the line. The record layouts' tables, of another form, keep it too.
    static bool endsWhole(const std::string &path, const std::string &text, std::string &error);
    // Takes a line of a table (without its line end, "\r\n" too) and its
    // number from 1; false, with the error, stops the walk.
    using LineTaker = std::function<bool(size_t number, const std::string &line)>;
    // Walks the lines of a table's text that ends whole (else false with
    // endsWhole's error), leaving out comments ('#' first) but for a first
    // line taken as it is (a table's day); false when take stopped it.
    static bool eachLine(const std::string &path, const std::string &text, bool firstAsItIs,
                         const LineTaker &take, std::string &error);

    const std::string &from() const { return from_; }
    // The day of a form whose first line holds it.
    const std::string &day() const { return day_; }
    size_t rowCount() const { return rows_.size(); }
    // The cell (unescaped, for an escaped form), or empty when the table
    // lacks an optional column.
    std::string cell(size_t row, const std::string &name) const;
    // Refuses the table for a row a reader cannot take: error names the
    // file, the row's line and why (for a kept table, with what to do).
    // False, to be returned.
    bool refuse(size_t row, const std::string &why, std::string &error) const;

  private:
    bool fail(size_t line, const std::string &why, std::string &error) const;
    int column(const std::string &name) const;

    std::string from_;
    bool kept_ = false;
    std::string day_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    // Each row's line in its file, from 1.
    std::vector<size_t> lines_;
};

} // namespace korzgw

#endif
