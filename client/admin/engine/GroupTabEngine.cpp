/*
 * Runs one group tab through its states: Idle; a query that passes through Querying and back to
 * Idle; an add or modify edit; and the declaring or deleting states that wait for Complete. Show,
 * Add, Modify and Delete act only from Idle, while Declare, Cancel and the list moves act only
 * during an edit. Declare writes the group's line into Group.ini under the tab's section and then
 * calls shared_.declared. Delete removes the key and completes at once. Complete reloads through
 * shared_.reload, finds the acted-on group in the box and shows it again, with the outcome in the
 * status line.
 */
#include "admin/engine/GroupTabEngine.h"

#include "core/products/TTradeObj.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CoreText.h"
#include "core/text/IniHelpers.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/PickList.h"

#include <algorithm>
#include <optional>

namespace korz
{
namespace
{

const char *const kGroupIni = "Group.ini";

// Converts a UTF-8 literal into the Big5 text that the tab's text fields hold.
std::string b5(const char *utf8)
{
    return big5(utf8);
}

} // namespace

GroupTabEngine::GroupTabEngine(int index, GroupKind kind, GroupShared &shared)
    : index_(index), t_(groupTabTexts(kind)), shared_(shared)
{
}

// Tells the view to refresh; when no hook is set, nothing happens.
void GroupTabEngine::changed() const
{
    if (shared_.changed)
        shared_.changed();
}

// A null text, as GroupTabTexts gives for a tab that keeps its status line, leaves status
// unchanged.
void GroupTabEngine::setStatus(const char *utf8)
{
    if (utf8)
        status = b5(utf8);
}

// The view is refreshed before the modal box, so it already shows the state the error refers to.
void GroupTabEngine::error(const std::string &big5Text) const
{
    changed();
    MessageBox(MsgKind::Error, fromBig5(big5Text));
}

// Remembers the last edit state, so a declaration whose write fails can return to Adding or
// Modifying.
void GroupTabEngine::setState(GroupTabState s)
{
    state_ = s;
    if (s == GroupTabState::Adding || s == GroupTabState::Modifying)
        editState_ = s;
}

// Idle offers every button except Send and Cancel, an edit offers only those two, and the
// querying, declaring and deleting states offer none.
bool GroupTabEngine::buttonEnabled(GroupButton b) const
{
    switch (state_) {
    case GroupTabState::Idle:
        return b != GroupButton::Send && b != GroupButton::Cancel;
    case GroupTabState::Adding:
    case GroupTabState::Modifying:
        return b == GroupButton::Send || b == GroupButton::Cancel;
    default:
        return false;
    }
}

// The button that started the current state is drawn pressed; Send stays pressed through both
// declaring states.
bool GroupTabEngine::buttonDown(GroupButton b) const
{
    switch (state_) {
    case GroupTabState::Querying:
        return b == GroupButton::Query;
    case GroupTabState::Adding:
        return b == GroupButton::Add;
    case GroupTabState::Modifying:
        return b == GroupButton::Modify;
    case GroupTabState::DeclaringAdd:
    case GroupTabState::DeclaringModify:
        return b == GroupButton::Send;
    case GroupTabState::Deleting:
        return b == GroupButton::Delete;
    case GroupTabState::Idle:
        break;
    }
    return false;
}

// Member codes are compared after sorting, so reordering the list alone is no change. A set
// whole-market mark always counts as a change, and names are compared trimmed.
bool GroupTabEngine::editChanged() const
{
    const auto codes = [](const std::vector<std::string> &entries) {
        std::vector<std::string> c;
        for (const std::string &e : entries)
            c.push_back(EntryCode(e));
        std::sort(c.begin(), c.end());
        return c;
    };
    return editing() && (trimText(nameText) != trimText(startName_) || wholeMarket_ ||
                         codes(selected) != codes(startMembers_));
}

bool GroupTabEngine::nameShown() const
{
    return editing() || state_ == GroupTabState::DeclaringAdd ||
           state_ == GroupTabState::DeclaringModify;
}

// An empty list leaves the box text empty.
void GroupTabEngine::FillGroupBox(const std::vector<std::string> &names)
{
    groupItems = names;
    groupText = names.empty() ? std::string() : names.front();
}

// An index outside groupItems is ignored. Right after GroupEnter the flag is still set, so the
// choice that follows Enter only updates the text and does not query a second time.
void GroupTabEngine::GroupChosen(int index)
{
    if (index < 0 || index >= int(groupItems.size()))
        return;
    groupText = groupItems[size_t(index)];
    if (lastKeyEnter_) {
        // Enter has shown it already.
        lastKeyEnter_ = false;
        return;
    }
    Show();
}

void GroupTabEngine::GroupEnter()
{
    // Set before and again after Show, because showGroup clears it; the second set makes the next
    // GroupChosen skip its Show.
    lastKeyEnter_ = true;
    if (state_ != GroupTabState::Idle)
        return;
    nameText = groupText;
    Show();
    lastKeyEnter_ = true;
}

void GroupTabEngine::fillMembers(const std::string &name)
{
    StringPickList list;
    // Without an active product the list stays empty, so the group shows as having no members.
    if (shared_.product)
        shared_.product->ListGroupMembers(list, int(t_.kind), name);
    selected = list.items;
}

void GroupTabEngine::Show()
{
    if (state_ != GroupTabState::Idle)
        return;
    // Querying lasts only through showGroup, which returns to Idle; actedOn lets the window know
    // which tab acted last.
    setState(GroupTabState::Querying);
    if (shared_.actedOn)
        shared_.actedOn(index_);
    nameText = groupText;
    setStatus(t_.queryStatus);
    showGroup();
}

void GroupTabEngine::showGroup()
{
    const std::string name = trimText(groupText);
    fillMembers(groupText);
    // Set directly rather than through setState, so editState_ keeps the last edit state.
    state_ = GroupTabState::Idle;
    lastKeyEnter_ = false;
    // On a tab with quoteNames, the suspended list shows as found even when it has no members.
    if (!selected.empty() || (t_.quoteNames && name == SuspendedListName())) {
        shownGroup_ = name;
        nameText = name;
        status = b5("組合〔") + name + b5("〕資料查詢成功！");
        changed();
        return;
    }
    // An empty box name shows nothing and raises no error.
    if (name.empty()) {
        changed();
        return;
    }
    if (t_.emptyMeansNoDealers) {
        status = b5("組合〔") + name + b5("〕資料查詢沒有券商存在！");
        error(b5("組合〔") + name + b5("〕沒有券商存在！"));
    } else {
        status = b5("組合〔") + name + b5("〕資料查詢不存在！");
        error(b5("組合〔") + name + b5("〕不存在！"));
    }
}

void GroupTabEngine::Add()
{
    if (state_ != GroupTabState::Idle)
        return;
    if (shared_.actedOn)
        shared_.actedOn(index_);
    // Each add starts from a blank member list and an unset mark, with the start snapshot taken
    // here, so editChanged stays false until the user changes something.
    setState(GroupTabState::Adding);
    nameLabel = b5("請輸入新組合之名稱：");
    nameText = b5("未命名");
    nameRepresentable_ = true;
    selected.clear();
    wholeMarket_ = false;
    startName_ = nameText;
    startMembers_ = selected;
    setStatus(t_.addStatus);
    changed();
}

void GroupTabEngine::Modify()
{
    const std::string name = trimText(groupText);
    // The reserved-name and empty-name checks come before the state check, so they raise their
    // errors even while another action runs.
    if (name == WholeMarketName())
        return error(b5(t_.wholeMarketModify));
    if (t_.quoteNames && name == AssignedQuoteName())
        return error(b5("組合〔指定報價〕不可修改!"));
    if (name.empty())
        return error(b5(t_.noGroupModify));
    if (state_ != GroupTabState::Idle)
        return;
    // Non-quote tabs reload the members when none are shown; Show passes through Querying back to
    // Idle, so the edit still starts.
    if (t_.kind != GroupKind::Quote && selected.empty())
        Show();
    if (shared_.actedOn)
        shared_.actedOn(index_);
    setState(GroupTabState::Modifying);
    nameLabel = b5("請輸入欲修改之名稱：");
    // The name edited, and the key later replaced, are those of the group last shown, not the box
    // text, which may have been typed into since.
    nameText = shownGroup_;
    nameRepresentable_ = true;
    oldName_ = shownGroup_;
    wholeMarket_ = false;
    startName_ = nameText;
    startMembers_ = selected;
    setStatus(t_.modifyStatus);
    changed();
}

void GroupTabEngine::Delete()
{
    const std::string name = trimText(groupText);
    if (name == WholeMarketName())
        return error(b5("組合:[全市場]不可刪除！"));
    if (t_.quoteNames && name == AssignedQuoteName())
        return error(b5("組合〔指定報價〕不可刪除!"));
    if (name.empty())
        return error(b5(t_.noGroupDelete));
    changed();
    if (MessageBox(MsgKind::Confirmation, fromBig5(b5(t_.deleteQuestion) + name + "]" + b5("嗎??")),
                   mbYes | mbNo) != mrYes)
        return;
    if (state_ != GroupTabState::Idle)
        return;
    if (shared_.actedOn)
        shared_.actedOn(index_);
    // Kept so a failed deletion can restore the status line it replaced.
    const std::string before = status;
    setState(GroupTabState::Deleting);
    actedName_ = name;
    setStatus(t_.deleteStatus);
    changed();
    if (!DeleteAppIniKey(iniFolder(), kGroupIni, section(), name)) {
        state_ = GroupTabState::Idle;
        status = before;
        appLog(b5("刪除組合失敗，群組設定檔無法寫入[") + section() + "] " + name, 1);
        return error(b5("組合〔") + name + b5("〕刪除失敗：無法寫入 ") + iniFolder() + kGroupIni);
    }
    MarkProfileChanged();
    // A deletion waits for no reply: Complete runs at once and shows the outcome.
    Complete();
}

bool GroupTabEngine::refuseReserved(const std::string &name, bool adding)
{
    if (name != WholeMarketName() && name != SuspendedListName())
        return false;
    // The refused name is put back in the name box with "1" appended (a name N becomes N1), so the
    // user can edit it and send again.
    nameText = name + "1";
    error(adding ? b5("組合:[") + name + b5("]不可新增！") : b5("不可修改成[") + name + b5("]！"));
    return true;
}

void GroupTabEngine::Declare()
{
    if (!editing())
        return;
    const bool adding = state_ == GroupTabState::Adding;
    const std::string name = trimText(nameText);
    if (refuseReserved(name, adding))
        return;
    // The checks run in this order and only the first failure is reported. The byte limit counts
    // Big5 bytes, so five two-byte characters fill it.
    if (selected.empty())
        return error(b5(t_.noMembers));
    if (name.empty())
        return error(b5("請輸入組合名稱！"));
    // The name becomes a key of Group.ini: what would break the file is refused.
    if (!nameRepresentable_)
        return error(b5("組合名稱含有無法使用的字元！"));
    if (int(name.size()) > kGroupNameBytes)
        return error(b5("組合名稱不可超過10個位元組！"));
    const std::string fault = GroupNameFault(name);
    if (!fault.empty())
        return error(fault);

    if (shared_.actedOn)
        shared_.actedOn(index_);
    const std::string before = status;
    setState(adding ? GroupTabState::DeclaringAdd : GroupTabState::DeclaringModify);
    setStatus(t_.connecting);
    changed();
    actedName_ = name;
    // Existence is matched case-insensitively against the trimmed box items, so replacing a group
    // whose name differs only in case still asks first.
    const bool exists =
        std::any_of(groupItems.begin(), groupItems.end(),
                    [&](const std::string &g) { return big5EqualsNoCase(trimText(g), name); });
    if (exists && MessageBox(MsgKind::Warning, fromBig5(b5("組合") + name + b5("已存在！是否取代")),
                             mbOK | mbCancel) != mrOk) {
        // Declining still reports completion, so Complete returns to Idle and reports a
        // cancellation instead of a success, with no change time.
        declineReplace_ = true;
        if (shared_.declared)
            shared_.declared();
        return;
    }
    if (!writeGroup(name, GroupValue(wholeMarket_, selected), !adding)) {
        // A failed write returns to the edit it came from with the old status line, so the user
        // can correct the group and send again.
        state_ = editState_;
        status = before;
        changed();
        return;
    }
    setStatus(t_.declareStatus);
    MarkProfileChanged();
    if (shared_.declared)
        shared_.declared();
}

bool GroupTabEngine::writeGroup(const std::string &name, const std::string &value, bool modify)
{
    const std::string path = iniFolder() + kGroupIni;
    const std::string sec = section();
    const std::string old = trimText(oldName_);
    std::optional<std::string> oldValue;
    bool deleted = false;
    // A modify removes the old key first, so a rename leaves no duplicate; the old value is read
    // beforehand so it can be written back.
    if (modify && !old.empty()) {
        oldValue = IniFile(path).value(sec, old);
        if (!DeleteAppIniKey(iniFolder(), kGroupIni, sec, old)) {
            appLog(b5("修改組合失敗，群組設定檔無法寫入[") + sec + "] " + old, 1);
            error(b5("組合〔") + old + b5("〕修改失敗：無法寫入 ") + path);
            return false;
        }
        // Only a key that existed before is restored; when the old key was missing there is
        // nothing to put back.
        deleted = oldValue.has_value();
    }
    if (WriteAppIni(iniFolder(), kGroupIni, sec, name, value))
        return true;
    // The old group comes back rather than being lost with the new one.
    if (deleted)
        WriteAppIni(iniFolder(), kGroupIni, sec, old, *oldValue);
    appLog(b5("申報組合失敗，群組設定檔無法寫入[") + sec + "] " + name, 1);
    error(b5("組合〔") + name + b5("〕申報失敗：無法寫入 ") + path);
    return false;
}

void GroupTabEngine::Cancel()
{
    if (!editing())
        return;
    if (shared_.actedOn)
        shared_.actedOn(index_);
    state_ = GroupTabState::Idle;
    // Reloads the members of the box's group, discarding the edited list.
    fillMembers(groupText);
    shownGroup_ = trimText(groupText);
    nameText = groupText;
    setStatus(t_.cancelStatus);
    changed();
}

bool GroupTabEngine::addEntry(const std::string &entry, bool &stop)
{
    // Duplicates are skipped silently, and a refused own-firm entry does not stop the walk.
    if (std::find(selected.begin(), selected.end(), entry) != selected.end())
        return false;
    // The first four bytes of the entry are compared with the whole firm code: the entry "1234 -
    // x" matches the firm "1234".
    if (t_.ownFirmRefused && !shared_.ownFirm.empty() &&
        entry.compare(0, 4, shared_.ownFirm) == 0) {
        error(b5("詢價組合券商不可包含自己所在交易商！"));
        return false;
    }
    // At the limit the error is raised once and stop ends the walk: with maxMembers 3 and three
    // members already, the next entry is refused.
    if (t_.maxMembers > 0 && int(selected.size()) >= t_.maxMembers) {
        error(b5(t_.tooMany));
        stop = true;
        return false;
    }
    selected.push_back(entry);
    return true;
}

void GroupTabEngine::markIfWhole()
{
    // Only the counts are compared, so a list as long as the all-dealer list is taken as the whole
    // market.
    if (!all.empty() && selected.size() == all.size())
        wholeMarket_ = true;
}

void GroupTabEngine::addWalk(const std::vector<int> &allIndices, bool marks)
{
    if (!editing())
        return;
    // Rows are added in ascending order, from the top of the list, whatever order the view passes
    // them in.
    std::vector<int> rows = allIndices;
    std::sort(rows.begin(), rows.end());
    bool stop = false;
    for (int r : rows) {
        if (r < 0 || r >= int(all.size()))
            continue;
        addEntry(all[size_t(r)], stop);
        if (stop)
            break;
    }
    if (marks)
        markIfWhole();
    changed();
}

void GroupTabEngine::AddSelected(const std::vector<int> &allIndices)
{
    addWalk(allIndices, t_.addSelectedMarks);
}

void GroupTabEngine::DoubleClickAll(const std::vector<int> &allIndices)
{
    addWalk(allIndices, true);
}

void GroupTabEngine::AddAll()
{
    if (!editing() || !t_.addAllShown)
        return;
    // Copies the full list without the per-entry checks of addEntry.
    selected = all;
    if (t_.addAllMarks)
        wholeMarket_ = true;
    changed();
}

void GroupTabEngine::RemoveSelected(const std::vector<int> &selectedIndices)
{
    if (!editing())
        return;
    std::vector<int> rows = selectedIndices;
    // Indices are erased from the highest down and duplicates are dropped, so each erase leaves
    // the lower indices valid: {1,3,1} erases 3, then 1.
    std::sort(rows.rbegin(), rows.rend());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        if (r >= 0 && r < int(selected.size()))
            selected.erase(selected.begin() + r);
    // Any list shorter than the all-dealer list clears the whole-market mark.
    if (selected.size() < all.size())
        wholeMarket_ = false;
    changed();
}

void GroupTabEngine::DoubleClickSelected(const std::vector<int> &selectedIndices)
{
    RemoveSelected(selectedIndices);
}

void GroupTabEngine::RemoveAll()
{
    if (!editing())
        return;
    selected.clear();
    wholeMarket_ = false;
    changed();
}

void GroupTabEngine::Complete()
{
    // A completion with no declaration or deletion pending is only logged.
    if (state_ != GroupTabState::DeclaringAdd && state_ != GroupTabState::DeclaringModify &&
        state_ != GroupTabState::Deleting) {
        appLog(b5("組合申報完成通知，但沒有申報中的組合"), 2);
        return;
    }
    const GroupTabState done = state_;
    // The flags and state are reset before the reload, which refills the groupItems that the
    // search below uses.
    const bool declined = declineReplace_;
    declineReplace_ = false;
    state_ = GroupTabState::Idle;
    if (shared_.reload)
        shared_.reload();
    const std::string name = actedName_;
    // The acted-on name is found by exact trimmed match; if it is gone, as after a deletion, the
    // first item is shown, or nothing when the box is empty.
    auto found = std::find_if(groupItems.begin(), groupItems.end(),
                              [&](const std::string &g) { return trimText(g) == name; });
    groupText = found != groupItems.end() ? *found
                : groupItems.empty()      ? std::string()
                                          : groupItems.front();
    showGroup();
    // The outcome stays in the status line, after the group shown again.
    if (declined)
        status = b5("取消成功...");
    else if (done == GroupTabState::DeclaringAdd)
        status = b5("新增組合〔") + name + b5("〕資料成功！");
    else if (done == GroupTabState::DeclaringModify)
        status = b5("修改組合〔") + name + b5("〕資料成功！");
    else
        status = b5("刪除組合〔") + name + b5("〕資料成功！");
    // The change time takes the current clock only on tabs that show it, and only when the group
    // really changed.
    if (!declined && t_.hasChangeTime)
        changeTime = RocDateTime(Clock::now());
    changed();
}

void GroupTabEngine::EndEdit()
{
    // Unlike Cancel, this leaves the member list empty for the new product to fill.
    if (!editing())
        return;
    state_ = GroupTabState::Idle;
    selected.clear();
    shownGroup_.clear();
    changed();
}

void GroupTabEngine::Reshow()
{
    // Forces Idle first because showGroup ends any edit; it shows whatever the box now holds.
    state_ = GroupTabState::Idle;
    showGroup();
}

std::string GroupTabEngine::CopyText() const
{
    std::string s = b5(t_.title) + "\r";
    // The name line takes the box text untrimmed.
    s += b5("組合名稱：") + "\t" + groupText + "\r";
    s += b5("債券：") + "\r";
    for (const std::string &e : selected)
        s += e + "\r";
    if (t_.defaultChoiceLine)
        s += b5("不被詢價組合：") + "\t" + "\r";
    return s;
}

std::vector<std::string> GroupTabEngine::PrintLines(const std::string &today) const
{
    std::vector<std::string> p = {
        std::string(size_t(t_.titleIndent), ' ') + b5(t_.title),
        "",
        "",
        std::string(75, ' ') + b5("列表日期：") + today,
        "",
        std::string(95, '='),
        b5("組合名稱：") + groupText,
        std::string(95, '-'),
    };
    // Members go three to a line, each fitted to 30 bytes, so a full line spans 90 of the 95 ruler
    // columns.
    for (size_t i = 0; i < selected.size(); i += 3) {
        std::string line;
        for (size_t j = i; j < selected.size() && j < i + 3; ++j)
            line += fitBig5(selected[j], 30);
        p.push_back(line);
    }
    p.push_back(std::string(95, '='));
    // The change-time label is always printed; its value appears only on tabs that have a change
    // time.
    p.push_back(b5("資料變更時間：") + (t_.hasChangeTime ? changeTime : std::string()));
    if (t_.defaultChoiceLine)
        p.push_back(b5("不被詢價組合："));
    return p;
}

} // namespace korz
