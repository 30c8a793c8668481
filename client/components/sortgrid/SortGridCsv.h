#pragma once
// The comma-separated text the grids save: "," between cells, CR LF after
// each row. A cell holding ",", a double quote, CR or LF is put in double
// quotes with its quotes doubled, so that every row stays one record for the
// spreadsheet program. The file is UTF-8 with a byte-order mark (what today's
// spreadsheet programs open without asking), or Big5 when the program's ini
// says [COMMON] CsvEncoding=Big5.
#include <QString>

#include <string>
#include <vector>

namespace korz
{

std::string SortGridCsvField(const std::string &text);
std::string SortGridCsvText(const std::vector<std::vector<std::string>> &rows);

enum class CsvEncoding { Utf8Bom, Big5 };
// The encoding the program's ini chooses (AppFolders::current()).
CsvEncoding ConfiguredCsvEncoding();
// The Big5 text as the file's bytes in that encoding.
std::string EncodeCsv(const std::string &big5Text, CsvEncoding encoding);
// Writes the text (Big5, encoded as configured) aside and puts it in place at the end, so a failed
// save leaves an old file as it was; a failure shows "Can't write to file:" and the name and is not
// reported otherwise. False when it failed, so the caller does not go on with the old file.
bool SaveCsvFile(const QString &FileName, const std::string &text);

} // namespace korz
