#pragma once
// The quote window of every desk without its widgets: the rows and their
// quotes (QuoteGridModel), the entry rules (QuoteEntry), the records, the
// reply wait and the replies and deals (QuoteRequests), the counterparty
// lists, the close rule and the stored rows. The view turns grid events into
// calls here and shows the model; what the engine wants of the view goes
// through QuoteWindowHooks. Tests drive it directly.
#include "desks/common/engine/ColumnSetButton.h"
#include "desks/common/engine/QuoteEntry.h"
#include "desks/common/engine/QuoteGridModel.h"
#include "desks/common/engine/QuoteRequests.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;

// The window's commands to itself (posted WM_USER, WParam the command).
enum QuoteCommand {
    qcEditCell = 0,      // a = column, b = row: current, editor open, text selected
    qcCloseEditor = 1,   // closes the editor and ends the modification
    qcTypeChar = 2,      // a = character
    qcWiden = 3,         // a = width
    qcRemoveUnkeyed = 4, // a = row: unkeyed rows from there upward
    qcSelectCell = 5,    // a = column, b = row
    qcRestoreSide = 6,   // a = side, b = row
    qcWindowState = 7,   // a = 0 normal, 1 minimised
};

struct QuoteWindowHooks {
    std::function<void(int command, int a, int b)> post;
    std::function<bool()> editorOpen;
    std::function<void()> closeEditor;
    // An Esc of the editor waits in the grid's queue.
    std::function<bool()> cancelQueued;
    // Makes the cell current (the grid asks canSelect() first).
    std::function<void(int col, int row)> gotoCell;
    // Something shown changed: cells, rows, columns, caption, input.
    std::function<void()> changed;
    // The caption highlight while a reply is awaited (on, off).
    std::function<void(bool inverted)> flash;
    // The rate index name the main window wrote into FutherContentLbl (Big5).
    std::function<std::string()> indexName;
};

// The quote being modified: its number and the quantity dealt on it since
// the modification began (kFullyDealt: none left).
struct ModificationInfo {
    std::string Ticket;
    int Dealt = 0;
    bool open() const { return !Ticket.empty(); }
};
constexpr int kFullyDealt = INT_MAX;

// The caption-bar button of a block of columns (QuoteColumnGroup): its count
// and state as the market board's buttons keep theirs, and its hint.
struct ColumnGroupButton : ColumnSetButton {
    std::string hint; // UTF-8
};

// A counterparty of the pick list: "code - name" and its dealer codes.
struct PartyBroker {
    std::string entry;
    std::string name;
    std::vector<std::string> members;
};

class QuoteWindowEngine
{
  public:
    QuoteWindowEngine(const QuoteProfile &profile, DeskFrame &frame, QuoteWindowHooks hooks);
    ~QuoteWindowEngine();
    QuoteWindowEngine(const QuoteWindowEngine &) = delete;
    QuoteWindowEngine &operator=(const QuoteWindowEngine &) = delete;

    const QuoteProfile &profile() const { return p_; }
    QuoteGridModel &model() { return model_; }
    const QuoteGridModel &model() const { return model_; }
    QuoteEntry &entry() { return entry_; }
    QuoteRequests &requests() { return requests_; }
    DeskFrame &frame() { return frame_; }
    QuoteWindowHooks &hooks() { return hooks_; }

    // ---- lists: the key lists and the counterparties (also on cmReload)
    void LoadPartyBrokers();
    // A key column's list as the last reload built it for a row without keys.
    const std::vector<std::string> &keyList(int column) const;
    // A key column's list for a row whose keys stand so far as given (key
    // column order, party last), built now.
    std::vector<std::string> keyListFor(int column, const std::vector<std::string> &rowKeys) const;
    const std::vector<PartyBroker> &partyBrokers() const { return parties_; }
    const PartyBroker *partyByName(const std::string &name) const;

    // ---- what the grid asks
    bool cellEditable(int col, int row) const;
    enum class EditStyle { Simple, PickList, DescendingPickList };
    EditStyle editStyle(int col) const;
    // The pick list of a column, built when it drops down: a key column's of
    // the row's keys so far.
    std::vector<std::string> pickList(int col, int row) const;
    std::vector<std::string> pickList(int col) const { return pickList(col, -1); }
    bool mustBeInList(int col) const;
    struct EditLimits {
        double maxValue = 0, minValue = 0;
        unsigned integerDigits = 0, fractionDigits = 0, maxText = 0;
        std::string defaultText;
    };
    EditLimits editLimits(int col) const;

    // ---- the window's state
    bool inputEnabled() const { return inputEnabled_; }
    void SetInputEnabled(bool on);
    bool popupEnabled() const { return popupEnabled_ && inputEnabled_; }
    void setPopupEnabled(bool on) { popupEnabled_ = on; }
    bool columnShown(int col) const { return shown_[size_t(col)]; }
    // SetColumnVisible: its block is counted anew and its button follows.
    void setColumnShown(int col, bool on);
    // The blocks' buttons (wdgClick): every column of the block hidden (the
    // button up) or shown (down), and the button turns over.
    const ColumnGroupButton &groupButton(int group) const { return groups_[size_t(group)]; }
    void groupClick(int group);
    bool functionPanel() const { return functionPanel_; }
    void setFunctionPanel(bool on);
    // The caption: the failure text of the last reply while it stands, else
    // empty (the window's Hint).
    const std::string &captionText() const { return caption_; }
    void setCaptionText(const std::string &text);
    int currentCol() const { return curCol_; }
    int currentRow() const { return curRow_; }
    // The grid made this cell current.
    void cellSelected(int col, int row);
    // Moves to the cell (the next selection is the window's own).
    void moveTo(int col, int row);
    // The first shown rate or quantity column, in grid order; -1 none.
    int firstShownSideColumn() const;

    // ---- the modification
    ModificationInfo &modification() { return mod_; }
    void EndModification() { mod_ = ModificationInfo(); }

    // ---- operations on the rows shared by the entry and the replies
    // Rate empty, quantity "1" in a keyed row, hints and saved values gone.
    void ClearSide(int row, int side);
    // Command 6: the confirmed values back, plain look, anonymity confirmed.
    void RestoreSide(int row, int side);
    // A quote that is no more: off the side and out of TicketIndex, into
    // RemovedTickets; only for a known quote number.
    void RemoveQuote(const std::string &ticket);
    // Every side of every row without its quote (the rows stay).
    void ClearAllQuotes();
    // An internal inconsistency: logged at level 2, the handler ends.
    void InternalError(const std::string &text) const;
    // Shows the model again.
    void changed() const;
    void post(int command, int a, int b) const;
    bool editorOpen() const { return hooks_.editorOpen && hooks_.editorOpen(); }
    void closeEditor() const;
    // The rate index code of the window; "-999" or "-9999" when it has none.
    std::string rateIndexCode() const;
    std::string indexName() const;

    // ---- closing
    enum class CloseDecision { Close, Minimize, Normalize };
    // Every close request marks the profile as changed.
    CloseDecision closeRequest(bool minimized, bool mainExiting);
    void PrepareClose() { closing_ = true; }
    bool holdsQuotes() const { return model_.holdsQuotes(); }

    // Alive while the engine lives: handlers that showed a modal box look at
    // it before they go on (the window may have been closed meanwhile).
    std::weak_ptr<int> life() const { return life_; }

  private:
    // After a show or hide: each block counted anew; one all shown or all
    // hidden gets its button's state and hint from it.
    void lookAtGroups();

    const QuoteProfile &p_;
    DeskFrame &frame_;
    QuoteWindowHooks hooks_;
    QuoteGridModel model_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::vector<std::vector<std::string>> keyLists_;
    std::vector<PartyBroker> parties_;
    ModificationInfo mod_;
    std::vector<bool> shown_;
    std::vector<ColumnGroupButton> groups_;
    bool functionPanel_ = true;
    bool inputEnabled_ = true;
    bool popupEnabled_ = true;
    bool closing_ = false;
    std::string caption_;
    int curCol_ = 0;
    int curRow_ = 1;
    QuoteEntry entry_;
    QuoteRequests requests_;
    FrameCommands commands_{frame_};
};

} // namespace korz
