#pragma once
// The inquiry answer window without its widgets: the inquiries sent to the
// dealer (one grid row each) and the quotes he gave on them, the quote
// states and the slot markers, the grid's cells, the typing filter of the
// rate and amount cells, the actions (quote, withdraw, no quote, hide), the
// refusal mode kept in the product object, the records out and in, and the
// five 1-second timers. Shared by the desks through InquiryAnswerProfile;
// the view (e.g. desks/fra/TfrmFraInquiryC) shows the cells and places the
// row buttons.
#include "desks/common/engine/InquiryAnswerProfile.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "platform/VirtualKeys.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;
class TTradeObj;

// One received inquiry (TInquiryItem); texts are Big5.
struct AnswerInquiry {
    std::string Time; // "hh:mm:ss"
    std::string BrokerName;
    std::string BrokerID;
    std::string Serial;
    std::string Trader;
    std::string Form; // the product column's text (contract form, tenor)
    std::string Amount;
    std::string BuySlot = "QXXXX";
    std::string SellSlot = "QXXXX";
    std::string Ticket;
    std::string IndexCode;
    int Row = 0;
    bool buttonsEnabled = true; // false after a no quote

    std::string &slot(int side) { return side == 0 ? BuySlot : SellSlot; }
    const std::string &slot(int side) const { return side == 0 ? BuySlot : SellSlot; }
};

// One quote the dealer sent (TQuoteItem).
struct AnswerQuote {
    std::string InquiryTicket;
    std::string SeqNo;
    std::string QuoteTicket;
    int Side = 0;   // 0 buy, 1 sell
    int State = 0;  // quote state, see StateText
    int Action = 0; // 0 new sent, 1 change sent, 2 withdrawal sent, 3 answered
    std::string Rate;
    std::string Amount;
    int Row = 0;
    int Counter = 0;
};

class InquiryAnswerEngine
{
  public:
    static constexpr int kColumns = 16;
    enum Col {
        cTime = 0,
        cTicket,
        cBroker,
        cTrader,
        cIndex,
        cForm,
        cBuyState,
        cBuyAmount,
        cBuyRate,
        cSellRate,
        cSellAmount,
        cSellState,
        cCounter,
        cQuoteButton,
        cWithdrawButton,
        cNoQuoteButton
    };
    enum TimerId { tAddNewQuote = 0, tMdyQuote, tDelQuote, tOverTime, tInizITicket, kTimers };
    using Row = std::array<std::string, kColumns>;

    struct Hooks {
        std::function<void()> changed;        // cells, buttons or bars changed
        std::function<void()> closeForm;      // the window closes (its close rule applies)
        std::function<void()> focusGrid;      // the grid takes the focus
        std::function<void()> fitWidth;       // the window's width follows the grid
        std::function<bool()> loggedIn;       // LoggedIn
        std::function<std::string()> caption; // the window caption (Big5)
    };

    InquiryAnswerEngine(const InquiryAnswerProfile &profile, DeskFrame &frame, Hooks hooks);
    ~InquiryAnswerEngine();
    InquiryAnswerEngine(const InquiryAnswerEngine &) = delete;
    InquiryAnswerEngine &operator=(const InquiryAnswerEngine &) = delete;

    const InquiryAnswerProfile &profile() const { return profile_; }

    // Creation's steps after the registration: the refusal combo and mode,
    // inputs off, the list wait, the list request.
    void Start();

    // ---- state
    const std::vector<AnswerInquiry> &inquiries() const { return inquiries_; }
    const std::vector<AnswerQuote> &quotes() const { return quotes_; }
    const std::vector<std::string> &rejectedTickets() const { return rejected_; }
    const std::string &lastRequest() const { return lastRequest_; }
    int answerSeconds() const { return answerSeconds_; }
    bool listReceived() const { return listReceived_; }
    bool inputsEnabled() const { return inputsEnabled_; }
    bool colouringOn() const { return colouring_; }
    const std::string &info() const { return info_; } // pnlInfo (Big5)

    // The grid: rows()[0] is the title row.
    const std::vector<Row> &rows() const { return grid_; }
    int rowCount() const { return int(grid_.size()); }
    const std::string &cell(int col, int row) const;
    // A cell's text as the editor leaves it.
    void setCell(int col, int row, const std::string &text);
    // The inquiry shown on a grid row; nullptr for none.
    const AnswerInquiry *inquiryAt(int row) const;
    int currentRow() const { return currentRow_; }
    int currentCol() const { return currentCol_; }
    // grdInquirySelectCell: only the rate and amount cells are selectable.
    bool SelectCell(int col, int row);
    static bool selectable(int col) { return col >= cBuyAmount && col <= cSellAmount; }
    // The sell amount is selectable but stays the inquiry's.
    static bool editable(int col) { return col >= cBuyAmount && col <= cSellRate; }

    // ---- texts
    static std::string StateText(int state); // Big5
    std::string shownSideState(const AnswerInquiry &inq, int side) const;
    std::string actionSideState(const AnswerInquiry &inq, int side) const;

    // Cell colours (grdInquiryGetCellColor): the font colour (0x00RRGGBB, or
    // kDesktop for clBackground; -1 unchanged) and the styles added.
    static constexpr int kDesktop = -2;
    struct CellStyle {
        int colour = -1;
        bool bold = false;
        bool italic = false;
    };
    CellStyle cellStyle(int col, int row) const;

    // ---- typing (grdInquiryKeyPress): the key that passes, 0 when dropped.
    // text is the cell's text as the editor holds it.
    char KeyPress(int col, int row, const std::string &text, char key);

    // ---- actions; ticket and serial are the row button's hint
    static std::string ButtonHint(const AnswerInquiry &inq);
    void cmdSendClick(const std::string &hint);
    void cmdCancelClick(const std::string &hint);
    void cmdNoQuoteClick(const std::string &hint);
    void cmdDeleteClick();
    // Alt+S, Alt+C, Alt+N, Alt+R and Alt+I on the current row; false when it
    // holds no inquiry or the key is none of them (AltKeyActs tells beforehand).
    bool AltKeyActs(VirtualKey key) const;
    bool AltKey(VirtualKey key);
    bool CheckQuote(int side, int row);

    // ---- refusal mode
    const std::vector<std::string> &refusalItems() const { return refusalItems_; }
    int refusalIndex() const { return refusalIndex_; }
    bool refusalMode() const { return refusalMode_; }
    bool refusalComboEnabled() const { return refusalMode_; }
    const std::string &refusalText() const { return panel2_; }          // Panel2 (Big5)
    const std::string &rejectCaption() const { return rejectCaption_; } // UTF-8
    void cmdRejectClick();
    void cboNoAskGrpChange(int index);

    // ---- records from the main window
    void ProcessTcpData(const std::string &rec);

    // ---- timers
    bool timerRunning(TimerId t) const { return timers_[t]->Enabled(); }
    void tick(TimerId t);
    void stopTimer(TimerId t) { timers_[size_t(t)]->setEnabled(false); }

    // The full repaint of a scroll or resize (grdInquiryTopLeftChanged,
    // FormResize): column 12 then shows each row's sell side count.
    void RepaintAll() { repaintAll(); }

    // FormClose: true when a close request only minimises the window.
    bool CloseMinimises() const;
    // The client width of the grid's columns (without frame and scroll bar).
    int gridWidth(int lineWidth) const;

  private:
    TTradeObj *product() const;
    AnswerInquiry *findInquiry(const std::string &ticket, const std::string &serial);
    AnswerInquiry *inquiryOfRow(int row);
    AnswerQuote *findQuote(const std::string &quoteTicket, const std::string &inquiryTicket);
    AnswerQuote *findQuote(const std::string &quoteTicket);
    AnswerQuote *sideQuote(const AnswerInquiry &inq, int side);
    const AnswerQuote *sideQuote(const AnswerInquiry &inq, int side) const;
    AnswerInquiry *inquiryOfQuote(const AnswerQuote &q);
    bool parseHint(const std::string &hint, AnswerInquiry *&inq);

    void resetGrid();
    void renumber();
    void newRow(AnswerInquiry &inq);
    void paintRow(const AnswerInquiry &inq);
    void paintSide(const AnswerInquiry &inq, int side);
    void paintBoth(const AnswerInquiry &inq);
    void repaintAll();
    void removeQuotesOf(const AnswerInquiry &inq);
    void removeInquiry(size_t index);
    void changed();
    // A message box; false when the engine was freed while it was open (a
    // logout closes the window under a modal box).
    bool box(MsgKind kind, const QString &text, unsigned buttons = mbOK, int *answer = nullptr);
    void setInfo(const std::string &big5Text);
    void enableUserInputs(bool on);
    void startTimer(TimerId t);

    // False (and a level-1 log line) when the record did not leave.
    bool send(const std::string &rec, const char *funCode);
    // A quote whose record did not leave fails at once (failState).
    void notSent(AnswerQuote &quote, int failState);
    std::string header(const char *lastThree) const;
    bool keepRate(AnswerInquiry &inq, int side);
    bool sendSide(AnswerInquiry &inq, int side, const std::string &state);
    bool SendNewQuote(int side, AnswerInquiry &inq);
    bool SendModifyQuote(int side, AnswerInquiry &inq);
    void SendWithdrawQuote(int side, AnswerInquiry &inq);
    bool SendNoQuote(const AnswerInquiry &inq);
    void SendRejectInquiry(const std::string &rec);
    bool buildNewQuote(const AnswerQuote &q, const AnswerInquiry &inq, const std::string &rate,
                       std::string &rec) const;
    void resendNewQuote(const std::string &quoteTicket);
    void resendChange(const std::string &quoteTicket);

    void AddInquiry(const std::string &rec);
    void ProcessInquiryList(const std::string &rec);
    void ProcessNewQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessModifyQuoteAck(const std::string &rec, const std::string &ticket);
    void ProcessWithdrawAck(const std::string &rec);
    void ProcessInquiryDeletion(const std::string &rec);
    void ProcessCountEnd(const std::string &rec);
    void ProcessDeal(const std::string &rec);
    void bad(const std::string &what, const std::string &rec, int level);

    void replyWaitTick(int action, int failState);

    const InquiryAnswerProfile &profile_;
    DeskFrame &frame_;
    Hooks hooks_;
    std::vector<AnswerInquiry> inquiries_;
    std::vector<AnswerQuote> quotes_;
    std::vector<std::string> rejected_;
    std::string lastRequest_;
    int answerSeconds_ = 0;
    bool listReceived_ = false;
    bool refusalMode_ = false;
    bool colouring_ = true;
    bool inputsEnabled_ = true;
    int listWaitCount_ = 0;
    std::vector<Row> grid_;
    int currentRow_ = 1;
    int currentCol_ = cBuyAmount;
    std::string info_;
    std::vector<std::string> refusalItems_;
    int refusalIndex_ = -1;
    std::string panel2_;
    std::string rejectCaption_;
    std::array<std::unique_ptr<Timer>, kTimers> timers_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace korz
