#pragma once
// The FRA trade window without its widgets: the quote rows of both sides
// (FBList, FSList) read from FraObj's book, the all-contracts view (best
// quotes) and the one-contract view (six price levels with their colour
// letters), kept current by 0513; the contract list and the recent
// contracts; the shown columns (ColStr) and the window's width; the pick of a
// quote that opens the confirmation dialog with its prepared 1201, and the
// open trades to which the replies are handed; the close rule, the layout
// keys and the print lines. The view (desks/fra/TfrmFraTrade) shows it.
#include "desks/common/engine/OpenTradeList.h"
#include "desks/common/engine/TradeConfirmEngine.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;

// One displayed quote of one side (TTradeQuoteRec).
struct TradeQuoteRow {
    std::string contract; // the 4-digit contract code
    std::string rate;     // "000.0000"; the side's placeholder when it has no quote
    std::string quoteTicket;
    std::string dealer;
    std::string quantity;
};

class FraTradeEngine
{
  public:
    static constexpr int kColumns = 9;
    static constexpr int kShownColumns = 7;
    static constexpr int kDepthRows = 6;
    enum Col {
        cContract = 0,
        cBuyDealer,
        cBuyQty,
        cBuyRate,
        cSellRate,
        cSellQty,
        cSellDealer,
        cBuyIndex,
        cSellIndex
    };
    using Row = std::array<std::string, kColumns>;

    struct Hooks {
        std::function<void()> changed;
        // The rate index name of FutherContentLbl (Big5).
        std::function<std::string()> indexName;
        // Creates and shows the dialog for the hand-over; its handle (0: none).
        std::function<WindowHandle(const TradeConfirmHandOver &, bool buyQuote)> openDialog;
        std::function<bool()> loggedIn;
        std::function<void()> flash; // the caption flashes once
        // The window's height follows the rows (after a reading of the book
        // and after a new contract row).
        std::function<void()> fitHeight;
    };

    // Where a contract change comes from: a selection in the combo is
    // taken only while the combo is shown and no typed search is under way.
    enum class ChangeFrom { Combo, Menu, Window };

    FraTradeEngine(DeskFrame &frame, Hooks hooks);

    static const TradeConfirmProfile &ConfirmProfile();
    // Where the quote-book change 0513 holds its fields, and one entry its.
    struct BookChangeFields {
        RecordField contract, side, index, count;
        RecordField ticket, dealer, rate, quantity; // inside one entry
        int entryWidth;
    };
    static const BookChangeFields BookChange;
    // Every record field of the window and its dialog, by function code.
    static LayoutRows layoutRows();
    static const char *const kAllContracts; // "全部契約" (UTF-8)

    // ---- the contract combo: "全部契約" then "1x4" ... of FraObj
    const std::vector<std::string> &contractItems() const { return items_; }
    void FillContracts();
    int selectedItem() const { return selected_; }
    // The contract change (CboBondChange) for a combo item; false when it
    // did not run (no such item, or a combo selection that is not taken).
    bool ContractChange(int item, ChangeFrom from = ChangeFrom::Window);
    // cmInitQuery and message 900.
    void InitQuery() { ContractChange(0); }
    void Reread() { ContractChange(selected_ < 0 ? 0 : selected_); }
    bool oneContract() const { return oneContract_; }
    // The item equal to the typed text (trimmed, upper case); -1 when none.
    int findItem(const std::string &typed) const;

    // ---- the combo while the dealer picks a contract (mnuSelectBond)
    bool comboShown() const { return comboShown_; }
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
    // The lines of FraObj's book (44 bytes each) as a query reply.
    void ProcessQueryReply(const std::vector<std::string> &lines);

    // ---- what is shown
    const std::vector<TradeQuoteRow> &buyRows() const { return fb_; }
    const std::vector<TradeQuoteRow> &sellRows() const { return fs_; }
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
    // Widths of columns 0-8 (-1 hidden); columns 7 and 8 are never sized.
    static int ColumnWidth(int col);

    // ---- recent contracts, newest first (captions padded to 7)
    const std::vector<std::string> &recent() const { return recent_; }
    void UpdateRecent();
    void RebuildRecent(const std::string &bondIDs);
    // A recent entry clicked: the combo item of its trimmed caption.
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

    // ---- print
    std::vector<std::string> PrintLines() const;

  private:
    void rebuild();
    void fillSide(Row &row, int r, const TradeQuoteRow *q, bool buy) const;
    void setColours();
    void enableSelection(bool on);
    void changed();
    void fitHeight();
    std::string currentName() const;
    static std::string PadRight7(const std::string &s);

    DeskFrame &frame_;
    Hooks hooks_;
    std::vector<std::string> items_;
    int selected_ = -1;
    bool oneContract_ = false;
    std::string contract_; // the selected contract code; empty: all contracts
    std::vector<TradeQuoteRow> fb_, fs_;
    std::vector<Row> grid_{Row{}};
    std::vector<Row> colours_{Row{}};
    std::string prefix_;
    std::string colStr_ = "TTTTTTT";
    std::vector<std::string> recent_;
    bool selectionEnabled_ = true;
    bool comboShown_ = false;
    bool searching_ = false;
    std::string typed_;
    OpenTradeList open_;
    FrameCommands commands_{frame_};
};

} // namespace korz
