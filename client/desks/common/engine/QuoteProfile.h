#pragma once
// What one desk's quote window is made of, as data and a few named hooks: its
// columns, sides and their texts, the key field of its new quote, the rule
// between a buy and a sell rate, the market-best check; its function codes,
// record fields and product object follow the desk's digit, and the stored
// rows are the family's. The quote engine (QuoteWindowEngine) is the same
// for every desk; a desk's values are its table (data/desks/fra/quote.csv)
// and its hooks its profile in its own engine folder
// (desks/fra/engine/FraQuoteProfile, desks/irs/engine/IrsQuoteProfile).
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <functional>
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
    // The quote set a new quote of the side names ("03"); nullptr: the desk's
    // records have none.
    const char *quoteSet = nullptr;
    // The option type of the side ("C" call, "P" put); nullptr: no options.
    const char *putOrCall = nullptr;
};

// Positions of the records of the quote window family (from 1, in bytes),
// from the desk's layouts by the fields' names.
struct QuoteRecordFields {
    // New quote: the fields after the header that every desk has; the
    // product's own fields (key, side, quote set, rate index) are the
    // profile's.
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
    // The new quote's side, and (desks that have them) its quote set and rate
    // index; a field of width 0 is absent.
    RecordField side, quoteSet, rateIndex;
};

// A block's cells in the grid's own colours.
constexpr unsigned kNoBlockColour = 0xFFFFFFFFu;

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
    // The background of the block's cells, titles included (kNoBlockColour:
    // the grid's own).
    unsigned colour = kNoBlockColour;
    int size() const { return last - first + 1; }
};

struct QuoteTexts {
    // "利率不正確,\r賣出利率須大於或等於買進利率！"
    Required<const char *> buySellWrong{"texts.buySellWrong"};
    Required<const char *> marketWarning{"texts.marketWarning"}; // "您的報價利率有異! ["
    Required<const char *> marketBest{"texts.marketBest"};       // "(   市場最佳利率  ["
    // The best rate in the question, a rate cell after an edit, the rate in
    // the 0048 question: "0.000" -> 3.
    Required<int> marketDecimals{"texts.marketDecimals"};
    Required<int> rateDecimals{"texts.rateDecimals"};
    Required<int> confirmDecimals{"texts.confirmDecimals"};
    // The end of the log line of an index without code (" FQ01不送出").
    Required<const char *> indexMissingTail{"texts.indexMissingTail"};
    // The same check once more while the new quote is built: its log line.
    Required<const char *> buildIndexMissing{"texts.buildIndexMissing"};
    Required<const char *> buildIndexMissingTail{"texts.buildIndexMissingTail"};
};

class QuoteProfile
{
  public:
    // The codes and record fields are those of the desk's digit (DeskDigit).
    explicit QuoteProfile(int digit);
    virtual ~QuoteProfile() = default;

    const DeskDigit desk;
    // The window registers under the digit's tag (101, 201 ...); the
    // all-quotes notice 0590 is routed by it.
    int tag() const { return desk.number() * 100 + 1; }
    Required<int> fixedRows{"fixedRows"}; // the column titles stand in the last of them
    std::vector<QuoteColumn> columns;
    std::vector<QuoteSide> sides;
    // Blocks of side columns; none: one title row without blocks.
    std::vector<QuoteColumnGroup> groups;
    // The grid: its fixed colour and font height (0: the default font).
    Required<unsigned> fixedColour{"fixedColour"};
    Required<int> fontHeight{"fontHeight"};
    // Where the focused cell's gradient starts: key and party columns, and
    // side columns outside a block.
    Required<unsigned> keyFocusColour{"keyFocusColour"};
    Required<unsigned> sideFocusColour{"sideFocusColour"};
    // The visibility menu is also the window's own pop-up menu (else only
    // the grid's).
    Required<bool> windowPopup{"windowPopup"};
    // The window's frame has the system menu alone among its border icons.
    Required<bool> systemMenuOnly{"systemMenuOnly"};
    // The function panel's background (pnlFunction).
    Required<unsigned> functionColour{"functionColour"};
    // Window command 3 widens the window by its width and this.
    Required<int> widenExtra{"widenExtra"};
    // The key columns' pick lists hold the product's texts trimmed (else as
    // they are); so do the stored rows' keys.
    Required<bool> trimKeyList{"trimKeyList"};
    // A deal notice whose ErrorCode is no number is logged and changes
    // nothing (else it counts as 0, a deal).
    Required<bool> dealErrorMustBeNumber{"dealErrorMustBeNumber"};
    // Function codes: the digit's.
    const std::string newCode, modifyCode, deleteCode, replyCode, dealCode;
    // The buy rate may not lie above the sell rate (false: not below it), and
    // what an empty confirmed rate of the other side counts as.
    Required<bool> buyNotAboveSell{"buyNotAboveSell"};
    Required<double> emptyBuyRate{"emptyBuyRate"};
    Required<double> emptySellRate{"emptySellRate"};
    QuoteRecordFields fields{};
    QuoteTexts texts;
    // The new quote's key field (the contract, the tenor ...), which keyCode
    // fills; the desk names it in its layout.
    Required<RecordField> keyField{"keyField"};
    // Group.ini.
    Required<std::string> lastQuotationRead{"lastQuotationRead"};
    Required<std::string> lastQuotationWrite{"lastQuotationWrite"};
    Required<int> firstRowKey{"firstRowKey"};
    // The flag of a side a stored row lacks ('Y' anonymous, 'N' named).
    Required<char> missingStoredFlag{"missingStoredFlag"};
    // The key lists are sorted as text (else in the product's order).
    Required<bool> sortKeyLists{"sortKeyLists"};
    // A counterparty's dealer codes go out sorted as text (else in the order
    // its group stores them).
    Required<bool> sortMembers{"sortMembers"};
    // The first key column owns the row: the other keys are keyed only after
    // it, and a new value of it empties the rest of the row (a bond's
    // strikes belong to the bond).
    Required<bool> firstKeyOwnsRow{"firstKeyOwnsRow"};
    // The key columns in the order the row key joins them; empty: grid order.
    std::vector<int> rowKeyOrder;
    // Columns whose focused cell keeps the grid's own focus colour.
    std::vector<int> gridFocusColumns;

    // The window needs its rate index code (the new quote's layout has one).
    bool usesRateIndex() const { return fields.rateIndex.width > 0; }
    // The product object (FraObj, IrsObj ...); may be null before a login.
    TTradeObj *product() const { return desk.product(); }
    // The rules of the desk that are code, given by its profile; check()
    // names one it left out.
    struct Hooks {
        // The pick list of a key column (the contract forms) for a row whose
        // keys stand so far as given (key-column order, party last).
        std::function<std::vector<std::string>(int column, const std::vector<std::string> &rowKeys)>
            keyList;
        // The record's code of a key column's text ("1x4" -> "0104").
        std::function<std::string(const std::string &keyText)> keyCode;
        // The market-best check of a rate of the side: true when it passes;
        // rate is then (or when it fails) the best opposite rate, when the
        // book has one.
        std::function<bool(const std::vector<std::string> &keys, const QuoteSide &side,
                           double &rate, const std::string &indexCode)>
            marketCheck;
        // The unit label (" 單位︰1億元"), UTF-8; empty: the window has none.
        std::function<std::string()> unitText;
        // A load run's new quote: the row keys and side of a buy (or sell)
        // of instrument with its term k (1 to 4) and strike s; false when
        // the instrument has no s-th strike.
        std::function<bool(const std::string &instrument, int term, int strike, bool buy,
                           std::vector<std::string> &keys, int &side)>
            loadOrder;
    };
    Hooks hooks;
    // A load run's term runs through this many strikes (1: the product has none).
    Required<int> loadStrikes{"loadStrikes"};
    // A load run sends to the members of a quote group it names (else always
    // to the whole market).
    Required<bool> loadToGroups{"loadToGroups"};
    // The first side that is a buy (or a sell) with this quote set and this
    // option type (empty: any); -1 when none is.
    int findSide(bool buy, const std::string &quoteSet, const std::string &putOrCall) const;
    std::vector<std::string> keyList(int column, const std::vector<std::string> &rowKeys) const
    {
        return hooks.keyList(column, rowKeys);
    }
    std::string keyCode(const std::string &keyText) const { return hooks.keyCode(keyText); }
    bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                     const std::string &indexCode) const
    {
        return hooks.marketCheck(keys, sides.at(size_t(side)), rate, indexCode);
    }
    std::string unitText() const { return hooks.unitText(); }

    // The product's fields of a new quote: key, side and quote set.
    virtual bool fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                                   int side) const;
    // Rate index field of a new quote (desks that use one).
    bool fillRateIndex(RecordWriter &w, const std::string &code) const;
    // A stored row: its keys (in key-column order, party last) and one flag per
    // side, from a Group.ini value; false when it names no row.
    virtual bool parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                                std::vector<char> &flags) const;
    virtual std::string storedRow(const std::vector<std::string> &keys,
                                  const std::vector<char> &flags) const;
    // Every record field the window reads or writes, by function code.
    virtual LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;

    // Derived from the tables.
    int columnCount() const { return int(columns.size()); }
    int partyColumn() const;
    std::vector<int> keyColumns() const; // the key columns, the party column last
    // The key and party columns in the order the row key joins them.
    std::vector<int> rowKeyColumns() const;
    bool isSideColumn(int column) const;
    int sideOf(int column) const;
    QuoteRole roleOf(int column) const;
    // The block of a column; -1 outside every block.
    int groupOf(int column) const;
    // Where the focused cell's gradient starts; kNoBlockColour: the grid's own.
    unsigned focusColour(int column) const;
};

} // namespace korz
