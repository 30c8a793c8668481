#pragma once
// The records the inquiry answer window receives: the list, inquiries, the
// acknowledgements of its quotes, changes and withdrawals, deletions, the
// count's end and deals. Each is length-checked against its field table
// first; what answers them goes out through InquiryAnswerRequests.
#include "desks/common/engine/InquiryAnswerTypes.h"

#include <string>
#include <vector>

namespace korz
{

class InquiryAnswerEngine;

class InquiryAnswerReplies : public AnswerTimers
{
  public:
    explicit InquiryAnswerReplies(InquiryAnswerEngine &engine);

    void ProcessTcpData(const std::string &rec);

    // The inquiries refused by the refusal mode (their deletions are only
    // logged), and the seconds the last acknowledgement gave a quote.
    const std::vector<std::string> &rejectedTickets() const { return rejected_; }
    int answerSeconds() const { return answerSeconds_; }

  private:
    enum class Refusal { Resend, Failed, Gone };

    void ProcessQuoteAck(const std::string &rec);
    void ProcessInquiryList(const std::string &rec);
    void AddInquiry(const std::string &rec);
    void SendRejectInquiry(const std::string &rec);
    // A refused new quote or change: a rate beyond the limit (0048) may go
    // again at the dealer's word, any other error is shown. Gone when the
    // window or the quote went while the box was open.
    Refusal refusedAck(const std::string &ticket, const std::string &error,
                       const std::string &errText);
    void ProcessNewQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessModifyQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessWithdrawAck(const std::string &rec);
    void ProcessInquiryDeletion(const std::string &rec);
    void ProcessCountEnd(const std::string &rec);
    void ProcessDeal(const std::string &rec);
    void bad(const std::string &what, const std::string &rec, int level);

    InquiryAnswerEngine &e_;
    std::vector<std::string> rejected_;
    int answerSeconds_ = 0;
};

} // namespace korz
