#pragma once
// The records the inquiry answer window sends (refusal, decline, new quote,
// change, withdrawal, the list request), built field by field from the
// answer profile's table, and the five 1-second timers that wait for their
// answers (InquiryAnswerReplies reads those).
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
    // The list came: its wait ends.
    void ListArrived();
    bool listReceived() const { return listReceived_; }

    bool SendNewQuote(int side, AnswerInquiry &inq);
    // True also when nothing needed sending (the rate is unchanged).
    bool SendModifyQuote(int side, AnswerInquiry &inq);
    void SendWithdrawQuote(int side, AnswerInquiry &inq);
    bool SendNoQuote(const AnswerInquiry &inq);
    // The refusal of an inquiry by the refusal mode.
    void SendRefusal(const std::string &ticket, const std::string &serial);
    // A refused new quote or change sent again (the dealer said yes).
    void resendNewQuote(const std::string &quoteTicket);
    void resendChange(const std::string &quoteTicket);
    // No count, the fail state and the action; its side repainted.
    void failQuote(AnswerQuote &quote, AnswerState::Value state, AnswerAction::Value action);

    const std::string &lastRequest() const { return lastRequest_; }
    // The text of a reply's error code by the desk's function code.
    std::string errorText(const char *lastThree, const std::string &error) const;

    bool timerRunning(TimerId t) const { return timers_[size_t(t)]->Enabled(); }
    void startTimer(TimerId t);
    void tick(TimerId t);
    void stopTimer(TimerId t) { timers_[size_t(t)]->setEnabled(false); }

  private:
    // False (and a level-1 log line) when the record did not leave.
    bool send(const std::string &rec, const char *lastThree);
    // A quote whose record did not leave fails at once (failState).
    void notSent(AnswerQuote &quote, AnswerState::Value failState);
    std::string header(const char *lastThree) const;
    // The amount is left blank (a resend after "0048" on a desk whose resend
    // carries none) when withAmount is false.
    bool buildNewQuote(const AnswerQuote &q, const AnswerInquiry &inq, const std::string &rate,
                       bool withAmount, std::string &rec) const;
    bool buildChange(const AnswerQuote &q, const std::string &rate, std::string &rec);
    // A rate in the form its inquiry's way of quoting sends it.
    std::string quoteText(const AnswerInquiry &inq, const std::string &rate) const;
    void replyWaitTick(AnswerAction::Value action, AnswerState::Value failState);

    InquiryAnswerEngine &e_;
    std::string lastRequest_;
    bool listReceived_ = false;
    int listWaitCount_ = 0;
    std::array<std::unique_ptr<Timer>, kTimers> timers_;
};

} // namespace korz
