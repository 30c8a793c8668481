/*
 * Holds one quota page between its grid and its files. Load reads and sorts the quota file into a
 * working list and an untouched copy, and showLine turns each line into its row's cells.
 * AfterEdit, Recheck and ImportLine store each changed quota as twelve digits beside its cell and
 * cut the row's working line down to its mark, so a line no longer than markLength stands for a
 * pending change. ChangeLines rebuilds those marked lines from the mark and nine quotas, and
 * ShowResult later redraws accepted lines and keeps rejected ones as "key=text" errors.
 */
#include "admin/engine/QuotaPage.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <algorithm>
#include <cmath>

namespace korz
{

QuotaPage::QuotaPage(const QuotaPageProfile &profile) : p_(profile)
{
    // One blank row gives the grid something to show before any load; it has no list entry, so it
    // cannot be edited.
    resetRows(1);
}

void QuotaPage::resetRows(size_t count)
{
    // The three tables always share one shape of count rows by columnCount columns; an empty
    // entered value reads as "as loaded".
    cells_.assign(count, std::vector<std::string>(size_t(p_.columnCount)));
    red_.assign(count, std::vector<bool>(size_t(p_.columnCount), false));
    entered_.assign(count, std::vector<std::string>(size_t(p_.columnCount)));
}

namespace
{
// Put in entered_ when a value has no twelve-digit form; it fails IsQuotaField, so ChangeLines
// refuses the row rather than writing the value.
const char *const kNoFileValue = "x";
} // namespace

void QuotaPage::enter(size_t entry, int col, long long units)
{
    std::string &e = entered_[entry][size_t(col)];
    // Compared with the loaded amount, not the shown text: a loaded 52500 shown as "5.3" and typed
    // as 5.3 gives 53000 and counts as a change, while 5.25 gives 52500 and clears the entry.
    if (units == loadedUnits(entry, p_.quotaOfCol(col))) {
        e.clear(); // as loaded, to the unit
        return;
    }
    // 75000 gives "000000075000"; a negative amount or one above twelve digits gives an empty
    // string.
    e = QuotaDigits(units);
    if (e.empty())
        e = kNoFileValue;
}

bool QuotaPage::readable(const std::string &line) const
{
    if (int(line.size()) != p_.lineLength)
        return false;
    long long units = 0;
    for (int i = 0; i < kQuotaCount; ++i)
        if (!QuotaUnits(midText(line, p_.quotaPos(i), kQuotaWidth), units) ||
            !QuotaUnits(midText(line, p_.quotaPos(i) + kQuotaWidth, kQuotaWidth), units))
            return false;
    return true;
}

bool QuotaPage::Load(const std::string &path)
{
    // All state is cleared before the file is opened, so a missing file leaves an empty list, one
    // blank row and no pending change.
    lines_.clear();
    loaded_.clear();
    resetRows(1);
    changed_ = false;
    std::vector<std::string> read;
    if (!fileExists(path) || !readTextLines(path, read)) {
        appLog(path + big5(" 檔案不存在！"), 0);
        return false;
    }
    for (const std::string &line : read) {
        if (readable(line)) {
            lines_.push_back(line);
            continue;
        }
        appLog(big5("額度檔資料格式不符，略過[") + std::to_string(line.size()) + "] " + line, 1);
    }
    std::sort(lines_.begin(), lines_.end());
    // The copy is taken after the sort, so entry i names the same line in both lists.
    loaded_ = lines_;
    if (!lines_.empty())
        resetRows(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i)
        showLine(i, lines_[i]);
    return true;
}

void QuotaPage::showLine(size_t entry, const std::string &line)
{
    // On the dealer page, column 0 then gets a blank and the broker name appended, which is why
    // imports there match it by prefix.
    std::vector<std::string> &row = cells_[entry];
    for (size_t k = 0; k < p_.shownFields.size(); ++k)
        row[k] = midField(line, p_.shownFields[k]);
    if (p_.codeWithDealerName)
        row[0] += " " + (plixAP ? plixAP->GetBrokerName(row[0]) : std::string());
    // Quota i shows formatted in quotaCol(i) and its remainder in the next column in parentheses,
    // e.g. "(7.5)" for 75000 units.
    for (int i = 0; i < kQuotaCount; ++i) {
        row[size_t(p_.quotaCol(i))] = FormatQuota(midText(line, p_.quotaPos(i), kQuotaWidth));
        row[size_t(p_.quotaCol(i) + 1)] =
            "(" + FormatQuota(midText(line, p_.quotaPos(i) + kQuotaWidth, kQuotaWidth)) + ")";
    }
    // A redrawn row is all black, so a result line the host accepted clears the red marks its
    // edits left.
    std::fill(red_[entry].begin(), red_[entry].end(), false);
}

std::string QuotaPage::cell(int col, int row) const
{
    // Grid rows 0 and 1 are titles, so row 2 reads cells_[0].
    const int r = row - kQuotaFirstRow;
    if (r < 0 || r >= int(cells_.size()) || col < 0 || col >= p_.columnCount)
        return std::string();
    return cells_[size_t(r)][size_t(col)];
}

std::vector<std::string> QuotaPage::rowCells(int row) const
{
    const int r = row - kQuotaFirstRow;
    // An out-of-range row still yields columnCount empty cells, so callers may index any column.
    if (r < 0 || r >= int(cells_.size()))
        return std::vector<std::string>(size_t(p_.columnCount));
    return cells_[size_t(r)];
}

bool QuotaPage::red(int col, int row) const
{
    const int r = row - kQuotaFirstRow;
    return r >= 0 && r < int(red_.size()) && col >= 0 && col < p_.columnCount &&
           red_[size_t(r)][size_t(col)];
}

bool QuotaPage::entryOfRow(int row, size_t &entry) const
{
    const int r = row - kQuotaFirstRow;
    // Bounded by lines_, not cells_: the blank row kept after an empty load is no entry.
    if (r < 0 || r >= int(lines_.size()))
        return false;
    entry = size_t(r);
    return true;
}

bool QuotaPage::quotaCell(int col, int row) const
{
    size_t entry = 0;
    // Only even offsets from firstQuotaCol are editable; remainder and lead columns give -1.
    return entryOfRow(row, entry) && p_.quotaOfCol(col) >= 0;
}

bool QuotaPage::ValidEdit(const std::string &text) const
{
    if (p_.emptyRefused && isBlankText(text))
        return false;
    // The limit is 9999999000 units on the trader page and 999999999000 on the dealer page.
    long long units = 0;
    // The editor's limits hold already; a value past them would not fit a
    // change file.
    return CellQuotaUnits(text, units) && units >= 0 &&
           units <= std::llround(p_.maxValue * 10000.0);
}

long long QuotaPage::loadedUnits(size_t entry, int quota) const
{
    long long units = 0;
    // Reads the untouched copy, so a line already cut to its mark still yields its loaded amount;
    // an unreadable field gives 0.
    QuotaUnits(midText(loaded_[entry], p_.quotaPos(quota), kQuotaWidth), units);
    return units;
}

void QuotaPage::mark(size_t entry)
{
    // The mark is the prefix before the first quota; the key lies inside it, so rowOfKey still
    // finds a marked line.
    lines_[entry] = loaded_[entry].substr(0, size_t(p_.markLength));
}

bool QuotaPage::AfterEdit(int col, int row, const std::string &text)
{
    size_t entry = 0;
    const int quota = p_.quotaOfCol(col);
    if (!entryOfRow(row, entry) || quota < 0)
        return false;
    std::string &c = cells_[entry][size_t(col)];
    if (text == c)
        return false; // untouched: its amount is not the rounded text it shows
    c = text;
    long long units = 0;
    if (!CellQuotaUnits(text, units))
        units = 0; // what is no number reads as 0
    // Runs before the compare, so a value typed back to the loaded one also clears its entered
    // digits, though an earlier red mark and cut line stay.
    enter(entry, col, units);
    if (units == loadedUnits(entry, quota))
        return false;
    // The cell is rewritten in its shown form: "7.46" becomes 74600 units and shows "7.5", while
    // entered_ keeps 000000074600.
    changed_ = true;
    if (units > 0)
        c = FormatQuota(std::to_string(units));
    else if (units == 0)
        c = "0";
    red_[entry][size_t(col)] = true;
    mark(entry);
    return true;
}

bool QuotaPage::Recheck(int col, int row, const std::string &text)
{
    size_t entry = 0;
    const int quota = p_.quotaOfCol(col);
    if (!entryOfRow(row, entry) || quota < 0)
        return false;
    // A cell showing what the page gave it was not touched: a stored 52 500
    // shown as 5.3, or an imported amount, stays what it is.
    if (text == cells_[entry][size_t(col)])
        return false;
    // The same flow as AfterEdit, but the text is neither reformatted nor marked red.
    cells_[entry][size_t(col)] = text;
    long long units = 0;
    if (!CellQuotaUnits(text, units))
        units = 0;
    enter(entry, col, units);
    if (units == loadedUnits(entry, quota))
        return false;
    changed_ = true;
    mark(entry);
    return true;
}

bool QuotaPage::ChangeLines(std::vector<std::string> &out, std::string &refused) const
{
    out.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (int(lines_[i].size()) > p_.markLength)
            continue;
        std::string line = lines_[i];
        for (int q = 0; q < kQuotaCount; ++q) {
            const size_t col = size_t(p_.quotaCol(q));
            const std::string &shown = cells_[i][col];
            const std::string &entered = entered_[i][col];
            // An entered value is taken as is, otherwise the loaded twelve characters, so a
            // rounded shown value never reaches the file; remainders are not written.
            std::string value =
                entered.empty() ? midText(loaded_[i], p_.quotaPos(q), kQuotaWidth) : entered;
            // A failure drops all output so far, and refused carries the mark and the shown cell.
            if (!IsQuotaField(value)) {
                refused = lines_[i] + " [" + shown + "]";
                out.clear();
                return false;
            }
            line += value;
        }
        out.push_back(line);
    }
    return true;
}

std::vector<std::string> QuotaPage::PendingRows() const
{
    std::vector<std::string> rows;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (int(lines_[i].size()) > p_.markLength)
            continue;
        std::string quotas;
        for (int q = 0; q < kQuotaCount; ++q) {
            const int col = p_.quotaCol(q);
            // Entered: given a value other than the loaded one.
            if (entered_[i][size_t(col)].empty())
                continue;
            // The title of the quota's pair without its "(餘)".
            std::string title = p_.titles[1][size_t(col)];
            // "FRA(餘)" becomes "FRA"; a title without "(" stays whole, since find gives npos.
            title = title.substr(0, title.find('('));
            quotas += " " + big5(title.c_str()) + "=" + cells_[i][size_t(col)];
        }
        if (quotas.empty())
            continue;
        std::string text;
        // The lead columns follow, trimmed, joined by single blanks, empty ones skipped.
        for (int c = 0; c < p_.firstQuotaCol; ++c) {
            const std::string shown = trimText(cells_[i][size_t(c)]);
            if (!shown.empty())
                text += (text.empty() ? "" : " ") + shown;
        }
        rows.push_back(text + quotas);
    }
    return rows;
}

std::string QuotaPage::keyOf(size_t entry) const
{
    return midField(lines_[entry], p_.key);
}

int QuotaPage::rowOfKey(const std::string &key) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (keyOf(i) == key)
            return int(i) + kQuotaFirstRow;
    return -1;
}

bool QuotaPage::ShowResult(const std::string &path, Result &out)
{
    // out is reset before the file is read; on a missing file the previous error list stays.
    out = Result();
    std::vector<std::string> read;
    if (!fileExists(path) || !readTextLines(path, read)) {
        appLog(big5("檔案不存在 ->") + path, 2);
        return false;
    }
    out.message = big5(p_.resultHeader);
    errors_.clear();
    for (const std::string &line : read) {
        if (line.size() <= 2)
            continue;
        // The last two bytes are the status, widened to four for the error table; "00" means
        // accepted.
        const std::string code = "00" + line.substr(line.size() - 2);
        const std::string key = midField(line, p_.key);
        if (code == "0000") {
            // An accepted line whose key is not listed is dropped silently; a matched one must
            // also be a full, readable quota line.
            const int row = rowOfKey(key);
            if (row < 0)
                continue;
            if (!readable(line)) {
                appLog(big5("結果檔資料格式不符，略過[") + std::to_string(line.size()) + "] " +
                           line,
                       1);
                continue;
            }
            showLine(size_t(row - kQuotaFirstRow), line);
            continue;
        }
        // Without plixAP the text is the function code followed by the four-character status.
        const std::string text = plixAP ? plixAP->GetErrMsg(p_.resultFunCode, code)
                                        : std::string(p_.resultFunCode) + code;
        out.message += big5(p_.resultLabel) + midField(line, p_.resultField) + " " + text + "\r\n";
        errors_.push_back(key + "=" + text);
    }
    // Sorted by key, so errorRow names the rejected line with the smallest key, not the first in
    // the file; it is -1 when that key is not listed.
    std::sort(errors_.begin(), errors_.end());
    out.message += big5(p_.resultEnding);
    if (!errors_.empty()) {
        const std::string &first = errors_.front();
        const size_t eq = first.find('=');
        out.errorRow = rowOfKey(first.substr(0, eq));
        out.errorText = first.substr(eq + 1);
    }
    return true;
}

std::string QuotaPage::ErrorTextOfRow(int row) const
{
    size_t entry = 0;
    if (!entryOfRow(row, entry))
        return std::string();
    // The "=" keeps a key that merely begins another key from matching.
    const std::string name = keyOf(entry) + "=";
    for (const std::string &e : errors_)
        if (e.compare(0, name.size(), name) == 0)
            return e.substr(name.size());
    return std::string();
}

bool QuotaPage::ImportLineFits(const std::string &line) const
{
    if (int(line.size()) != p_.lineLength)
        return false;
    // Only the quota fields are checked; remainder fields may hold anything.
    for (int i = 0; i < kQuotaCount; ++i)
        if (!IsQuotaField(midText(line, p_.quotaPos(i), kQuotaWidth)))
            return false;
    return true;
}

bool QuotaPage::ImportLine(const std::string &line)
{
    if (!ImportLineFits(line))
        return false;
    bool any = false;
    // Every entry whose lead cells match is changed, so one import line can change several rows.
    for (size_t entry = 0; entry < lines_.size(); ++entry) {
        bool picked = true;
        for (size_t k = 0; k < p_.importKeys.size() && picked; ++k) {
            const std::string want = midField(line, p_.importKeys[k]);
            // Trader page: dealer code and trader ID must be equal; dealer page: column 0, "code
            // name", must begin with the four-byte code.
            const std::string &have = cells_[entry][k];
            picked = p_.importByPrefix ? have.compare(0, want.size(), want) == 0 : have == want;
        }
        if (!picked)
            continue;
        for (int q = 0; q < kQuotaCount; ++q) {
            const std::string imported = midText(line, p_.quotaPos(q), kQuotaWidth);
            // Compared as text, so a loaded field equal in value but written with blanks still
            // counts as changed.
            if (imported == midText(loaded_[entry], p_.quotaPos(q), kQuotaWidth))
                continue;
            const size_t col = size_t(p_.quotaCol(q));
            cells_[entry][col] = FormatQuota(imported);
            red_[entry][col] = true;
            // The digits go in as given, so ChangeLines writes them unchanged.
            entered_[entry][col] = imported;
            changed_ = true;
            // The row's own line names the trader: an imported line found by
            // his ID may carry another trader number.
            mark(entry);
            any = true;
        }
    }
    return any;
}

std::vector<std::string> QuotaPage::PrintLines(const std::string &dealerName,
                                               const std::string &userName,
                                               const std::string &today) const
{
    std::vector<std::string> out = p_.printHeading(dealerName, userName, today);
    // The blank row kept after an empty load prints too.
    for (int row = kQuotaFirstRow; row < rowCount(); ++row) {
        const std::vector<std::string> cells = rowCells(row);
        std::string first, second;
        p_.printLead(cells, first, second);
        // Quotas are right-aligned in 9 bytes and remainders left-aligned in 9, their parentheses
        // already in the cell.
        for (int i = 0; i < kQuotaCount; ++i)
            second += quotaPadLeft(cells[size_t(p_.quotaCol(i))], 9) +
                      quotaPadRight(cells[size_t(p_.quotaCol(i) + 1)], 9);
        out.push_back(first);
        out.push_back(second);
        out.push_back(std::string(170, '-'));
    }
    return out;
}

} // namespace korz
