#pragma once
// One group tab of the dealer group window (quote, inquiry or no-inquiry
// groups of the active product), without widgets: its state machine, the
// lists it shows, the checks of its edits, and the Group.ini writes and
// deletions of its declarations. The window's engine (BrokerGroupEngine)
// owns the three tabs and what they share.
#include "admin/engine/GroupRules.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class TTradeObj;

enum class GroupTabState {
    Idle,
    Querying,
    Adding,
    Modifying,
    DeclaringAdd,
    DeclaringModify,
    Deleting
};
enum class GroupButton { Query, Add, Modify, Delete, Send, Cancel };

// What the tabs share with their window.
struct GroupShared {
    TTradeObj *product = nullptr; // the active product
    std::string productName;      // its name in the section names ("FRA", "Irs" ...)
    std::string ownFirm;          // the user's dealer firm
    std::string userFolder;       // holds Group.ini
    std::function<void(int tab)> actedOn;
    // The declaration's completion, as a finished transfer "U09".
    std::function<void()> declared;
    // Groups of all products read again, the boxes and dealer lists refilled.
    std::function<void()> reload;
    std::function<void()> changed;
};

class GroupTabEngine
{
  public:
    GroupTabEngine(int index, GroupKind kind, GroupShared &shared);

    // ---- the group box
    // The box's items and its chosen entry (the first, when there is one).
    void FillGroupBox(const std::vector<std::string> &names);
    void SetGroupText(const std::string &text) { groupText = text; }
    // An entry chosen from the box's list; ignored right after Enter.
    void GroupChosen(int index);
    // Enter: the box's text goes into the name box and the group shows.
    void GroupEnter();
    // The last key pressed in the box was not Enter.
    void OtherKey() { lastKeyEnter_ = false; }

    // ---- the buttons
    void Show(); // "查詢"
    void Add();
    void Modify();
    void Delete();
    void Declare(); // "申報"
    void Cancel();
    // The name box's text; representable: it survived the Big5 conversion.
    void SetNameText(const std::string &text, bool representable = true)
    {
        nameText = text;
        nameRepresentable_ = representable;
    }

    // ---- the lists (indices of the entries selected in them)
    void AddSelected(const std::vector<int> &allIndices);
    void AddAll();
    void RemoveSelected(const std::vector<int> &selectedIndices);
    void RemoveAll();
    // A double click in a list: its selected entries moved as by the add or
    // remove button, the whole-market mark set also on the quote tab.
    void DoubleClickAll(const std::vector<int> &allIndices);
    void DoubleClickSelected(const std::vector<int> &selectedIndices);
    void SetAllDealers(const std::vector<std::string> &entries) { all = entries; }

    // The completion of a declaration or deletion (the "U09" transfer).
    void Complete();
    // A product switch: the edit in progress ends, the members are gone.
    void EndEdit();
    // The reload's showing of the tab last acted on; an edit in progress ends.
    void Reshow();

    // ---- what the view shows
    GroupTabState state() const { return state_; }
    int index() const { return index_; }
    const GroupTabTexts &texts() const { return t_; }
    bool buttonEnabled(GroupButton b) const;
    bool buttonDown(GroupButton b) const;
    bool movesEnabled() const { return editing(); }
    bool groupBoxEnabled() const { return state_ == GroupTabState::Idle; }
    bool nameShown() const;
    bool nameEnabled() const { return editing(); }
    bool editing() const
    {
        return state_ == GroupTabState::Adding || state_ == GroupTabState::Modifying;
    }
    // The add or modify in progress would declare another group than the one
    // it began with (its name, its members in any order, the whole-market
    // mark): closing the window would lose it.
    bool editChanged() const;
    // Big5 texts.
    std::vector<std::string> groupItems;
    std::string groupText;
    std::string nameText;
    std::string nameLabel;
    std::vector<std::string> all, selected;
    std::string status;
    std::string changeTime;

    // Copy (lines ended by CR alone) and print lines of the tab.
    std::string CopyText() const;
    std::vector<std::string> PrintLines(const std::string &today) const;

  private:
    void setStatus(const char *utf8);
    void error(const std::string &big5Text) const;
    void setState(GroupTabState s);
    void fillMembers(const std::string &name);
    // The group named in the box shown: its members, its name and the status
    // line, or the box that it has none or does not exist.
    void showGroup();
    bool refuseReserved(const std::string &name, bool adding);
    bool addEntry(const std::string &entry, bool &stop);
    // The entries of the all-dealer list at these places added, from the
    // top; marks: the whole-market mark is set when every dealer is listed.
    void addWalk(const std::vector<int> &allIndices, bool marks);
    void markIfWhole();
    bool writeGroup(const std::string &name, const std::string &value, bool modify);
    std::string iniFolder() const { return shared_.userFolder; }
    std::string section() const { return GroupSection(shared_.productName, t_.kind); }
    void changed() const;

    int index_;
    const GroupTabTexts &t_;
    GroupShared &shared_;
    GroupTabState state_ = GroupTabState::Idle;
    GroupTabState editState_ = GroupTabState::Idle; // what a failed write returns to
    std::string shownGroup_;
    std::string oldName_;
    // The name and members the add or modify began with.
    std::string startName_;
    std::vector<std::string> startMembers_;
    std::string actedName_; // the name of the declaration or deletion
    bool lastKeyEnter_ = false;
    bool nameRepresentable_ = true;
    bool declineReplace_ = false;
    // This tab's edit is written as "A". Each tab keeps its own mark: an
    // edit on another tab never turns this one's list into the whole market.
    bool wholeMarket_ = false;
};

} // namespace korz
