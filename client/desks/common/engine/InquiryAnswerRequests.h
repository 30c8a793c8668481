#pragma once
// The inquiry answer window's records: out (refusal, decline, new quote,
// change, withdrawal, the list request), in (the list, inquiries, the
// acknowledgements, deletions, the count's end, deals), and the five
// 1-second timers that wait for them.
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "platform/Timer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class InquiryAnswerEngine;

class InquiryAnswerRequests : public AnswerTimers
{
  public:
    explicit InquiryAnswerRequests(InquiryAnswerEngine &engine);
    ~InquiryAnswerRequests();

    // The list request that opens the window; false when it did not leave.
    bool RequestList();
    void ProcessTcpData(const std::string &rec);

    bool SendNewQuote(int side, AnswerInquiry &inq);
    // True also when nothing needed sending (the rate is unchanged).
    bool SendModifyQuote(int side, AnswerInquiry &inq);
    void SendWithdrawQuote(int side, AnswerInquiry &inq);
    bool SendNoQuote(const AnswerInquiry &inq);

    const std::vector<std::string> &rejectedTickets() const { return rejected_; }
    const std::string &lastRequest() const { return lastRequest_; }
    int answerSeconds() const { return answerSeconds_; }
    bool listReceived() const { return listReceived_; }

    bool timerRunning(TimerId t) const { return timers_[size_t(t)]->Enabled(); }
    void tick(TimerId t);
    void stopTimer(TimerId t) { timers_[size_t(t)]->setEnabled(false); }

  private:
    enum class Refusal { Resend, Failed, Gone };

    // False (and a level-1 log line) when the record did not leave.
    bool send(const std::string &rec, const char *lastThree);
    // A quote whose record did not leave fails at once (failState).
    void notSent(AnswerQuote &quote, AnswerState::Value failState);
    // No count, the fail state and the action; its side repainted.
    void failQuote(AnswerQuote &quote, AnswerState::Value state, AnswerAction::Value action);
    // A refused new quote or change: a rate beyond the limit (0048) may go
    // again at the dealer's word, any other error is shown. Gone when the
    // window or the quote went while the box was open.
    Refusal refusedAck(const std::string &ticket, const std::string &error,
                       const std::string &errText);
    std::string header(const char *lastThree) const;
    std::string errorText(const char *lastThree, const std::string &error) const;
    void SendRejectInquiry(const std::string &rec);
    bool buildNewQuote(const AnswerQuote &q, const AnswerInquiry &inq, const std::string &rate,
                       std::string &rec) const;
    bool buildChange(const AnswerQuote &q, const std::string &rate, std::string &rec) const;
    void resendNewQuote(const std::string &quoteTicket);
    void resendChange(const std::string &quoteTicket);

    void AddInquiry(const std::string &rec);
    void ProcessInquiryList(const std::string &rec);
    void ProcessQuoteAck(const std::string &rec);
    void ProcessNewQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessModifyQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessWithdrawAck(const std::string &rec);
    void ProcessInquiryDeletion(const std::string &rec);
    void ProcessCountEnd(const std::string &rec);
    void ProcessDeal(const std::string &rec);
    void bad(const std::string &what, const std::string &rec, int level);

    void startTimer(TimerId t);
    void replyWaitTick(AnswerAction::Value action, AnswerState::Value failState);

    InquiryAnswerEngine &e_;
    std::vector<std::string> rejected_;
    std::string lastRequest_;
    int answerSeconds_ = 0;
    bool listReceived_ = false;
    int listWaitCount_ = 0;
    std::array<std::unique_ptr<Timer>, kTimers> timers_;
};

} // namespace korz
