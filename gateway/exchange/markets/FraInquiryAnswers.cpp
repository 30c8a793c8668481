/*
 * Answers the dealer-side FRA inquiry requests: the open-inquiry list (1114, answered by 1115),
 * declines (1103, never answered), quotes (1105) and rate changes (1118), both answered by 1106,
 * and withdrawals (1108, answered by 1113). install registers a handler on ExchangeLogic for each
 * code and a failure reply for each one except 1103. Fields looks up every record position once,
 * from the logic's field table. Each handler checks, in order, the record's exact length and
 * formats, the dealer's FRA right and, for quotes and changes, the market's rate limits. Only then
 * does it call FraInquiries, and any notices that call produces are sent after the dealer's own
 * answer.
 */
#include "exchange/markets/FraInquiryAnswers.h"

#include "exchange/markets/FraInquiries.h"
#include "exchange/markets/FraMarket.h"
#include "stores/GatewayText.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// Refusals (texts in the error-message table).
const char *const kAnswerBadRecord = "0002";
const char *const kNotOpen = "0003"; // no such open inquiry or live quote of this firm
const char *const kAnswerNoRight = "0004";

// A ticket of the letter and four digits; "0000" is no number anybody gives.
bool isAnswerTicket(const std::string &s, char letter)
{
    // Exactly five characters: the given letter, then four digits that are not all zero. For 'Q',
    // "Q0012" passes; "Q0000", "Q12" and "I0012" fail.
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) && s.substr(1) != "0000";
}

std::string twoDigits(size_t n)
{
    char buf[32];
    // %02zu pads to at least two digits and never cuts: 7 gives "07" and 123 gives "123".
    std::snprintf(buf, sizeof buf, "%02zu", n);
    return buf;
}

} // namespace

FraInquiryAnswers::Fields::Fields(RecordFields &f)
{
    // shape gives a record's layout, whose length the handlers compare against the whole request;
    // spot gives one field's position inside that record.
    decline = f.shape("1103");
    declineKind = f.spot("1103", "AnswerKind");
    declineInquiryNo = f.spot("1103", "InquiryNo");
    declineSerial = f.spot("1103", "Serial");
    quote = f.shape("1105");
    quoteFlag = f.spot("1105", "ResendFlag");
    quoteSeq = f.spot("1105", "SeqNo");
    quoteTicket = f.spot("1105", "QuoteID");
    quoteInquiryNo = f.spot("1105", "InquiryNo");
    quoteSerial = f.spot("1105", "Serial");
    quoteSide = f.spot("1105", "Side");
    quoteRate = f.spot("1105", "Rate");
    quoteAmount = f.spot("1105", "Amount");
    change = f.shape("1118");
    changeFlag = f.spot("1118", "ResendFlag");
    changeSeq = f.spot("1118", "SeqNo");
    changeTicket = f.spot("1118", "QuoteID");
    changeRate = f.spot("1118", "Rate");
    withdraw = f.shape("1108");
    withdrawFlag = f.spot("1108", "ResendFlag");
    withdrawSeq = f.spot("1108", "SeqNo");
    withdrawTicket = f.spot("1108", "QuoteID");
    quoteReply = f.shape("1106");
    replySeq = f.spot("1106", "SeqNo");
    replyTicket = f.spot("1106", "QuoteID");
    replyValidity = f.spot("1106", "Validity");
    withdrawReply = f.shape("1113");
    withdrawnSeq = f.spot("1113", "SeqNo");
    withdrawnTicket = f.spot("1113", "QuoteID");
    list = f.shape("1115");
    listCount = f.spot("1115", "NoInquiries");
    // The list entry's positions are relative to one entry body, so they are read with fieldAt on
    // an entry string, not on the whole record.
    entryInquiryNo = f.itemSpot("1115", "InquiryNo");
    entryWidth = f.itemWidth("1115");
}

FraInquiryAnswers::FraInquiryAnswers(ExchangeLogic &logic, FraInquiries &inquiries)
    : logic_(logic), inquiries_(inquiries), f_(logic.fields())
{
}

RecordBuilder FraInquiryAnswers::quoteReply(const Request &req, const std::string &code,
                                            const std::string &seq, const std::string &ticket) const
{
    RecordBuilder b = logic_.record(f_.quoteReply, req.formID(), code);
    b.set(f_.replySeq, seq)
        .set(f_.replyTicket, ticket)
        .set(f_.replyValidity, padLeft(std::to_string(inquiries_.validity()), 3, '0'));
    return b;
}

RecordBuilder FraInquiryAnswers::withdrawReply(const Request &req, const std::string &code,
                                               const std::string &seq,
                                               const std::string &ticket) const
{
    RecordBuilder b = logic_.record(f_.withdrawReply, req.formID(), code);
    b.set(f_.withdrawnSeq, seq).set(f_.withdrawnTicket, ticket);
    return b;
}

RecordBuilder FraInquiryAnswers::list(const Request &req, const std::string &code,
                                      size_t count) const
{
    RecordBuilder b = logic_.record(f_.list, req.formID(), code);
    // The count goes out as two digits, so an empty list carries "00".
    b.set(f_.listCount, twoDigits(count));
    return b;
}

void FraInquiryAnswers::install()
{
    // These handlers are reached only after install has run; until then ExchangeLogic has no entry
    // for these codes.
    logic_.setHandler("1114", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { listRequest(r, out); });
    logic_.setHandler("1103", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { declineRequest(r, out); });
    logic_.setHandler("1105", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { quoteRequest(r, out); });
    logic_.setHandler("1118", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { changeRequest(r, out); });
    logic_.setHandler("1108", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { withdrawRequest(r, out); });
    // A refused request ("fail") still names the quote it answers; a refused
    // quote or change no validity.
    auto refused = [this](const FieldSpot &seq, const FieldSpot &ticket) {
        return
            [this, seq, ticket](const ExchangeLogic &, const Request &r, const std::string &error) {
                return logic_.made(
                    logic_.record(f_.quoteReply, r.formID(), error)
                        .set(f_.replySeq, fieldAt(r.record, seq))
                        .set(f_.replyTicket, fieldAt(r.record, ticket))
                        .set(f_.replyValidity, std::string(f_.replyValidity.width, '0')));
            };
    };
    logic_.setFailureReply("1105", refused(f_.quoteSeq, f_.quoteTicket));
    logic_.setFailureReply("1118", refused(f_.changeSeq, f_.changeTicket));
    logic_.setFailureReply(
        "1108", [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            return logic_.made(withdrawReply(r, error, fieldAt(r.record, f_.withdrawSeq),
                                             fieldAt(r.record, f_.withdrawTicket)));
        });
    logic_.setFailureReply(
        "1114", [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            // A refused list request gets a header with count 0 and no entries.
            return logic_.made(list(r, error, 0));
        });
}

void FraInquiryAnswers::log(const std::string &line) const
{
    // Without a log callback set, the line is dropped.
    if (log_)
        log_(line);
}

bool FraInquiryAnswers::mayAnswer(const std::string &user) const
{
    // The FRA right is the one the inquiries' market uses for trading, so an answerer needs the
    // same right as a book taker.
    return inquiries_.market().mayTrade(user);
}

FraAnswerer FraInquiryAnswers::answerer(const Request &req) const
{
    FraAnswerer who;
    who.user = req.user;
    // An unknown user gets an empty firm, and the trader shown is the login id. That id is also
    // used when the user record's name is empty.
    const GatewayUser *u = logic_.data().findUser(req.user);
    who.firm = u ? u->firm : std::string();
    who.trader = u && !u->userName.empty() ? u->userName : req.user;
    who.formID = req.formID();
    return who;
}

void FraInquiryAnswers::listRequest(const Request &req, std::vector<Envelope> &out)
{
    if (!mayAnswer(req.user)) {
        logic_.send(out, req.terminal, list(req, kAnswerNoRight, 0));
        return;
    }
    // Each serial is turned into its fixed-width entry. An entry of the wrong width is skipped
    // without logging and does not count toward the cap.
    const std::vector<std::string> serials = inquiries_.openFor(req.user);
    std::vector<std::string> entries;
    size_t n = 0;
    for (size_t i = 0; i < serials.size(); ++i) {
        const std::string entry = inquiries_.inquiryEntry(serials[i]);
        if (entry.size() != f_.entryWidth)
            continue;
        // Once the cap is reached and another valid entry is found, the rest are dropped and a log
        // line is written. The logged total is serials.size(), which includes skipped entries.
        if (int(n) == kMaxListEntries) {
            log("1115 to " + req.user + ": only the oldest " + std::to_string(kMaxListEntries) +
                " of " + std::to_string(serials.size()) + " open inquiries");
            break;
        }
        entries.push_back(entry);
        ++n;
    }
    // The header is built after the loop, so its count always matches the number of items added.
    RecordBuilder answer = list(req, "0000", n);
    for (const std::string &entry : entries)
        answer.add(RecordBuilder::item(f_.entryWidth).setBody(entry));
    logic_.send(out, req.terminal, answer);
}

void FraInquiryAnswers::declineRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string flag = fieldAt(r, f_.declineKind);
    const std::string serial = fieldAt(r, f_.declineSerial);
    // No reply is awaited: a refused one is only logged.
    if (r.size() != f_.decline.length || (flag != "0" && flag != "1") || !allDigits(serial) ||
        !isAnswerTicket(fieldAt(r, f_.declineInquiryNo), 'I')) {
        log("1103 from " + req.user + " refused: not a decline [" + r + "]");
        return;
    }
    if (!mayAnswer(req.user)) {
        log("1103 from " + req.user + " refused: no FRA right");
        return;
    }
    std::string error;
    if (!inquiries_.decline(answerer(req), serial, flag == "1", out, error))
        log("1103 from " + req.user + " refused: " + error);
}

void FraInquiryAnswers::quoteRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    // Sequence and ticket are read before any check, so every answer, including a format refusal,
    // echoes them.
    const std::string seq = fieldAt(r, f_.quoteSeq), ticket = fieldAt(r, f_.quoteTicket);
    const std::string serial = fieldAt(r, f_.quoteSerial), side = fieldAt(r, f_.quoteSide);
    const std::string amount = fieldAt(r, f_.quoteAmount);
    const std::string inquiryNo = fieldAt(r, f_.quoteInquiryNo);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, quoteReply(req, code, seq, ticket));
    };
    long long rate = 0;
    // The amount is not checked here. A bad amount comes back from inquiries_.quote as an error
    // text, which is then mapped to the bad-record code.
    if (r.size() != f_.quote.length || fieldAt(r, f_.quoteFlag) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q') || !isAnswerTicket(inquiryNo, 'I') || !allDigits(serial) ||
        (side != "B" && side != "S") || !parseFraRate(fieldAt(r, f_.quoteRate), rate)) {
        log("1105 from " + req.user + " refused: not a quote [" + r + "]");
        answer(kAnswerBadRecord);
        return;
    }
    if (!mayAnswer(req.user)) {
        answer(kAnswerNoRight);
        return;
    }
    // Only the rate goes into the market check. A non-empty result is itself the error code sent
    // back.
    const std::string refused =
        logic_.data().marketRefusal(kFraInquiries, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    // The serial must be the inquiry's that the quote names.
    const std::string entry = inquiries_.inquiryEntry(serial);
    // Entry and inquiry number must agree: an entry of the wrong width, or one whose InquiryNo
    // differs from the request's, means the quote names an inquiry that is not open under that
    // serial.
    if (entry.size() != f_.entryWidth || fieldAt(entry, f_.entryInquiryNo) != inquiryNo) {
        log("1105 from " + req.user + " refused: no open inquiry " + inquiryNo + " under " +
            serial);
        answer(kNotOpen);
        return;
    }
    // Both numbers are noted before the quote is tried, so they are recorded even when
    // inquiries_.quote then refuses. The ticket number drops the letter, so "Q0012" notes 12.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, "FraQuoteNumber", std::atoi(ticket.substr(1).c_str()));
    std::string drawn = ticket, error;
    // Notices go into a separate vector. They reach out only after the "0000" answer, and on a
    // refusal they are discarded.
    std::vector<Envelope> told;
    if (!inquiries_.quote(answerer(req), serial, drawn, side[0], rate, amount, told, error)) {
        log("1105 from " + req.user + " refused: " + error);
        // Error codes are chosen by the error text: any message mentioning "rate" or "amount"
        // becomes the bad-record code, and every other refusal becomes kNotOpen.
        answer(error.find("rate") != std::string::npos || error.find("amount") != std::string::npos
                   ? kAnswerBadRecord
                   : kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

void FraInquiryAnswers::changeRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.changeSeq), ticket = fieldAt(r, f_.changeTicket);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, quoteReply(req, code, seq, ticket));
    };
    long long rate = 0;
    // A change carries only a ticket and a new rate. No serial or inquiry is checked here, and
    // changeQuote finds the quote by its ticket.
    if (r.size() != f_.change.length || fieldAt(r, f_.changeFlag) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q') || !parseFraRate(fieldAt(r, f_.changeRate), rate)) {
        log("1118 from " + req.user + " refused: not a change [" + r + "]");
        answer(kAnswerBadRecord);
        return;
    }
    if (!mayAnswer(req.user)) {
        answer(kAnswerNoRight);
        return;
    }
    const std::string refused =
        logic_.data().marketRefusal(kFraInquiries, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    std::string error;
    std::vector<Envelope> told;
    if (!inquiries_.changeQuote(answerer(req), ticket, rate, told, error)) {
        log("1118 from " + req.user + " refused: " + error);
        // Every refusal from changeQuote is answered with kNotOpen, whatever its text.
        answer(kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

void FraInquiryAnswers::withdrawRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.withdrawSeq), ticket = fieldAt(r, f_.withdrawTicket);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, withdrawReply(req, code, seq, ticket));
    };
    // A withdrawal carries no rate, so no market-limit check follows the format and right checks.
    if (r.size() != f_.withdraw.length || fieldAt(r, f_.withdrawFlag) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q')) {
        log("1108 from " + req.user + " refused: not a withdrawal [" + r + "]");
        answer(kAnswerBadRecord);
        return;
    }
    if (!mayAnswer(req.user)) {
        answer(kAnswerNoRight);
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    std::string error;
    std::vector<Envelope> told;
    if (!inquiries_.withdraw(answerer(req), ticket, told, error)) {
        log("1108 from " + req.user + " refused: " + error);
        answer(kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

} // namespace korzgw
