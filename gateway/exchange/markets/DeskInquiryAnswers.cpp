/*
 * Turns the answer window's requests into calls on DeskInquiries and into reply records. Each
 * handler reads its fields at spots that Fields resolves once by name. It rejects a malformed
 * record first, then a user without the market's trading right, then, for quotes and changes, a
 * price the inquiries refuse, and only then asks DeskInquiries to act. Replies are built by
 * quoteReply, withdrawReply or list and sent into the caller's out vector; on success the
 * envelopes DeskInquiries returned in told follow the reply. install must run first, since it
 * registers both the handlers and the replies a failing request gets.
 */
#include "exchange/markets/DeskInquiryAnswers.h"

#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayText.h"
#include "stores/NumberText.h"

#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// Refusals (texts in the error-message table).
const char *const kAnswerBadRecord = "0002";
const char *const kNotOpen = "0003"; // no such open inquiry or live quote of this firm
// Answered when mayAnswer refuses the user by list, quote, change and withdrawal; a decline only
// logs it.
const char *const kAnswerNoRight = "0004";

// A ticket of the letter and four digits; "0000" is no number anybody gives.
bool isAnswerTicket(const std::string &s, char letter)
{
    // With letter 'Q', "Q0012" passes while "Q0000", "Q12" and "I0012" fail; the letter is
    // compared exactly, so case matters.
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) && s.substr(1) != "0000";
}

std::string twoDigits(size_t n)
{
    char buf[32];
    // %02zu pads but never cuts: 3 gives "03", 125 gives "125".
    std::snprintf(buf, sizeof buf, "%02zu", n);
    return buf;
}

} // namespace

// Every spot is looked up here by the desk's record code and field name, so the handlers only
// slice strings at fixed offsets.
DeskInquiryAnswers::Fields::Fields(RecordFields &f, const InquiryDesk &d)
{
    decline = f.shape(d.code("103"));
    declineKind = f.spot(d.code("103"), "AnswerKind");
    declineInquiryNo = f.spot(d.code("103"), "InquiryNo");
    declineSerial = f.spot(d.code("103"), "Serial");
    quote = f.shape(d.code("105"));
    quoteFlag = f.spot(d.code("105"), "ResendFlag");
    quoteSeq = f.spot(d.code("105"), "SeqNo");
    quoteTicket = f.spot(d.code("105"), "QuoteID");
    quoteInquiryNo = f.spot(d.code("105"), "InquiryNo");
    quoteSerial = f.spot(d.code("105"), "Serial");
    quoteSide = f.spot(d.code("105"), "Side");
    quoteRate = f.spot(d.code("105"), "Rate");
    quoteAmount = f.spot(d.code("105"), "Amount");
    change = f.shape(d.code("118"));
    changeFlag = f.spot(d.code("118"), "ResendFlag");
    changeSeq = f.spot(d.code("118"), "SeqNo");
    changeTicket = f.spot(d.code("118"), "QuoteID");
    changeRate = f.spot(d.code("118"), "Rate");
    // The only optional spot: changeRequest tests its width before treating the amount as the
    // record's last field.
    changeAmount = f.optionalSpot(d.code("118"), "Amount");
    withdraw = f.shape(d.code("108"));
    withdrawFlag = f.spot(d.code("108"), "ResendFlag");
    withdrawSeq = f.spot(d.code("108"), "SeqNo");
    withdrawTicket = f.spot(d.code("108"), "QuoteID");
    quoteReply = f.shape(d.code("106"));
    replySeq = f.spot(d.code("106"), "SeqNo");
    replyTicket = f.spot(d.code("106"), "QuoteID");
    replyValidity = f.spot(d.code("106"), "Validity");
    withdrawReply = f.shape(d.code("113"));
    withdrawnSeq = f.spot(d.code("113"), "SeqNo");
    withdrawnTicket = f.spot(d.code("113"), "QuoteID");
    list = f.shape(d.code("115"));
    listCount = f.spot(d.code("115"), "NoInquiries");
    // Item spots, used on the strings inquiryEntry returns; listRequest and quoteRequest accept
    // only entries exactly entryWidth long.
    entryInquiryNo = f.itemSpot(d.code("115"), "InquiryNo");
    entryAmount = f.itemSpot(d.code("115"), "Amount");
    entryWidth = f.itemWidth(d.code("115"));
}

// f_ is filled from logic.fields() here, so the layouts must be known before construction; logic
// and inquiries are held by reference and must outlive this object.
DeskInquiryAnswers::DeskInquiryAnswers(ExchangeLogic &logic, DeskInquiries &inquiries)
    : logic_(logic), inquiries_(inquiries), f_(logic.fields(), inquiries.desk())
{
}

RecordBuilder DeskInquiryAnswers::quoteReply(const Request &req, const std::string &code,
                                             const std::string &seq,
                                             const std::string &ticket) const
{
    RecordBuilder b = logic_.record(f_.quoteReply, req.formID(), code);
    b.set(f_.replySeq, seq)
        .set(f_.replyTicket, ticket)
        .set(f_.replyValidity, padLeft(std::to_string(inquiries_.validity()), 3, '0'));
    return b;
}

RecordBuilder DeskInquiryAnswers::withdrawReply(const Request &req, const std::string &code,
                                                const std::string &seq,
                                                const std::string &ticket) const
{
    RecordBuilder b = logic_.record(f_.withdrawReply, req.formID(), code);
    b.set(f_.withdrawnSeq, seq).set(f_.withdrawnTicket, ticket);
    return b;
}

RecordBuilder DeskInquiryAnswers::list(const Request &req, const std::string &code,
                                       size_t count) const
{
    // Only the count is set; the caller adds the items.
    RecordBuilder b = logic_.record(f_.list, req.formID(), code);
    b.set(f_.listCount, twoDigits(count));
    return b;
}

// Each lambda captures this, so this object must stay alive as long as logic_ may call the
// handlers or failure replies.
void DeskInquiryAnswers::install()
{
    logic_.setHandler(inquiries_.desk().code("114"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          listRequest(r, out);
                      });
    logic_.setHandler(inquiries_.desk().code("103"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          declineRequest(r, out);
                      });
    logic_.setHandler(inquiries_.desk().code("105"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          quoteRequest(r, out);
                      });
    logic_.setHandler(inquiries_.desk().code("118"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          changeRequest(r, out);
                      });
    logic_.setHandler(inquiries_.desk().code("108"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          withdrawRequest(r, out);
                      });
    // A refused request ("fail") still names the quote it answers; a refused
    // quote or change no validity.
    auto refused = [this](const FieldSpot &seq, const FieldSpot &ticket) {
        // The reply is built from the failed request itself: seq and ticket are sliced with the
        // spots given, and validity is as many '0' as its field is wide.
        return
            [this, seq, ticket](const ExchangeLogic &, const Request &r, const std::string &error) {
                return logic_.made(
                    logic_.record(f_.quoteReply, r.formID(), error)
                        .set(f_.replySeq, fieldAt(r.record, seq))
                        .set(f_.replyTicket, fieldAt(r.record, ticket))
                        .set(f_.replyValidity, std::string(f_.replyValidity.width, '0')));
            };
    };
    // Quote and change share one reply layout and differ only in where their seq and ticket lie.
    logic_.setFailureReply(inquiries_.desk().code("105"), refused(f_.quoteSeq, f_.quoteTicket));
    logic_.setFailureReply(inquiries_.desk().code("118"), refused(f_.changeSeq, f_.changeTicket));
    logic_.setFailureReply(
        inquiries_.desk().code("108"),
        [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            return logic_.made(withdrawReply(r, error, fieldAt(r.record, f_.withdrawSeq),
                                             fieldAt(r.record, f_.withdrawTicket)));
        });
    logic_.setFailureReply(
        inquiries_.desk().code("114"),
        [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            // A failed list reports zero entries.
            return logic_.made(list(r, error, 0));
        });
}

bool DeskInquiryAnswers::readAnswerPrice(const std::string &instrument, const std::string &text,
                                         long long &price) const
{
    const InquiryDesk &d = inquiries_.desk();
    // wholePrices is a callable that may be empty, so it is tested before the call; an empty
    // instrument, as when no inquiry was found, always goes to readPrice.
    if (!instrument.empty() && d.wholePrices && d.wholePrices(instrument))
        return text.size() == f_.quoteRate.width && readNumber(text, 0, 0, 99999999, price);
    return inquiries_.readPrice(instrument, text, price);
}

void DeskInquiryAnswers::log(const std::string &line) const
{
    // With no log set, the line is dropped.
    if (log_)
        log_(line);
}

bool DeskInquiryAnswers::mayAnswer(const std::string &user) const
{
    return inquiries_.market().mayTrade(user);
}

InquiryAnswerer DeskInquiryAnswers::answerer(const Request &req) const
{
    InquiryAnswerer who;
    who.user = req.user;
    const GatewayUser *u = logic_.data().findUser(req.user);
    who.firm = u ? u->firm : std::string();
    // An unknown user gets an empty firm; the trader falls back to the login user when the user is
    // unknown or has no userName.
    who.trader = u && !u->userName.empty() ? u->userName : req.user;
    who.formID = req.formID();
    return who;
}

void DeskInquiryAnswers::listRequest(const Request &req, std::vector<Envelope> &out)
{
    if (!mayAnswer(req.user)) {
        logic_.send(out, req.terminal, list(req, kAnswerNoRight, 0));
        return;
    }
    std::vector<std::string> entries;
    for (const std::string &serial : inquiries_.openFor(req.user)) {
        const std::string entry = inquiries_.inquiryEntry(serial);
        // Entries of another width are skipped, so they are neither listed nor counted in the log
        // line below.
        if (entry.size() == f_.entryWidth)
            entries.push_back(entry);
    }
    // Oldest first, as many as the client can read in one list.
    size_t n = 0;
    // readableList sets n to the count that fits; since the builder takes entries[0..count), the
    // first entries in openFor's order are the ones sent.
    const RecordBuilder answer = logic_.readableList(
        entries.size(),
        [&](size_t count) {
            RecordBuilder b = list(req, "0000", count);
            for (size_t i = 0; i < count; ++i)
                b.add(RecordBuilder::item(f_.entryWidth).setBody(entries[i]));
            return b;
        },
        n);
    if (n < entries.size())
        log(inquiries_.desk().code("115") + " to " + req.user + ": only the oldest " +
            std::to_string(n) + " of " + std::to_string(entries.size()) + " open inquiries fit");
    logic_.send(out, req.terminal, answer);
}

void DeskInquiryAnswers::declineRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string flag = fieldAt(r, f_.declineKind);
    const std::string serial = fieldAt(r, f_.declineSerial);
    // No reply is awaited: a refused one is only logged.
    if (r.size() != f_.decline.length || (flag != "0" && flag != "1") || !allDigits(serial) ||
        !isAnswerTicket(fieldAt(r, f_.declineInquiryNo), 'I')) {
        // The record's first four characters name it in the log; substr(0, 4) stays valid on a
        // shorter record.
        log(r.substr(0, 4) + " from " + req.user + " refused: not a decline [" + r + "]");
        return;
    }
    if (!mayAnswer(req.user)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: no " + inquiries_.desk().quotes.name +
            " right");
        return;
    }
    std::string error;
    // Flag "1" is passed as true; error is filled by decline when it refuses.
    if (!inquiries_.decline(answerer(req), serial, flag == "1", out, error))
        log(r.substr(0, 4) + " from " + req.user + " refused: " + error);
}

void DeskInquiryAnswers::quoteRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.quoteSeq), ticket = fieldAt(r, f_.quoteTicket);
    const std::string serial = fieldAt(r, f_.quoteSerial), side = fieldAt(r, f_.quoteSide);
    const std::string inquiryNo = fieldAt(r, f_.quoteInquiryNo);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, quoteReply(req, code, seq, ticket));
    };
    // The re-send after a confirmed 0048 ends before the amount, the
    // record's last field, or, as the client's library carries it (a record
    // shorter than its layout never passes it), has the amount blank.
    const bool lastIsAmount = f_.quoteAmount.end() == f_.quote.length;
    // For example, with a layout 60 long ending in a 4-wide amount, a 56-character record or a
    // 60-character one with an all-blank amount counts as resent; a desk whose amount is not last
    // never has a resend.
    const bool resent =
        lastIsAmount && (r.size() == f_.quote.length - f_.quoteAmount.width ||
                         (r.size() == f_.quote.length &&
                          fieldAt(r, f_.quoteAmount).find_first_not_of(' ') == std::string::npos));
    // The price is read in the method of the inquiry the serial names.
    const DeskInquiry *named = inquiries_.inquiryOfSerial(serial);
    const std::string instrument = named ? named->contract : std::string();
    long long rate = 0;
    // Any shape failure answers kAnswerBadRecord with the seq and ticket as read. This happens
    // before the right check, so a user without the right who sends a malformed record gets "bad
    // record", not "no right".
    if ((r.size() != f_.quote.length && !resent) || fieldAt(r, f_.quoteFlag) != "N" ||
        !allDigits(seq) || !isAnswerTicket(ticket, 'Q') || !isAnswerTicket(inquiryNo, 'I') ||
        !allDigits(serial) || (side != "B" && side != "S") ||
        !readAnswerPrice(instrument, fieldAt(r, f_.quoteRate), rate)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: not a quote [" + r + "]");
        answer(kAnswerBadRecord);
        return;
    }
    if (!mayAnswer(req.user)) {
        answer(kAnswerNoRight);
        return;
    }
    // priceRefusal gives a reply code, or an empty string when the price may stand.
    const std::string refused = inquiries_.priceRefusal(instrument, rate);
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    // The serial must be the inquiry's that the quote names.
    const std::string entry = inquiries_.inquiryEntry(serial);
    // The serial's entry must exist at full width and carry the inquiry number the quote names;
    // otherwise the quote answers kNotOpen.
    if (entry.size() != f_.entryWidth || fieldAt(entry, f_.entryInquiryNo) != inquiryNo) {
        log(r.substr(0, 4) + " from " + req.user + " refused: no open inquiry " + inquiryNo +
            " under " + serial);
        answer(kNotOpen);
        return;
    }
    // The numbers are noted before DeskInquiries decides, so a later refusal still records them;
    // ticket.substr(1) drops the letter, so "Q0012" notes 12.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, inquiries_.desk().quoteNumber, std::atoi(ticket.substr(1).c_str()));
    // A resend has no usable amount of its own, so it takes the amount from the inquiry's entry.
    const std::string amount = resent ? fieldAt(entry, f_.entryAmount) : fieldAt(r, f_.quoteAmount);
    std::string drawn = ticket, error;
    std::vector<Envelope> told;
    if (!inquiries_.quote(answerer(req), serial, drawn, side[0], rate, amount, told, error)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: " + error);
        // The reply code is chosen from the error text: one mentioning rate or amount counts as a
        // bad record, and anything else as not open.
        answer(error.find("rate") != std::string::npos || error.find("amount") != std::string::npos
                   ? kAnswerBadRecord
                   : kNotOpen);
        return;
    }
    // The reply goes into out first and told's envelopes after it, so the answerer's confirmation
    // comes ahead of what the quote produced.
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

void DeskInquiryAnswers::changeRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.changeSeq), ticket = fieldAt(r, f_.changeTicket);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, quoteReply(req, code, seq, ticket));
    };
    // A change that carries an amount as its last field may end before it
    // or have it blank: the quote keeps its amount.
    const FieldSpot &amountSpot = f_.changeAmount;
    // Without an amount spot, or with one that is not last, amount stays empty and the record must
    // have its full length.
    const bool lastIsAmount = amountSpot.width > 0 && amountSpot.end() == f_.change.length;
    const bool withoutAmount = lastIsAmount && r.size() == f_.change.length - amountSpot.width;
    std::string amount = lastIsAmount && !withoutAmount ? fieldAt(r, amountSpot) : std::string();
    // An all-blank amount becomes empty, and an empty amount skips validAmount.
    if (amount.find_first_not_of(' ') == std::string::npos)
        amount.clear();
    // The price is read in the method of the inquiry the quote answers.
    const DeskInquiry *named = inquiries_.inquiryOfLiveQuote(answerer(req), ticket);
    const std::string instrument = named ? named->contract : std::string();
    long long rate = 0;
    // The record may be exactly its length or, if the amount is last, shorter by the amount's
    // width.
    if ((r.size() != f_.change.length && !withoutAmount) || fieldAt(r, f_.changeFlag) != "N" ||
        !allDigits(seq) || !isAnswerTicket(ticket, 'Q') ||
        !readAnswerPrice(instrument, fieldAt(r, f_.changeRate), rate) ||
        (!amount.empty() && !DeskInquiries::validAmount(amount))) {
        log(r.substr(0, 4) + " from " + req.user + " refused: not a change [" + r + "]");
        answer(kAnswerBadRecord);
        return;
    }
    if (!mayAnswer(req.user)) {
        answer(kAnswerNoRight);
        return;
    }
    const std::string refused = inquiries_.priceRefusal(instrument, rate);
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    // Only the sequence number is noted, since a change reuses an existing quote ticket.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    std::string error;
    std::vector<Envelope> told;
    if (!inquiries_.changeQuote(answerer(req), ticket, rate, amount, told, error)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: " + error);
        // Every changeQuote failure is answered as not open.
        answer(kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

void DeskInquiryAnswers::withdrawRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.withdrawSeq), ticket = fieldAt(r, f_.withdrawTicket);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal, withdrawReply(req, code, seq, ticket));
    };
    // A withdrawal has no optional tail, so only the exact layout length passes.
    if (r.size() != f_.withdraw.length || fieldAt(r, f_.withdrawFlag) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q')) {
        log(r.substr(0, 4) + " from " + req.user + " refused: not a withdrawal [" + r + "]");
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
    // The ticket is withdrawn under the answerer's identity; any refusal is logged and answered as
    // not open.
    if (!inquiries_.withdraw(answerer(req), ticket, told, error)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: " + error);
        answer(kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

} // namespace korzgw
