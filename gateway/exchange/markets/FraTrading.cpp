// The FRA trade window's requests at korzgw: the trade on a quote (1201,
// answered with 1202 and the deal notice 1220) and the deletion of a quote
// that the taker was just told is gone (1221).
#include "exchange/markets/FraMarket.h"
#include "stores/GatewayText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// The error codes of a refusal after which the taker may delete the quote.
const char *const kGone = "0021";      // 1202: no such quote in the book
const char *const kUsedUp = "0010";    // 1220: the quote was dealt to nothing
const char *const kWithdrawn = "0045"; // 1220: the quote was taken off the book
// Other refusals (texts in the error-message table).
const char *const kTooMany = "0013";   // 1220: more than the quote still holds
const char *const kRateMoved = "0050"; // 1220: the quote's rate changed
const char *const kOwnFirm = "0049";   // 1202: a quote of the taker's own firm

} // namespace

void FraMarket::installTrading()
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

void FraMarket::tradeRequest(const Request &req, std::vector<Envelope> &out)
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
        answerWith(logic_.record(f_.deal, req.formID(), code)
                       .set(f_.dealTicket, ticket)
                       .set(f_.dealBook, quote)
                       .set(f_.dealQuote, quote)
                       .set(f_.dealParty, dealer)
                       .set(f_.dealQty, zeroPadded(quantity, 3))
                       .set(f_.dealRate, fieldAt(r, tf_.tradeRate))
                       .set(f_.dealTime, logic_.hhmmss()));
    };
    auto send = [&] {
        for (const std::string &a : answers)
            out.push_back({req.terminal, a});
    };
    if (r.size() != tf_.trade.length || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        ticket.size() != 5 || ticket[0] != 'T' || !allDigits(ticket.substr(1)) ||
        trimBlanks(quote).empty() || !parseFraRate(fieldAt(r, tf_.tradeRate), rate) ||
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
    // deal. It keeps everything of the first sending but its resend flag.
    const std::string content = r.substr(0, tf_.tradeFlag.at) + r.substr(tf_.tradeFlag.end());
    std::vector<std::string> before;
    switch (answered_.find(req.user, seq, ticket, content, before)) {
    case ResendMemory::Seen::Repeat:
        for (const std::string &a : before)
            out.push_back({req.terminal, a});
        return;
    case ResendMemory::Seen::Differs:
        ack(kNotTheFirst);
        send();
        return;
    case ResendMemory::Seen::Forgotten:
        ack(kForgotten);
        send();
        return;
    case ResendMemory::Seen::New:
        break;
    }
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
            refuse(why->second ? kUsedUp : kWithdrawn, "", quantity);
            offered_[{req.user, book}] = known->second;
        }
    } else {
        const FraQuote &q = books_[key][where];
        if (!visibleTo(q, firm)) {
            ack("0003");
        } else if (q.firm == firm) {
            ack(kOwnFirm);
        } else if (q.rate != rate) {
            ack("0000");
            refuse(kRateMoved, q.anonymous ? "XXXX" : q.firm, quantity);
        } else if (quantity > q.quantity) {
            ack("0000");
            refuse(kTooMany, q.anonymous ? "XXXX" : q.firm, quantity);
        } else if (!deals_->hasNumberLeft()) {
            ack(kNumbersUsedUp);
        } else {
            ack("0000");
            answer();
            std::vector<Envelope> dealt;
            deal(key, where, quantity, Taker{req.user, firm, req.formID(), ticket}, dealt);
            // The taker's deal notice is one of the answers a resend gets again.
            for (const Envelope &e : dealt) {
                if (e.terminal == req.terminal && e.record.compare(0, 4, "1220") == 0)
                    answered_.add(req.user, seq, ticket, e.record);
                out.push_back(e);
            }
            return;
        }
    }
    answer();
}

void FraMarket::dealMade(const Key &key, const BookQuote &q, int quantity, const Taker &taker,
                         const std::string &time, std::vector<Envelope> &out)
{
    // The deal in each party's deals of the day.
    FraDeal d;
    d.index = key.index;
    d.contract = key.instrument;
    d.rate = q.rate;
    d.quantity = quantity;
    d.time = time;
    // The quote's owner buys on a buy quote; the taker does the opposite.
    const std::string shownFirm = q.anonymous ? std::string("XXXX") : q.firm;
    const DealParty owner{q.user, q.firm, q.user.empty() ? q.bookTicket : q.ticket, shownFirm,
                          q.bookTicket};
    const DealParty takerParty{taker.user, taker.firm, taker.ticket, taker.firm};
    d.buyer = key.side == 'B' ? owner : takerParty;
    d.seller = key.side == 'B' ? takerParty : owner;
    deals_->fraDealMade(d, key.side != 'B', out);
}

void FraMarket::dealShown(const Key &key, std::vector<Envelope> &out)
{
    board_.dealt(key.index, key.instrument, out);
}

void FraMarket::offBookDeal(const std::string &index, const std::string &contract, char quoteSide,
                            long long rate, double notional, const DealParty &quoter,
                            const DealParty &taker, std::vector<Envelope> &out)
{
    FraDeal d;
    d.index = index;
    d.contract = contract;
    d.rate = rate;
    d.quantity = notional;
    d.time = logic_.hhmmss();
    // The quoter buys on a buy quote.
    d.buyer = quoteSide == 'B' ? quoter : taker;
    d.seller = quoteSide == 'B' ? taker : quoter;
    deals_->fraDealMade(d, quoteSide != 'B', out);
    board_.dealt(index, contract, out);
}

void FraMarket::deleteRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string book = trimBlanks(fieldAt(r, tf_.goneBook));
    auto refuse = [&](const std::string &why) {
        if (log_)
            log_("1221 from " + req.user + " for quote [" + fieldAt(r, tf_.goneBook) + "|" +
                 fieldAt(r, tf_.goneQuote) + "] changes nothing: " + why);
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
        for (const FraQuote &q : books_[key])
            if (q.bookTicket == book && q.firm == firmOf(req.user))
                mayDelete = true;
    }
    if (!mayDelete) {
        refuse("no refusal on it was answered to this dealer");
        return;
    }
    std::vector<FraQuote> &side = books_[key];
    for (size_t i = 0; i < side.size(); ++i)
        if (side[i].bookTicket == book) {
            removed(book, key, false);
            side.erase(side.begin() + long(i));
            break;
        }
    // Also when it had gone already: the stale books are put right.
    broadcast(key, out);
}

} // namespace korzgw
