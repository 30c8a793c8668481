#pragma once
// The rows of a quote window as the engine keeps them: the cells' texts and
// looks, each side's quote (number, status, confirmed values, anonymity), the
// counterparty's members, and the indexes RowKeys (row key -> row) and
// TicketIndex (quote number -> row and side). Rows are numbered as in the
// grid: the first data row is the profile's number of title rows.
#include "desks/common/engine/QuoteProfile.h"

#include <map>
#include <string>
#include <vector>

namespace korz
{

struct QuoteCell {
    std::string text;
    bool italic = false; // the pending look: changed and not confirmed
    bool strike = false;
    std::string hint;
};

struct QuoteSideState {
    std::string ticket;
    std::string status;
    std::string savedRate;
    std::string savedQty;
    char shown = 'Y';     // anonymity shown: "Y" anonymous, "N" named
    char confirmed = 'Y'; // the one the host last accepted
};

struct QuoteRow {
    std::vector<QuoteCell> cells;
    std::vector<QuoteSideState> sides;
    // The counterparty's dealer codes; known: a counterparty of the lists
    // stands in the row (false after a reload lost it).
    std::vector<std::string> members;
    bool partyKnown = false;
};

struct TicketPlace {
    int row = -1;
    int side = -1;
};

class QuoteGridModel
{
  public:
    explicit QuoteGridModel(const QuoteProfile &profile);

    const QuoteProfile &profile() const { return p_; }
    int firstRow() const { return p_.fixedRows; }
    // Grid rows: title rows and data rows (at least one data row).
    int rowCount() const { return p_.fixedRows + int(rows_.size()); }
    bool isDataRow(int row) const { return row >= firstRow() && row < rowCount(); }
    QuoteRow &row(int r) { return rows_[size_t(r - firstRow())]; }
    const QuoteRow &row(int r) const { return rows_[size_t(r - firstRow())]; }
    QuoteCell &cell(int col, int r) { return row(r).cells[size_t(col)]; }
    const std::string &text(int col, int r) const { return row(r).cells[size_t(col)].text; }
    QuoteSideState &side(int r, int s) { return row(r).sides[size_t(s)]; }
    const QuoteSideState &side(int r, int s) const { return row(r).sides[size_t(s)]; }

    void appendRow();
    // Removes a data row (never the last one left) and re-indexes. False when
    // the row is out of range.
    bool removeRow(int r);
    // Back to one empty data row.
    void clearRows();

    // Key texts of a row (key columns in order, party last; trimmed).
    std::vector<std::string> keysOf(int r) const;
    // Every key column and the party filled.
    bool keyed(int r) const;
    // The keys trimmed in the profile's row key order (contract form +
    // counterparty name), no separator.
    std::string rowKey(int r) const;
    bool hasTicket(int r) const; // any side of the row holds a quote number

    // RowKeys.
    int rowOfKey(const std::string &key) const;
    void setRowKey(const std::string &key, int r) { rowKeys_[key] = r; }
    void removeRowKey(const std::string &key) { rowKeys_.erase(key); }
    void rebuildRowKeys();

    // TicketIndex.
    bool findTicket(const std::string &ticket, TicketPlace &place) const;
    void indexTicket(const std::string &ticket, int r, int s) { tickets_[ticket] = {r, s}; }
    void unindexTicket(const std::string &ticket) { tickets_.erase(ticket); }
    bool holdsQuotes() const { return !tickets_.empty(); }
    const std::map<std::string, TicketPlace> &tickets() const { return tickets_; }
    void clearTickets() { tickets_.clear(); }

    // The side's rate and quantity cells back to plain: no italic, no
    // strike-out, no hint.
    void plainLook(int r, int s);
    void pendingLook(int r, int s);

  private:
    const QuoteProfile &p_;
    std::vector<QuoteRow> rows_;
    std::map<std::string, int> rowKeys_;
    std::map<std::string, TicketPlace> tickets_;
};

} // namespace korz
