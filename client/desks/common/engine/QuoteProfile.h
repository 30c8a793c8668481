#pragma once
// What one desk's quote window is made of, as data and a few named hooks: its
// columns, sides and their texts, its function codes and record fields, the
// rule between a buy and a sell rate, the product object, the market-best
// check and the stored rows. The quote engine (QuoteWindowEngine) is the same
// for every desk; a desk's profile lives in its own engine folder
// (desks/fra/engine/FraQuoteProfile, desks/irs/engine/IrsQuoteProfile).
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <string>
#include <vector>

namespace korz
{

class TTradeObj;
struct TBrkGRPRec;

enum class QuoteRole { Key, Party, Anonymity, Quantity, Rate };

// One grid column; its column type is its position in the profile's table.
struct QuoteColumn {
    const char *title; // UTF-8
    int width;
    QuoteRole role;
    int side;         // the side it belongs to; -1 for key and party columns
    unsigned colour;  // the cell font colour, 0x00BBGGRR
    const char *item; // the visibility menu's caption (UTF-8); nullptr: never hidden
};

// One side of a row: one quote at the host.
struct QuoteSide {
    const char *typeName; // the TQuotationType member ("qtFirmBuy")
    bool buy;
    int other;            // the side of the same set on the other hand
    const char *dealText; // the side in the deal notice (UTF-8)
    int anonymityColumn, quantityColumn, rateColumn;
};

// Positions of the records of the quote window family (from 1, in bytes).
struct QuoteRecordFields {
    // New quote: the fields after the header that every desk has; the
    // product's own fields (contract, tenor, side...) come from the hook.
    RecordField flag, seq, ticket, quantity, rate, anonymity, range, count;
    int newQuoteLength; // without the counterparty codes
    // Modify.
    RecordField modFlag, modSeq, modTicket, modChange, modRate, modAnonymity, modRange;
    int modifyLength;
    // Delete.
    RecordField delFlag, delSeq, delTicket;
    int deleteLength;
    // Reply.
    RecordField replyRef, replyQuantity;
    // Deal notice.
    RecordField dealTime, dealTicket, dealParty, dealQuantity, dealRate;
    // All-quotes notice.
    RecordField noticeDigit;
    // One counterparty code of a new quote, behind the count.
    RecordField party;
};

// The record fields of the desks quoted per rate index (FRA, IRS): their new
// quote, modify, delete, reply and deal notice share every position but the
// product's own fields.
extern const QuoteRecordFields kRateIndexQuoteFields;
// The rate index of their new quote.
constexpr RecordField kQuoteRateIndex{"RateIndex", 54, 2};

// A block of side columns under one title of the first title row, with a
// caption-bar button that hides or shows them all (IRS: the quote sets 3億 and
// 5億). The button follows a signed count of the shows and hides of the
// block's columns.
struct QuoteColumnGroup {
    int first, last;      // grid columns
    const char *title;    // the merged title over them (UTF-8)
    const char *name;     // the block in the button's hint ("3億"), UTF-8
    const char *button;   // the button's component name ("wdg1")
    char glyph;           // in the font "Wingdings 2"
    unsigned glyphColour; // 0x00BBGGRR
    unsigned focusColour; // where the focused cell's gradient starts
    int size() const { return last - first + 1; }
};

struct QuoteTexts {
    const char *buySellWrong;  // "利率不正確,\r賣出利率須大於或等於買進利率！"
    const char *marketWarning; // "您的報價利率有異! ["
    const char *marketBest;    // "(   市場最佳利率  ["
    int marketDecimals;        // the best rate in the question: "0.000" -> 3
    int rateDecimals;          // a rate cell after an edit: "0.000" -> 3
    int confirmDecimals;       // the rate in the 0048 question
    const char
        *indexMissingTail; // the end of the log line of an index without code (" FQ01不送出")
    // The same check once more while the new quote is built: its log line.
    const char *buildIndexMissing;     // "找不到利率指標名稱對應編號，指標名稱: "
    const char *buildIndexMissingTail; // " FQ01不送出"
};

class QuoteProfile
{
  public:
    virtual ~QuoteProfile() = default;

    int registryTag = 0;
    int fixedRows = 1; // the column titles stand in the last of them
    std::vector<QuoteColumn> columns;
    std::vector<QuoteSide> sides;
    // Blocks of side columns; none: one title row without blocks.
    std::vector<QuoteColumnGroup> groups;
    // The grid: its fixed colour and font height (0: the default font).
    unsigned fixedColour = 0x00E6E6FF;
    int fontHeight = 0;
    // Where the focused cell's gradient starts: key and party columns, and
    // side columns outside a block.
    unsigned keyFocusColour = 0x00FF92C8;
    unsigned sideFocusColour = 0x0000FFFF;
    // The visibility menu is also the window's own pop-up menu (else only
    // the grid's).
    bool windowPopup = false;
    // Window command 3 widens the window by its width and this.
    int widenExtra = 30;
    // The key columns' pick lists hold the product's texts trimmed (else as
    // they are).
    bool trimKeyList = true;
    // A deal notice whose ErrorCode is no number is logged and changes
    // nothing (else it counts as 0, a deal).
    bool dealErrorMustBeNumber = false;
    // Function codes.
    std::string newCode, modifyCode, deleteCode, replyCode, dealCode;
    char allQuotesDigit = '0'; // the 0590 digit of this desk
    // The buy rate may not lie above the sell rate (false: not below it), and
    // what an empty confirmed rate of the other side counts as.
    bool buyNotAboveSell = true;
    double emptyBuyRate = 0;
    double emptySellRate = 1000;
    QuoteRecordFields fields{};
    QuoteTexts texts{};
    // The window needs its rate index code (FRA, IRS).
    bool usesRateIndex = false;
    // Group.ini.
    std::string lastQuotationRead, lastQuotationWrite;
    int firstRowKey = 1;

    // The product object (FraObj, IrsObj ...); may be null before a login.
    virtual TTradeObj *product() const = 0;
    // The pick list of a key column (the contract forms).
    virtual std::vector<std::string> keyList(int column) const = 0;
    // The product's fields of a new quote: instrument and side.
    virtual bool fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                                   int side) const = 0;
    // Rate index field of a new quote (desks that use one).
    virtual bool fillRateIndex(RecordWriter &, const std::string &) const { return true; }
    // The market-best check: true when the rate passes; rate is then (or when
    // it fails) the best opposite rate, when the book has one.
    virtual bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                             const std::string &indexCode) const = 0;
    // A stored row: its keys (in key-column order, party last) and one flag per
    // side, from a Group.ini value; false when it names no row.
    virtual bool parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                std::vector<char> &flags) const = 0;
    virtual std::string storedRow(const std::vector<std::string> &keys,
                                  const std::vector<char> &flags) const = 0;
    // The unit label (" 單位︰1億元"), UTF-8; empty: the window has none.
    virtual std::string unitText() const = 0;
    // Every record field the window reads or writes, by function code; a desk
    // adds the fields its hooks write.
    virtual LayoutRows layoutRows() const;

    // Derived from the tables.
    int columnCount() const { return int(columns.size()); }
    int partyColumn() const;
    std::vector<int> keyColumns() const; // the key columns, the party column last
    bool isSideColumn(int column) const;
    int sideOf(int column) const;
    QuoteRole roleOf(int column) const;
    // The block of a column; -1 outside every block.
    int groupOf(int column) const;
    unsigned focusColour(int column) const;
};

} // namespace korz
