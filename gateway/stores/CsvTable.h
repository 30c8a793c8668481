// The gateway's sample data tables: comma-separated lines, "#" comments, the
// first other line names the columns. Columns are looked up by name, so a
// table may grow columns without breaking its readers.
#ifndef KORZGW_CSVTABLE_H
#define KORZGW_CSVTABLE_H

#include <string>
#include <vector>

namespace korzgw
{

class CsvTable
{
  public:
    bool loadFile(const std::string &path, std::string &error);
    // The text read from path (which names it in the error): false without
    // a header line.
    bool parseFile(const std::string &path, const std::string &text, std::string &error);
    void parse(const std::string &text);

    size_t rowCount() const { return rows_.size(); }
    bool hasColumn(const std::string &name) const { return column(name) >= 0; }
    // The cell, or empty when the row is short or the column is missing.
    std::string cell(size_t row, const std::string &name) const;

  private:
    int column(const std::string &name) const;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace korzgw

#endif
