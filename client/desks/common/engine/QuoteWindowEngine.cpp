/*
 * Keeps a quote window's state apart from its widgets: the grid model, the entry rules and the
 * request handler are each given this engine and reach one another through it. The constructor
 * sizes the per-column vectors from the profile, sends cmTCPData records to the request handler
 * and sends cmReload to LoadPartyBrokers. The view asks cellEditable, editStyle, pickList and
 * editLimits about each cell. Every change of shown state ends in changed(), which forwards to the
 * view's hook. Removing a quote notifies the request handler, drops the ticket from the model's
 * index, ends a matching modification and then clears the side.
 */
#include "desks/common/engine/QuoteWindowEngine.h"

#include "core/products/TRateIndexList.h"
#include "core/products/TTradeObj.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <algorithm>
#include <cstdlib>

namespace korz
{

// entry_ and requests_ receive *this while it is still being built. They are declared after model_
// and the vectors, so those already exist when they are constructed. curRow_ starts at
// profile.fixedRows, the first data row.
QuoteWindowEngine::QuoteWindowEngine(const QuoteProfile &profile, DeskFrame &frame,
                                     QuoteWindowHooks hooks)
    : p_(profile), frame_(frame), hooks_(std::move(hooks)), model_(profile),
      shown_(size_t(profile.columnCount()), true), curRow_(profile.fixedRows), entry_(*this),
      requests_(*this)
{
    keyLists_.resize(size_t(profile.columnCount()));
    // Every column shown until the stored layout says otherwise.
    groups_.resize(profile.groups.size());
    // Each block's button starts counted as having all of its columns shown, which matches shown_,
    // and gets a hint built from the block's name.
    for (size_t g = 0; g < groups_.size(); ++g) {
        groups_[g].count(profile.groups[g].size(), profile.groups[g].size());
        groups_[g].hint = std::string("隱藏") + profile.groups[g].name + "報價";
    }
    // The view adds cmSaveLayout: the window's placement goes with the rows.
    commands_.set(cmTCPData, [this](const std::string &rec) { requests_.ProcessQuoteReply(rec); });
    // A reload rebuilds the key lists and matches every row to its counterparty again, so the rows
    // follow a changed product list.
    commands_.set(cmReload, [this](const std::string &) { LoadPartyBrokers(); });
}

QuoteWindowEngine::~QuoteWindowEngine() = default;

void QuoteWindowEngine::LoadPartyBrokers()
{
    // Only key columns get a list. Each list is built as for a row with no keys yet, and keyList()
    // returns it until the next reload.
    for (int c = 0; c < p_.columnCount(); ++c)
        if (p_.roleOf(c) == QuoteRole::Key)
            keyLists_[size_t(c)] = keyListFor(c, std::vector<std::string>());
    parties_.clear();
    // Without a product there are no counterparties, so every named row below loses its members.
    if (const TTradeObj *obj = p_.product()) {
        for (const TBrkGRPRec &g : obj->QuoteGroups) {
            PartyBroker pb;
            pb.name = trimText(g.Name);
            pb.entry = g.Code + " - " + pb.name;
            int count = 0;
            std::vector<std::string> items;
            // Value holds the dealer codes separated by commas. Empty pieces, such as those from
            // "A,,B" or from a trailing comma, are dropped.
            SplitStr(g.Value, count, ",", items);
            for (const std::string &m : items)
                if (!m.empty())
                    pb.members.push_back(m);
            if (p_.sortMembers)
                std::sort(pb.members.begin(), pb.members.end());
            parties_.push_back(std::move(pb));
        }
    }
    // Ordered by the "code - name" text, which is the order pickList offers. The sort is stable,
    // so equal entries keep the product's order.
    std::stable_sort(parties_.begin(), parties_.end(),
                     [](const PartyBroker &a, const PartyBroker &b) { return a.entry < b.entry; });
    // Every row takes its counterparty's members again; a name that is gone
    // keeps its text but no members, and the row cannot be sent until a known
    // counterparty is chosen.
    const int party = p_.partyColumn();
    for (int r = model_.firstRow(); r < model_.rowCount(); ++r) {
        QuoteRow &row = model_.row(r);
        const std::string name = trimText(row.cells[size_t(party)].text);
        if (name.empty())
            continue;
        // Rows are matched by the trimmed name alone; the code plays no part.
        if (const PartyBroker *pb = partyByName(name)) {
            row.members = pb->members;
            row.partyKnown = true;
        } else {
            row.members.clear();
            row.partyKnown = false;
            appLog(big5("報價對象已不存在，請重新選擇[") + name + "]", 2);
        }
    }
    changed();
}

const std::vector<std::string> &QuoteWindowEngine::keyList(int column) const
{
    return keyLists_[size_t(column)];
}

std::vector<std::string>
QuoteWindowEngine::keyListFor(int column, const std::vector<std::string> &rowKeys) const
{
    std::vector<std::string> list;
    for (const std::string &k : p_.keyList(column, rowKeys)) {
        const std::string t = p_.trimKeyList ? trimText(k) : k;
        // Empty texts are dropped and only the first of any duplicate is kept. For example, " A",
        // "A", "" gives one "A" when trimming is on, and " A", "A" when it is off.
        if (!t.empty() && std::find(list.begin(), list.end(), t) == list.end())
            list.push_back(t);
    }
    if (p_.sortKeyLists)
        std::sort(list.begin(), list.end());
    return list;
}

const PartyBroker *QuoteWindowEngine::partyByName(const std::string &name) const
{
    const std::string n = trimText(name);
    for (const PartyBroker &pb : parties_)
        if (pb.name == n)
            return &pb;
    return nullptr;
}

bool QuoteWindowEngine::cellEditable(int col, int row) const
{
    if (!model_.isDataRow(row) || col < 0 || col >= p_.columnCount())
        return false;
    const std::vector<int> keys = p_.keyColumns();
    // Example: with firstKeyOwnsRow set and a blank first key, only the first key column of the
    // row is editable. Once the row holds a quote ticket, no key or counterparty can change, but
    // quantity and rate stay editable in any keyed row.
    switch (p_.roleOf(col)) {
    case QuoteRole::Key:
    case QuoteRole::Party:
        // The other keys follow the one that owns the row.
        if (p_.firstKeyOwnsRow && col != keys.front() &&
            trimText(model_.text(keys.front(), row)).empty())
            return false;
        return !model_.hasTicket(row);
    case QuoteRole::Anonymity:
        return false;
    case QuoteRole::Quantity:
    case QuoteRole::Rate:
        return model_.keyed(row);
    }
    return false;
}

QuoteWindowEngine::EditStyle QuoteWindowEngine::editStyle(int col) const
{
    if (col < 0 || col >= p_.columnCount())
        return EditStyle::Simple;
    const QuoteRole role = p_.roleOf(col);
    // The first key column drops down reversed. Other key columns and the counterparty column are
    // plain pick lists, and every other role is free text.
    if (role == QuoteRole::Key)
        return col == p_.keyColumns().front() ? EditStyle::DescendingPickList : EditStyle::PickList;
    return role == QuoteRole::Party ? EditStyle::PickList : EditStyle::Simple;
}

std::vector<std::string> QuoteWindowEngine::pickList(int col, int row) const
{
    std::vector<std::string> list;
    if (col < 0 || col >= p_.columnCount())
        return list;
    if (p_.roleOf(col) == QuoteRole::Key)
        list = keyListFor(col,
                          model_.isDataRow(row) ? model_.keysOf(row) : std::vector<std::string>());
    else if (p_.roleOf(col) == QuoteRole::Party)
        for (const PartyBroker &pb : parties_)
            list.push_back(pb.entry);
    // The reversal comes after keyListFor's optional sort, so a sorted first-key list shows from
    // the highest key down.
    if (editStyle(col) == EditStyle::DescendingPickList)
        std::reverse(list.begin(), list.end());
    return list;
}

// Every pick-list column, including the counterparty one, accepts only a value from its list.
bool QuoteWindowEngine::mustBeInList(int col) const
{
    return editStyle(col) != EditStyle::Simple;
}

QuoteWindowEngine::EditLimits QuoteWindowEngine::editLimits(int col) const
{
    EditLimits l;
    if (col < 0 || col >= p_.columnCount())
        return l;
    if (p_.roleOf(col) == QuoteRole::Quantity) {
        l.integerDigits = 1;
        l.minValue = 1;
        l.maxValue = 9;
        l.defaultText = "1";
    } else if (p_.roleOf(col) == QuoteRole::Rate) {
        l.integerDigits = 3;
        l.fractionDigits = unsigned(p_.texts.rateDecimals.get());
        l.minValue = 0;
        double max = 999;
        double step = 1;
        for (int i = 0; i < p_.texts.rateDecimals.get(); ++i)
            step /= 10;
        // With rateDecimals 2, step ends at 0.01 and the highest rate is 999.99. With 0 decimals,
        // step stays 1 and the highest rate is 999.
        l.maxValue = max + 1 - step;
    }
    return l;
}

void QuoteWindowEngine::SetInputEnabled(bool on)
{
    if (inputEnabled_ == on)
        return;
    inputEnabled_ = on;
    changed();
}

void QuoteWindowEngine::setColumnShown(int col, bool on)
{
    if (col < 0 || col >= p_.columnCount() || !p_.columns[size_t(col)].item)
        return; // the key columns are always shown
    shown_[size_t(col)] = on;
    // Only a column inside a block needs that block's button recounted.
    if (p_.groupOf(col) >= 0)
        lookAtGroups();
    changed();
}

void QuoteWindowEngine::lookAtGroups()
{
    for (size_t g = 0; g < groups_.size(); ++g) {
        const QuoteColumnGroup &group = p_.groups[g];
        int shown = 0;
        for (int c = group.first; c <= group.last; ++c)
            shown += shown_[size_t(c)] ? 1 : 0;
        ColumnGroupButton &b = groups_[g];
        if (b.count(shown, group.size()))
            b.hint = std::string(b.Tag ? "顯示" : "隱藏") + group.name;
    }
}

void QuoteWindowEngine::groupClick(int group)
{
    if (!inputEnabled_ || group < 0 || group >= int(groups_.size()))
        return;
    const QuoteColumnGroup &g = p_.groups[size_t(group)];
    // The button's state as the click found it decides for every column;
    // the count then turns the button over.
    const bool show = groups_[size_t(group)].Tag == 1;
    // Each setColumnShown recounts the blocks and reports a change. The hint is then set again
    // with the block name and its suffix, replacing the one lookAtGroups wrote.
    for (int c = g.first; c <= g.last; ++c)
        setColumnShown(c, show);
    ColumnGroupButton &b = groups_[size_t(group)];
    b.hint = std::string(b.Tag ? "顯示" : "隱藏") + g.name + "報價";
    // A block click turns the pop-up menu back on, but popupEnabled() still reports false while
    // input is off.
    popupEnabled_ = true;
    changed();
}

void QuoteWindowEngine::setFunctionPanel(bool on)
{
    functionPanel_ = on;
    changed();
}

void QuoteWindowEngine::setCaptionText(const std::string &text)
{
    caption_ = text;
    changed();
}

void QuoteWindowEngine::cellSelected(int col, int row)
{
    curCol_ = col;
    curRow_ = row;
}

void QuoteWindowEngine::moveTo(int col, int row)
{
    // A negative column or a row that is not a data row is rejected before any state changes.
    // Otherwise the entry is first told that the coming selection is the window's own, then the
    // position is stored and the gotoCell hook, if set, performs the move.
    if (col < 0 || !model_.isDataRow(row))
        return;
    entry_.setAllowNextSelect();
    curCol_ = col;
    curRow_ = row;
    if (hooks_.gotoCell)
        hooks_.gotoCell(col, row);
}

// Scans in column index order and skips hidden side columns. Returns -1 when every quantity and
// rate column is hidden.
int QuoteWindowEngine::firstShownSideColumn() const
{
    for (int c = 0; c < p_.columnCount(); ++c) {
        const QuoteRole r = p_.roleOf(c);
        if ((r == QuoteRole::Quantity || r == QuoteRole::Rate) && shown_[size_t(c)])
            return c;
    }
    return -1;
}

void QuoteWindowEngine::ClearSide(int row, int side)
{
    if (!model_.isDataRow(row))
        return;
    const QuoteSide &s = p_.sides[size_t(side)];
    model_.cell(s.rateColumn, row).text.clear();
    // An unkeyed row keeps both cells empty; a keyed row falls back to the minimum quantity of 1.
    model_.cell(s.quantityColumn, row).text = model_.keyed(row) ? "1" : "";
    model_.plainLook(row, side);
    QuoteSideState &st = model_.side(row, side);
    st.savedRate.clear();
    st.savedQty.clear();
    changed();
}

void QuoteWindowEngine::RestoreSide(int row, int side)
{
    if (!model_.isDataRow(row) || side < 0 || side >= int(p_.sides.size()))
        return;
    const QuoteSide &s = p_.sides[size_t(side)];
    QuoteSideState &st = model_.side(row, side);
    model_.cell(s.rateColumn, row).text = st.savedRate;
    // A side with no saved quantity gets "1", as ClearSide gives a keyed row.
    model_.cell(s.quantityColumn, row).text = st.savedQty.empty() ? "1" : st.savedQty;
    model_.plainLook(row, side);
    // The shown anonymity returns to the confirmed one.
    st.shown = st.confirmed;
    changed();
}

void QuoteWindowEngine::RemoveQuote(const std::string &ticket)
{
    TicketPlace at;
    // An unknown ticket changes nothing, so removing the same number a second time does nothing.
    if (!model_.findTicket(ticket, at))
        return;
    // The request handler is notified while the side still carries the ticket.
    requests_.quoteRemoved(ticket);
    model_.side(at.row, at.side).ticket.clear();
    model_.unindexTicket(ticket);
    // When this quote is under modification, the modification ends and the editor closes before
    // the side's cells are cleared beneath it.
    if (mod_.Ticket == ticket) {
        EndModification();
        closeEditor();
    }
    ClearSide(at.row, at.side);
}

void QuoteWindowEngine::ClearAllQuotes()
{
    requests_.allQuotesCleared();
    // Each side's ticket is cleared before ClearSide runs. The ticket index is emptied once, after
    // the loops.
    for (int r = model_.firstRow(); r < model_.rowCount(); ++r)
        for (int s = 0; s < int(p_.sides.size()); ++s) {
            model_.side(r, s).ticket.clear();
            ClearSide(r, s);
        }
    model_.clearTickets();
    // The modification ends whatever ticket it held, since no quote remains.
    EndModification();
    changed();
}

void QuoteWindowEngine::InternalError(const std::string &text) const
{
    appLog(text, 2);
}

void QuoteWindowEngine::changed() const
{
    if (hooks_.changed)
        hooks_.changed();
}

void QuoteWindowEngine::post(int command, int a, int b) const
{
    if (hooks_.post)
        hooks_.post(command, a, b);
}

void QuoteWindowEngine::closeEditor() const
{
    if (hooks_.closeEditor)
        hooks_.closeEditor();
}

std::string QuoteWindowEngine::indexName() const
{
    return hooks_.indexName ? hooks_.indexName() : std::string();
}

std::string QuoteWindowEngine::rateIndexCode() const
{
    return GetRateIndexCode(indexName());
}

QuoteWindowEngine::CloseDecision QuoteWindowEngine::closeRequest(bool minimized, bool mainExiting)
{
    MarkProfileChanged();
    // Example: a normal window holding quotes gets Minimize. A minimised window gets Normalize
    // whatever it holds. A window with no quotes that is not minimised closes. PrepareClose and a
    // main-window exit close in every case.
    if (closing_ || mainExiting || !(holdsQuotes() || minimized))
        return CloseDecision::Close;
    return minimized ? CloseDecision::Normalize : CloseDecision::Minimize;
}

} // namespace korz
