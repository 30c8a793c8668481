#pragma once
// The rows a quote window keeps in the user's Group.ini (and in a window
// group's file): the keyed rows with their anonymity flags, the shown columns
// and the function panel. Quotes themselves are never stored: a row comes
// back without quotes, with quantity "1" on every side.
#include <string>

namespace korz
{

class QuoteWindowEngine;

class QuoteStoredRows
{
  public:
    explicit QuoteStoredRows(QuoteWindowEngine &engine) : e_(engine) {}

    // Reads the section of the file (a full path). The first row taken fills
    // the empty row, each further one is appended; a row whose key is not in
    // the lists, whose counterparty is gone or which is there already is
    // skipped. Marks the profile as changed.
    void LoadLastQuotation(const std::string &file, const std::string &section);
    // Writes RowCount, the keyed rows in grid order, Visibility and
    // FunctionPanel.
    void SaveLastQuotation(const std::string &file, const std::string &section) const;

    // Group.ini of the logged-in user ("" without a user folder).
    static std::string groupIni();

  private:
    QuoteWindowEngine &e_;
};

} // namespace korz
