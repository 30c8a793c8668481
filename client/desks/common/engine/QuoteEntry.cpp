/*
 * Handles editing in a quote window's grid: when a cell may be selected, what happens before and
 * after a cell is edited, and the sending, cancelling and deleting of quotes. Each side of a row
 * is a pair of cells, rate and quantity; editStep_ tracks whether the pair is complete, and
 * pairRule sends the side only once both are filled. A side that already has a ticket is edited
 * under the engine's ModificationInfo, opened in beforeEdit or toggleAnonymity and closed by
 * EndModification. Follow-up actions are posted to the engine as qc commands instead of being done
 * at once. After each modal box, the engine's life token is checked before the engine is used
 * again.
 */
#include "desks/common/engine/QuoteEntry.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>

namespace korz
{
namespace
{
long long quantityOf(const std::string &text, long long fallback)
{
    long long v = 0;
    // Text that does not parse as an integer, blank included, yields the fallback.
    return parseIntText(trimText(text), v) ? v : fallback;
}

const QString kDealtDuringEdit = QString::fromUtf8("報價訊息,\r報價單修改期間已成交完畢！");
} // namespace

// Refused while the editor is open or input is off; a single allowance set by setAllowNextSelect
// lets one posted edit through, and otherwise selection waits until the pair is done.
bool QuoteEntry::canSelect(int, int)
{
    if (e_.editorOpen() || !e_.inputEnabled())
        return false;
    if (allowNextSelect_) {
        allowNextSelect_ = false;
        return true;
    }
    return editStep_ == EditStep::PairDone;
}

void QuoteEntry::beforeEdit(int col, int row)
{
    QuoteGridModel &m = e_.model();
    if (!m.isDataRow(row))
        return;
    e_.setPopupEnabled(false);
    const int side = e_.profile().sideOf(col);
    if (side >= 0) {
        const QuoteSideState &st = m.side(row, side);
        // Editing a quoted side opens a modification for its ticket with nothing dealt, unless one
        // is open already.
        if (!st.ticket.empty() && !e_.modification().open())
            e_.modification() = ModificationInfo{st.ticket, 0};
        // A new edit clears the marks of an unanswered request.
        const QuoteSide &s = e_.profile().sides[size_t(side)];
        for (int c : {s.rateColumn, s.quantityColumn}) {
            m.cell(c, row).strike = false;
            m.cell(c, row).hint.clear();
        }
    } else {
        // A key or party column records the row's key, so keyEdited can drop the index entry under
        // it.
        oldKey_ = m.rowKey(row);
    }
    e_.changed();
}

void QuoteEntry::afterEdit(int col, int row, const std::string &text)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    if (!m.isDataRow(row) || col < 0 || col >= p.columnCount())
        return;
    m.cell(col, row).text = text;
    // The dealt amount counted since the last edit is reset on every completed edit.
    e_.requests().dealtSinceEdit() = 0;
    e_.setPopupEnabled(true);
    const QuoteRole role = p.roleOf(col);
    const int side = p.sideOf(col);
    // Clearing the rate of a side under modification gives up the change: the saved rate comes
    // back and the modification ends.
    if (role == QuoteRole::Rate && trimText(text).empty() && e_.modification().open()) {
        m.cell(col, row).text = m.side(row, side).savedRate;
        e_.EndModification();
        e_.changed();
        return;
    }
    if (trimText(text).empty()) {
        e_.changed();
        return;
    }
    if (role == QuoteRole::Party) {
        std::string name = trimText(text);
        const size_t dash = name.find('-');
        // Only the part after the first dash is looked up, so "12 - Alpha" becomes "Alpha".
        if (dash != std::string::npos)
            name = trimText(name.substr(dash + 1));
        const PartyBroker *pb = e_.partyByName(name);
        if (!pb) {
            e_.InternalError("Unable to find PartyBroker [" + name + "]");
            // An unknown name stops here, leaving the cell with the text as typed and the row's
            // members untouched.
            return;
        }
        m.cell(col, row).text = name;
        m.row(row).members = pb->members;
        m.row(row).partyKnown = true;
    }
    if (role == QuoteRole::Key && p.firstKeyOwnsRow && col == p.keyColumns().front())
        emptyOwnedCells(row);
    if (role == QuoteRole::Key || role == QuoteRole::Party) {
        keyEdited(col, row);
        e_.changed();
        return;
    }
    if (side < 0)
        return;
    QuoteSideState &st = m.side(row, side);
    QuoteCell &cell = m.cell(col, row);
    double value = 0;
    if (parseDecimalText(text, value) && role == QuoteRole::Rate)
        cell.text = FormatFixed(value, p.texts.rateDecimals.get());
    // A zero entry does not go out; the cell goes back to the saved value and any modification
    // ends.
    if (parseDecimalText(text, value) && value == 0) {
        cell.text = role == QuoteRole::Rate ? st.savedRate : st.savedQty;
        cell.italic = false;
        cell.hint.clear();
        e_.EndModification();
        e_.changed();
        return;
    }
    const std::string &saved = role == QuoteRole::Rate ? st.savedRate : st.savedQty;
    // A cell shows italic while it differs from the saved value, or while a quoted side's shown
    // anonymity differs from the confirmed one.
    const bool differs = cell.text != saved || (!st.ticket.empty() && st.shown != st.confirmed);
    cell.italic = differs;
    if (!differs)
        cell.hint.clear();
    e_.changed();
    pairRule(col, row);
}

void QuoteEntry::emptyOwnedCells(int row)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    const std::vector<int> keys = p.keyColumns();
    for (size_t k = 1; k < keys.size(); ++k)
        m.cell(keys[k], row).text.clear();
    m.row(row).members.clear();
    m.row(row).partyKnown = false;
    for (int s = 0; s < int(p.sides.size()); ++s) {
        m.cell(p.sides[size_t(s)].rateColumn, row).text.clear();
        m.cell(p.sides[size_t(s)].quantityColumn, row).text.clear();
        m.plainLook(row, s);
        m.side(row, s).savedRate.clear();
        m.side(row, s).savedQty.clear();
    }
}

void QuoteEntry::keyEdited(int col, int row)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    // A row no longer keyed leaves the index under its old key.
    if (!m.keyed(row) && !oldKey_.empty() && m.rowOfKey(oldKey_) == row)
        m.removeRowKey(oldKey_);
    if (m.keyed(row)) {
        const std::string key = m.rowKey(row);
        const int other = m.rowOfKey(key);
        if (other >= 0 && other != row) {
            // The row is there already: this one goes, the other is current.
            m.cell(p.partyColumn(), row).text.clear();
            m.row(row).members.clear();
            m.row(row).partyKnown = false;
            for (int s = 0; s < int(p.sides.size()); ++s) {
                m.cell(p.sides[size_t(s)].rateColumn, row).text.clear();
                m.cell(p.sides[size_t(s)].quantityColumn, row).text.clear();
            }
            // Deleting this row shifts later rows up by one: with row 3 and the other at 5, the
            // cursor goes to row 4.
            const int target = other > row ? other - 1 : other;
            deleteRow(row);
            e_.moveTo(e_.firstShownSideColumn(), target);
            return;
        }
        if (!oldKey_.empty())
            m.removeRowKey(oldKey_);
        m.setRowKey(key, row);
        for (const QuoteSide &s : p.sides)
            m.cell(s.quantityColumn, row).text = "1";
        // Blank rows above this one are removed later through qcRemoveUnkeyed, counting upward
        // from the row before it.
        e_.post(qcRemoveUnkeyed, row - 1, 0);
        e_.moveTo(e_.firstShownSideColumn(), row);
        return;
    }
    // The editor goes to the first empty key cell shown, in grid order.
    std::vector<int> keys = p.keyColumns();
    // Sorting puts the key columns in grid order, since keyColumns may list them otherwise.
    std::sort(keys.begin(), keys.end());
    for (int k : keys)
        if (trimText(m.text(k, row)).empty() && e_.columnShown(k)) {
            // The one-shot allowance lets canSelect accept the posted edit of the empty key cell.
            e_.entry().setAllowNextSelect();
            e_.post(qcEditCell, k, row);
            return;
        }
    (void)col;
}

void QuoteEntry::pairRule(int col, int row)
{
    // When the engine's hook reports a cancel queued, the pair rule does nothing.
    if (e_.hooks().cancelQueued && e_.hooks().cancelQueued())
        return;
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    const int side = p.sideOf(col);
    const QuoteSide &s = p.sides[size_t(side)];
    // The pair's second edit completes it; its first does when it is the
    // rate, or a quantity beside a rate already there.
    if (editStep_ == EditStep::RateToFollow || p.roleOf(col) == QuoteRole::Rate ||
        !trimText(m.text(s.rateColumn, row)).empty())
        editStep_ = EditStep::PairDone;
    else
        editStep_ = EditStep::RateToFollow;
    QuoteCell &qty = m.cell(s.quantityColumn, row);
    if (trimText(qty.text) == "0")
        qty.text = "1";
    if (editStep_ == EditStep::RateToFollow) {
        // A quantity first: the rate of the side follows.
        if (!e_.columnShown(s.rateColumn))
            e_.setColumnShown(s.rateColumn, true);
        // The rate column is shown if hidden, so the posted edit has a cell to open.
        e_.post(qcEditCell, s.rateColumn, row);
        allowNextSelect_ = true;
        e_.changed();
        return;
    }
    if (trimText(qty.text).empty())
        qty.text = "1";
    if (trimText(m.text(s.rateColumn, row)).empty()) {
        // With the quantity done but the rate still blank, the same cell is edited again.
        e_.post(qcEditCell, col, row);
        e_.changed();
        return;
    }
    ModificationInfo &mod = e_.modification();
    QuoteSideState &st = m.side(row, side);
    if (!mod.open()) {
        submit(row, side);
        return;
    }
    // The modification must belong to this side's ticket; otherwise it is ended and reported.
    if (mod.Ticket != st.ticket) {
        e_.EndModification();
        e_.InternalError("TicketNo not match !");
        return;
    }
    const long long saved = quantityOf(st.savedQty, 0);
    // A quote dealt in full while it was being edited is removed. If the life token expired during
    // the box, the engine is not used again.
    if (mod.Dealt == kFullyDealt || saved - mod.Dealt <= 0) {
        const std::string ticket = mod.Ticket;
        const std::weak_ptr<int> life = e_.life();
        e_.RemoveQuote(ticket);
        MessageBox(MsgKind::Warning, kDealtDuringEdit, mbOK);
        if (life.expired())
            return;
        e_.EndModification();
        e_.ClearSide(row, side);
        return;
    }
    // Both the saved and the entered quantity lose what was dealt: saved 10, dealt 3, entered 10
    // gives 7 and 7.
    const long long entered = quantityOf(qty.text, 1) - mod.Dealt;
    st.savedQty = std::to_string(saved - mod.Dealt);
    qty.text = std::to_string(entered);
    // The side goes out only if the quantity, the rate or the anonymity differs from what the host
    // holds; otherwise the modification just ends.
    if (st.savedQty != qty.text || m.text(s.rateColumn, row) != st.savedRate ||
        st.shown != st.confirmed) {
        submit(row, side);
        return;
    }
    m.plainLook(row, side);
    e_.EndModification();
    e_.changed();
}

void QuoteEntry::submit(int row, int side)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    if (!m.isDataRow(row))
        return;
    const QuoteSide &s = p.sides[size_t(side)];
    const std::string rateText = m.text(s.rateColumn, row);
    double rate = 0;
    if (!parseDecimalText(rateText, rate)) {
        e_.InternalError("Invalid price [" + rateText + "] \r\nRow [" + std::to_string(row) +
                         "], QuotationType [" + s.typeName + "]");
        return;
    }
    // Buy against sell of the same set.
    const QuoteSideState &other = m.side(row, s.other);
    double otherRate = 0;
    if (!parseDecimalText(other.savedRate, otherRate))
        otherRate = s.buy ? p.emptySellRate : p.emptyBuyRate;
    const double buy = s.buy ? rate : otherRate;
    const double sell = s.buy ? otherRate : rate;
    // With buyNotAboveSell set, buy 1.20 against sell 1.10 fails; the other setting needs buy at
    // least sell, and a NaN fails either way.
    if (p.buyNotAboveSell ? !(buy <= sell) : !(buy >= sell)) {
        e_.EndModification();
        const std::weak_ptr<int> life = e_.life();
        MessageBox(MsgKind::Error, QString::fromUtf8(p.texts.buySellWrong.get()), mbOK);
        if (!life.expired())
            e_.post(qcRestoreSide, side, row);
        return;
    }
    // A row whose counterparty went in a reload is not sent anywhere.
    if (!m.row(row).partyKnown) {
        e_.EndModification();
        const std::weak_ptr<int> life = e_.life();
        MessageBox(MsgKind::Error, QString::fromUtf8("報價對象已不存在，請重新選擇報價對象！"),
                   mbOK);
        if (!life.expired())
            e_.post(qcRestoreSide, side, row);
        return;
    }
    std::string code;
    if (p.usesRateIndex()) {
        code = e_.rateIndexCode();
        // Either code stops the send with only a log line, with no box, and input stays on.
        if (code == "-999" || code == "-9999") {
            appLog(big5("找不到利率指標名稱對應編號，指標名稱: ") + e_.indexName() +
                       big5(p.texts.indexMissingTail.get()),
                   1);
            return;
        }
    }
    const bool quoted = !m.side(row, side).ticket.empty();
    // A side with no ticket is a new quote, so no modification stays open for it.
    if (!quoted)
        e_.EndModification();
    double best = rate;
    // marketCheck may lower or raise best to the market's price; a false result asks the dealer to
    // confirm the rate.
    if (!p.marketCheck(m.keysOf(row), side, best, code)) {
        const QString text =
            QString::fromUtf8("提醒您:\r\n\r\n") + QString::fromUtf8(p.texts.marketWarning.get()) +
            fromBig5(rateText) + "]" + "\r\n" + QString::fromUtf8(p.texts.marketBest.get()) +
            QString::fromStdString(FormatFixed(best, p.texts.marketDecimals.get())) + "]  )" +
            "\r\n" + "\r\n" + QString::fromUtf8("請再次確認!") + "\r\n" + "\r\n" +
            QString::fromUtf8("Yes︰繼續將資料傳送到VQR；No︰返回修改價格");
        const std::weak_ptr<int> life = e_.life();
        const int answer = MessageBox(MsgKind::Warning, text, mbYes | mbNo);
        if (life.expired())
            return;
        if (answer != mrYes) {
            e_.EndModification();
            e_.post(qcRestoreSide, side, row);
            return;
        }
        // After Yes, a row that is gone or a rate that has been emptied during the box means the
        // quote dealt meanwhile; nothing is sent.
        if (!m.isDataRow(row) || trimText(m.text(s.rateColumn, row)).empty()) {
            MessageBox(MsgKind::Warning, kDealtDuringEdit, mbOK);
            return;
        }
    }
    // Input stays off and the side looks pending until the request is answered.
    e_.SetInputEnabled(false);
    m.pendingLook(row, side);
    e_.changed();
    e_.requests().sendQuote(row, side);
}

void QuoteEntry::cancelEdit(int col, int row)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    e_.setPopupEnabled(true);
    editStep_ = EditStep::PairDone;
    ModificationInfo &mod = e_.modification();
    // Only with no request in flight is an open modification rolled back here: the side shows what
    // is left after dealing, or the quote goes when nothing is.
    if (mod.open() && !e_.requests().pending()) {
        TicketPlace at;
        if (!m.findTicket(mod.Ticket, at)) {
            e_.EndModification();
            e_.InternalError("Ticket had been deleted before cancel editing !");
            return;
        }
        QuoteSideState &st = m.side(at.row, at.side);
        const long long left = quantityOf(st.savedQty, 0) - mod.Dealt;
        if (mod.Dealt == kFullyDealt || left <= 0) {
            e_.RemoveQuote(mod.Ticket);
        } else {
            const QuoteSide &s = p.sides[size_t(at.side)];
            m.plainLook(at.row, at.side);
            m.cell(s.quantityColumn, at.row).text = std::to_string(left);
            m.cell(s.rateColumn, at.row).text = st.savedRate;
            st.savedQty = std::to_string(left);
        }
        e_.EndModification();
    } else if (m.isDataRow(row)) {
        const int side = p.sideOf(col);
        if (side >= 0 && !e_.requests().pending()) {
            const QuoteSideState &st = m.side(row, side);
            // A side never quoted and left without saved values is cleared.
            if (st.savedRate.empty() || st.savedQty.empty())
                e_.ClearSide(row, side);
        }
    }
    // A counterparty that is no more (a reload dropped it) leaves the cell
    // that was being edited; a row with quotes keeps it.
    const int party = p.partyColumn();
    if (col == party && m.isDataRow(row) && !m.hasTicket(row)) {
        const std::string name = trimText(m.text(party, row));
        if (!name.empty() && !e_.partyByName(name)) {
            m.removeRowKey(m.rowKey(row));
            m.cell(party, row).text.clear();
            m.row(row).members.clear();
            m.row(row).partyKnown = false;
        }
    }
    e_.changed();
}

void QuoteEntry::toggleAnonymity(int col, int row, bool fromMouse)
{
    QuoteGridModel &m = e_.model();
    const QuoteProfile &p = e_.profile();
    if (!e_.inputEnabled() || col < 0 || col >= p.columnCount() ||
        p.roleOf(col) != QuoteRole::Anonymity)
        return;
    // The mouse cannot toggle the fixed rows at the top; the keyboard can.
    if (!m.isDataRow(row) || (fromMouse && row < p.fixedRows) || !m.keyed(row))
        return;
    const int side = p.sideOf(col);
    const QuoteSide &s = p.sides[size_t(side)];
    QuoteSideState &st = m.side(row, side);
    const char toggled = st.shown == 'Y' ? 'N' : 'Y';
    bool isChanged = false;
    if (!st.ticket.empty()) {
        isChanged = m.text(s.quantityColumn, row) != st.savedQty ||
                    m.text(s.rateColumn, row) != st.savedRate || toggled != st.confirmed;
        if (isChanged)
            m.pendingLook(row, side);
        else
            m.plainLook(row, side);
    }
    st.shown = toggled;
    if (!st.ticket.empty()) {
        if (!e_.modification().open())
            e_.modification() = ModificationInfo{st.ticket, 0};
        if (isChanged) {
            // A changed quoted side is handled as a re-entered rate, so afterEdit and pairRule
            // decide whether the change is sent.
            afterEdit(s.rateColumn, row, m.text(s.rateColumn, row));
            return;
        }
    }
    e_.changed();
}

void QuoteEntry::abandonEdit()
{
    // Row and column are read before the editor check, while the cursor still shows the edited
    // cell.
    const int row = e_.currentRow();
    const int side = e_.profile().sideOf(e_.currentCol());
    if (!e_.editorOpen())
        return;
    e_.closeEditor();
    editStep_ = EditStep::PairDone;
    e_.EndModification();
    if (side >= 0 && e_.model().isDataRow(row)) {
        e_.RestoreSide(row, side);
        // A quoted side's status returns to "0000" once its edit is abandoned.
        if (!e_.model().side(row, side).ticket.empty())
            e_.model().side(row, side).status = "0000";
    }
}

void QuoteEntry::deleteClick()
{
    if (!e_.inputEnabled())
        return;
    const int row = e_.currentRow();
    const int side = e_.profile().sideOf(e_.currentCol());
    QuoteGridModel &m = e_.model();
    if (side < 0 || !m.isDataRow(row))
        return;
    abandonEdit();
    // A quoted side is deleted through the host with input off; an unquoted side is only cleared
    // locally.
    if (!m.side(row, side).ticket.empty()) {
        e_.SetInputEnabled(false);
        e_.requests().sendDelete(row, side);
        return;
    }
    bool anyRate = false;
    for (const QuoteSide &s : e_.profile().sides)
        anyRate = anyRate || !trimText(m.text(s.rateColumn, row)).empty();
    // The row itself goes only when it has no ticket and no side shows a rate.
    if (!m.hasTicket(row) && !anyRate)
        deleteRow(row);
    else
        e_.ClearSide(row, side);
}

void QuoteEntry::deleteAllClick()
{
    if (!e_.inputEnabled())
        return;
    abandonEdit();
    // Input stays off until the delete-all request is answered.
    e_.SetInputEnabled(false);
    e_.requests().sendDeleteAll();
}

void QuoteEntry::appendRow()
{
    QuoteGridModel &m = e_.model();
    m.appendRow();
    e_.changed();
    // The cursor goes to the first key column of the new last row.
    e_.moveTo(e_.profile().keyColumns().front(), m.rowCount() - 1);
}

void QuoteEntry::deleteRow(int row)
{
    QuoteGridModel &m = e_.model();
    if (!m.isDataRow(row)) {
        e_.InternalError("Row index out of bounds [" + std::to_string(row) +
                         " >= " + std::to_string(m.rowCount()) + "] !");
        return;
    }
    // A row that still holds a ticket is never removed here; the attempt is reported.
    if (m.hasTicket(row)) {
        const std::vector<std::string> keys = m.keysOf(row);
        e_.InternalError("Quotation data not deleted [" + std::to_string(row) + ", " +
                         (keys.empty() ? std::string() : keys.front()) + "]!");
        return;
    }
    m.removeRowKey(m.rowKey(row));
    for (int s = 0; s < int(e_.profile().sides.size()); ++s)
        e_.ClearSide(row, s);
    m.removeRow(row);
    if (e_.currentRow() >= m.rowCount())
        e_.moveTo(e_.firstShownSideColumn(), m.rowCount() - 1);
    e_.changed();
}

void QuoteEntry::removeUnkeyedFrom(int row)
{
    QuoteGridModel &m = e_.model();
    // The keyed row starts just below the first blank one and moves up one per removal: from row 4
    // with rows 4 and 3 blank, it ends at 3.
    int keyedRow = row + 1;
    const int most = row;
    // The walk goes upward, at most row steps and not above the first data row, and stops at the
    // first keyed or ticketed row.
    for (int n = 0, r = row; n < most && r >= m.firstRow(); ++n, --r) {
        if (m.keyed(r) || m.hasTicket(r))
            break;
        m.removeRowKey(m.rowKey(r));
        m.removeRow(r);
        --keyedRow;
    }
    e_.changed();
    if (m.isDataRow(keyedRow))
        e_.post(qcSelectCell, e_.firstShownSideColumn(), keyedRow);
}

void QuoteEntry::adjustHeight()
{
    QuoteGridModel &m = e_.model();
    // Blank rows are dropped from the bottom up, but at least one data row is always kept.
    for (int r = m.rowCount() - 1; r >= m.firstRow() && m.rowCount() - m.firstRow() > 1; --r)
        if (!m.keyed(r) && !m.hasTicket(r))
            m.removeRow(r);
    if (e_.currentRow() >= m.rowCount())
        e_.moveTo(e_.currentCol(), m.rowCount() - 1);
    e_.changed();
}

} // namespace korz
