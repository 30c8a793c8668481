#pragma once
// What one desk's deal query window is, as data: its tag and function codes,
// the columns of its deal table, where each field lies in a deal line, the
// sort keys it offers, its sort orders, its quota and the few texts
// and conversions that differ between the desks. The engine
// (DealQueryEngine) is the same for every desk.
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

enum class DealAlign { Left, Center, Right };

// A column of the deal table: its title, alignment, display conversion
// number, print width and width in pixels.
struct DealColumn {
    const char *title; // UTF-8
    DealAlign align;
    int display;
    int printWidth;
    int width;
};

// A field of the deal line and the column it goes to; trimmed unless marked.
struct DealLineField {
    RecordField field;
    int column;
    bool trim;
};

// A column the sort dialog offers as a key: title, column, 0 text / 1 number.
struct DealSortKey {
    const char *title; // UTF-8
    int column;
    int type;
};

// A line of the limit drop-down: the quota field it shows, its caption
// (UTF-8) and the width the limit is right-aligned in ("%10d" is 10).
struct DealQuotaLine {
    int index;
    const char *caption;
    int width;
};

// The texts above the deal rows in the copy and the print (Big5, as shown).
struct DealHead {
    std::string firm;   // the firm selector's text
    std::string trader; // the trader selector's text
    std::string buy, sell, sum, diff;
    std::string tradeDate;
    std::string limit;    // the limit label, or the drop-down's chosen line
    std::string listDate; // today, "YYYY/MM/DD"
};

// A figure beside the limit: the sum of a column over every row, whatever
// its side, under its label (UTF-8), with minDecimals to maxDecimals
// decimals, padded on the left to width.
struct DealColumnSum {
    int column = -1; // -1: none
    const char *label = "";
    int minDecimals = 0, maxDecimals = 0, width = 0;
};

struct DealQueryProfile {
    // The codes and record fields are those of the desk's digit: the query
    // x0, its reply x1 and the own deal x2 of the deal query records (0520,
    // 0521, 0522 for the FRA desk).
    explicit DealQueryProfile(int digit);

    const DeskDigit desk;
    const std::string queryCode, replyCode, ownDealCode;
    std::vector<DealColumn> columns; // column 0 the line number
    std::vector<DealLineField> fields;
    // A field of the deal line, by its place in the own deal record's layout
    // (the deal line is that record's body).
    DealLineField line(const RecordField &ownDealField, int column, bool trim) const;
    // The desk's table gives the fields where they lie in the own deal
    // record: each to its place in the line (std::logic_error for a field of
    // another record).
    void placeLineFields();
    // The counterparty firm's code (within the deal line) and the column that
    // shows its name.
    const RecordField brokerField;
    int brokerColumn = 1;
    // The firm's name for the code (cut to 10 bytes by the engine).
    std::function<std::string(const std::string &code)> brokerName;
    const RecordField dealNumber; // within the deal line
    int sideColumn = 0;           // "B" counts as a buy
    int amountColumn = 0;         // the notional that the totals add
    int upperColumn = 0;          // shown column upper-cased before conversion
    DealColumnSum sum;
    // Items of the window's right-click menu that do nothing (UTF-8).
    std::vector<std::string> idleMenuItems;
    // The top bar's colour (TColor; -1 the window's own).
    int topColour = -1;
    // The grid's default row height and the window's height at creation.
    Required<int> rowHeight{"rowHeight"};
    Required<int> windowHeight{"windowHeight"};
    std::vector<DealSortKey> sortKeys;
    std::string initialSpec;
    std::string fallbackSpec; // a layout's PAR0 that is too short
    size_t minSpecLength = 0;
    // TUserQuota field of the limit label (a window without quota lines).
    Required<int> quotaIndex{"quotaIndex"};
    // With lines: the limits per tenor in a drop-down in place of the label,
    // refilled after every reply to the query whatever its status and kept
    // over a change of firm or trader; the first line is chosen.
    std::vector<DealQuotaLine> quotaLines;
    // Both selectors usable again (where they list more than one entry) once
    // a deal file has been read or its download failed.
    Required<bool> enableSelectorsAfterFile{"enableSelectorsAfterFile"};
    Required<bool> logSelfQuery{"logSelfQuery"}; // "It is (not) FDisplayMySelfData"
    Required<bool> logDealCount{"logDealCount"}; // "成交資料有 n 筆資料"
    // The shown text of a raw cell by its column's display number.
    std::function<std::string(int display, const std::string &raw)> format;
    // The lines before the title line of the print, the width of the rules
    // around the title line and below the rows, and the lines before the
    // titles of the copy.
    std::function<std::vector<std::string>(const DealHead &)> printHead;
    int printRule = 162;
    // The desks' copy heads are alike: DealCopyHeadLines.
    std::function<std::vector<std::string>(const DealHead &)> copyHead;
    // The records' own fields: the query's firm and user, the file code of
    // its reply and of the trader list's, and the trader of an own deal's
    // line (the deal line is the own deal's body: its fields above count
    // from the body's first byte).
    struct Records {
        RecordField queryFirm, queryUser, fileCode, dealTrader;
    };
    const Records records;

    // Every record field of the window, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

// The print's lines above the titles and the copy's lines above them in
// the form the FRA and IRS windows share: the title (Big5) after 70
// blanks, and the limit followed by limitAfter in the print.
std::vector<std::string> DealPrintHeadLines(const DealHead &h, const std::string &title,
                                            const std::string &limitAfter);
std::vector<std::string> DealCopyHeadLines(const DealHead &h);

} // namespace korz
