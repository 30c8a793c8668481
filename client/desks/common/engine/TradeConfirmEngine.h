#pragma once
// The trade confirmation dialog of every desk without its widgets: the quote
// handed over by the trade window, the password check, the quantity, the
// trade request sent at most three times (the first time "N", then "Y" with
// the time, sequence number and ticket of the first), the acknowledgement
// wait, the deal wait, the acknowledgement and the deal notice, the offer to
// delete a quote that is gone, the deal box and notice, the report to the
// owner and the close rule. A desk gives its codes and texts as a profile;
// the view (desks/common/TDeskTradeConfirmForm) shows the state.
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;
class TTradeObj;

// Where the trade request and its replies hold their fields.
struct TradeConfirmFields {
    // The request the trade window prepares (the quantity last).
    RecordField tradeFlag, tradeSeq, tradeTicket, tradeQuote, tradeRate, tradeQuantity;
    // Its acknowledgement: the sequence number its window matches, and the
    // book ticket and quote that a refusal offers to delete.
    RecordField ackSeq, ackBook, ackQuote;
    // The quote deletion.
    RecordField delBook, delQuote;
    int deleteLength;
    // The deal.
    RecordField dealTrade, dealBook, dealQuote, dealParty, dealQuantity, dealRate, dealTime;
};

struct TradeConfirmProfile {
    // The dialog's frame: its registry tag and the code of its activation and
    // close notices (a desk's dialog may give a code other than its tag).
    int registryTag = 0;    // 103
    std::string noticeCode; // "103"

    std::string tradeCode;  // "1201"
    std::string ackCode;    // "1202"
    std::string dealCode;   // "1220"
    std::string deleteCode; // "1221"
    int recordLength = 49;  // the trade request, the quantity in its last 3 bytes
    // The log lines of the deletion offers (UTF-8).
    const char *ackDeleteYes = "";
    const char *ackDeleteNo = "";
    const char *dealDelete = "";
    std::function<TTradeObj *()> product;
    // The counterparty's name in the deal and the failure: the product's
    // ("****" for a dealer without one), else the environment's.
    bool productNames = false;

    // The dialog's form: the quantity spin box and the cancel button (FRA),
    // or the twins' fixed quantity "001" with an amount label in its place and
    // a close button, with their rules.
    struct Form {
        // "001" is traded; the amount label replaces the spin box and the
        // trade window's quantity set-up (cmDialogReply) is not taken.
        bool fixedQuantity = false;
        // Closing asks while a trade awaits its result and a user is logged in.
        bool closeQuestion = true;
        // The acknowledgement time-out enables the close button again.
        bool closeAfterTimeout = false;
        // A deal closes the dialog also while no user is logged in.
        bool dealClosesLoggedOut = false;
        // The deal box: its rate line, the joiner of its lines and the one
        // before its last line.
        bool dealRateLine = true;
        const char *dealJoin = "\n\r\n\r";
        const char *dealLastJoin = "\r\n\n\r";
        // Log lines (UTF-8): the first sending, each resending; after an
        // acknowledgement's other error, this text and the error (nullptr: none).
        const char *firstSendLog = "C->S(CTrad)送出交易單";
        std::vector<const char *> resendLogs = {"再送出交易單", "C->S(CTrad)被報價方送出交易--"};
        const char *ackOtherLog = nullptr;
        // The view (UTF-8): the dialog's own caption (nullptr: the trade
        // window's), the row key's and the amount's captions, the buttons,
        // the client area.
        const char *caption = nullptr;
        const char *keyCaption = "契約形式:";
        const char *amountCaption = "交易金額:";
        const char *okText = "確定交易[&D]";
        const char *cancelText = "取消交易[&C]";
        int width = 311, height = 200;
    } form;

    TradeConfirmFields fields{};

    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
};

// What the trade window hands over before it shows the dialog (Big5 texts).
struct TradeConfirmHandOver {
    std::string owner;       // the trade window's handle, decimal
    std::string side;        // "FB" / "FS", "RB" ...
    std::string sideLabel;   // "己方賣出" / "己方買進"
    std::string contract;    // the contract text shown
    std::string rate;        // the rate shown ("##0.000#")
    std::string dealerName;  // the quoting dealer
    std::string quoteTicket; // 5 bytes
    int maxQuantity = 0;
    std::string amount;      // the amount of the quote set ("3 億"), twins' form
    std::string tradeRecord; // the request as the window prepared it
};

class TradeConfirmEngine
{
  public:
    struct Hooks {
        std::function<void()> changed; // something shown changed
        std::function<void()> close;   // the dialog closes itself (Close())
        std::function<bool()> loggedIn;
    };
    static constexpr int kWaitTicks = 30;
    static constexpr int kMaxSends = 3;
    static constexpr int kMaxWrongPasswords = 3;

    TradeConfirmEngine(const TradeConfirmProfile &profile, DeskFrame &frame, Hooks hooks);
    ~TradeConfirmEngine();

    void HandOver(const TradeConfirmHandOver &h);
    // cmDialogReply from the owner: the quantity limit.
    void QuantitySetup();
    // "確定交易[&D]" (and Enter in the password box).
    void BtnOKClick(const std::string &password, int quantity, bool rememberPassword);
    // cmTCPData from the owner: 1202 or 1220.
    void ProcessTcpData(const std::string &rec);
    // cmFormClose: the dialog closes unless it is closing.
    void CloseRequest();
    // FormCloseQuery: asks while a trade awaits its result and a user is logged in.
    bool CloseQuery();
    // FormClose: timers stopped, the owner told, the closing flag set.
    void FormClose();

    // Timers, driven by the platform's timer or by tests.
    TickWait &timer1() { return timer1_; }
    TickWait &timer3() { return timer3_; }

    // State shown.
    const TradeConfirmHandOver &quote() const { return h_; }
    const std::array<std::string, 3> &status() const { return status_; }
    const std::string &rateText() const { return rate_; }
    bool okEnabled() const { return okEnabled_; }
    bool cancelEnabled() const { return cancelEnabled_; }
    bool quantityEnabled() const { return qtyEnabled_; }
    bool rememberEnabled() const { return rememberEnabled_; }
    int quantityMax() const { return qtyMax_; }
    bool awaiting() const { return awaiting_; }
    bool closing() const { return closing_; }
    int presses() const { return presses_; }
    int wrongPasswords() const { return wrong_; }
    const std::string &tradeTicket() const { return ticket_; }
    const std::string &sentRecord() const { return record_; }
    // Alive while the engine lives (handlers that showed a box look at it).
    std::weak_ptr<int> life() const { return life_; }

  private:
    void firstSend(int quantity);
    // Hands a record to the main window; false (and a log line) when it did not leave.
    bool sent(const std::string &rec);
    void resend();
    void ackTimeout();
    void dealTimeout();
    void ProcessConfirmAck(const std::string &rec);
    void ProcessDealResult(const std::string &rec);
    void ProcessDeal(const std::string &rec);
    void ProcessDealFailure(const std::string &rec);
    // Asks whether to delete the quote; sends 1221 with the two fields on Yes.
    bool offerDeletion(const std::string &errText, const std::string &a, const std::string &b);
    void closeSelf();
    std::string brokerName(const std::string &code) const;
    static std::string PadRight5(const std::string &s);
    static std::string PadRightTo(const std::string &s, size_t n);
    void changed();
    bool loggedIn() const;

    const TradeConfirmProfile &p_;
    DeskFrame &frame_;
    Hooks hooks_;
    TradeConfirmHandOver h_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    TickWait timer1_, timer3_;
    std::array<std::string, 3> status_;
    std::string rate_;
    std::string ticket_ = "T0000";
    std::string record_;
    int presses_ = 0;
    int wrong_ = 0;
    int qtyMax_ = 1;
    bool okEnabled_ = true;
    bool cancelEnabled_ = true;
    bool qtyEnabled_ = true;
    bool rememberEnabled_ = true;
    bool awaiting_ = false;
    bool closing_ = false;
    FrameCommands commands_{frame_};
};

} // namespace korz
