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

// Positions from 0 in the host record.
// 1103: flag, inquiry ticket, serial.
const size_t kDeclineFlag = 22, kDeclineTicket = 23, kDeclineSerial = 28, kDeclineLength = 33;
// 1105, 1118, 1108: "N", sequence number, quote ticket, then their own fields.
const size_t kAnsFlag = 22, kAnsSeq = 23, kAnsQuoteTicket = 28;
const size_t kInquiryTicket = 33, kAnsSerial = 38, kAnsSide = 43, kAnsRate = 44, kAnsAmount = 52,
             kQuoteLength = 56;
const size_t kNewRate = 33, kChangeLength = 41;
const size_t kWithdrawLength = 33;

// Refusals (texts in the error-message table).
const char *const kAnswerBadRecord = "0002";
const char *const kNotOpen = "0003"; // no such open inquiry or live quote of this firm
const char *const kAnswerNoRight = "0004";

// A ticket of the letter and four digits; "0000" is no number anybody gives.
bool isAnswerTicket(const std::string &s, char letter)
{
    return s.size() == 5 && s[0] == letter && allDigits(s.substr(1)) && s.substr(1) != "0000";
}

std::string twoDigits(size_t n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02zu", n);
    return buf;
}

} // namespace

FraInquiryAnswers::FraInquiryAnswers(ExchangeLogic &logic, FraInquiries &inquiries)
    : logic_(logic), inquiries_(inquiries)
{
}

void FraInquiryAnswers::install()
{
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
    // A refused request ("fail") still names the quote it answers.
    auto quoteReply = [](const std::string &code) {
        return [code](const ExchangeLogic &l, const Request &r, const std::string &error) {
            return l.header(code, r.formID(), error) + fitBig5(fieldAt(r.record, kAnsSeq, 5), 5) +
                   fitBig5(fieldAt(r.record, kAnsQuoteTicket, 5), 5) +
                   (code == "1106" ? "000" : "");
        };
    };
    logic_.setFailureReply("1105", quoteReply("1106"));
    logic_.setFailureReply("1118", quoteReply("1106"));
    logic_.setFailureReply("1108", quoteReply("1113"));
    logic_.setFailureReply("1114",
                           [](const ExchangeLogic &l, const Request &r, const std::string &error) {
                               return l.header("1115", r.formID(), error) + "00";
                           });
}

void FraInquiryAnswers::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

bool FraInquiryAnswers::mayAnswer(const std::string &user) const
{
    return inquiries_.market().mayTrade(user);
}

FraAnswerer FraInquiryAnswers::answerer(const Request &req) const
{
    FraAnswerer who;
    who.user = req.user;
    const GatewayUser *u = logic_.data().findUser(req.user);
    who.firm = u ? u->firm : std::string();
    who.trader = u && !u->userName.empty() ? u->userName : req.user;
    who.formID = req.formID();
    return who;
}

void FraInquiryAnswers::listRequest(const Request &req, std::vector<Envelope> &out)
{
    if (!mayAnswer(req.user)) {
        out.push_back({req.terminal, logic_.header("1115", req.formID(), kAnswerNoRight) + "00"});
        return;
    }
    const std::vector<std::string> serials = inquiries_.openFor(req.user);
    std::string entries;
    size_t n = 0;
    for (size_t i = 0; i < serials.size(); ++i) {
        const std::string entry = inquiries_.inquiryEntry(serials[i]);
        if (entry.size() != 40)
            continue;
        if (int(n) == kMaxListEntries) {
            log("1115 to " + req.user + ": only the oldest " + std::to_string(kMaxListEntries) +
                " of " + std::to_string(serials.size()) + " open inquiries");
            break;
        }
        entries += entry;
        ++n;
    }
    out.push_back(
        {req.terminal, logic_.header("1115", req.formID(), "0000") + twoDigits(n) + entries});
}

void FraInquiryAnswers::declineRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string flag = fieldAt(r, kDeclineFlag, 1);
    const std::string serial = fieldAt(r, kDeclineSerial, 5);
    // No reply is awaited: a refused one is only logged.
    if (r.size() != kDeclineLength || (flag != "0" && flag != "1") || !allDigits(serial) ||
        !isAnswerTicket(fieldAt(r, kDeclineTicket, 5), 'I')) {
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
    const std::string seq = fieldAt(r, kAnsSeq, 5), ticket = fieldAt(r, kAnsQuoteTicket, 5);
    const std::string serial = fieldAt(r, kAnsSerial, 5), side = fieldAt(r, kAnsSide, 1);
    const std::string amount = fieldAt(r, kAnsAmount, 4);
    auto answer = [&](const std::string &code) {
        out.push_back({req.terminal, logic_.header("1106", req.formID(), code) + fitBig5(seq, 5) +
                                         fitBig5(ticket, 5) +
                                         padLeft(std::to_string(inquiries_.validity()), 3, '0')});
    };
    long long rate = 0;
    if (r.size() != kQuoteLength || fieldAt(r, kAnsFlag, 1) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q') || !isAnswerTicket(fieldAt(r, kInquiryTicket, 5), 'I') ||
        !allDigits(serial) || (side != "B" && side != "S") ||
        !parseFraRate(fieldAt(r, kAnsRate, 8), rate)) {
        log("1105 from " + req.user + " refused: not a quote [" + r + "]");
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
    // The serial must be the inquiry's that the quote names.
    const std::string entry = inquiries_.inquiryEntry(serial);
    if (entry.size() != 40 || entry.substr(19, 5) != fieldAt(r, kInquiryTicket, 5)) {
        log("1105 from " + req.user + " refused: no open inquiry " + fieldAt(r, kInquiryTicket, 5) +
            " under " + serial);
        answer(kNotOpen);
        return;
    }
    logic_.noteNumber(req.user, "TicketNumber", std::atoi(seq.c_str()));
    logic_.noteNumber(req.user, "FraQuoteNumber", std::atoi(ticket.substr(1).c_str()));
    std::string drawn = ticket, error;
    std::vector<Envelope> told;
    if (!inquiries_.quote(answerer(req), serial, drawn, side[0], rate, amount, told, error)) {
        log("1105 from " + req.user + " refused: " + error);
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
    const std::string seq = fieldAt(r, kAnsSeq, 5), ticket = fieldAt(r, kAnsQuoteTicket, 5);
    auto answer = [&](const std::string &code) {
        out.push_back({req.terminal, logic_.header("1106", req.formID(), code) + fitBig5(seq, 5) +
                                         fitBig5(ticket, 5) +
                                         padLeft(std::to_string(inquiries_.validity()), 3, '0')});
    };
    long long rate = 0;
    if (r.size() != kChangeLength || fieldAt(r, kAnsFlag, 1) != "N" || !allDigits(seq) ||
        !isAnswerTicket(ticket, 'Q') || !parseFraRate(fieldAt(r, kNewRate, 8), rate)) {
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
        answer(kNotOpen);
        return;
    }
    answer("0000");
    out.insert(out.end(), told.begin(), told.end());
}

void FraInquiryAnswers::withdrawRequest(const Request &req, std::vector<Envelope> &out)
{
    const std::string &r = req.record;
    const std::string seq = fieldAt(r, kAnsSeq, 5), ticket = fieldAt(r, kAnsQuoteTicket, 5);
    auto answer = [&](const std::string &code) {
        out.push_back({req.terminal, logic_.header("1113", req.formID(), code) + fitBig5(seq, 5) +
                                         fitBig5(ticket, 5)});
    };
    if (r.size() != kWithdrawLength || fieldAt(r, kAnsFlag, 1) != "N" || !allDigits(seq) ||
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
