// The trade window's requests at korzgw, for every desk of the shared quote
// market: the trade on a quote (answered with the trade reply and the deal
// notice) and the deletion of a quote that the taker was just told is gone.
#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayText.h"

#include <cstdlib>

namespace korzgw
{

namespace quotetrading
{

// The error code of a refusal after which the taker may delete the quote.
const char *const kGone = "0021"; // reply: no such quote in the book
// Other refusals (texts in the error-message table). "0010" and "0045" on
// the notice are the quotas' (QuotaError): the client offers the deletion
// of the quote on them, which takes nothing off another firm's book.
const char *const kUsedUp = "0013";    // notice: the quote was dealt to nothing
const char *const kWithdrawn = "0007"; // notice: the quote was taken off the book
const char *const kTooMany = "0013";   // notice: more than the quote still holds
const char *const kRateMoved = "0050"; // notice: the quote's rate changed
const char *const kOwnFirm = "0049";   // reply: a quote of the taker's own firm
const char *const kNotShown = "0003";  // reply: a quote not shown to the taker's firm
// The owner's notice of a live quote his firm's dealer took off.
const char *const kGoneQuoteTaken = kTooMany;

} // namespace quotetrading

using namespace quotetrading;

QuoteMarket::TradeFields::TradeFields(RecordFields &f, const QuoteDesk &d)
{
    trade = f.shape(d.trade);
    tradeFlag = f.spot(d.trade, "ResendFlag");
    tradeSeq = f.spot(d.trade, "SeqNo");
    tradeTicket = f.spot(d.trade, "TradeTicket");
    tradeQuote = f.spot(d.trade, "QuoteID");
    tradeRate = f.spot(d.trade, "Rate");
    tradeQty = f.spot(d.trade, "Quantity");
    tradeReply = f.shape(d.tradeReply);
    ackSeq = f.spot(d.tradeReply, "SeqNo");
    ackTicket = f.spot(d.tradeReply, "TradeTicket");
    ackBook = f.spot(d.tradeReply, "BookTicket");
    ackQuote = f.spot(d.tradeReply, "QuoteID");
    deleteGone = f.shape(d.deleteGone);
    goneBook = f.spot(d.deleteGone, "BookTicket");
    goneQuote = f.spot(d.deleteGone, "QuoteID");
}

void QuoteMarket::installTrading()
{
    logic_.setHandler(desk_.trade, [this](ExchangeLogic &, const Request &r,
                                          std::vector<Envelope> &out) { tradeRequest(r, out); });
    logic_.setHandler(desk_.deleteGone,
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          deleteRequest(r, out);
                      });
    logic_.setFailureReply(
        desk_.trade, [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            const std::string quote = fieldAt(r.record, tf_.tradeQuote);
            return logic_.made(logic_.record(tf_.tradeReply, r.formID(), error)
                                   .set(tf_.ackSeq, fieldAt(r.record, tf_.tradeSeq))
                                   .set(tf_.ackTicket, fieldAt(r.record, tf_.tradeTicket))
                                   .set(tf_.ackBook, quote)
                                   .set(tf_.ackQuote, quote));
        });
}

std::string QuoteMarket::takerRefusal(const BookQuote &q, const std::string &firm)
{
    return !visibleTo(q, firm) ? kNotShown : q.firm == firm ? kOwnFirm : std::string();
}

RecordBuilder QuoteMarket::tradeRefusal(const Request &req, const std::string &code,
                                        const std::string &dealer, int quantity) const
{
    const std::string &r = req.record;
    const std::string quote = fieldAt(r, tf_.tradeQuote);
    RecordBuilder b = logic_.record(f_.deal, req.formID(), code);
    b.set(f_.dealTicket, fieldAt(r, tf_.tradeTicket))
        .set(f_.dealBook, quote)
        .set(f_.dealQuote, quote)
        .set(f_.dealParty, dealer)
        .set(f_.dealQty, zeroPadded(quantity, 3))
        .set(f_.dealRate, fieldAt(r, tf_.tradeRate))
        .set(f_.dealTime, logic_.hhmmss());
    return b;
}

void QuoteMarket::tradeRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, tf_.tradeSeq), ticket = fieldAt(r, tf_.tradeTicket);
    const std::string quote = fieldAt(r, tf_.tradeQuote), flag = fieldAt(r, tf_.tradeFlag);
    long long rate = 0;
    std::vector<std::string> answers;
    // An answer that cannot be made is logged and not among the answers.
    auto answerWith = [&](const RecordBuilder &record) {
        const std::string made = logic_.made(record);
        if (!made.empty())
            answers.push_back(made);
    };
    auto ack = [&](const std::string &code) {
        answerWith(logic_.record(tf_.tradeReply, req.formID(), code)
                       .set(tf_.ackSeq, seq)
                       .set(tf_.ackTicket, ticket)
                       .set(tf_.ackBook, quote)
                       .set(tf_.ackQuote, quote));
    };
    auto refuse = [&](const std::string &code, const std::string &dealer, int quantity) {
        answerWith(tradeRefusal(req, code, dealer, quantity));
    };
    auto send = [&] {
        for (const std::string &a : answers)
            out.push_back({req.terminal, a});
    };
    if (r.size() != tf_.trade.length || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        ticket.size() != 5 || ticket[0] != 'T' || !allDigits(ticket.substr(1)) ||
        trimBlanks(quote).empty() || !parseQuoteRate(fieldAt(r, tf_.tradeRate), rate) ||
        !allDigits(fieldAt(r, tf_.tradeQty)) || std::atoi(fieldAt(r, tf_.tradeQty).c_str()) < 1) {
        ack("0002");
        send();
        return;
    }
    if (!mayTrade(req.user)) {
        ack("0004");
        send();
        return;
    }
    // A resend of a request already answered: the same answers, no second
    // deal.
    std::string content;
    if (answered_.replay(
            req, seq, ticket, tf_.tradeFlag, content,
            [&](const char *code) {
                ack(code);
                send();
            },
            out))
        return;
    auto answer = [&] {
        answered_.remember(req.user, seq, ticket, content, answers);
        send();
    };
    const std::string refused = logic_.data().marketRefusal(desk_.name, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        ack(refused);
        answer();
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, desk_.tradeNumber, std::atoi(ticket.substr(1).c_str()));
    const int quantity = std::atoi(fieldAt(r, tf_.tradeQty).c_str());
    const std::string book = trimBlanks(quote);
    const std::string firm = firmOf(req.user);
    Key key;
    size_t where = 0;
    bool found = false;
    const auto known = ticketKeys_.find(book);
    if (known != ticketKeys_.end()) {
        const auto &side = books_[known->second];
        for (size_t i = 0; i < side.size(); ++i)
            if (side[i].bookTicket == book) {
                key = known->second;
                where = i;
                found = true;
            }
    }
    if (!found) {
        const auto why = gone_.find(book);
        if (why == gone_.end()) {
            ack(kGone);
            if (known != ticketKeys_.end())
                offered_[{req.user, book}] = known->second;
        } else {
            ack("0000");
            refuse(why->second.usedUp ? kUsedUp : kWithdrawn, why->second.shownFirm, quantity);
        }
    } else {
        const BookQuote &q = books_[key][where];
        const std::string takerRefused = takerRefusal(q, firm);
        const std::string shown = shownFirm(q);
        std::string why;
        const std::string beyond = quotaRefusal(
            dealOf(key, q, quantity, Taker{req.user, firm, req.formID(), ticket}, logic_.hhmmss()),
            req.user, why);
        if (!takerRefused.empty()) {
            ack(takerRefused);
        } else if (q.rate != rate) {
            ack("0000");
            refuse(kRateMoved, shown, quantity);
        } else if (quantity > q.quantity) {
            ack("0000");
            refuse(kTooMany, shown, quantity);
        } else if (!beyond.empty()) {
            ack("0000");
            refuse(beyond, shown, quantity);
            if (log_)
                log_(std::string(desk_.trade) + " " + ticket + " of " + req.user + " on " + book +
                     " refused: " + why);
        } else if (!mayDeal()) {
            ack(kNumbersUsedUp);
        } else {
            ack("0000");
            answer();
            std::vector<Envelope> dealt;
            deal(key, where, quantity, Taker{req.user, firm, req.formID(), ticket}, dealt);
            // The taker's deal notice is one of the answers a resend gets again.
            for (const Envelope &e : dealt) {
                if (e.terminal == req.terminal && e.record.compare(0, 4, desk_.dealNotice) == 0)
                    answered_.add(req.user, seq, ticket, e.record);
                out.push_back(e);
            }
            return;
        }
    }
    answer();
}

void QuoteMarket::deleteRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string book = trimBlanks(fieldAt(r, tf_.goneBook));
    auto refuse = [&](const std::string &why) {
        if (log_)
            log_(std::string(desk_.deleteGone) + " from " + req.user + " for quote [" +
                 fieldAt(r, tf_.goneBook) + "|" + fieldAt(r, tf_.goneQuote) +
                 "] changes nothing: " + why);
    };
    if (r.size() != tf_.deleteGone.length || book.empty()) {
        refuse("not a deletion request");
        return;
    }
    const auto offer = offered_.find({req.user, book});
    const auto known = ticketKeys_.find(book);
    Key key;
    bool mayDelete = false;
    if (offer != offered_.end()) {
        key = offer->second;
        offered_.erase(offer);
        mayDelete = true;
    } else if (known != ticketKeys_.end()) {
        // A quote of the taker's own firm.
        key = known->second;
        for (const BookQuote &q : books_[key])
            if (q.bookTicket == book && q.firm == firmOf(req.user))
                mayDelete = true;
    }
    if (!mayDelete) {
        refuse("no refusal answered to this dealer lets him take it off");
        return;
    }
    BookSide &side = books_[key];
    for (size_t i = 0; i < side.size(); ++i)
        if (side[i].bookTicket == book) {
            const BookQuote &q = side[i];
            // The owner's quote window loses the quote as if it were
            // traded beyond what it holds, so his window and the book agree.
            if (!q.user.empty())
                logic_.push(q.user,
                            logic_.record(f_.deal, q.formID, kGoneQuoteTaken)
                                .set(f_.dealBook, q.bookTicket)
                                .set(f_.dealQuote, q.ticket)
                                .set(f_.dealParty, q.firm)
                                .set(f_.dealQty, zeroPadded(q.quantity, 3))
                                .set(f_.dealRate, quoteRateText(q.rate))
                                .set(f_.dealTime, logic_.hhmmss()),
                            out);
            removed(q, key, false);
            side.erase(side.begin() + long(i));
            break;
        }
    // Also when it had gone already: the stale books are put right.
    broadcast(key, out);
}

} // namespace korzgw
