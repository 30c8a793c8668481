#pragma once
// What one desk's quote window is made of, as data and a few named hooks: its
// columns, sides and their texts, its function codes and record fields, the
// rule between a buy and a sell rate, the product object, the market-best
// check and the stored rows. The quote engine (QuoteWindowEngine) is the same
// for every desk; a desk's profile lives in its own engine folder
// (desks/fra/engine/FraQuoteProfile).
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

struct QuoteTexts {
    const char *buySellWrong;  // "利率不正確,\r賣出利率須大於或等於買進利率！"
    const char *marketWarning; // "您的報價利率有異! ["
    const char *marketBest;    // "(   市場最佳利率  ["
    int marketDecimals;        // the best rate in the question: "0.000" -> 3
    int rateDecimals;          // a rate cell after an edit: "0.000" -> 3
    int confirmDecimals;       // the rate in the 0048 question
    const char
        *indexMissingTail; // the end of the log line of an index without code (" FQ01不送出")
};

class QuoteProfile
{
  public:
    virtual ~QuoteProfile() = default;

    int registryTag = 0;
    int fixedRows = 1;
    std::vector<QuoteColumn> columns;
    std::vector<QuoteSide> sides;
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
    // The unit label (" 單位︰1億元"), UTF-8.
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
};

} // namespace korz
