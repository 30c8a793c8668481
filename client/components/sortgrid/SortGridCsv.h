#pragma once
// The comma-separated text the sortable grid saves: Big5 bytes, "," between
// cells, CR LF after each row. A cell holding ",", a double quote, CR or LF is
// put in double quotes with its quotes doubled, so that every row stays one
// record for the spreadsheet program.
#include <QString>

#include <string>
#include <vector>

namespace korz
{

std::string SortGridCsvField(const std::string &text);
std::string SortGridCsvText(const std::vector<std::vector<std::string>> &rows);
// Writes the text aside and puts it in place at the end, so a failed save
// leaves an old file as it was; a failure shows "Can't write to file:" and
// the name and is not reported otherwise.
void SaveCsvFile(const QString &FileName, const std::string &text);

} // namespace korz
