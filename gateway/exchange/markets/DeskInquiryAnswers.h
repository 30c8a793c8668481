// The answering side of korzgw's inquiries of a desk (FRA's records named
// here; IRS's are the same with 21xx): the requests of a dealer's inquiry
// answer window, a quote's price read in its inquiry's method (a bond
// option's premium in whole yuan). The open inquiries sent to his firm (1114 -> 1115,
// the oldest that fit one list the client can read),
// a quote on an inquiry (1105 -> 1106; its re-send after the client confirmed
// a rate beyond the limit comes without the amount and quotes the inquiry's),
// a new rate for it (1118 -> 1106; a desk whose change has an amount after
// the rate takes a new amount there, a blank one keeping the quote's), its
// withdrawal (1108 -> 1113) and a decline or refusal (1103, no reply). Each
// goes through DeskInquiries, which tells the inquirer (1107, 1109, 1104),
// ends a quote's validity (1119) and deals on it (1220).
#ifndef KORZGW_DESKINQUIRYANSWERS_H
#define KORZGW_DESKINQUIRYANSWERS_H

#include "exchange/ExchangeLogic.h"

#include <functional>
#include <string>
#include <vector>

namespace korzgw
{

class DeskInquiries;
struct InquiryAnswerer;
struct InquiryDesk;

class DeskInquiryAnswers
{
  public:
    DeskInquiryAnswers(ExchangeLogic &logic, DeskInquiries &inquiries);

    // The handlers of 1114, 1103, 1105, 1118 and 1108, and the replies a
    // "fail" gives them.
    void install();

    void listRequest(const Request &req, std::vector<Envelope> &out);
    void declineRequest(const Request &req, std::vector<Envelope> &out);
    void quoteRequest(const Request &req, std::vector<Envelope> &out);
    void changeRequest(const Request &req, std::vector<Envelope> &out);
    void withdrawRequest(const Request &req, std::vector<Envelope> &out);

    // Where korzgw writes what it refuses (the log; tests keep the lines).
    void setLog(std::function<void(const std::string &)> log) { log_ = std::move(log); }

  private:
    // Where the fields of the answer window's records lie, resolved by name
    // when the answers are made.
    struct Fields {
        Fields(RecordFields &f, const InquiryDesk &d);
        // A decline or refusal (1103).
        RecordShape decline;
        FieldSpot declineKind, declineInquiryNo, declineSerial;
        // A quote (1105), a new rate (1118), a withdrawal (1108).
        RecordShape quote;
        FieldSpot quoteFlag, quoteSeq, quoteTicket, quoteInquiryNo, quoteSerial, quoteSide,
            quoteRate, quoteAmount;
        RecordShape change;
        FieldSpot changeFlag, changeSeq, changeTicket, changeRate;
        // The amount a desk's change carries after the rate (width 0: none).
        FieldSpot changeAmount;
        RecordShape withdraw;
        FieldSpot withdrawFlag, withdrawSeq, withdrawTicket;
        // Their replies: the quote's (1106), the withdrawal's (1113).
        RecordShape quoteReply;
        FieldSpot replySeq, replyTicket, replyValidity;
        RecordShape withdrawReply;
        FieldSpot withdrawnSeq, withdrawnTicket;
        // The open inquiries (1115) and the inquiry number in an item.
        RecordShape list;
        FieldSpot listCount, entryInquiryNo, entryAmount;
        size_t entryWidth;
    };

    RecordBuilder quoteReply(const Request &req, const std::string &code, const std::string &seq,
                             const std::string &ticket) const;
    RecordBuilder withdrawReply(const Request &req, const std::string &code, const std::string &seq,
                                const std::string &ticket) const;
    RecordBuilder list(const Request &req, const std::string &code, size_t count) const;
    InquiryAnswerer answerer(const Request &req) const;
    // A quote's price as the answer window writes it, in the method of the
    // inquiry of the instrument: a rate "000.0000", or a whole price
    // zero-padded ("00000875") or, as the re-send after a confirmed 0048 and
    // a change write it, "875.0000"; a price with a fraction is none.
    bool readAnswerPrice(const std::string &instrument, const std::string &text,
                         long long &price) const;
    bool mayAnswer(const std::string &user) const;
    void log(const std::string &line) const;

    ExchangeLogic &logic_;
    DeskInquiries &inquiries_;
    const Fields f_;
    std::function<void(const std::string &)> log_;
};

} // namespace korzgw

#endif
