/*
 * Runs a desk's inquiries: an inquirer names counterparty firms for an instrument and amount, and
 * each firm gets its own serial and is told through its logged-in dealers. That firm's answerers
 * quote, change, withdraw or decline under the serial, and the inquirer trades on a live quote.
 * install wires the desk's three client records to newInquiry, deleteInquiry and tradeRequest,
 * while quote, changeQuote, withdraw, decline and answererRemoved are called from outside with an
 * InquiryAnswerer. All state lives in inquiries_, written through kept after each change and cut
 * down by closeInquiry. Quotes run out after validity_ seconds, checked by expire on each tick and
 * before every trade, and a traded quote becomes a Deal handed to the QuoteMarket.
 */
#include "exchange/markets/DeskInquiries.h"

#include "exchange/markets/QuoteMarket.h"
#include "stores/DeskMarket.h"
#include "stores/GatewayText.h"
#include "stores/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace korzgw
{

namespace
{

// Counterparty codes the record may carry (the inquiry window's room).
const int kMaxCounterparties = 51;
// Open inquiries one user may keep; more are refused as the host being busy.
const size_t kMaxOpenPerUser = 100;
// Quotes one counterparty may give under one serial (each new ticket is one).
const size_t kMaxQuotesPerCounterparty = 64;
// A whole price fills the 8 bytes of the rate field.
const int kPriceWidth = 8;
// Eight nines: the largest whole price the 8-byte rate field holds, and the top of the range that
// readPrice, typedPrice and priceRefusal accept.
const long long kHighestWholePrice = 99999999;

// Refusals (texts in the error-message table).
const char *const kBadRecord = "0002";
const char *const kNoSuchQuote = "0003"; // 1220: no such quote for this inquirer
const char *const kNoRight = "0004";
const char *const kBusy = "0005";
const char *const kInquiryWithdrawn = "0007"; // 1220
const char *const kDealt = "0013";            // 1220 (the quotas' are 0010 and 0045)
const char *const kBadTarget = "0014";        // 1110: own or unknown firm
const char *const kExpired = "0016";          // 1220
const char *const kInquiryOwnFirm = "0049";   // 1220
const char *const kInquiryRateMoved = "0050"; // 1220

// A ticket of the letter and four digits; "0000" is no number anybody gives.
bool isTicket(const std::string &s, char letter)
{
    // substr(1) is the four digits: with the letter I, "I0001" passes, while "I0000", "I001" and
    // "Q0001" fail.
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) && s.substr(1) != "0000";
}

// The quantity field of a deal notice (1220) holds whole 億 in three digits:
// a quote of 02.5 deals 2.5億 and the notice says 002, the remainder dropped
// as every whole-億 figure of the desks is made (the deal file, the board
// and the quota keep the exact amount).
std::string wholeYi(const std::string &amount)
{
    long long tenths = 0;
    // An amount that does not read goes out as 000 rather than stopping the notice.
    return zeroPadded(readNumber(amount, 1, 0, 9999, tenths) ? tenths / 10 % 1000 : 0, 3);
}

} // namespace

// Takes exactly four characters read with one decimal as tenths from 1 to 999: "05.0" is 50 tenths
// and passes, "00.0" is 0 and fails, and "5.0" fails on its length.
bool DeskInquiries::validAmount(const std::string &text)
{
    long long tenths = 0;
    return text.size() == 4 && readNumber(text, 1, 1, 999, tenths);
}

// Finds where one inquiry entry's fields sit in the funCode record, either at its top level or,
// when item is set, inside its repeated item. The instrument pieces follow the desk's entryFields
// in order, so fillEntry can cut the contract by their widths.
void DeskInquiries::EntrySpots::resolve(RecordFields &f, const InquiryDesk &d,
                                        const std::string &funCode, bool item)
{
    auto spot = [&](const char *name) {
        return item ? f.itemSpot(funCode, name) : f.spot(funCode, name);
    };
    serial = spot("Serial");
    firm = spot("ContraBroker");
    trader = spot("Trader");
    inquiryNo = spot("InquiryNo");
    for (const char *name : d.entryFields)
        pieces.push_back(spot(name));
    amount = spot("Amount");
    time = spot("InquiryTime");
    // Desks without an entry index field leave index unresolved, and fillEntry writes the index
    // only where its width is above 0.
    if (d.entryIndexField)
        index = spot(d.entryIndexField);
}

// Resolves once, by the desk's record codes, every field the handlers read or write, so each
// request is then cut by FieldSpot alone.
DeskInquiries::Fields::Fields(RecordFields &f, const InquiryDesk &d)
{
    inquiry = f.shape(d.code("101"));
    flag = f.spot(d.code("101"), "ResendFlag");
    seq = f.spot(d.code("101"), "SeqNo");
    inquiryNo = f.spot(d.code("101"), "InquiryNo");
    // instrumentWidth is the sum of the piece widths, and newInquiry and instrumentOf demand a
    // contract of exactly that length; pieces of 6 and 4 make 10.
    instrumentWidth = 0;
    for (const char *name : d.instrumentFields) {
        instrument.push_back(f.spot(d.code("101"), name));
        instrumentWidth += instrument.back().width;
    }
    amount = f.spot(d.code("101"), "Amount");
    if (d.indexField)
        index = f.spot(d.code("101"), d.indexField);
    count = f.spot(d.code("101"), "NoContraBrokers");
    // The counterparty spot lies within one repeated item, and counterpartyWidth is the item's
    // length, which newInquiry multiplies by the item's index to find where each item starts.
    counterparty = f.itemSpot(d.code("101"), "ContraBroker");
    counterpartyWidth = f.itemWidth(d.code("101"));
    remove = f.shape(d.code("111"));
    removeSeq = f.spot(d.code("111"), "SeqNo");
    removeInquiryNo = f.spot(d.code("111"), "InquiryNo");
    trade = f.shape(d.code("116"));
    tradeFlag = f.spot(d.code("116"), "ResendFlag");
    tradeSeq = f.spot(d.code("116"), "SeqNo");
    tradeTicket = f.spot(d.code("116"), "TradeTicket");
    tradeSerial = f.spot(d.code("116"), "Serial");
    tradeQuote = f.spot(d.code("116"), "QuoteID");
    tradeRate = f.spot(d.code("116"), "Rate");
    answer = f.shape(d.code("110"));
    answerSeq = f.spot(d.code("110"), "SeqNo");
    answerInquiryNo = f.spot(d.code("110"), "InquiryNo");
    tradeAnswer = f.shape(d.code("117"));
    tradeAnswerSeq = f.spot(d.code("117"), "SeqNo");
    tradeAnswerTicket = f.spot(d.code("117"), "TradeTicket");
    sent = f.shape(d.code("102"));
    sentEntry.resolve(f, d, d.code("102"), false);
    listEntry.resolve(f, d, d.code("115"), true);
    listEntryWidth = f.itemWidth(d.code("115"));
    closed = f.shape(d.code("112"));
    closedSerial = f.spot(d.code("112"), "Serial");
    closedInquiryNo = f.spot(d.code("112"), "InquiryNo");
    declined = f.shape(d.code("104"));
    declinedKind = f.spot(d.code("104"), "AnswerKind");
    declinedInquiryNo = f.spot(d.code("104"), "InquiryNo");
    declinedSerial = f.spot(d.code("104"), "Serial");
    declinedFirm = f.spot(d.code("104"), "ContraBroker");
    declinedTrader = f.spot(d.code("104"), "Trader");
    quoted = f.shape(d.code("107"));
    quotedInquiryNo = f.spot(d.code("107"), "InquiryNo");
    quotedSerial = f.spot(d.code("107"), "Serial");
    quotedFirm = f.spot(d.code("107"), "ContraBroker");
    quotedTrader = f.spot(d.code("107"), "Trader");
    quotedTicket = f.spot(d.code("107"), "QuoteID");
    quotedSide = f.spot(d.code("107"), "Side");
    quotedRate = f.spot(d.code("107"), "Rate");
    quotedValidity = f.spot(d.code("107"), "Validity");
    quotedAmount = f.spot(d.code("107"), "Amount");
    withdrawn = f.shape(d.code("109"));
    withdrawnInquiryNo = f.spot(d.code("109"), "InquiryNo");
    withdrawnSerial = f.spot(d.code("109"), "Serial");
    withdrawnTicket = f.spot(d.code("109"), "QuoteID");
    ended = f.shape(d.code("119"));
    endedTicket = f.spot(d.code("119"), "QuoteID");
    deal = f.shape(d.quotes.dealNotice);
    dealTicket = f.spot(d.quotes.dealNotice, "TradeTicket");
    dealSerial = f.spot(d.quotes.dealNotice, "BookTicket");
    dealQuote = f.spot(d.quotes.dealNotice, "QuoteID");
    dealParty = f.spot(d.quotes.dealNotice, "ContraBroker");
    dealQty = f.spot(d.quotes.dealNotice, "Quantity");
    dealRate = f.spot(d.quotes.dealNotice, "Rate");
    dealTime = f.spot(d.quotes.dealNotice, "DealTime");
}

// Three counters with their highest numbers: serials up to 99999, house inquiries up to 9999, and
// quote tickets drawn by korzgw up to 999, which keeps 9000 + drawn within four digits.
DeskInquiries::DeskInquiries(ExchangeLogic &logic, const InquiryDesk &desk, QuoteMarket &market)
    : logic_(logic), desk_(desk), market_(market), f_(logic.fields(), desk),
      serials_(desk.serials, 99999), houseInquiries_(desk.houseInquiries, 9999),
      drawnTickets_(desk.houseTickets, 999)
{
}

// tradeRequest uses this both for a deal, with code 0000, and for a refusal, whose reason stands
// in the code; price and time arrive already formatted, and only the amount is converted here.
RecordBuilder DeskInquiries::dealNotice(const std::string &formID, const std::string &code,
                                        const std::string &trade, const std::string &serial,
                                        const std::string &ticket, const std::string &party,
                                        const std::string &amount, const std::string &price,
                                        const std::string &time) const
{
    RecordBuilder b = logic_.record(f_.deal, formID, code);
    b.set(f_.dealTicket, trade)
        .set(f_.dealSerial, serial)
        .set(f_.dealQuote, ticket)
        .set(f_.dealParty, party)
        .set(f_.dealQty, wholeYi(amount))
        .set(f_.dealRate, price)
        .set(f_.dealTime, time);
    return b;
}

void DeskInquiries::install()
{
    // The three client records of the desk: a new inquiry, its deletion, and a trade on a quote.
    logic_.setHandler(desk_.code("101"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          newInquiry(r, out);
                      });
    logic_.setHandler(desk_.code("111"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          deleteInquiry(r, out);
                      });
    logic_.setHandler(desk_.code("116"),
                      [this](ExchangeLogic &, const Request &r, std::vector<Envelope> &out) {
                          tradeRequest(r, out);
                      });
    // A refused 1101 or 1111 ("fail") still names the request it answers.
    auto reply = [this](const FieldSpot &seq, const FieldSpot &inquiryNo) {
        // Captures by value, so each returned reply keeps its own pair of spots after reply has
        // returned.
        return [this, seq, inquiryNo](const ExchangeLogic &, const Request &r,
                                      const std::string &error) {
            return logic_.made(logic_.record(f_.answer, r.formID(), error)
                                   .set(f_.answerSeq, fieldAt(r.record, seq))
                                   .set(f_.answerInquiryNo, fieldAt(r.record, inquiryNo)));
        };
    };
    logic_.setFailureReply(desk_.code("101"), reply(f_.seq, f_.inquiryNo));
    logic_.setFailureReply(desk_.code("111"), reply(f_.removeSeq, f_.removeInquiryNo));
    // A refused trade request is answered in the trade answer record and echoes its sequence and
    // trade ticket, as ack does in tradeRequest.
    logic_.setFailureReply(desk_.code("116"), [this](const ExchangeLogic &, const Request &r,
                                                     const std::string &error) {
        return logic_.made(logic_.record(f_.tradeAnswer, r.formID(), error)
                               .set(f_.tradeAnswerSeq, fieldAt(r.record, f_.tradeSeq))
                               .set(f_.tradeAnswerTicket, fieldAt(r.record, f_.tradeTicket)));
    });
    // When a user leaves, userGone closes every inquiry that user holds.
    logic_.addUserGone(
        [this](const std::string &user, std::vector<Envelope> &out) { userGone(user, out); });
    // The market sees each open inquiry as a Deal of its full amount, made by dealOf from the
    // inquiry alone, so no rate or parties are set.
    market_.setOpenInquiries([this] {
        std::vector<Deal> open;
        for (const DeskInquiry &inq : inquiries_)
            open.push_back(dealOf(inq, inq.amount));
        return open;
    });
    keepDay();
}

std::string DeskInquiries::marketRefusal(const std::string &index,
                                         const std::string &instrument) const
{
    // A positive marketKeyWidth limits the key to the instrument's leading characters, such as the
    // first 6 of 10; with 0 the whole instrument is the key.
    const std::string key =
        desk_.marketKeyWidth > 0 ? instrument.substr(0, desk_.marketKeyWidth) : instrument;
    const std::string refused = logic_.data().marketRefusal(desk_.market, MarketTerms{index, key});
    // The data's refusal comes first. Only an instrument the data let through is checked against
    // the desk's listing, and only on desks that have one.
    if (refused.empty() && desk_.instrumentListed && !desk_.instrumentListed(market_, instrument))
        return kNotInMarket;
    return refused;
}

std::string DeskInquiries::dateRefusal(const std::string &instrument, std::string &why) const
{
    // A desk without both date functions refuses no dates.
    if (!desk_.contractDate || !desk_.latestContract)
        return std::string();
    const std::string date = desk_.contractDate(instrument);
    const std::string bond = trimBlanks(instrument.substr(0, desk_.marketKeyWidth));
    std::string latest = maturityOf_ ? maturityOf_(bond) : std::string();
    std::string bound = "the maturity of " + bond;
    // A bond with no known maturity, or no maturityOf_ at all, falls back to the desk's longest
    // term counted from today, and the reason text says which bound was used.
    if (latest.empty()) {
        latest = desk_.latestContract(logic_.today());
        bound = "the longest term of the desk";
    }
    // Both are yyyymmdd: their text orders them as the calendar does.
    if (date <= latest)
        return std::string();
    // why is filled only on refusal; newInquiry logs it, while the client sees only kNotInMarket.
    why = "the contract date " + date + " lies past " + bound + " (" + latest + ")";
    return kNotInMarket;
}

bool DeskInquiries::instrumentOf(const std::vector<std::string> &words,
                                 std::string &instrument) const
{
    // A desk's own parser decides what the words mean, but its result must still be exactly
    // instrumentWidth long.
    if (desk_.typedInstrument)
        return desk_.typedInstrument(words, instrument) && instrument.size() == f_.instrumentWidth;
    if (words.size() != f_.instrument.size())
        return false;
    instrument.clear();
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].empty() || words[i].size() > f_.instrument[i].width)
            return false;
        // Each word is padded with blanks to its piece's width: words "AB" and "12" in pieces of 6
        // and 4 make "AB    12  ".
        instrument += words[i] + std::string(f_.instrument[i].width - words[i].size(), ' ');
    }
    return true;
}

// Undoes instrumentOf's padding: cuts the contract by the piece widths, trims each piece and joins
// them with one space, so "AB    12  " shows as "AB 12".
std::string DeskInquiries::shownInstrument(const std::string &instrument) const
{
    std::string shown;
    size_t at = 0;
    for (const FieldSpot &piece : f_.instrument) {
        shown += (shown.empty() ? "" : " ") + trimBlanks(fieldAt(instrument, at, piece.width));
        at += piece.width;
    }
    return shown;
}

std::string DeskInquiries::rateRefusal(long long rate) const
{
    // Every rate here is named: below 0 is out of range, not "no rate".
    return rate < 0 ? kRateOutOfRange
                    : logic_.data().marketRefusal(desk_.market, MarketTerms{"", "", rate});
}

std::string DeskInquiries::priceText(const std::string &instrument, long long price) const
{
    // A whole-priced instrument shows as 8 zero-padded digits, 1234 as 00001234; any other uses
    // quoteRateText.
    return desk_.wholePrices && desk_.wholePrices(instrument) ? zeroPadded(price, kPriceWidth)
                                                              : quoteRateText(price);
}

bool DeskInquiries::readPrice(const std::string &instrument, const std::string &text,
                              long long &price) const
{
    // An empty instrument, as when tradeRequest finds no inquiry for the serial, lets both
    // readings try, the rate first and then 8 whole digits. On a desk without wholePrices only the
    // rate reading is tried, and a known instrument allows only its own kind.
    const bool whole = desk_.wholePrices && (instrument.empty() || desk_.wholePrices(instrument));
    const bool rate = !desk_.wholePrices || instrument.empty() || !desk_.wholePrices(instrument);
    if (rate && parseQuoteRate(text, price))
        return true;
    return whole && text.size() == size_t(kPriceWidth) && allDigits(text) &&
           readNumber(text, 0, 0, kHighestWholePrice, price);
}

std::string DeskInquiries::priceRefusal(const std::string &instrument, long long price) const
{
    // Whole prices must lie from 1 to 99999999, so 00000000 reads in readPrice but is refused
    // here; rates go to the market's range through rateRefusal.
    if (!(desk_.wholePrices && desk_.wholePrices(instrument)))
        return rateRefusal(price);
    return price > 0 && price <= kHighestWholePrice ? std::string() : kRateOutOfRange;
}

// The kind follows the serial's inquiry, and a serial that no open inquiry has falls to the rate
// reading.
bool DeskInquiries::typedPrice(const std::string &serial, const std::string &text,
                               long long &price) const
{
    const DeskInquiry *inq = inquiryOfSerial(serial);
    if (inq && desk_.wholePrices && desk_.wholePrices(inq->contract))
        return readNumber(text, 0, 0, kHighestWholePrice, price);
    return readNumber(text, 4, 0, 9999999, price);
}

// The pointer holds only until inquiries_ next changes, since a push_back or erase on the vector
// may move its elements.
const DeskInquiry *DeskInquiries::inquiryOfSerial(const std::string &serial) const
{
    Where at;
    return findSerial(serial, at) ? &inquiries_[at.inquiry] : nullptr;
}

int64_t DeskInquiries::nowSeconds() const
{
    // Not an epoch count: months count as 31 days and a year as 12 such months, which keeps later
    // times larger. The values serve only as differences against validity_ and are exact within
    // one month.
    const LocalTime t = logic_.now();
    return ((int64_t(t.year) * 12 + t.month) * 31 + t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

// newInquiry ignores this result, having asked hasLeft for as many serials beforehand.
bool DeskInquiries::nextSerial(std::string &serial)
{
    return serials_.next(serial);
}

bool DeskInquiries::findSerial(const std::string &serial, Where &at) const
{
    // Serials are drawn in order and each inquiry joins the end: the one
    // that holds a serial is the last whose first serial is not after it.
    const auto after = std::upper_bound(inquiries_.begin(), inquiries_.end(), serial,
                                        [](const std::string &s, const DeskInquiry &inq) {
                                            // An inquiry without counterparties never counts as
                                            // after the serial, so it never ends the search range.
                                            return !inq.counterparties.empty() &&
                                                   s < inq.counterparties.front().serial;
                                        });
    if (after != inquiries_.begin()) {
        const DeskInquiry &inq = *(after - 1);
        for (size_t c = 0; c < inq.counterparties.size(); ++c)
            if (inq.counterparties[c].serial == serial) {
                // These are indices, which stay right only while inquiries_ is unchanged, so
                // callers use them before any erase.
                at.inquiry = size_t(after - 1 - inquiries_.begin());
                at.counterparty = c;
                return true;
            }
    }
    // Not where the order puts it (none has it, or a day kept in another
    // order): every inquiry is looked through.
    for (size_t i = 0; i < inquiries_.size(); ++i)
        for (size_t c = 0; c < inquiries_[i].counterparties.size(); ++c)
            if (inquiries_[i].counterparties[c].serial == serial) {
                at.inquiry = i;
                at.counterparty = c;
                return true;
            }
    return false;
}

// Every refusal answers with the request's sequence and inquiry number and changes nothing. On
// success the inquiry is stored and kept, answered 0000, and then sent to its counterparties.
void DeskInquiries::newInquiry(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.seq), inquiryNo = fieldAt(r, f_.inquiryNo);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal,
                    logic_.record(f_.answer, req.formID(), code)
                        .set(f_.answerSeq, seq)
                        .set(f_.answerInquiryNo, inquiryNo));
    };
    std::string contract;
    for (const FieldSpot &piece : f_.instrument)
        contract += fieldAt(r, piece);
    const std::string count = fieldAt(r, f_.count);
    // A count that is not all digits becomes -1 and fails the n < 1 test below.
    const int n = allDigits(count) ? std::atoi(count.c_str()) : -1;
    const std::string flag = fieldAt(r, f_.flag);
    const size_t fixed = f_.inquiry.length;
    if (r.size() < fixed || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        !isTicket(inquiryNo, 'I') || contract.size() != f_.instrumentWidth ||
        !desk_.instrumentValid(contract, logic_.today()) || !validAmount(fieldAt(r, f_.amount)) ||
        n < 1 || n > kMaxCounterparties || r.size() != fixed + f_.counterpartyWidth * size_t(n)) {
        log(r.substr(0, 4) + " from " + req.user + " refused: not a new inquiry [" + r + "]");
        answer(kBadRecord);
        return;
    }
    if (!market_.mayTrade(req.user)) {
        answer(kNoRight);
        return;
    }
    const std::string refused = marketRefusal(fieldAt(r, f_.index), contract);
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    std::string late;
    const std::string pastDate = dateRefusal(contract, late);
    if (!pastDate.empty()) {
        log(r.substr(0, 4) + " from " + req.user + " refused: " + late);
        answer(pastDate);
        return;
    }
    const std::string firm = market_.firmOf(req.user);
    std::vector<std::string> named;
    for (int i = 0; i < n; ++i) {
        // Item i starts at fixed + width * i, and the counterparty spot is read from that start.
        const std::string code =
            fieldAt(r.substr(fixed + f_.counterpartyWidth * size_t(i)), f_.counterparty);
        // One unknown firm refuses the whole inquiry, even when the other firms are known.
        if (!logic_.data().hasFirm(code)) {
            log(r.substr(0, 4) + " from " + req.user + " refused: counterparty [" + code + "]");
            answer(kBadTarget);
            return;
        }
        named.push_back(code);
    }
    // A group may hold the inquirer's own firm (nobody asks himself) and
    // firms outside the desk's market: they are left out.
    const std::vector<std::string> firms = market_.dealingFirms(firm, named);
    if (firms.empty()) {
        answer(kBadTarget);
        return;
    }
    size_t open = 0;
    // One pass over the user's open inquiries refuses a repeated inquiry number as a bad record
    // and counts the rest against kMaxOpenPerUser.
    for (const DeskInquiry &inq : inquiries_) {
        if (inq.user != req.user)
            continue;
        if (inq.inquiryNo == inquiryNo) {
            answer(kBadRecord);
            return;
        }
        ++open;
    }
    if (open >= kMaxOpenPerUser) {
        answer(kBusy);
        return;
    }
    // Each counterparty gets a serial of its own: all of them or none.
    if (!serials_.hasLeft(static_cast<long long>(firms.size()))) {
        answer(kNumbersUsedUp);
        return;
    }
    // The numbers are noted only after every check has passed, so a refused inquiry leaves the
    // user's noted numbers as they were.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, desk_.inquiryNumber, std::atoi(inquiryNo.substr(1).c_str()));

    DeskInquiry inq;
    inq.user = req.user;
    inq.firm = firm;
    const GatewayUser *u = logic_.data().findUser(req.user);
    // Counterparties see the user's name when the gateway knows one, and otherwise the login.
    inq.trader = u && !u->userName.empty() ? u->userName : req.user;
    inq.formID = req.formID();
    inq.inquiryNo = inquiryNo;
    inq.contract = contract;
    inq.amount = fieldAt(r, f_.amount);
    inq.index = fieldAt(r, f_.index);
    inq.time = logic_.hhmmss();
    // All serials of one inquiry share one arrival time.
    const int64_t now = nowSeconds();
    for (const std::string &code : firms) {
        InquiryCounterparty cp;
        nextSerial(cp.serial);
        cp.firm = code;
        cp.arrivedAt = now;
        inq.counterparties.push_back(cp);
    }
    inquiries_.push_back(inq);
    kept(inquiries_.back());
    // The inquirer's 0000 goes into out before the records for the counterparties, so it leads
    // them.
    answer("0000");
    // Each dealer of a counterparty firm who may trade the desk gets it.
    for (const InquiryCounterparty &cp : inquiries_.back().counterparties) {
        // An empty record reaches nobody.
        const std::string record = inquiryRecord(cp.serial);
        for (const auto &login : logic_.loggedIn())
            if (!record.empty() && market_.firmOf(login.first) == cp.firm &&
                market_.mayTrade(login.first))
                out.push_back({login.second, record});
    }
}

// Writes the inquiry's common fields, then the contract cut into the entry's pieces in order; the
// sent record and the list item are both filled here, so they carry the same values.
void DeskInquiries::fillEntry(RecordBuilder &b, const EntrySpots &spots, const std::string &serial,
                              const DeskInquiry &inq) const
{
    b.set(spots.serial, serial)
        .set(spots.firm, inq.firm)
        .set(spots.trader, inq.trader)
        .set(spots.inquiryNo, inq.inquiryNo)
        .set(spots.amount, inq.amount)
        .set(spots.time, inq.time);
    size_t at = 0;
    for (const FieldSpot &piece : spots.pieces) {
        b.set(piece, fieldAt(inq.contract, at, piece.width));
        at += piece.width;
    }
    if (spots.index.width > 0)
        b.set(spots.index, inq.index);
}

// Gives one list item for the serial, or an empty string when no open inquiry has it.
std::string DeskInquiries::inquiryEntry(const std::string &serial) const
{
    Where at;
    if (!findSerial(serial, at))
        return std::string();
    RecordBuilder entry = RecordBuilder::item(f_.listEntryWidth);
    fillEntry(entry, f_.listEntry, serial, inquiries_[at.inquiry]);
    return logic_.made(entry);
}

std::string DeskInquiries::inquiryRecord(const std::string &serial) const
{
    Where at;
    if (!findSerial(serial, at))
        return std::string();
    // The sent record carries a zero form ID and result code, so it answers no request.
    RecordBuilder record = logic_.record(f_.sent, "00000000", "0000");
    fillEntry(record, f_.sentEntry, serial, inquiries_[at.inquiry]);
    return logic_.made(record);
}

// A user with no firm gets an empty list; otherwise the list holds each serial sent to that firm
// that the checks below let through.
std::vector<std::string> DeskInquiries::openFor(const std::string &user) const
{
    std::vector<std::string> serials;
    const std::string firm = market_.firmOf(user);
    if (firm.empty())
        return serials;
    const int64_t now = nowSeconds();
    for (const DeskInquiry &inq : inquiries_)
        for (const InquiryCounterparty &cp : inq.counterparties) {
            if (cp.firm != firm)
                continue;
            // The list carries no quote states: an inquiry the firm has dealt
            // on, or whose answers have all run out, would come back as not
            // yet answered and invite a second quote. It stays out.
            bool dealt = false, live = false, ended = false;
            for (const InquiryQuote &q : cp.quotes) {
                const bool running = q.state == InquiryQuote::State::Live;
                dealt = dealt || q.state == InquiryQuote::State::Dealt;
                live = live || (running && now - q.sentAt < validity_);
                ended = ended || q.state == InquiryQuote::State::Expired ||
                        (running && now - q.sentAt >= validity_);
            }
            // Traced: no quotes leaves all three false and lists the serial; a single expired
            // quote sets only ended and hides it; a withdrawn or replaced quote sets none and
            // keeps it listed; any dealt quote hides it even beside a live one.
            if (!dealt && (live || !ended))
                serials.push_back(cp.serial);
        }
    return serials;
}

// Only the inquirer may delete, since the match needs both the user and the inquiry number; any
// other request is answered kNoSuchQuote.
void DeskInquiries::deleteInquiry(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.removeSeq), inquiryNo = fieldAt(r, f_.removeInquiryNo);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal,
                    logic_.record(f_.answer, req.formID(), code)
                        .set(f_.answerSeq, seq)
                        .set(f_.answerInquiryNo, inquiryNo));
    };
    if (r.size() != f_.remove.length || !allDigits(seq) || !isTicket(inquiryNo, 'I')) {
        answer(kBadRecord);
        return;
    }
    for (size_t i = 0; i < inquiries_.size(); ++i)
        if (inquiries_[i].user == req.user && inquiries_[i].inquiryNo == inquiryNo) {
            logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
            // The number is noted only on a match, and the ack goes out before closeInquiry adds
            // the close notices.
            answer("0000");
            closeInquiry(i, out);
            return;
        }
    answer(kNoSuchQuote);
}

void DeskInquiries::closeInquiry(size_t at, std::vector<Envelope> &out)
{
    // The copy is taken before the erase, because a reference would then point at the next inquiry
    // or past the end.
    const DeskInquiry inq = inquiries_[at];
    inquiries_.erase(inquiries_.begin() + long(at));
    // The inquiry's entry under dayKey in the desk's day section is erased with it.
    logic_.dayStore().erase(desk_.daySection, dayKey(inq));
    // The dealers of every counterparty who may trade hear that the inquiry closed, whatever their
    // firm had answered.
    for (const InquiryCounterparty &cp : inq.counterparties) {
        const std::string record = logic_.made(logic_.record(f_.closed, "00000000", "0000")
                                                   .set(f_.closedSerial, cp.serial)
                                                   .set(f_.closedInquiryNo, inq.inquiryNo));
        for (const auto &login : logic_.loggedIn())
            if (!record.empty() && market_.firmOf(login.first) == cp.firm &&
                market_.mayTrade(login.first))
                out.push_back({login.second, record});
    }
}

void DeskInquiries::userGone(const std::string &user, std::vector<Envelope> &out)
{
    // Runs from the end, so each erase moves only inquiries already visited.
    for (size_t i = inquiries_.size(); i-- > 0;)
        if (inquiries_[i].user == user)
            closeInquiry(i, out);
}

// Only the firm a serial was sent to may answer it. error says whether the serial is unknown or
// belongs to another firm, and on success at points at the serial for the caller.
bool DeskInquiries::mayAnswer(const InquiryAnswerer &who, const std::string &serial, Where &at,
                              std::string &error) const
{
    if (!findSerial(serial, at)) {
        error = "no open inquiry has the serial " + serial;
        return false;
    }
    const std::string &firm = inquiries_[at.inquiry].counterparties[at.counterparty].firm;
    if (who.firm != firm) {
        error = "the inquiry " + serial + " was sent to " + firm + ", not to " + who.firm;
        return false;
    }
    return true;
}

// The trader named is the quote's answerer, the price is in the contract's kind, and the validity
// is three digits, 30 as 030.
void DeskInquiries::sendQuote(const DeskInquiry &inq, const InquiryCounterparty &cp,
                              const InquiryQuote &q, std::vector<Envelope> &out) const
{
    logic_.push(inq.user,
                logic_.record(f_.quoted, inq.formID, "0000")
                    .set(f_.quotedInquiryNo, inq.inquiryNo)
                    .set(f_.quotedSerial, cp.serial)
                    .set(f_.quotedFirm, cp.firm)
                    .set(f_.quotedTrader, q.answerer.trader)
                    .set(f_.quotedTicket, q.ticket)
                    .set(f_.quotedSide, std::string(1, q.side))
                    .set(f_.quotedRate, priceText(inq.contract, q.rate))
                    .set(f_.quotedValidity, zeroPadded(validity_, 3))
                    .set(f_.quotedAmount, q.amount),
                out);
}

// Places or renews a quote under a serial. ticket is both in and out: left empty, it asks for a
// drawn ticket that the caller gets back. A known ticket renews that quote on its own side, while
// a new ticket adds a quote and ends the side's earlier live one.
bool DeskInquiries::quote(const InquiryAnswerer &who, const std::string &serial,
                          std::string &ticket, char side, long long rate, const std::string &amount,
                          std::vector<Envelope> &out, std::string &error)
{
    Where at;
    if (!mayAnswer(who, serial, at, error))
        return false;
    if (side != 'B' && side != 'S') {
        error = "the side is B or S";
        return false;
    }
    if (!priceRefusal(inquiries_[at.inquiry].contract, rate).empty()) {
        error = "the rate is outside the " + std::string(desk_.quotes.name) + " range";
        return false;
    }
    if (!validAmount(amount)) {
        error = "the amount is 4 characters, above 0 and below 100 (05.0)";
        return false;
    }
    DeskInquiry &inq = inquiries_[at.inquiry];
    InquiryCounterparty &cp = inq.counterparties[at.counterparty];
    if (ticket.empty()) {
        // korzgw's own tickets: unique under the serial, and apart from a
        // client's low numbers.
        long long drawn = 0;
        if (!drawnTickets_.next(drawn)) {
            error = "the day's quote tickets of korzgw are used up";
            return false;
        }
        // A drawn number of 7 gives Q9007.
        ticket = "Q" + zeroPadded(9000 + drawn, 4);
    } else if (!isTicket(ticket, 'Q')) {
        error = "the quote ticket is Q and four digits";
        return false;
    }
    InquiryQuote *same = nullptr;
    for (InquiryQuote &q : cp.quotes)
        if (q.ticket == ticket)
            same = &q;
    // A ticket used before under this serial can be renewed only while live and on its first side,
    // so a dealt, expired, withdrawn or replaced ticket is refused.
    if (same && (same->state != InquiryQuote::State::Live || same->side != side)) {
        error = "the quote " + ticket + " is no longer live";
        return false;
    }
    // Refused before anything changes: the live quote stays tradable.
    if (!same && cp.quotes.size() >= kMaxQuotesPerCounterparty) {
        error = "the serial " + serial + " holds as many quotes as it may";
        return false;
    }
    // One live quote a side: a new ticket ends the earlier one.
    for (InquiryQuote &q : cp.quotes)
        if (&q != same && q.side == side && q.state == InquiryQuote::State::Live)
            q.state = InquiryQuote::State::Replaced;
    // The quote is added after the replacing loop, so the new quote is not itself marked replaced.
    if (!same) {
        cp.quotes.push_back(InquiryQuote());
        same = &cp.quotes.back();
        same->ticket = ticket;
        same->side = side;
    }
    same->rate = rate;
    same->amount = amount;
    same->answerer = who;
    // Renewing restarts the validity from now and lets expire tell the answerer again when it runs
    // out, and clearing answer undoes an earlier decline.
    same->sentAt = nowSeconds();
    same->endTold = false;
    cp.answer.clear();
    kept(inq);
    sendQuote(inq, cp, *same, out);
    return true;
}

// Matches only a live quote placed by this user of this firm; another answerer of the same firm
// does not find it.
const DeskInquiry *DeskInquiries::inquiryOfLiveQuote(const InquiryAnswerer &who,
                                                     const std::string &ticket) const
{
    for (const DeskInquiry &inq : inquiries_)
        for (const InquiryCounterparty &cp : inq.counterparties)
            for (const InquiryQuote &q : cp.quotes)
                if (q.ticket == ticket && cp.firm == who.firm &&
                    q.state == InquiryQuote::State::Live && q.answerer.user == who.user)
                    return &inq;
    return nullptr;
}

// Renews the answerer's own live quote through quote, with the same ticket and side, so every
// check of quote applies again. An empty amount keeps the quote's own amount, and the ticket is
// copied because quote may write to it.
bool DeskInquiries::changeQuote(const InquiryAnswerer &who, const std::string &ticket,
                                long long rate, const std::string &amount,
                                std::vector<Envelope> &out, std::string &error)
{
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            for (InquiryQuote &q : cp.quotes)
                if (q.ticket == ticket && cp.firm == who.firm &&
                    q.state == InquiryQuote::State::Live && q.answerer.user == who.user) {
                    std::string same = ticket;
                    return quote(who, cp.serial, same, q.side, rate,
                                 amount.empty() ? q.amount : amount, out, error);
                }
    error = "no live quote " + ticket + " of " + who.firm;
    return false;
}

bool DeskInquiries::withdraw(const InquiryAnswerer &who, const std::string &ticket,
                             std::vector<Envelope> &out, std::string &error)
{
    // An expired quote can still be withdrawn, and the inquirer is told. Dealt, replaced and
    // already withdrawn quotes are not found.
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            for (InquiryQuote &q : cp.quotes)
                if (q.ticket == ticket && cp.firm == who.firm && q.answerer.user == who.user &&
                    (q.state == InquiryQuote::State::Live ||
                     q.state == InquiryQuote::State::Expired)) {
                    withdrawQuote(inq, cp, q, out);
                    return true;
                }
    error = "no quote " + ticket + " of " + who.firm + " to withdraw";
    return false;
}

void DeskInquiries::withdrawQuote(DeskInquiry &inq, const InquiryCounterparty &cp, InquiryQuote &q,
                                  std::vector<Envelope> &out)
{
    q.state = InquiryQuote::State::Withdrawn;
    kept(inq);
    logic_.push(inq.user,
                logic_.record(f_.withdrawn, inq.formID, "0000")
                    .set(f_.withdrawnInquiryNo, inq.inquiryNo)
                    .set(f_.withdrawnSerial, cp.serial)
                    .set(f_.withdrawnTicket, q.ticket),
                out);
}

// Each live quote of the removed answerer, in any inquiry, is withdrawn with its own notice to the
// inquirer.
void DeskInquiries::answererRemoved(const std::string &user, std::vector<Envelope> &out)
{
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            for (InquiryQuote &q : cp.quotes)
                if (q.answerer.user == user && q.state == InquiryQuote::State::Live)
                    withdrawQuote(inq, cp, q, out);
}

// refuse sets answer to 1 and otherwise 0, which describe shows as refused and declined. Live
// quotes are withdrawn without a notice each, so the inquirer hears only the decline.
bool DeskInquiries::decline(const InquiryAnswerer &who, const std::string &serial, bool refuse,
                            std::vector<Envelope> &out, std::string &error)
{
    Where at;
    if (!mayAnswer(who, serial, at, error))
        return false;
    DeskInquiry &inq = inquiries_[at.inquiry];
    InquiryCounterparty &cp = inq.counterparties[at.counterparty];
    // Whatever it quoted before can no longer be traded.
    for (InquiryQuote &q : cp.quotes)
        if (q.state == InquiryQuote::State::Live)
            q.state = InquiryQuote::State::Withdrawn;
    cp.answer = refuse ? "1" : "0";
    kept(inq);
    logic_.push(inq.user,
                logic_.record(f_.declined, inq.formID, "0000")
                    .set(f_.declinedKind, cp.answer)
                    .set(f_.declinedInquiryNo, inq.inquiryNo)
                    .set(f_.declinedSerial, serial)
                    .set(f_.declinedFirm, cp.firm)
                    .set(f_.declinedTrader, who.trader),
                out);
    return true;
}

Deal DeskInquiries::dealOf(const DeskInquiry &inq, const std::string &amount) const
{
    Deal d;
    d.index = inq.index;
    d.date = logic_.today();
    d.time = logic_.hhmmss();
    // strtod reads the amount as whole units: "02.5" gives 2.5, and text that does not read gives
    // 0.
    const double yi = std::strtod(amount.c_str(), nullptr);
    // A desk with its own inquiryDeal fills key and quantity from the contract; index, date and
    // time are set here either way.
    if (desk_.inquiryDeal) {
        desk_.inquiryDeal(inq.contract, yi, d);
    } else {
        // The instrument is the books' first key part: their others (an IRS
        // quote set) it has none of.
        d.key.assign(std::max<size_t>(desk_.quotes.keyParts.size(), 1), std::string());
        d.key[0] = inq.contract;
        d.quantity = yi;
    }
    return d;
}

Deal DeskInquiries::dealOf(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                           const DealParty &taker) const
{
    Deal d = dealOf(inq, q.amount);
    d.rate = q.rate;
    // The quoter buys on a buy quote.
    d.buyer = q.side == 'B' ? quoter : taker;
    d.seller = q.side == 'B' ? taker : quoter;
    return d;
}

void DeskInquiries::dealt(const DeskInquiry &inq, const InquiryQuote &q, const DealParty &quoter,
                          const DealParty &taker, std::vector<Envelope> &out)
{
    // The flag is true when the quote was a sell, that is, when the taker buys.
    market_.dealtOffBook(dealOf(inq, q, quoter, taker), q.side != 'B', out);
}

bool DeskInquiries::mayDeal() const
{
    return market_.mayDeal();
}

// Empty when no open inquiry has the serial.
std::string DeskInquiries::firmOfSerial(const std::string &serial) const
{
    Where at;
    return findSerial(serial, at) ? inquiries_[at.inquiry].counterparties[at.counterparty].firm
                                  : std::string();
}

// Finds the quote in any state, so callers check the state themselves.
const InquiryQuote *DeskInquiries::findQuote(const std::string &serial,
                                             const std::string &ticket) const
{
    Where at;
    if (!findSerial(serial, at))
        return nullptr;
    for (const InquiryQuote &q : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
        if (q.ticket == ticket)
            return &q;
    return nullptr;
}

// Answers gather in answers and reach out only through send, so remember can store exactly what
// was sent for a resend to replay. A malformed request, or one from a user who may not trade, is
// answered but not remembered.
void DeskInquiries::tradeRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.tradeSeq), trade = fieldAt(r, f_.tradeTicket);
    const std::string serial = fieldAt(r, f_.tradeSerial), ticket = fieldAt(r, f_.tradeQuote);
    const std::string flag = fieldAt(r, f_.tradeFlag);
    std::vector<Envelope> answers;
    // An answer that cannot be made is logged and not among the answers.
    auto answerWith = [&](const RecordBuilder &record) {
        logic_.send(answers, req.terminal, record);
    };
    auto ack = [&](const std::string &code) {
        answerWith(logic_.record(f_.tradeAnswer, req.formID(), code)
                       .set(f_.tradeAnswerSeq, seq)
                       .set(f_.tradeAnswerTicket, trade));
    };
    auto send = [&] { out.insert(out.end(), answers.begin(), answers.end()); };
    long long rate = 0;
    // The price is read in the kind its inquiry's quotes are.
    const DeskInquiry *named = inquiryOfSerial(serial);
    // An unknown serial leaves contract empty, so readPrice accepts either kind of price.
    const std::string contract = named ? named->contract : std::string();
    const std::string priceField = fieldAt(r, f_.tradeRate);
    if (r.size() != f_.trade.length || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        !isTicket(trade, 'T') || !allDigits(serial) || !isTicket(ticket, 'Q') ||
        !readPrice(contract, priceField, rate)) {
        ack(kBadRecord);
        send();
        return;
    }
    if (!market_.mayTrade(req.user)) {
        ack(kNoRight);
        send();
        return;
    }
    // A resend of a request already answered: the same answers, no second
    // deal.
    std::string content;
    // content is passed to replay and later stored by remember with the answer records.
    if (answered_.replay(
            req, seq, trade, f_.tradeFlag, content,
            [&](const char *code) {
                ack(code);
                send();
            },
            out))
        return;
    auto remember = [&] {
        std::vector<std::string> records;
        for (const Envelope &e : answers)
            records.push_back(e.record);
        answered_.remember(req.user, seq, trade, content, records);
    };
    // A rate outside the desk's range is refused as unreadable, as korzgw
    // refuses it in every other record.
    const std::string outOfRange = priceRefusal(contract, rate);
    if (!outOfRange.empty()) {
        ack(outOfRange);
        remember();
        send();
        return;
    }
    // The numbers are noted once the rate is in range, whether the trade then deals or is refused.
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, desk_.tradeNumber, std::atoi(trade.substr(1).c_str()));
    Where at;
    InquiryQuote *q = nullptr;
    // A quote is searched for only under the user's own inquiry, so a serial of another inquirer
    // leaves q null and is refused as no such quote.
    if (findSerial(serial, at) && inquiries_[at.inquiry].user == req.user)
        for (InquiryQuote &each : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
            if (each.ticket == ticket)
                q = &each;
    // Every refusal of a readable trade is the deal notice with its reason,
    // to the inquirer's window alone: the client's acknowledgement only says
    // that the trade was taken in (a refused quote in 1117 would read as
    // tradable again).
    auto refuse = [&](const std::string &code) {
        ack("0000");
        // With no quote, the party and amount stay empty, and the price is the text as sent when
        // the serial names no inquiry.
        const std::string party =
            q ? inquiries_[at.inquiry].counterparties[at.counterparty].firm : std::string();
        answerWith(dealNotice(req.formID(), code, trade, serial, ticket, party,
                              q ? q->amount : std::string(),
                              named ? priceText(contract, rate) : priceField, logic_.hhmmss()));
    };
    // Expiring first makes a quote past its validity read as Expired below. expire only changes
    // states, so at and q still point at the same quote.
    expire(out);
    std::string why, beyond;
    if (q) {
        const DeskInquiry &inq = inquiries_[at.inquiry];
        // The quota is asked before the chain of checks, on the deal the trade would make, and why
        // carries detail that goes only to the log.
        beyond = market_.quotaRefusal(
            dealOf(inq, *q,
                   DealParty{q->answerer.user, inq.counterparties[at.counterparty].firm, q->ticket},
                   DealParty{req.user, inq.firm, trade}),
            req.user, why);
    }
    // The first check that holds refuses: no quote, the inquirer's own firm, expired, withdrawn or
    // replaced, dealt, a rate other than the quote's, the quota, and last the market's deal
    // numbers.
    if (!q) {
        refuse(kNoSuchQuote);
    } else if (inquiries_[at.inquiry].counterparties[at.counterparty].firm ==
               market_.firmOf(req.user)) {
        refuse(kInquiryOwnFirm);
    } else if (q->state == InquiryQuote::State::Expired) {
        refuse(kExpired);
    } else if (q->state == InquiryQuote::State::Withdrawn ||
               q->state == InquiryQuote::State::Replaced) {
        refuse(kInquiryWithdrawn);
    } else if (q->state == InquiryQuote::State::Dealt) {
        refuse(kDealt);
    } else if (q->rate != rate) {
        // The trade must name the quote's exact rate, so a quote renewed since the client saw it
        // refuses the old price.
        refuse(kInquiryRateMoved);
    } else if (!beyond.empty()) {
        refuse(beyond);
        log("inquiry trade " + trade + " of " + req.user + " on " + serial + "/" + ticket +
            " refused: " + why);
    } else if (!mayDeal()) {
        // When deal numbers are used up, only the acknowledgement goes out, with no deal notice,
        // and the quote stays live.
        ack(kNumbersUsedUp);
    } else {
        ack("0000");
        // Marked dealt at once, so a later trade on the same ticket is refused with kDealt.
        q->state = InquiryQuote::State::Dealt;
        const DeskInquiry &inq = inquiries_[at.inquiry];
        kept(inq);
        const InquiryCounterparty &cp = inq.counterparties[at.counterparty];
        const std::string time = logic_.hhmmss();
        const std::string price = priceText(inq.contract, q->rate);
        answerWith(dealNotice(req.formID(), "0000", trade, serial, ticket, cp.firm, q->amount,
                              price, time));
        // The inquirer's answers are sent and remembered before the answerer's notice and the
        // deal, and the return below skips the shared send.
        send();
        remember();
        // A quote with no answerer user gets no notice. The answerer's notice names the inquirer's
        // firm as party and uses the answerer's own form ID.
        if (!q->answerer.user.empty())
            logic_.push(q->answerer.user,
                        dealNotice(q->answerer.formID, "0000", trade, serial, ticket, inq.firm,
                                   q->amount, price, time),
                        out);
        DealParty quoter{q->answerer.user, cp.firm, q->ticket};
        DealParty taker{req.user, inq.firm, trade};
        dealt(inq, *q, quoter, taker, out);
        log("inquiry deal " + trade + " on " + serial + "/" + ticket + " between " + inq.firm +
            " and " + cp.firm);
        return;
    }
    remember();
    send();
}

// Turns each live quote whose age has reached validity_ seconds into Expired: with validity_ 30, a
// quote sent at second 100 expires from 130 on. The answerer is told once, guarded by endTold, and
// the inquiry is kept for each expired quote.
void DeskInquiries::expire(std::vector<Envelope> &out)
{
    const int64_t now = nowSeconds();
    for (DeskInquiry &inq : inquiries_)
        for (InquiryCounterparty &cp : inq.counterparties)
            for (InquiryQuote &q : cp.quotes) {
                if (q.state != InquiryQuote::State::Live || now - q.sentAt < validity_)
                    continue;
                q.state = InquiryQuote::State::Expired;
                if (!q.endTold && !q.answerer.user.empty())
                    logic_.push(q.answerer.user,
                                logic_.record(f_.ended, q.answerer.formID, "0000")
                                    .set(f_.endedTicket, q.ticket),
                                out);
                q.endTold = true;
                kept(inq);
            }
}

// Each tick runs the scripted actions first, then expiry.
void DeskInquiries::tick(std::vector<Envelope> &out)
{
    runScripted(out);
    expire(out);
}

std::string DeskInquiries::describe() const
{
    // Indexed by int(q.state), so the names must follow the order of InquiryQuote::State.
    const char *const states[] = {"live", "replaced", "withdrawn", "dealt", "expired"};
    std::string text;
    for (const DeskInquiry &inq : inquiries_)
        for (const InquiryCounterparty &cp : inq.counterparties) {
            if (!text.empty())
                text += "; ";
            // One entry per counterparty serial, joined by "; ": serial, user, inquiry number,
            // index if any, the shown instrument, the amount and the firm, then any decline and
            // each quote's ticket, side, price and state.
            text += cp.serial + " " + inq.user + " " + inq.inquiryNo + " " +
                    (inq.index.empty() ? std::string() : inq.index + " ") +
                    shownInstrument(inq.contract) + " " + inq.amount + " to " + cp.firm;
            if (cp.answer == "0")
                text += " declined";
            else if (cp.answer == "1")
                text += " refused";
            for (const InquiryQuote &q : cp.quotes)
                text += " " + q.ticket + " " + std::string(1, q.side) + " " +
                        priceText(inq.contract, q.rate) + " " + states[int(q.state)];
        }
    return text;
}

} // namespace korzgw
