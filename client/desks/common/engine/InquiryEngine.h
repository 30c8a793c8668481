#pragma once
// An inquiry window without its widgets: the checks of the inquiry action in
// their order, the new inquiry and its deletion with their reply, the request
// state with its flags and its two 1-second waits, the re-inquiry through a
// deletion, the close question, the record dispatch and the print lines. The
// answers are InquiryAnswers. A desk's window gives its profile and fills the
// entry (InquiryEntry) from its own controls.
#include "desks/common/engine/InquiryAnswers.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

// What the controls hold when the dealer asks (Big5 texts).
struct InquiryEntry {
    int targetIndex = -1;     // the selected combo item
    std::string targetText;   // the combo's text: code, three blanks, name
    std::string targetValue;  // the selected entry's member codes ("0002,0003")
    std::string amountText;   // edtMoney's text
    double amount = 0;        // its value
    std::string contractText; // the inquiry grid's cell after the target ("1X4")
    std::string contractCode; // the record's first contract field ("0104")
    // The grid's further cells and the record's further contract fields, in
    // the profile's order (the bond forward desk: the bond; the date).
    std::vector<std::string> moreCells;
    std::vector<std::string> moreCodes;
    // The contract date the confirmation dialog shows ("2026/12/29"; none: "").
    std::string dueDate;
    // An option's terms: the strike as the grid and the dialog show it
    // ("1.50") and its value, "C" or "P" with its text ("Call", "Put"), the
    // quote method's code ("V", "F").
    std::string strikeText;
    double strike = 0;
    std::string callPut, callPutText;
    std::string method;
    // Cells the inquiry grid keeps after the amount, not shown (the option's
    // "Call"/"Put" and contract date).
    std::vector<std::string> storedCells;
    // A refusal checked before the request state (UTF-8, a warning box; the
    // option's strike and bond).
    std::string earlyRefusal;
    bool contractValid = true;
    std::string contractError; // why it is refused (UTF-8); empty: the profile's text
    std::string indexName;     // FutherContentLbl's caption
};

class InquiryEngine
{
  public:
    enum class RequestState { Idle, NewSent, DeleteSent };
    static constexpr int kWaitTicks = 30;
    // Counterparty codes the new-inquiry record has room for.
    static constexpr int kMaxCounterparties = 51;

    struct Hooks {
        std::function<void()> changed;
        std::function<bool()> loggedIn;
        // The controls' entry at the moment of the inquiry action.
        std::function<InquiryEntry()> entry;
        // Creates and shows a confirmation dialog; its handle (0: none).
        std::function<WindowHandle(const InquiryConfirmHandOver &)> openDialog;
        // The window is restored and brought to the front (a quote arrived).
        std::function<void()> bringToFront;
        // A record of the desk's own (the option's changed bond list); true
        // when the desk took it.
        std::function<bool(const std::string &)> deskRecord;
    };

    InquiryEngine(const InquiryProfile &profile, DeskFrame &frame, Hooks hooks);

    // ---- actions
    void InquiryAction();
    // The delete action; byClose: started by the window's own close handling.
    void DeleteAction(bool byClose = false);
    // cmTCPData: the record by its function code.
    void ProcessTcpData(const std::string &rec);
    // FormCloseQuery: false keeps the window open.
    bool CloseQuery();

    // ---- waits (tmrInquiry, tmrDel), driven by the platform's timer or tests
    TickWait &inquiryWait() { return tmrInquiry_; }
    TickWait &deleteWait() { return tmrDel_; }

    // ---- state shown
    RequestState requestState() const { return state_; }
    bool inquiryLive() const { return live_; }
    bool inquiryAccepted() const { return accepted_; }
    bool reinquireAfterDelete() const { return reinquire_; }
    int waitTicks() const { return waitTicks_; }
    const std::string &InquiryNo() const { return inquiryNo_; }
    const std::string &info() const { return info_; } // pnlInfo
    // The inquiry grid's data row: target name, the desk's cells (the
    // contract form first), hidden amount.
    const std::string &targetName() const { return cells_[0]; }
    const std::string &contract() const { return cells_[1]; }
    const std::vector<std::string> &inquiryCells() const { return cells_; }
    const std::string &amountText() const { return amount_; }
    // The cells kept after the amount (InquiryEntry::storedCells).
    const std::vector<std::string> &storedCells() const { return stored_; }
    // The quote method the current inquiry asked for ("" where none).
    const std::string &method() const { return sent_.method; }
    bool inputsEnabled() const { return inputs_; }
    // A new quote restarted the grid's geometry (a successful deletion).
    InquiryAnswers &answers() { return answers_; }
    const InquiryAnswers &answers() const { return answers_; }

    // ---- print: the lines of the listing
    std::vector<std::string> PrintLines() const;

    // The counterparty codes of a target's member list: "A" (the whole
    // market) is every dealer of the desk's product but the own firm.
    std::vector<std::string> MemberCodes(const std::string &value) const;

    // ---- the dealer's typing against what went out
    // An entry's parts as the inquiry's record carries them (Big5): the
    // target, the amount, the contract's terms; a contract that is refused
    // by its texts as typed.
    struct Terms {
        std::string target, amount, contract;
    };
    Terms TermsOf(const InquiryEntry &e) const;
    // What the dealer's typing is compared with: the entry the window
    // opened with, then each inquiry that went out.
    void SetOpeningEntry(const InquiryEntry &e) { sentTerms_ = TermsOf(e); }
    const Terms &sentTerms() const { return sentTerms_; }

  private:
    bool SendNewInquiry(const InquiryEntry &e);
    bool SendDeleteInquiry();
    void ProcessInquiryReply(const std::string &rec);
    void ProcessNewInquiryReply(const std::string &rec);
    void ProcessDeleteInquiryReply(const std::string &rec);
    void inquiryTick();
    void deleteTick();
    void EnableInquiryInputs(bool on);
    void setInfo(const std::string &text);
    // "新增詢價失敗！", the sent terms back to those before it.
    void newInquiryFailed();
    void changed();
    bool loggedIn() const;
    void clearInquiryRow();
    bool inquiryShown() const;

    const InquiryProfile &p_;
    DeskFrame &frame_;
    Hooks hooks_;
    InquiryAnswers answers_;
    TickWait tmrInquiry_, tmrDel_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    RequestState state_ = RequestState::Idle;
    bool live_ = false;
    bool accepted_ = false;
    bool reinquire_ = false;
    int waitTicks_ = 0;
    std::string inquiryNo_;
    std::string info_;
    // Target name, the desk's cells; "" while no inquiry is shown.
    std::vector<std::string> cells_;
    std::string amount_, dueDate_;
    std::vector<std::string> stored_;
    // The entry of the inquiry last sent: its option terms for the dialog.
    InquiryEntry sent_;
    Terms sentTerms_;
    // The sent terms before the new inquiry in flight: they are again when
    // it fails.
    Terms termsBeforeSend_;
    bool inputs_ = true;
    FrameCommands commands_{frame_};
};

} // namespace korz
