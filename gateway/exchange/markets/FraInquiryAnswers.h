// The answering side of korzgw's FRA inquiries: the requests of a dealer's
// inquiry answer window. The open inquiries sent to his firm (1114 -> 1115),
// a quote on an inquiry (1105 -> 1106), a new rate for it (1118 -> 1106), its
// withdrawal (1108 -> 1113) and a decline or refusal (1103, no reply). Each
// goes through FraInquiries, which tells the inquirer (1107, 1109, 1104),
// ends a quote's validity (1119) and deals on it (1220).
#ifndef KORZGW_FRAINQUIRYANSWERS_H
#define KORZGW_FRAINQUIRYANSWERS_H

#include "exchange/ExchangeLogic.h"

#include <functional>
#include <string>
#include <vector>

namespace korzgw
{

class FraInquiries;
struct FraAnswerer;

class FraInquiryAnswers
{
  public:
    FraInquiryAnswers(ExchangeLogic &logic, FraInquiries &inquiries);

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

    // Entries of one 1115: the client reads no longer record.
    static const int kMaxListEntries = 36;

  private:
    FraAnswerer answerer(const Request &req) const;
    bool mayAnswer(const std::string &user) const;
    void log(const std::string &line) const;

    ExchangeLogic &logic_;
    FraInquiries &inquiries_;
    std::function<void(const std::string &)> log_;
};

} // namespace korzgw

#endif
