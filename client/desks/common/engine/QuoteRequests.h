#pragma once
// The records of a quote window and what comes back: new quote, modify and
// delete (one quote or all the window's), the reply wait with its flashing,
// the replies by the request their sequence number names, the 0048
// confirm-and-resend, the deal on a quote and the all-quotes notice 0590.
//
// Every reply is handled by the request it answers: a late reply (after the
// wait gave up, or while another request waits) is applied to its own quote
// and never ends the other wait; a deal notice or another desk's 0590 never
// touches the wait. A reply that cannot be read ends the wait.
#include "desks/common/frame/engine/ReplyWait.h"
#include "platform/Timer.h"

#include <map>
#include <string>

namespace korz
{

class QuoteWindowEngine;

class QuoteRequests
{
  public:
    enum class Kind { None, New, Modify, Delete, DeleteAll };

    // A record sent: its quote number, kind and (new and modify) the text
    // from MsgTime on with the quote range "000", for a resend.
    struct Sent {
        std::string ticket;
        Kind kind = Kind::None;
        std::string body;
    };

    explicit QuoteRequests(QuoteWindowEngine &engine);

    // Sends the side's quote (modify when it holds a quote number, else new);
    // input is off and the side looks pending. False when nothing was sent
    // (input is on again).
    bool sendQuote(int row, int side);
    bool sendDelete(int row, int side);
    bool sendDeleteAll();

    // cmTCPData.
    void ProcessQuoteReply(const std::string &rec);

    // The timers (tests tick them).
    OneShotWait &replyWait() { return replyWait_; }
    Timer &waitingTimer() { return waiting_; }
    void replyTimeout();

    bool pending() const { return pending_.kind != Kind::None; }
    Kind pendingKind() const { return pending_.kind; }
    const std::string &pendingSeq() const { return pending_.seq; }
    const std::map<std::string, Sent> &seqTickets() const { return seqTickets_; }
    // The quote number a sequence number was sent for ("" when unknown).
    std::string FindTicket(const std::string &seqOrTicket) const;
    const std::map<std::string, int> &removedTickets() const { return removed_; }
    bool modifyInFlight() const { return modifyInFlight_; }
    int &dealtSinceEdit() { return dealtSinceEdit_; }
    // A removal closes an open 0048 question on that quote.
    void quoteRemoved(const std::string &ticket);
    // Every quote cleared at once (0590, a delete-all reply): an open 0048
    // question has no quote left either.
    void allQuotesCleared();

  private:
    struct Pending {
        Kind kind = Kind::None;
        std::string seq;
        std::string ticket;
    };

    bool send(const std::string &rec, const std::string &seq, const Sent &sent);
    void startWait(Kind kind, const std::string &seq, const std::string &ticket);
    void endWait();
    // The flash stops in the window's own colours; the wait goes on.
    void stopFlashing();
    // Input on unless another request still waits.
    void inputOn();
    void handleReply(const std::string &rec);
    // True when the request was sent again (its wait goes on).
    bool addModifyReply(const std::string &rec, const std::string &seq, const Sent &sent, int error,
                        const std::string &errorText, bool isPending);
    void deleteReply(const std::string &ticket);
    void handleDeal(const std::string &rec);
    void dealNotice(const std::string &rec, const std::string &ticket);
    void allQuotesNotice(const std::string &rec);
    void badRecord(const std::string &rec, const char *what);
    // The side of a quote number (TicketIndex), -1 when unknown.
    bool place(const std::string &ticket, int &row, int &side) const;
    void endModificationOf(const std::string &ticket, bool isPending);

    QuoteWindowEngine &e_;
    OneShotWait replyWait_{30000};
    Timer waiting_;
    bool inverted_ = false;
    Pending pending_;
    std::map<std::string, Sent> seqTickets_;
    std::map<std::string, int> removed_;
    std::map<std::string, std::string> removedRows_; // quote number -> contract form
    bool modifyInFlight_ = false;
    int dealtSinceEdit_ = 0;
    // The open 0048 question: its quote, and whether the quote went meanwhile.
    std::string questionTicket_;
    bool questionGone_ = false;
};

} // namespace korz
