/*
 * Keeps the window's data rows in a vector offset by the profile's title rows, together with two
 * indexes: row key to grid row, and quote number to row and side. Removing or clearing rows also
 * rewrites those indexes so they keep pointing at the shifted grid rows. Key texts are read
 * trimmed from the profile's key columns, and a row counts as keyed only when none of them is
 * empty.
 */
#include "desks/common/engine/QuoteGridModel.h"

#include "core/text/CoreText.h"

namespace korz
{

QuoteGridModel::QuoteGridModel(const QuoteProfile &profile) : p_(profile)
{
    // The grid starts with one empty data row whose cells and sides are sized to the profile.
    appendRow();
}

void QuoteGridModel::appendRow()
{
    QuoteRow r;
    r.cells.resize(size_t(p_.columnCount()));
    r.sides.resize(p_.sides.size());
    rows_.push_back(std::move(r));
}

bool QuoteGridModel::removeRow(int r)
{
    if (!isDataRow(r))
        return false;
    // The last data row left is reset in place rather than erased, so the model never holds zero
    // data rows.
    if (rows_.size() == 1) {
        rows_[0] = QuoteRow();
        rows_[0].cells.resize(size_t(p_.columnCount()));
        rows_[0].sides.resize(p_.sides.size());
    } else {
        rows_.erase(rows_.begin() + (r - firstRow()));
        // Quotes on rows below the removed one move up by one; removing row 3 turns a quote placed
        // at row 5 into row 4.
        for (auto &t : tickets_)
            if (t.second.row > r)
                --t.second.row;
    }
    // Rebuilt from scratch because every later row's number has changed.
    rebuildRowKeys();
    return true;
}

void QuoteGridModel::clearRows()
{
    rows_.clear();
    tickets_.clear();
    rowKeys_.clear();
    appendRow();
}

std::vector<std::string> QuoteGridModel::keysOf(int r) const
{
    std::vector<std::string> keys;
    for (int c : p_.keyColumns())
        keys.push_back(trimText(text(c, r)));
    return keys;
}

bool QuoteGridModel::keyed(int r) const
{
    for (const std::string &k : keysOf(r))
        if (k.empty())
            return false;
    return true;
}

std::string QuoteGridModel::rowKey(int r) const
{
    std::string key;
    for (int c : p_.rowKeyColumns())
        key += trimText(text(c, r));
    return key;
}

bool QuoteGridModel::hasTicket(int r) const
{
    for (const QuoteSideState &s : row(r).sides)
        if (!s.ticket.empty())
            return true;
    return false;
}

int QuoteGridModel::rowOfKey(const std::string &key) const
{
    const auto it = rowKeys_.find(key);
    return it == rowKeys_.end() ? -1 : it->second;
}

void QuoteGridModel::rebuildRowKeys()
{
    rowKeys_.clear();
    for (int r = firstRow(); r < rowCount(); ++r)
        if (keyed(r))
            rowKeys_[rowKey(r)] = r;
}

bool QuoteGridModel::findTicket(const std::string &ticket, TicketPlace &place) const
{
    const auto it = tickets_.find(ticket);
    if (it == tickets_.end())
        return false;
    place = it->second;
    return true;
}

void QuoteGridModel::plainLook(int r, int s)
{
    const QuoteSide &side = p_.sides[size_t(s)];
    for (int c : {side.rateColumn, side.quantityColumn}) {
        QuoteCell &cl = cell(c, r);
        cl.italic = false;
        cl.strike = false;
        cl.hint.clear();
    }
}

void QuoteGridModel::pendingLook(int r, int s)
{
    const QuoteSide &side = p_.sides[size_t(s)];
    for (int c : {side.rateColumn, side.quantityColumn}) {
        cell(c, r).italic = true;
        cell(c, r).strike = false;
    }
}

} // namespace korz
