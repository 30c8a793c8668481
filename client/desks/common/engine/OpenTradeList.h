#pragma once
// The trades a trade window has open: one entry per confirmation dialog, from
// the pick until the dialog reports its closing. The dialog's request carries
// the window's key, so its acknowledgement and its deal notice come to the
// window, which hands each to the dialog that owns the trade: the
// acknowledgement by its sequence number, the deal notice by its trade ticket.
// Every desk's trade window keeps its dialogs this way.
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/WindowHandles.h"

#include <string>
#include <vector>

namespace korz
{

struct OpenTrade {
    std::string contract;    // the row key (contract code, tenor, bond ...)
    std::string side;        // "FB" / "FS" and the twins' tags
    std::string rate;        // "000.0000"
    std::string quoteTicket; // the quote's number at the host
    std::string quantity;
    std::string tradeTicket = "T0000";
    std::string seqNo = "00000";
    WindowHandle dialog = 0;
};

class OpenTradeList
{
  public:
    const std::vector<OpenTrade> &items() const { return items_; }
    bool empty() const { return items_.empty(); }
    void add(const OpenTrade &t) { items_.push_back(t); }

    // The entry of a quote ticket (trimmed, without regard to case); null when none.
    OpenTrade *byQuoteTicket(const std::string &ticket);
    // cmConfirmSend: quote ticket (1-5), trade ticket (6-10), sequence (11-15).
    // False, with its log line, for a short text or an unknown quote.
    bool ResetFixTicketNo(const std::string &text);
    // cmDialogReply: contract (7), quote ticket (5), side (2). False when no
    // entry has that quote ticket (logged where the desk logs it).
    bool Release(const std::string &text, bool logMissing = true);
    // The dialog that owns a reply: an acknowledgement by its sequence
    // number, a deal by its trade ticket (without regard to case), each in
    // the field the desk names. 0, with the log line, when no open trade
    // matches.
    WindowHandle DialogOfAck(const std::string &rec, const RecordField &seq) const;
    WindowHandle DialogOfDeal(const std::string &rec, const RecordField &ticket) const;
    // Logged when the window may not close.
    void LogOpenTrades() const;
    void clear() { items_.clear(); }

  private:
    std::vector<OpenTrade> items_;
};

} // namespace korz
