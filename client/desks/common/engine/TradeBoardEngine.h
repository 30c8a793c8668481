#pragma once
// The trade board of every desk without its widgets: one row list per quote
// kind read from the product's book, the all-keys view (best quotes) and the
// one-key view (six price levels with their colour letters), kept current by
// the quote-book change; the combo's items and the recent entries; the shown
// columns (ColStr) and the groups of columns the caption-bar buttons hide;
// the pick of a quote that opens the confirmation dialog with its prepared
// request, and the open trades to which the replies are handed; the close
// rule, the layout keys and the print lines. A desk gives its quote kinds,
// columns, records and texts as a profile (TradeBoardProfile); the view
// (desks/common/TDeskTradeForm) shows it.
#include "desks/common/engine/OpenTradeList.h"
#include "desks/common/engine/TradeBoardProfile.h"
#include "desks/common/engine/TradeConfirmEngine.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;

// One displayed quote of one kind (TTradeQuoteRec).
struct TradeQuoteRow {
    std::string contract; // the row key: contract code, tenor ...
    std::string strike;   // the line's strike, where the board shows one
    std::string rate;     // "000.0000"; the kind's placeholder when it has no quote
    std::string quoteTicket;
    std::string dealer;
    std::string quantity;
};

class TradeBoardEngine
{
  public:
    static constexpr int kDepthRows = 6;
    // Shown columns, then one index column per kind.
    using Row = std::vector<std::string>;

    struct Hooks {
        std::function<void()> changed;
        // The rate index name of FutherContentLbl (Big5).
        std::function<std::string()> indexName;
        // Creates and shows the dialog for the hand-over (its side names the
        // kind); its handle (0: none).
        std::function<WindowHandle(const TradeConfirmHandOver &, bool buyQuote)> openDialog;
        std::function<bool()> loggedIn;
        std::function<void()> flash; // the caption flashes once
        // The window's height follows the rows (after a reading of the book
        // and after a new row).
        std::function<void()> fitHeight;
    };

    // Where a change of the combo's item comes from: a selection in the combo
    // is taken only while the combo is shown and no typed search is under way.
    enum class ChangeFrom { Combo, Menu, Window };

    TradeBoardEngine(const TradeBoardProfile &profile, DeskFrame &frame, Hooks hooks);
    virtual ~TradeBoardEngine() = default;

    const TradeBoardProfile &profile() const { return p_; }

    // ---- the combo: the all item, then the product's keys
    const std::vector<std::string> &items() const { return items_; }
    void FillItems();
    int selectedItem() const { return selected_; }
    // The change of the combo's item (CboBondChange); false when it did not
    // run (no such item, or a combo selection that is not taken).
    bool CboBondChange(int item, ChangeFrom from = ChangeFrom::Window);
    // cmInitQuery and message 900.
    void InitQuery();
    void Reread() { CboBondChange(selected_ < 0 ? 0 : selected_); }
    // The key combo filled again (the record that changes the product's
    // list), its item of the same text selected again.
    void RefreshItems();

    // ---- the strike and term combos, where the board has them
    // The strike combo: its all item, then the selected key's strikes.
    const std::vector<std::string> &strikeItems() const { return strikeItems_; }
    int selectedStrike() const { return strike_; }
    int selectedTerm() const { return term_; }
    // cboRateChange, cboWeekChange: the view is read again.
    void StrikeChange(int item);
    void TermChange(int item);
    // A click on a column's title: the strike column's, under the strike
    // combo's all item, reads the view again.
    void TitleClick(int col);
    // The combos' view of the book, read by LoadBookView.
    TradeBoardSelection selection() const;
    // "最佳一筆" / "最佳六筆" by the view (Big5; empty where the desk has none).
    std::string remind() const;
    bool oneKey() const { return oneKey_; }
    // The item equal to the typed text (trimmed, upper case); -1 when none.
    int findItem(const std::string &typed) const;
    // The item a dealer types: its whole text, or else its key alone (the
    // bond's code); -1 when none.
    int findTyped(const std::string &typed) const;

    // ---- the combo while the dealer picks a key (mnuSelectBond)
    // A board with a combo panel shows its key combo always.
    bool comboShown() const { return comboShown_ || p_.strikes(); }
    void ShowCombo();
    // Text typed into the combo (Big5): the typed search is under way.
    void ComboTyped(const std::string &text);
    bool searching() const { return searching_; }
    // Enter in the combo ends the search: the item of the typed text is
    // selected and read, or a box says there is none. True when found.
    bool ComboEnter();
    // CboBondExit: the combo is left; it hides and the search ends.
    void ComboExit();

    // ---- records from the main window
    void ProcessTcpData(const std::string &rec);
    void ProcessQuoteBookChange(const std::string &rec);
    // The lines of the product's book as a query reply.
    void ProcessQueryReply(const std::vector<std::string> &lines);

    // ---- what is shown
    // The rows of a kind's list (row i of the board is item i of each).
    const std::vector<TradeQuoteRow> &kindRows(int kind) const { return lists_[size_t(kind)]; }
    // The data rows (row 1 of the grid is rows()[0]); at least one, maybe empty.
    const std::vector<Row> &rows() const { return grid_; }
    // The colour letter of a data cell ("N", "B", ...; empty: none).
    const std::vector<Row> &colours() const { return colours_; }
    static unsigned LetterColour(const std::string &letter); // 0x00RRGGBB; 0: none
    std::string caption() const;
    const std::string &captionPrefix() const { return prefix_; }
    void setCaptionPrefix(const std::string &p) { prefix_ = p; }
    bool selectionEnabled() const { return selectionEnabled_; }

    // ---- columns (ColStr)
    const std::string &ColStr() const { return colStr_; }
    void setColStr(const std::string &s);
    void ToggleColumn(int tag);
    bool columnShown(int col) const;
    // A column's width: shown, hidden (-1, or column 0's own) or an index column (-1).
    int columnWidth(int col) const;
    // The group buttons: a group is hidden while its button shows its
    // "show" hint. A click hides a shown group and shows a hidden one.
    bool groupHidden(int group) const;
    void ToggleGroup(int group);

    // ---- recent entries, newest first (captions padded to 7)
    const std::vector<std::string> &recent() const { return recent_; }
    void UpdateRecent();
    void RebuildRecent(const std::string &bondIDs);
    // A recent entry clicked: the combo item of its caption.
    bool SelectRecent(size_t index);

    // ---- trading
    // A double click (or its keys) on a cell; true when a dialog opened or
    // came forward.
    bool Pick(int col, int row);
    std::string BuildTradeRecord(const OpenTrade &t) const;
    OpenTradeList &openTrades() { return open_; }
    void DialogReply(const std::string &text);
    void ConfirmSend(const std::string &text) { open_.ResetFixTicketNo(text); }
    // FormCloseQuery: refuses (and logs) while a user is logged in and a
    // dialog is open.
    bool CloseQuery() const;
    // Every open dialog's handle (logout, the window's own close).
    std::vector<WindowHandle> dialogs() const;

    // ---- layout
    void SaveTradeSettings(const std::string &file, const std::string &section) const;
    void LoadTradeSettings(const std::string &file, const std::string &section);
    // At closing, where the profile names a section: BondIDs and ColStr into
    // the user's Group.ini, the profile marked changed.
    void SaveAtClose() const;
    // The window group layout (message 1282) and its save (1283), each for
    // a file and a section the window keeps.
    void LoadGroupLayout(const std::string &file, const std::string &section);
    void SaveGroupLayout(const std::string &file, const std::string &section);
    const std::string &groupFile() const { return groupFile_; }
    const std::string &groupSection() const { return groupSection_; }

    // ---- print
    std::vector<std::string> PrintLines() const;

  private:
    // Reads the view the combos name (the one key's depth or the best quotes).
    void LoadBookView();
    // A book change in the all-keys view: the rows keep their places, a key
    // without quotes keeps an empty row, new keys come at the bottom.
    void MergeOptionRows();
    void rebuild();
    // The row of list item i after a change of one kind in the all-keys view.
    void rebuildRow(size_t i, int kind);
    void fillSide(Row &row, int r, const TradeQuoteRow *q, const TradeBoardKind &kind) const;
    void setColours();
    void enableSelection(bool on);
    void changed();
    void fitHeight();
    std::string currentName() const;
    std::string bondIDs() const;
    TradeQuoteRow rowOf(const std::string &line, const TradeBoardKind &kind) const;
    static std::string PadRight7(const std::string &s);

    const TradeBoardProfile &p_;
    DeskFrame &frame_;
    Hooks hooks_;
    std::vector<std::string> items_;
    int selected_ = -1;
    bool oneKey_ = false;
    std::string key_; // the selected key; empty: all keys
    std::vector<std::string> strikeItems_;
    int strike_ = 0, term_ = 0;
    // The keys of the lines the all-keys view shows, in their order.
    std::vector<std::string> lineKeys_;
    std::vector<std::vector<TradeQuoteRow>> lists_;
    std::vector<Row> grid_;
    std::vector<Row> colours_;
    std::string prefix_;
    std::string colStr_;
    std::vector<bool> groupHidden_;
    std::vector<std::string> recent_;
    bool selectionEnabled_ = true;
    bool comboShown_ = false;
    bool searching_ = false;
    std::string typed_;
    std::string groupFile_, groupSection_;
    OpenTradeList open_;
    FrameCommands commands_{frame_};
};

} // namespace korz
