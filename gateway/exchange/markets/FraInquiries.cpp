#include "exchange/markets/FraInquiries.h"

#include "exchange/markets/FraMarket.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <cmath>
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

// Refusals (texts in the error-message table).
const char *const kBadRecord = "0002";
const char *const kNoSuchQuote = "0003"; // 1117: no such quote for this inquirer
const char *const kNoRight = "0004";
const char *const kBusy = "0005";
const char *const kInquiryWithdrawn = "0007"; // 1220
const char *const kDealt = "0009";            // 1220
const char *const kBadTarget = "0014";        // 1110: own or unknown firm
const char *const kExpired = "0016";          // 1117
const char *const kInquiryOwnFirm = "0049";   // 1117
const char *const kInquiryRateMoved = "0050"; // 1220

std::string digits(long long n, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, n);
    return buf;
}

// A ticket of the letter and four digits; "0000" is no number anybody gives.
bool isTicket(const std::string &s, char letter)
{
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) && s.substr(1) != "0000";
}

// The amount field "05.0": a number above 0 and below 100.
bool validAmount(const std::string &text)
{
    if (text.size() != 4)
        return false;
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && v > 0 && v < 100 &&
           text.find_first_not_of("0123456789.") == std::string::npos;
}

// The quantity field of a deal notice (1220) holds whole 億 in three digits:
// a quote of 02.5 deals 2.5億 and the notice says 002, the remainder dropped
// as every whole-億 figure of the desks is made (the deal file, the board
// and the quota keep the exact amount).
std::string wholeYi(const std::string &amount)
{
    const long long hundredths = std::llround(std::strtod(amount.c_str(), nullptr) * 100);
    return digits(hundredths < 0 ? 0 : hundredths / 100 % 1000, 3);
}

} // namespace

void FraInquiries::EntrySpots::resolve(RecordFields &f, const std::string &funCode, bool item)
{
    auto spot = [&](const char *name) {
        return item ? f.itemSpot(funCode, name) : f.spot(funCode, name);
    };
    serial = spot("Serial");
    firm = spot("ContraBroker");
    trader = spot("Trader");
    inquiryNo = spot("InquiryNo");
    startMonth = spot("FraStartMonth");
    endMonth = spot("FraEndMonth");
    amount = spot("Amount");
    time = spot("InquiryTime");
    index = spot("InquiryRateIndex");
}

FraInquiries::Fields::Fields(RecordFields &f)
{
    inquiry = f.shape("1101");
    flag = f.spot("1101", "ResendFlag");
    seq = f.spot("1101", "SeqNo");
    inquiryNo = f.spot("1101", "InquiryNo");
    contract = f.spot("1101", "FraContract");
    amount = f.spot("1101", "Amount");
    index = f.spot("1101", "RateIndex");
    count = f.spot("1101", "NoContraBrokers");
    counterparty = f.itemSpot("1101", "ContraBroker");
    counterpartyWidth = f.itemWidth("1101");
    remove = f.shape("1111");
    removeSeq = f.spot("1111", "SeqNo");
    removeInquiryNo = f.spot("1111", "InquiryNo");
    trade = f.shape("1116");
    tradeFlag = f.spot("1116", "ResendFlag");
    tradeSeq = f.spot("1116", "SeqNo");
    tradeTicket = f.spot("1116", "TradeTicket");
    tradeSerial = f.spot("1116", "Serial");
    tradeQuote = f.spot("1116", "QuoteID");
    tradeRate = f.spot("1116", "Rate");
    answer = f.shape("1110");
    answerSeq = f.spot("1110", "SeqNo");
    answerInquiryNo = f.spot("1110", "InquiryNo");
    tradeAnswer = f.shape("1117");
    tradeAnswerSeq = f.spot("1117", "SeqNo");
    tradeAnswerTicket = f.spot("1117", "TradeTicket");
    sent = f.shape("1102");
    sentEntry.resolve(f, "1102", false);
    listEntry.resolve(f, "1115", true);
    listEntryWidth = f.itemWidth("1115");
    closed = f.shape("1112");
    closedSerial = f.spot("1112", "Serial");
    closedInquiryNo = f.spot("1112", "InquiryNo");
    declined = f.shape("1104");
    declinedKind = f.spot("1104", "AnswerKind");
    declinedInquiryNo = f.spot("1104", "InquiryNo");
    declinedSerial = f.spot("1104", "Serial");
    declinedFirm = f.spot("1104", "ContraBroker");
    declinedTrader = f.spot("1104", "Trader");
    quoted = f.shape("1107");
    quotedInquiryNo = f.spot("1107", "InquiryNo");
    quotedSerial = f.spot("1107", "Serial");
    quotedFirm = f.spot("1107", "ContraBroker");
    quotedTrader = f.spot("1107", "Trader");
    quotedTicket = f.spot("1107", "QuoteID");
    quotedSide = f.spot("1107", "Side");
    quotedRate = f.spot("1107", "Rate");
    quotedValidity = f.spot("1107", "Validity");
    quotedAmount = f.spot("1107", "Amount");
    withdrawn = f.shape("1109");
    withdrawnInquiryNo = f.spot("1109", "InquiryNo");
    withdrawnSerial = f.spot("1109", "Serial");
    withdrawnTicket = f.spot("1109", "QuoteID");
    ended = f.shape("1119");
    endedTicket = f.spot("1119", "QuoteID");
    deal = f.shape(kFraDesk.dealNotice);
    dealTicket = f.spot(kFraDesk.dealNotice, "TradeTicket");
    dealSerial = f.spot(kFraDesk.dealNotice, "BookTicket");
    dealQuote = f.spot(kFraDesk.dealNotice, "QuoteID");
    dealParty = f.spot(kFraDesk.dealNotice, "ContraBroker");
    dealQty = f.spot(kFraDesk.dealNotice, "Quantity");
    dealRate = f.spot(kFraDesk.dealNotice, "Rate");
    dealTime = f.spot(kFraDesk.dealNotice, "DealTime");
}

FraInquiries::FraInquiries(ExchangeLogic &logic, FraMarket &market)
    : logic_(logic), market_(market), f_(logic.fields())
{
}

RecordBuilder FraInquiries::dealNotice(const std::string &formID, const std::string &code,
                                       const std::string &trade, const std::string &serial,
                                       const std::string &ticket, const std::string &party,
                                       const std::string &amount, long long rate,
                                       const std::string &time) const
{
    RecordBuilder b = logic_.record(f_.deal, formID, code);
    b.set(f_.dealTicket, trade)
        .set(f_.dealSerial, serial)
        .set(f_.dealQuote, ticket)
        .set(f_.dealParty, party)
        .set(f_.dealQty, wholeYi(amount))
        .set(f_.dealRate, fraRateText(rate))
        .set(f_.dealTime, time);
    return b;
}

void FraInquiries::install()
{
    logic_.setHandler("1101", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { newInquiry(r, out); });
    logic_.setHandler("1111", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { deleteInquiry(r, out); });
    logic_.setHandler("1116", [this](ExchangeLogic &, const Request &r,
                                     std::vector<Envelope> &out) { tradeRequest(r, out); });
    // A refused 1101 or 1111 ("fail") still names the request it answers.
    auto reply = [this](const FieldSpot &seq, const FieldSpot &inquiryNo) {
        return [this, seq, inquiryNo](const ExchangeLogic &, const Request &r,
                                      const std::string &error) {
            return logic_.made(logic_.record(f_.answer, r.formID(), error)
                                   .set(f_.answerSeq, fieldAt(r.record, seq))
                                   .set(f_.answerInquiryNo, fieldAt(r.record, inquiryNo)));
        };
    };
    logic_.setFailureReply("1101", reply(f_.seq, f_.inquiryNo));
    logic_.setFailureReply("1111", reply(f_.removeSeq, f_.removeInquiryNo));
    logic_.setFailureReply(
        "1116", [this](const ExchangeLogic &, const Request &r, const std::string &error) {
            return logic_.made(logic_.record(f_.tradeAnswer, r.formID(), error)
                                   .set(f_.tradeAnswerSeq, fieldAt(r.record, f_.tradeSeq))
                                   .set(f_.tradeAnswerTicket, fieldAt(r.record, f_.tradeTicket)));
        });
    logic_.addUserGone(
        [this](const std::string &user, std::vector<Envelope> &out) { userGone(user, out); });
    keepDay();
}

int64_t FraInquiries::nowSeconds() const
{
    const LocalTime t = logic_.now();
    return ((int64_t(t.year) * 12 + t.month) * 31 + t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

bool FraInquiries::nextSerial(std::string &serial)
{
    return serials_.next(serial);
}

bool FraInquiries::findSerial(const std::string &serial, Where &at) const
{
    for (size_t i = 0; i < inquiries_.size(); ++i)
        for (size_t c = 0; c < inquiries_[i].counterparties.size(); ++c)
            if (inquiries_[i].counterparties[c].serial == serial) {
                at.inquiry = i;
                at.counterparty = c;
                return true;
            }
    return false;
}

void FraInquiries::newInquiry(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, f_.seq), inquiryNo = fieldAt(r, f_.inquiryNo);
    auto answer = [&](const std::string &code) {
        logic_.send(out, req.terminal,
                    logic_.record(f_.answer, req.formID(), code)
                        .set(f_.answerSeq, seq)
                        .set(f_.answerInquiryNo, inquiryNo));
    };
    const std::string contract = fieldAt(r, f_.contract), count = fieldAt(r, f_.count);
    const int n = allDigits(count) ? std::atoi(count.c_str()) : -1;
    const int start = allDigits(contract) ? std::atoi(contract.substr(0, 2).c_str()) : 0;
    const int end = allDigits(contract) ? std::atoi(contract.substr(2).c_str()) : 0;
    const std::string flag = fieldAt(r, f_.flag);
    const size_t fixed = f_.inquiry.length;
    if (r.size() < fixed || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        !isTicket(inquiryNo, 'I') || start < 1 || end <= start ||
        !validAmount(fieldAt(r, f_.amount)) || n < 1 || n > kMaxCounterparties ||
        r.size() != fixed + f_.counterpartyWidth * size_t(n)) {
        log("1101 from " + req.user + " refused: not a new inquiry [" + r + "]");
        answer(kBadRecord);
        return;
    }
    if (!market_.mayTrade(req.user)) {
        answer(kNoRight);
        return;
    }
    const std::string refused =
        logic_.data().marketRefusal(kFraInquiries, MarketTerms{fieldAt(r, f_.index), contract});
    if (!refused.empty()) {
        answer(refused);
        return;
    }
    const std::string firm = market_.firmOf(req.user);
    std::vector<std::string> firms;
    for (int i = 0; i < n; ++i) {
        const std::string code =
            fieldAt(r.substr(fixed + f_.counterpartyWidth * size_t(i)), f_.counterparty);
        if (!logic_.data().hasFirm(code)) {
            log("1101 from " + req.user + " refused: counterparty [" + code + "]");
            answer(kBadTarget);
            return;
        }
        // A group may hold the inquirer's own firm (nobody asks himself) and
        // firms outside the FRA market: they are left out.
        const bool fra = market_.firmInMarket(code);
        if (code != firm && fra && std::find(firms.begin(), firms.end(), code) == firms.end())
            firms.push_back(code);
    }
    if (firms.empty()) {
        answer(kBadTarget);
        return;
    }
    size_t open = 0;
    for (const FraInquiry &inq : inquiries_) {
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
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, "FraIOINumber", std::atoi(inquiryNo.substr(1).c_str()));

    FraInquiry inq;
    inq.user = req.user;
    inq.firm = firm;
    const GatewayUser *u = logic_.data().findUser(req.user);
    inq.trader = u && !u->userName.empty() ? u->userName : req.user;
    inq.formID = req.formID();
    inq.inquiryNo = inquiryNo;
    inq.contract = contract;
    inq.amount = fieldAt(r, f_.amount);
    inq.index = fieldAt(r, f_.index);
    inq.time = logic_.hhmmss();
    const int64_t now = nowSeconds();
    for (const std::string &code : firms) {
        FraInquiryCounterparty cp;
        nextSerial(cp.serial);
        cp.firm = code;
        cp.arrivedAt = now;
        inq.counterparties.push_back(cp);
    }
    inquiries_.push_back(inq);
    answer("0000");
    // Each dealer of a counterparty firm who may trade FRA gets it.
    for (const FraInquiryCounterparty &cp : inquiries_.back().counterparties) {
        const std::string record = inquiryRecord(cp.serial);
        for (const auto &login : logic_.loggedIn())
            if (!record.empty() && market_.firmOf(login.first) == cp.firm &&
                market_.mayTrade(login.first))
                out.push_back({login.second, record});
    }
}

void FraInquiries::fillEntry(RecordBuilder &b, const EntrySpots &spots, const std::string &serial,
                             const FraInquiry &inq) const
{
    b.set(spots.serial, serial)
        .set(spots.firm, inq.firm)
        .set(spots.trader, inq.trader)
        .set(spots.inquiryNo, inq.inquiryNo)
        .set(spots.startMonth, inq.contract.substr(0, 2))
        .set(spots.endMonth, inq.contract.substr(2))
        .set(spots.amount, inq.amount)
        .set(spots.time, inq.time)
        .set(spots.index, inq.index);
}

std::string FraInquiries::inquiryEntry(const std::string &serial) const
{
    Where at;
    if (!findSerial(serial, at))
        return std::string();
    RecordBuilder entry = RecordBuilder::item(f_.listEntryWidth);
    fillEntry(entry, f_.listEntry, serial, inquiries_[at.inquiry]);
    return logic_.made(entry);
}

std::string FraInquiries::inquiryRecord(const std::string &serial) const
{
    Where at;
    if (!findSerial(serial, at))
        return std::string();
    RecordBuilder record = logic_.record(f_.sent, "00000000", "0000");
    fillEntry(record, f_.sentEntry, serial, inquiries_[at.inquiry]);
    return logic_.made(record);
}

std::vector<std::string> FraInquiries::openFor(const std::string &user) const
{
    std::vector<std::string> serials;
    const std::string firm = market_.firmOf(user);
    if (firm.empty())
        return serials;
    const int64_t now = nowSeconds();
    for (const FraInquiry &inq : inquiries_)
        for (const FraInquiryCounterparty &cp : inq.counterparties) {
            if (cp.firm != firm)
                continue;
            // The list carries no quote states: an inquiry the firm has dealt
            // on, or whose answers have all run out, would come back as not
            // yet answered and invite a second quote. It stays out.
            bool dealt = false, live = false, ended = false;
            for (const FraInquiryQuote &q : cp.quotes) {
                const bool running = q.state == FraInquiryQuote::State::Live;
                dealt = dealt || q.state == FraInquiryQuote::State::Dealt;
                live = live || (running && now - q.sentAt < validity_);
                ended = ended || q.state == FraInquiryQuote::State::Expired ||
                        (running && now - q.sentAt >= validity_);
            }
            if (!dealt && (live || !ended))
                serials.push_back(cp.serial);
        }
    return serials;
}

void FraInquiries::deleteInquiry(const Request &req, std::vector<Envelope> &out)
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
            answer("0000");
            closeInquiry(i, out);
            return;
        }
    answer(kNoSuchQuote);
}

void FraInquiries::closeInquiry(size_t at, std::vector<Envelope> &out)
{
    const FraInquiry inq = inquiries_[at];
    inquiries_.erase(inquiries_.begin() + long(at));
    touched();
    for (const FraInquiryCounterparty &cp : inq.counterparties) {
        const std::string record = logic_.made(logic_.record(f_.closed, "00000000", "0000")
                                                   .set(f_.closedSerial, cp.serial)
                                                   .set(f_.closedInquiryNo, inq.inquiryNo));
        for (const auto &login : logic_.loggedIn())
            if (!record.empty() && market_.firmOf(login.first) == cp.firm &&
                market_.mayTrade(login.first))
                out.push_back({login.second, record});
    }
}

void FraInquiries::userGone(const std::string &user, std::vector<Envelope> &out)
{
    for (size_t i = inquiries_.size(); i-- > 0;)
        if (inquiries_[i].user == user)
            closeInquiry(i, out);
}

bool FraInquiries::mayAnswer(const FraAnswerer &who, const std::string &serial, Where &at,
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

void FraInquiries::sendQuote(const FraInquiry &inq, const FraInquiryCounterparty &cp,
                             const FraInquiryQuote &q, std::vector<Envelope> &out) const
{
    logic_.push(inq.user,
                logic_.record(f_.quoted, inq.formID, "0000")
                    .set(f_.quotedInquiryNo, inq.inquiryNo)
                    .set(f_.quotedSerial, cp.serial)
                    .set(f_.quotedFirm, cp.firm)
                    .set(f_.quotedTrader, q.answerer.trader)
                    .set(f_.quotedTicket, q.ticket)
                    .set(f_.quotedSide, std::string(1, q.side))
                    .set(f_.quotedRate, fraRateText(q.rate))
                    .set(f_.quotedValidity, digits(validity_, 3))
                    .set(f_.quotedAmount, q.amount),
                out);
}

bool FraInquiries::quote(const FraAnswerer &who, const std::string &serial, std::string &ticket,
                         char side, long long rate, const std::string &amount,
                         std::vector<Envelope> &out, std::string &error)
{
    Where at;
    if (!mayAnswer(who, serial, at, error))
        return false;
    if (side != 'B' && side != 'S') {
        error = "the side is B or S";
        return false;
    }
    if (!logic_.data().marketRefusal(kFraInquiries, MarketTerms{"", "", rate}).empty()) {
        error = "the rate is outside the FRA range";
        return false;
    }
    if (!validAmount(amount)) {
        error = "the amount is 4 characters, above 0 and below 100 (05.0)";
        return false;
    }
    FraInquiry &inq = inquiries_[at.inquiry];
    FraInquiryCounterparty &cp = inq.counterparties[at.counterparty];
    if (ticket.empty()) {
        // korzgw's own tickets: unique under the serial, and apart from a
        // client's low numbers.
        long long drawn = 0;
        if (!drawnTickets_.next(drawn)) {
            error = "the day's quote tickets of korzgw are used up";
            return false;
        }
        ticket = "Q" + digits(9000 + drawn, 4);
    } else if (!isTicket(ticket, 'Q')) {
        error = "the quote ticket is Q and four digits";
        return false;
    }
    FraInquiryQuote *same = nullptr;
    for (FraInquiryQuote &q : cp.quotes)
        if (q.ticket == ticket)
            same = &q;
    if (same && (same->state != FraInquiryQuote::State::Live || same->side != side)) {
        error = "the quote " + ticket + " is no longer live";
        return false;
    }
    // One live quote a side: a new ticket ends the earlier one.
    for (FraInquiryQuote &q : cp.quotes)
        if (&q != same && q.side == side && q.state == FraInquiryQuote::State::Live)
            q.state = FraInquiryQuote::State::Replaced;
    if (!same && cp.quotes.size() >= kMaxQuotesPerCounterparty) {
        error = "the serial " + serial + " holds as many quotes as it may";
        return false;
    }
    if (!same) {
        cp.quotes.push_back(FraInquiryQuote());
        same = &cp.quotes.back();
        same->ticket = ticket;
        same->side = side;
    }
    same->rate = rate;
    same->amount = amount;
    same->answerer = who;
    same->sentAt = nowSeconds();
    same->endTold = false;
    cp.answer.clear();
    touched();
    sendQuote(inq, cp, *same, out);
    return true;
}

bool FraInquiries::changeQuote(const FraAnswerer &who, const std::string &ticket, long long rate,
                               std::vector<Envelope> &out, std::string &error)
{
    for (FraInquiry &inq : inquiries_)
        for (FraInquiryCounterparty &cp : inq.counterparties)
            for (FraInquiryQuote &q : cp.quotes)
                if (q.ticket == ticket && cp.firm == who.firm &&
                    q.state == FraInquiryQuote::State::Live && q.answerer.user == who.user) {
                    std::string same = ticket;
                    return quote(who, cp.serial, same, q.side, rate, q.amount, out, error);
                }
    error = "no live quote " + ticket + " of " + who.firm;
    return false;
}

bool FraInquiries::withdraw(const FraAnswerer &who, const std::string &ticket,
                            std::vector<Envelope> &out, std::string &error)
{
    for (FraInquiry &inq : inquiries_)
        for (FraInquiryCounterparty &cp : inq.counterparties)
            for (FraInquiryQuote &q : cp.quotes)
                if (q.ticket == ticket && cp.firm == who.firm && q.answerer.user == who.user &&
                    (q.state == FraInquiryQuote::State::Live ||
                     q.state == FraInquiryQuote::State::Expired)) {
                    q.state = FraInquiryQuote::State::Withdrawn;
                    touched();
                    logic_.push(inq.user,
                                logic_.record(f_.withdrawn, inq.formID, "0000")
                                    .set(f_.withdrawnInquiryNo, inq.inquiryNo)
                                    .set(f_.withdrawnSerial, cp.serial)
                                    .set(f_.withdrawnTicket, q.ticket),
                                out);
                    return true;
                }
    error = "no quote " + ticket + " of " + who.firm + " to withdraw";
    return false;
}

bool FraInquiries::decline(const FraAnswerer &who, const std::string &serial, bool refuse,
                           std::vector<Envelope> &out, std::string &error)
{
    Where at;
    if (!mayAnswer(who, serial, at, error))
        return false;
    FraInquiry &inq = inquiries_[at.inquiry];
    FraInquiryCounterparty &cp = inq.counterparties[at.counterparty];
    // Whatever it quoted before can no longer be traded.
    for (FraInquiryQuote &q : cp.quotes)
        if (q.state == FraInquiryQuote::State::Live)
            q.state = FraInquiryQuote::State::Withdrawn;
    cp.answer = refuse ? "1" : "0";
    touched();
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

FraAnswerer FraInquiries::houseAnswerer(const std::string &firm) const
{
    FraAnswerer who;
    who.firm = firm;
    who.trader = "AutoQuote";
    // The firm's first dealer lends his name.
    for (const GatewayUser &u : logic_.data().users())
        if (u.firm == firm && !u.userName.empty()) {
            who.trader = u.userName;
            break;
        }
    return who;
}

bool FraInquiries::houseInquiry(const std::string &firm, const std::string &to,
                                const std::string &index, const std::string &contract,
                                const std::string &amount, std::string &serial,
                                std::vector<Envelope> &out, std::string &error)
{
    const int start =
        allDigits(contract) && contract.size() == 4 ? std::atoi(contract.substr(0, 2).c_str()) : 0;
    const int end = start ? std::atoi(contract.substr(2).c_str()) : 0;
    if (!logic_.data().hasFirm(firm) || !logic_.data().hasFirm(to) || firm == to) {
        error = "the inquirer and the counterparty are two known firms";
        return false;
    }
    if (index.size() != 2 || !allDigits(index) || start < 1 || end <= start ||
        !validAmount(amount)) {
        error = "expected INDEX (2 digits), CONTRACT (4 digits, e.g. 0306) and AMOUNT (e.g. 05.0)";
        return false;
    }
    const std::string refused =
        logic_.data().marketRefusal(kFraInquiries, MarketTerms{index, contract});
    long long number = 0;
    if (!refused.empty() || !serials_.hasLeft() || !houseInquiries_.next(number)) {
        error = refused.empty() ? "the day's inquiry numbers are used up"
                                : "the FRA market has no rate index " + index +
                                      " or inquiry contract " + contract;
        return false;
    }
    const FraAnswerer house = houseAnswerer(firm);
    FraInquiry inq;
    inq.firm = firm;
    inq.trader = house.trader;
    inq.formID = "00000000";
    inq.inquiryNo = "I" + digits(number, 4);
    inq.contract = contract;
    inq.amount = amount;
    inq.index = index;
    inq.time = logic_.hhmmss();
    FraInquiryCounterparty cp;
    nextSerial(cp.serial);
    serial = cp.serial;
    cp.firm = to;
    cp.arrivedAt = nowSeconds();
    inq.counterparties.push_back(cp);
    inquiries_.push_back(inq);
    const std::string record = inquiryRecord(serial);
    for (const auto &login : logic_.loggedIn())
        if (!record.empty() && market_.firmOf(login.first) == to && market_.mayTrade(login.first))
            out.push_back({login.second, record});
    log("house inquiry " + inq.inquiryNo + " of " + firm + " to " + to + " under " + serial);
    return true;
}

bool FraInquiries::houseTrade(const std::string &serial, const std::string &ticket,
                              std::string &trade, std::vector<Envelope> &out, std::string &error)
{
    Where at;
    if (!findSerial(serial, at) || !inquiries_[at.inquiry].user.empty()) {
        error = "no open inquiry of korzgw's inquirer has the serial " + serial;
        return false;
    }
    expire(out);
    FraInquiryQuote *q = nullptr;
    for (FraInquiryQuote &each : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
        if (each.ticket == ticket)
            q = &each;
    if (!q || q->state != FraInquiryQuote::State::Live) {
        error = "the quote " + ticket + " is not live under " + serial;
        return false;
    }
    if (!market_.deals().hasNumberLeft() || !market_.drawTradeTicket(trade)) {
        error = "the day's trade tickets or deal numbers are used up";
        return false;
    }
    q->state = FraInquiryQuote::State::Dealt;
    touched();
    const FraInquiry &inq = inquiries_[at.inquiry];
    const FraInquiryCounterparty &cp = inq.counterparties[at.counterparty];
    if (!q->answerer.user.empty())
        logic_.push(q->answerer.user,
                    dealNotice(q->answerer.formID, "0000", trade, serial, q->ticket, inq.firm,
                               q->amount, q->rate, logic_.hhmmss()),
                    out);
    DealParty quoter{q->answerer.user, cp.firm, q->ticket};
    DealParty taker{std::string(), inq.firm, trade};
    market_.offBookDeal(inq.index, inq.contract, q->side, q->rate,
                        std::strtod(q->amount.c_str(), nullptr), quoter, taker, out);
    log("inquiry deal " + trade + " on " + serial + "/" + ticket + " between " + inq.firm +
        " and " + cp.firm);
    return true;
}

std::string FraInquiries::firmOfSerial(const std::string &serial) const
{
    Where at;
    return findSerial(serial, at) ? inquiries_[at.inquiry].counterparties[at.counterparty].firm
                                  : std::string();
}

const FraInquiryQuote *FraInquiries::findQuote(const std::string &serial,
                                               const std::string &ticket) const
{
    Where at;
    if (!findSerial(serial, at))
        return nullptr;
    for (const FraInquiryQuote &q : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
        if (q.ticket == ticket)
            return &q;
    return nullptr;
}

void FraInquiries::tradeRequest(const Request &req, std::vector<Envelope> &out)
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
    if (r.size() != f_.trade.length || (flag != "N" && flag != "Y") || !allDigits(seq) ||
        !isTicket(trade, 'T') || !allDigits(serial) || !isTicket(ticket, 'Q') ||
        !parseFraRate(fieldAt(r, f_.tradeRate), rate)) {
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
    // deal. It keeps everything of the first sending but its resend flag.
    const std::string content = r.substr(0, f_.tradeFlag.at) + r.substr(f_.tradeFlag.end());
    std::vector<std::string> before;
    switch (answered_.find(req.user, seq, trade, content, before)) {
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
    auto remember = [&] {
        std::vector<std::string> records;
        for (const Envelope &e : answers)
            records.push_back(e.record);
        answered_.remember(req.user, seq, trade, content, records);
    };
    const std::string refused =
        logic_.data().marketRefusal(kFraInquiries, MarketTerms{"", "", rate});
    if (!refused.empty()) {
        ack(refused);
        remember();
        send();
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, "FraTradeNumber", std::atoi(trade.substr(1).c_str()));
    Where at;
    FraInquiryQuote *q = nullptr;
    if (findSerial(serial, at) && inquiries_[at.inquiry].user == req.user)
        for (FraInquiryQuote &each : inquiries_[at.inquiry].counterparties[at.counterparty].quotes)
            if (each.ticket == ticket)
                q = &each;
    auto refuse = [&](const std::string &code) {
        const FraInquiryCounterparty &cp = inquiries_[at.inquiry].counterparties[at.counterparty];
        answerWith(dealNotice(req.formID(), code, trade, serial, ticket, cp.firm, q->amount, rate,
                              logic_.hhmmss()));
    };
    expire(out);
    if (!q) {
        ack(kNoSuchQuote);
    } else if (inquiries_[at.inquiry].counterparties[at.counterparty].firm ==
               market_.firmOf(req.user)) {
        ack(kInquiryOwnFirm);
    } else if (q->state == FraInquiryQuote::State::Expired) {
        ack(kExpired);
    } else if (q->state == FraInquiryQuote::State::Withdrawn ||
               q->state == FraInquiryQuote::State::Replaced) {
        ack("0000");
        refuse(kInquiryWithdrawn);
    } else if (q->state == FraInquiryQuote::State::Dealt) {
        ack("0000");
        refuse(kDealt);
    } else if (q->rate != rate) {
        ack("0000");
        refuse(kInquiryRateMoved);
    } else if (!market_.deals().hasNumberLeft()) {
        ack(kNumbersUsedUp);
    } else {
        ack("0000");
        q->state = FraInquiryQuote::State::Dealt;
        touched();
        const FraInquiry &inq = inquiries_[at.inquiry];
        const FraInquiryCounterparty &cp = inq.counterparties[at.counterparty];
        const std::string time = logic_.hhmmss();
        answerWith(dealNotice(req.formID(), "0000", trade, serial, ticket, cp.firm, q->amount,
                              q->rate, time));
        send();
        remember();
        if (!q->answerer.user.empty())
            logic_.push(q->answerer.user,
                        dealNotice(q->answerer.formID, "0000", trade, serial, ticket, inq.firm,
                                   q->amount, q->rate, time),
                        out);
        DealParty quoter{q->answerer.user, cp.firm, q->ticket};
        DealParty taker{req.user, inq.firm, trade};
        market_.offBookDeal(inq.index, inq.contract, q->side, q->rate,
                            std::strtod(q->amount.c_str(), nullptr), quoter, taker, out);
        log("inquiry deal " + trade + " on " + serial + "/" + ticket + " between " + inq.firm +
            " and " + cp.firm);
        return;
    }
    remember();
    send();
}

void FraInquiries::expire(std::vector<Envelope> &out)
{
    const int64_t now = nowSeconds();
    for (FraInquiry &inq : inquiries_)
        for (FraInquiryCounterparty &cp : inq.counterparties)
            for (FraInquiryQuote &q : cp.quotes) {
                if (q.state != FraInquiryQuote::State::Live || now - q.sentAt < validity_)
                    continue;
                q.state = FraInquiryQuote::State::Expired;
                touched();
                if (!q.endTold && !q.answerer.user.empty())
                    logic_.push(q.answerer.user,
                                logic_.record(f_.ended, q.answerer.formID, "0000")
                                    .set(f_.endedTicket, q.ticket),
                                out);
                q.endTold = true;
            }
}

void FraInquiries::setScripted(const std::string &firm, int delay, long long bid, long long ask)
{
    scriptedFirm_ = delay < 0 ? std::string() : firm;
    scriptedDelay_ = delay;
    scriptedBid_ = bid;
    scriptedAsk_ = ask;
    touched();
    // Inquiries already open are answered too, counted from now.
    const int64_t now = nowSeconds();
    for (FraInquiry &inq : inquiries_)
        for (FraInquiryCounterparty &cp : inq.counterparties)
            if (cp.firm == scriptedFirm_ && cp.quotes.empty() && cp.answer.empty()) {
                cp.scriptedDone = false;
                cp.arrivedAt = std::min(cp.arrivedAt, now);
            }
}

void FraInquiries::runScripted(std::vector<Envelope> &out)
{
    if (scriptedFirm_.empty() || scriptedDelay_ < 0)
        return;
    const int64_t now = nowSeconds();
    const FraAnswerer who = houseAnswerer(scriptedFirm_);
    std::vector<std::string> due;
    for (FraInquiry &inq : inquiries_)
        for (FraInquiryCounterparty &cp : inq.counterparties)
            if (cp.firm == scriptedFirm_ && !cp.scriptedDone &&
                now - cp.arrivedAt >= scriptedDelay_) {
                cp.scriptedDone = true;
                touched();
                due.push_back(cp.serial);
            }
    for (const std::string &serial : due) {
        Where at;
        if (!findSerial(serial, at))
            continue;
        const std::string amount = inquiries_[at.inquiry].amount;
        std::string error, buy, sell;
        if (!quote(who, serial, buy, 'B', scriptedBid_, amount, out, error) ||
            !quote(who, serial, sell, 'S', scriptedAsk_, amount, out, error))
            log("scripted answer to " + serial + " failed: " + error);
    }
}

void FraInquiries::tick(std::vector<Envelope> &out)
{
    runScripted(out);
    expire(out);
}

std::string FraInquiries::describe() const
{
    const char *const states[] = {"live", "replaced", "withdrawn", "dealt", "expired"};
    std::string text;
    for (const FraInquiry &inq : inquiries_)
        for (const FraInquiryCounterparty &cp : inq.counterparties) {
            if (!text.empty())
                text += "; ";
            text += cp.serial + " " + inq.user + " " + inq.inquiryNo + " " + inq.index + " " +
                    inq.contract + " " + inq.amount + " to " + cp.firm;
            if (cp.answer == "0")
                text += " declined";
            else if (cp.answer == "1")
                text += " refused";
            for (const FraInquiryQuote &q : cp.quotes)
                text += " " + q.ticket + " " + std::string(1, q.side) + " " + fraRateText(q.rate) +
                        " " + states[int(q.state)];
        }
    return text;
}

} // namespace korzgw
