#pragma once
// What a desk's trade board states as data: its quote kinds (a side of a
// quote set each, with the three cells and the index column it fills), its
// columns with their titles, widths and colours, the caption-bar buttons that
// hide a group of columns, its texts, the line of its product's book, where
// the quote-book change holds its fields, and the few rules that differ per
// desk (the row key and its name, the combo's items, how the book is read).
// The board (TradeBoardEngine) is the same for every desk; a desk's profile
// lives in its own engine folder (desks/fra/engine/FraTradeProfile).
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/engine/TradeConfirmEngine.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/Required.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class TTradeObj;

// One quote kind: one side of one quote set.
struct TradeBoardKind {
    const char *tag;        // the open trade's side tag: "FB", "RS" ...
    const char *changeCode; // how the quote-book change names it: "B", "05S" ...
    bool buy;               // a buy quote (the dealer sells on it)
    int entryPos;           // its entry in a line of the book, from 1
    int dealerColumn, quantityColumn, rateColumn, indexColumn;
    const char *amount;        // the dialog's amount label (UTF-8), "" none
    const char *dialogCaption; // UTF-8; nullptr: the dialog keeps its own
};

// What the board's view follows: the key combo's item and, on a board with
// strike and term combos, their items.
struct TradeBoardSelection {
    int item = 0; // the key combo's; 0: its all item
    std::string itemText;
    std::string indexCode; // the rate index's code, where the desk has one
    int strike = 0;        // the strike combo's item; 0: its all item
    std::string strikeText;
    int term = 0; // the term combo's item, from 0
};

enum class TradeBoardAlign { Left, Center, Right };

// One shown column of the board (the index columns follow them).
struct TradeBoardColumn {
    const char *title; // UTF-8
    const char *item;  // the column item of the pop-up menu (UTF-8)
    int width;         // when shown
    TradeBoardAlign align;
    unsigned titleColour; // 0x00RRGGBB; 0: the grid's fixed colour
    int printWidth;       // in the printed rows
};

// A caption-bar button that hides and shows a group of columns.
struct TradeBoardGroup {
    const char *name;     // "wdgReference"
    const char *glyph;    // "w"
    unsigned glyphColour; // 0x00RRGGBB
    int first, last;      // the columns
    const char *hideHint; // "隱藏３億報價" (UTF-8): the group is shown
    const char *showHint; // "顯示３億報價": it is hidden
    // The glyph is a letter or digit of the window's font (else a symbol).
    bool textGlyph = false;
};

// The board's texts (UTF-8).
struct TradeBoardTexts {
    const char *caption;          // at creation: "遠期利率-交易輸入"
    const char *prefix;           // of the caption from a layout: "遠期利率交易("
    const char *allItem;          // "全部契約"
    const char *selectItem;       // "選擇契約"
    const char *noSuchItem;       // the box of a typed text no item has
    const char *oneLengthWrong;   // "交易：查詢單一債券回覆長度有誤["
    const char *allLengthWrong;   // "交易：查詢全部契約回覆長度不同["
    const char *unknownIndex;     // " 指標名稱: ": between the code and the window's index
    const char *closeWriteFailed; // the closing section's log line; nullptr: none
    // The height button's hint.
    const char *heightHint = "自動調整高度";
    // The print: the date line's label before today's date in the ROC
    // calendar, and a second label with the same date after five blanks
    // (nullptr: none); the column header (nullptr: the grid's titles).
    const char *printDate = "列表日期:民國";
    // The strike combo's all item; nullptr: the board has no strike combo.
    const char *allStrike = nullptr;
    // The shown view: all keys' best quotes, one key's depth (nullptr: none).
    const char *remindAll = nullptr;
    const char *remindDepth = nullptr;
    const char *printSecondDate = nullptr;
    const char *printHeader = nullptr;
};

// Where the quote-book change (0513, 0533 ...) holds its fields.
struct TradeBookChangeFields {
    // A desk without rate index has no index field (width 0).
    RecordField key;
    std::vector<RecordField> kind; // joined, the kind's change code
    RecordField index, count;
    RecordField ticket, dealer, rate, quantity; // inside one entry
    int entryWidth;
};

class TradeBoardProfile
{
  public:
    // The quote-book change and the product object are those of the desk's
    // digit (0513, 0533 ...).
    explicit TradeBoardProfile(int digit);
    virtual ~TradeBoardProfile() = default;

    const DeskDigit desk;
    // The code of the window's close notice ("11", "202").
    Required<std::string> closeCode{"closeCode"};

    TradeBoardTexts texts{};
    std::vector<TradeBoardKind> kinds;
    // The dialog's kind row of each kind ("買權Call"), where its form has one (UTF-8).
    std::vector<const char *> kindTexts;
    std::vector<TradeBoardColumn> columns;
    std::vector<TradeBoardGroup> groups;
    Required<int> hiddenKeyWidth{"hiddenKeyWidth"}; // column 0 when hidden (-1: not drawn)
    Required<int> rowHeight{"rowHeight"};           // the rows' height at creation
    Required<int> groupRowHeight{"groupRowHeight"}; // after a group button (boards with groups)
    Required<bool> sortBest{"sortBest"};            // the best quotes sorted by their key
    // cmInitQuery selects the combo's first item (else it reads the one selected).
    Required<bool> initQueryFirstItem{"initQueryFirstItem"};
    // A closing dialog that names no open trade is logged.
    Required<bool> logUnknownDialog{"logUnknownDialog"};
    // A layout's PAR0 is compared with the items both trimmed (else exactly).
    Required<bool> par0Trimmed{"par0Trimmed"};
    // The item chosen is logged ("CurrentBondID="), and the index of a typed
    // one ("Index= ").
    Required<bool> logsItemChoice{"logsItemChoice"};
    // The window group layout (message 1282) shows every column, and writes
    // that into a file other than the user's Group.ini; else it takes
    // ColStr from the user's Group.ini when that is its file.
    Required<bool> groupLayoutShowsAll{"groupLayoutShowsAll"};
    // Message 1283 writes what the window writes at closing (else it only
    // keeps the file and section it names).
    Required<bool> groupSaveWritesClose{"groupSaveWritesClose"};
    // A quote-book change's dealer code is trimmed (else kept as received);
    // only where the board reads the change.
    Required<bool> trimChangeDealer{"trimChangeDealer"};
    // The grid's fixed colour (0x00RRGGBB; 0: the system's), the combo panel's too.
    unsigned fixedColour = 0;
    // The decimals of a shown rate.
    int rateDecimals = 3;
    // What a side without a quote holds as its rate, by the kind's side.
    std::string emptyBuyRate = "999.9999", emptySellRate = "000.0000";
    // The one-key view reads the book again only for a change of its own key
    // (else for every change of its rate index).
    bool reloadOwnKeyOnly = false;
    // Ctrl+W shows or hides the work tables (every column and the level letters).
    bool workTablesKey = false;
    // The key columns from column 0: a second one shows the line's strike
    // (the line's bytes strikeAt, strikeWidth from 1) with two decimals.
    int keyColumns = 1;
    int strikeAt = 0, strikeWidth = 0;
    // A book line's key is this wide (0: the change's key).
    int lineKeyWidth = 0;
    // The term combo's items (UTF-8; none: no term combo); the dialog's amount
    // is the term's where the kind names none.
    std::vector<const char *> terms;
    // A book change is not read: the depth view is read again, the all-keys
    // view merged in place (its rows keep their places).
    bool mergeOnChange = false;
    // The record that refills the key combo ("" none).
    std::string itemsRefreshCode;
    // The dialog's rate: at least this many decimals, at most four (-1: three
    // and a fourth when not 0, or the board's decimals beyond three).
    int dialogRateDecimals = -1;
    // Written into the user's Group.ini at closing (BondIDs, ColStr); "" none.
    std::string closeSection;
    const TradeConfirmProfile *confirm = nullptr;
    // The quote-book change; the records of the dialog are the confirm
    // profile's. The desk names the key and the kind fields in its layout.
    const std::string bookChangeCode;
    TradeBookChangeFields bookChange;

    // The quote-book change names a rate index: the board shows one index's
    // keys, its caption the index.
    bool rateIndex() const { return bookChange.index.width > 0; }
    const std::string &placeholder(const TradeBoardKind &kind) const
    {
        return kind.buy ? emptyBuyRate : emptySellRate;
    }
    // The product object (FraObj, IrsObj ...); may be null before a login.
    TTradeObj *product() const { return desk.product(); }
    // The rules of the desk that are code, given by its profile; check()
    // names one it left out.
    struct Hooks {
        // The combo's items after the all item.
        std::function<std::vector<std::string>()> productItems;
        // The row key of a combo item (1 on).
        std::function<std::string(int item, const std::string &itemText)> keyOf;
        // The key as column 0 shows it (" 1x4 ", "5 年").
        std::function<std::string(const std::string &key)> keyName;
        // The one-key view in the caption, and as a recent entry.
        std::function<std::string(const std::string &itemText, const std::string &key)> captionText,
            recentName;
        // The book's lines: the best quotes of each key of a rate index, or
        // the depth of the key of a combo item (1 on).
        std::function<void(const TradeBoardSelection &, std::vector<std::string> &lines)>
            bestQuotes;
        std::function<void(const TradeBoardSelection &, std::vector<std::string> &lines)> depth;
        // A dealer's name in a dealer cell (empty for a blank code).
        std::function<std::string(const std::string &code)> dealerName;
        // The strike combo's items after its all item for a key combo item;
        // only where the board has a strike combo.
        std::function<std::vector<std::string>(const std::string &itemText)> strikeItems;
    };
    // The hooks in the order of Hooks.
    TradeBoardProfile(int digit, Hooks deskHooks);
    Hooks hooks;
    // What the board asks the desk, through its hooks (virtual, so that a
    // test can watch what the board asks).
    virtual std::vector<std::string> productItems() const { return hooks.productItems(); }
    virtual std::string keyOf(int item, const std::string &itemText) const
    {
        return hooks.keyOf(item, itemText);
    }
    virtual std::string keyName(const std::string &key) const { return hooks.keyName(key); }
    virtual std::string captionText(const std::string &itemText, const std::string &key) const
    {
        return hooks.captionText(itemText, key);
    }
    virtual std::string recentName(const std::string &itemText, const std::string &key) const
    {
        return hooks.recentName(itemText, key);
    }
    virtual void bestQuotes(const TradeBoardSelection &s, std::vector<std::string> &lines) const
    {
        hooks.bestQuotes(s, lines);
    }
    virtual void depth(const TradeBoardSelection &s, std::vector<std::string> &lines) const
    {
        hooks.depth(s, lines);
    }
    virtual std::vector<std::string> strikeItems(const std::string &itemText) const
    {
        return hooks.strikeItems ? hooks.strikeItems(itemText) : std::vector<std::string>();
    }
    bool strikes() const { return texts.allStrike != nullptr; }
    virtual std::string dealerName(const std::string &code) const { return hooks.dealerName(code); }

    // Derived from the tables.
    int shownColumns() const { return int(columns.size()); }
    int workColumns() const { return shownColumns() + int(kinds.size()); }
    // The row key at the start of a book line is as wide as the change's key.
    int keyWidth() const { return lineKeyWidth > 0 ? lineKeyWidth : bookChange.key.width; }
    int lineLength() const { return keyWidth() + bookChange.entryWidth * int(kinds.size()); }
    // The kind of a change code, or of a quantity or rate column; -1 none.
    int kindOfCode(const std::string &code) const;
    int kindOfPickColumn(int column) const;
    const TradeBoardKind *kindOfTag(const std::string &tag) const;

    // Every record field of the board and its dialog, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
};

} // namespace korz
