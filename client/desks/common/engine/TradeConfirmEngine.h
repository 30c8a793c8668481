#pragma once
// The trade confirmation dialog of every desk without its widgets: the quote
// handed over by the trade window, the password check, the quantity, the
// trade request sent at most three times (the first time "N", then "Y" with
// the time, sequence number and ticket of the first), the acknowledgement
// wait, the deal wait, the acknowledgement and the deal notice, the offer to
// delete a quote that is gone, the deal box and notice, the report to the
// owner and the close rule. A desk gives its codes and texts as a profile;
// the view (desks/common/TDeskTradeConfirmForm) shows the state.
#include "desks/common/engine/DeskDigit.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/common/frame/engine/ReplyWait.h"
#include "desks/common/frame/engine/Required.h"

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
    // The codes, record fields and product object are those of the desk's
    // digit: the trade x201, its acknowledgement x202, the deal x220 and the
    // quote deletion x221.
    explicit TradeConfirmProfile(int digit);

    const DeskDigit desk;
    // The dialog's registry tag (no menu item opens it). Its activation and
    // close notices carry 103 at every desk.
    Required<int> tag{"tag"};

    const std::string tradeCode, ackCode, dealCode, deleteCode;
    // The trade request, the quantity in its last bytes.
    const int recordLength;
    // The log lines of the deletion offers (UTF-8).
    Required<const char *> ackDeleteYes{"ackDeleteYes"};
    Required<const char *> ackDeleteNo{"ackDeleteNo"};
    Required<const char *> dealDelete{"dealDelete"};
    // The counterparty's name in the deal and the failure: the product's
    // ("****" for a dealer without one), else the environment's.
    Required<bool> productNames{"productNames"};

    // The dialog's form: the quantity spin box and the cancel button (FRA),
    // or the twins' fixed quantity "001" with an amount label in its place and
    // a close button, with their rules.
    struct Form {
        // "001" is traded; the amount label replaces the spin box and the
        // trade window's quantity set-up (cmDialogReply) is not taken.
        Required<bool> fixedQuantity{"form.fixedQuantity"};
        // Closing asks while a trade awaits its result and a user is logged in.
        Required<bool> closeQuestion{"form.closeQuestion"};
        // The acknowledgement time-out enables the close button again.
        Required<bool> closeAfterTimeout{"form.closeAfterTimeout"};
        // A deal closes the dialog also while no user is logged in.
        Required<bool> dealClosesLoggedOut{"form.dealClosesLoggedOut"};
        // The deal box: its rate line, the joiner of its lines and the one
        // before its last line.
        Required<bool> dealRateLine{"form.dealRateLine"};
        Required<const char *> dealJoin{"form.dealJoin"};
        Required<const char *> dealLastJoin{"form.dealLastJoin"};
        // The failed deal's box: its error text before the counterparty, the
        // quote and the trade ticket (each line ended by LF CR), or after them.
        Required<bool> failureTextFirst{"form.failureTextFirst"};
        // Log lines (UTF-8): the first sending (nullptr: none), each
        // resending; after an acknowledgement's other error, this text and
        // the error (nullptr: none).
        Required<const char *> firstSendLog{"form.firstSendLog"};
        Required<std::vector<const char *>> resendLogs{"form.resendLogs"};
        Required<const char *> ackOtherLog{"form.ackOtherLog"};
        // The view (UTF-8): the dialog's own caption (nullptr: the trade
        // window's), the row key's and the amount's captions, the buttons,
        // the client area.
        Required<const char *> caption{"form.caption"};
        Required<const char *> keyCaption{"form.keyCaption"};
        Required<const char *> amountCaption{"form.amountCaption"};
        Required<const char *> okText{"form.okText"};
        Required<const char *> cancelText{"form.cancelText"};
        Required<int> width{"form.width"}, height{"form.height"};
        // The rate row's caption; the kind row's ("選擇權形式:"), where the
        // rows hold it.
        const char *rateCaption = "成交利率:";
        const char *kindCaption = nullptr;
        // The rows from the top (the amount's only in the fixed quantity's
        // form); every row once, the kind row where the form has one.
        enum class Row { Key, Side, Party, Rate, Password, Amount, Kind };
        std::vector<Row> rows{Row::Key,  Row::Side,     Row::Party,
                              Row::Rate, Row::Password, Row::Amount};
    } form;

    const TradeConfirmFields fields;

    TTradeObj *product() const { return desk.product(); }
    // Every record field of the table, by function code.
    LayoutRows layoutRows() const;
    // std::logic_error naming the first value the desk did not give.
    void check() const;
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
    std::string kindText;    // the kind row's text ("買權Call"), where the form has one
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
