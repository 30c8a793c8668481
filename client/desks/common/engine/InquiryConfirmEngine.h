#pragma once
// The inquiry-trade confirmation dialog of every desk without its widgets:
// the quote handed over by the inquiry window, the password, the trade record
// sent under the inquiry window's key, the wait for its result, the result
// (a deal notice, or a refused acknowledgement in the deal notice's form),
// the withdrawal of the quote and its expiry ("TimeOut", held while a box is
// open or the trade is out), the report to the owner and the close rule.
#include "desks/common/engine/InquiryAnswers.h"
#include "desks/common/engine/InquiryProfile.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace korz
{

class DeskFrame;

class InquiryConfirmEngine
{
  public:
    // The counter runs 1 to 31; the tick after gives up.
    static constexpr int kLastCount = 31;

    struct Hooks {
        std::function<void()> changed;
        std::function<void()> close; // the dialog closes itself (Close())
        std::function<bool()> loggedIn;
    };

    InquiryConfirmEngine(const InquiryProfile &profile, DeskFrame &frame, Hooks hooks);
    ~InquiryConfirmEngine();

    void HandOver(const InquiryConfirmHandOver &h);
    // "確定交易[&D]".
    void BtnOKClick(const std::string &password, bool rememberPassword);
    // cmDialogReply from the inquiry window.
    void ProcessTcpData(const std::string &rec);
    // cmInquiryConfirm (777).
    void InquiryConfirm(const std::string &text);
    // cmFormClose (310).
    void CloseRequest();
    bool CloseQuery();
    void FormClose();

    TickWait &timer1() { return timer1_; }

    const InquiryConfirmHandOver &quote() const { return h_; }
    const std::array<std::string, 3> &status() const { return status_; }
    bool okEnabled() const { return okEnabled_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    bool trading() const { return trading_; }
    int counter() const { return counter_; }
    const std::string &tradeTicket() const { return ticket_; }
    const std::string &sentRecord() const { return record_; }
    // Builds the trade record (tests read it byte for byte).
    std::string BuildTradeRecord(const std::string &seq, const std::string &ticket) const;

  private:
    void resultTick(int count);
    void resultTimeout();
    void ProcessTradeResult(const std::string &rec);
    void quoteDeleted();
    void showTimeout();
    void closeSelf();
    void changed();
    bool loggedIn() const;

    const InquiryProfile &p_;
    DeskFrame &frame_;
    Hooks hooks_;
    InquiryConfirmHandOver h_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    TickWait timer1_;
    std::array<std::string, 3> status_;
    std::string ticket_;
    std::string record_;
    std::string timeoutText_;
    bool timedOut_ = false;
    bool quoteDeleted_ = false;
    bool trading_ = false;
    bool okEnabled_ = true;
    bool cancelEnabled_ = true;
    bool closing_ = false;
    int counter_ = 0;
    FrameCommands commands_{frame_};
};

} // namespace korz
