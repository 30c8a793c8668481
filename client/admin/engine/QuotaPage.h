#pragma once
// One page of the trading quota window without widgets: the lines of its
// last downloaded quota file (the working list, whose changed lines are cut
// to their mark, and the copy as loaded), the cells its grid shows with
// their red marks, the change flag, the error list of the last result file,
// and the page's rules for editing, change files, results, import, export
// and print. Rows and columns are the grid's: data rows start at row 2.
#include "admin/engine/QuotaPageProfile.h"

#include <string>
#include <vector>

namespace korz
{

class QuotaPage
{
  public:
    explicit QuotaPage(const QuotaPageProfile &profile);

    const QuotaPageProfile &profile() const { return p_; }

    // ---- the quota file
    // Clears the grid to one empty data row and the change flag, then shows
    // the file's lines sorted. A missing file is logged (level 0): false. A
    // line of another length or with an amount that is no number is logged
    // (level 1) and left out.
    bool Load(const std::string &path);
    const std::vector<std::string> &lines() const { return lines_; }
    const std::vector<std::string> &loaded() const { return loaded_; }
    bool changed() const { return changed_; }

    // ---- the grid
    int rowCount() const { return int(cells_.size()) + kQuotaFirstRow; }
    int colCount() const { return p_.columnCount; }
    // Empty outside the data rows.
    std::string cell(int col, int row) const;
    std::vector<std::string> rowCells(int row) const;
    bool red(int col, int row) const;

    // ---- editing
    // A quota cell of a row that shows a line.
    bool quotaCell(int col, int row) const;
    // What the page refuses to end an edit with (an empty trader cell).
    bool ValidEdit(const std::string &text) const;
    // An edit ended on a cell: true when the value differs from the loaded
    // one (the cell rewritten and red, the line marked, the flag set); an
    // edit back to the loaded value changes nothing, and neither does a text
    // equal to what the cell shows (untouched: its amount stays).
    bool AfterEdit(int col, int row, const std::string &text);
    // The declaration's last look at the current cell: a text other than
    // the cell shows is taken as typed, and a value that differs from the
    // loaded one marks its line and sets the flag.
    bool Recheck(int col, int row, const std::string &text);

    // ---- declaration
    // One line per marked list entry: the mark and the nine quotas of its
    // row as twelve digits: a quota typed or imported as shown, an untouched
    // one as loaded (its shown form is rounded to one decimal). False
    // (refused names the row) when a quota is no value a change file can hold.
    bool ChangeLines(std::vector<std::string> &out, std::string &refused) const;

    // The rows holding a quota other than the loaded one, one text a row
    // (for the log when they are given up, Big5): the columns before the
    // quotas, then each such quota's title and value ("0001 amy Amy
    // FRA=7.5"). A quota typed back to the loaded value is none, though its
    // cell stays red and its line marked.
    std::vector<std::string> PendingRows() const;

    // ---- the result file
    struct Result {
        std::string message;   // Big5
        int errorRow = -1;     // the row of the first error, -1 none
        std::string errorText; // and its text
    };
    // False when the file does not exist (logged at level 2). Accepted lines
    // show in their rows in black; rejected ones fill the error list.
    bool ShowResult(const std::string &path, Result &out);
    const std::vector<std::string> &errors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }
    // The error text the last result file gave the row's line; empty none.
    std::string ErrorTextOfRow(int row) const;

    // ---- import, export, print
    // A line an import takes: the page's length and twelve digits in each of
    // the nine quota fields.
    bool ImportLineFits(const std::string &line) const;
    // Shows the line's quotas that differ from the loaded ones in red in the
    // rows it names and marks them; true when anything changed.
    bool ImportLine(const std::string &line);
    // The lines as downloaded (sorted).
    const std::vector<std::string> &ExportLines() const { return loaded_; }
    // Six heading lines, then three lines a data row.
    std::vector<std::string> PrintLines(const std::string &dealerName, const std::string &userName,
                                        const std::string &today) const;

  private:
    bool readable(const std::string &line) const;
    void showLine(size_t entry, const std::string &line);
    void mark(size_t entry);
    void resetRows(size_t count);
    void enter(size_t entry, int col, long long units);
    std::string keyOf(size_t entry) const;
    int rowOfKey(const std::string &key) const;
    bool entryOfRow(int row, size_t &entry) const;
    long long loadedUnits(size_t entry, int quota) const;

    const QuotaPageProfile &p_;
    std::vector<std::string> lines_;
    std::vector<std::string> loaded_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::vector<bool>> red_;
    // The twelve digits a quota cell was given since the load (typed or
    // imported); empty: as loaded; kNoFileValue: a value no file holds.
    std::vector<std::vector<std::string>> entered_;
    std::vector<std::string> errors_; // "key=text", sorted
    bool changed_ = false;
};

} // namespace korz
