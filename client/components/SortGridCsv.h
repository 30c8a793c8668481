#pragma once
// The comma-separated text the sortable grid saves: Big5 bytes, "," between
// cells, CR LF after each row. A cell holding ",", a double quote, CR or LF is
// put in double quotes with its quotes doubled, so that every row stays one
// record for the spreadsheet program.
#include <string>
#include <vector>

namespace korz
{

std::string SortGridCsvField(const std::string &text);
std::string SortGridCsvText(const std::vector<std::vector<std::string>> &rows);

} // namespace korz
