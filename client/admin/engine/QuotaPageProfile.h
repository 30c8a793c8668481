#pragma once
// The trading quota window's two pages as data: the traders' quotas of the
// firm (file "022", its result "021", its change file "020") and the quotas
// the firm grants counterparty dealers ("025", "024", "023"). Amounts are
// whole numbers of 10 000 yuan in the files, twelve digits each, shown in
// 億元 with one decimal; nine quotas a line (FRA, bond forward, bond option,
// IRS 1 to 5 years and over 5 years), each followed by what remains of it
// today.
#include "desks/common/frame/engine/RecordKit.h"

#include <string>
#include <utility>
#include <vector>

namespace korz
{

constexpr int kQuotaCount = 9;
constexpr int kQuotaWidth = 12;
// Two title rows; data row r shows list entry r - 2.
constexpr int kQuotaFirstRow = 2;

// The shown form of an amount: ÷ 10 000 as "##0.0" (rounded), "0" for zero.
// A text that is no whole number comes back trimmed as it is.
std::string FormatQuota(const std::string &amount);
// An amount of a file: a whole number (blanks and a sign allowed).
bool QuotaUnits(const std::string &amount, long long &units);
// A grid value in units of 10 000 yuan: "," removed; empty or blank reads 0.
// False for a text that is no number.
bool CellQuotaUnits(const std::string &cell, long long &units);
// A grid value as a change file holds it: twelve digits. Empty when the
// value is no number, negative or too large for twelve digits: a value is
// refused, never cut.
std::string QuotaFileValue(const std::string &cell);
// Units as twelve digits; empty below 0 or above twelve digits.
std::string QuotaDigits(long long units);
// Twelve digits: the only form an imported quota is taken in.
bool IsQuotaField(const std::string &field);

// What differs between the two pages. Positions count bytes from 1.
struct QuotaPageProfile {
    const char *caption; // the tab
    int lineLength;      // of a quota file's line (and an import line)
    int markLength;      // a changed line is cut to this in the working list
    RecordField key;     // the line's key (result files, error lists)
    int firstQuotaPos;   // quota i at firstQuotaPos + 24 i, its remainder after it
    int firstQuotaCol;   // quota i in column firstQuotaCol + 2 i, its remainder after it
    int columnCount;
    // The columns before the quotas, one field of the line each.
    std::vector<RecordField> shownFields;
    // Column 0 holds the dealer code, a blank and the dealer's name.
    bool codeWithDealerName;
    // An imported line picks the rows whose column k equals field k (or,
    // byPrefix, begins with it).
    std::vector<RecordField> importKeys;
    bool importByPrefix;

    int downloadEntry;         // FQueryServerQueue entry of the quota file
    int resultEntry;           // and of the result file
    const char *uploadCode;    // the change file
    const char *resultFunCode; // the error-text table's pseudo function code

    // The numeric editor's limits.
    unsigned integerDigits;
    double maxValue;
    // An edit that leaves the cell empty is refused.
    bool emptyRefused;
    // An edit that changes a cell also shows the pending-change line.
    bool editShowsPending;
    // No editing while a query or declaration runs.
    bool lockedWhileBusy;
    // A reload puts the cursor back where the last edit began.
    bool returnsToLastEdit;
    // The downloaded file is also the shared quota list (UserQuota).
    bool feedsUserQuota;

    std::vector<std::string> titles[2]; // UTF-8, per column
    std::vector<std::pair<int, int>> titleMerges;
    std::vector<int> rightAligned;
    int widenFrom, widenTo; // columns widened by 5 pixels after a load

    const char *leaveRefused; // UTF-8: a page switch with pending changes
    const char *importDone;   // UTF-8 log line
    const char *resultHeader; // UTF-8
    const char *resultLabel;  // UTF-8, before the line's field
    RecordField resultField;  // what names a rejected line in the message
    const char *resultEnding; // UTF-8

    // The six heading lines of the print (Big5 names, "YYYY/MM/DD").
    std::vector<std::string> (*printHeading)(const std::string &dealerName,
                                             const std::string &userName, const std::string &today);
    // The first two of a row's print lines: the cells before the quotas.
    void (*printLead)(const std::vector<std::string> &cells, std::string &first,
                      std::string &second);

    int quotaPos(int i) const { return firstQuotaPos + 24 * i; }
    int quotaCol(int i) const { return firstQuotaCol + 2 * i; }
    // The quota number of an editable column, -1 for another one.
    int quotaOfCol(int col) const;
};

const QuotaPageProfile &TraderQuotaPage();
const QuotaPageProfile &DealerQuotaPage();

// FQueryServerQueue's entries: the files the window downloads.
struct QuotaQueueEntry {
    int entry;
    const char *code;
    const char *name;  // UTF-8, in error texts
    const char *ready; // UTF-8, logged when the host accepts the request
};
// nullptr for an entry the table does not have.
const QuotaQueueEntry *quotaQueueEntry(int entry);

// Blanks on the right up to width bytes (a longer text stays whole), as
// Format's "%-Ns" does; quotaPadLeft as "%Ns".
std::string quotaPadRight(const std::string &s, size_t width);
std::string quotaPadLeft(const std::string &s, size_t width);

} // namespace korz
