#pragma once
// The inquiry answer window without its widgets: the inquiries sent to the
// dealer (one grid row each) and the quotes he gave on them, the refusal
// mode kept in the product object, and the parts the window is made of, as
// the quote window's are: the grid (InquiryAnswerGridModel), the dealer's
// typing and actions (InquiryAnswerEntry), the records it sends with their
// timers (InquiryAnswerRequests) and the records it receives
// (InquiryAnswerReplies). Shared by the desks through InquiryAnswerProfile;
// the view (TDeskInquiryAnswerForm) shows the cells and places the
// row buttons. The engine answers the records the window receives itself.
#include "desks/common/engine/InquiryAnswerEntry.h"
#include "desks/common/engine/InquiryAnswerGridModel.h"
#include "desks/common/engine/InquiryAnswerProfile.h"
#include "desks/common/engine/InquiryAnswerReplies.h"
#include "desks/common/engine/InquiryAnswerRequests.h"
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class DeskFrame;
class TTradeObj;

class InquiryAnswerEngine : public AnswerCol, public AnswerTimers
{
  public:
    using Row = AnswerRow;
    using CellStyle = AnswerCellStyle;
    static constexpr int kDesktop = AnswerCellStyle::kDesktop;

    struct Hooks {
        std::function<void()> changed;        // cells, buttons or bars changed
        std::function<void()> closeForm;      // the window closes (its close rule applies)
        std::function<void()> focusGrid;      // the grid takes the focus
        std::function<void()> fitWidth;       // the window's width follows the grid
        std::function<bool()> loggedIn;       // LoggedIn
        std::function<std::string()> caption; // the window caption (Big5)
    };

    // Sets the window's record commands (cmTCPData, cmDialogReply) on the
    // frame; they leave it with the engine.
    InquiryAnswerEngine(const InquiryAnswerProfile &profile, DeskFrame &frame, Hooks hooks);
    ~InquiryAnswerEngine();
    InquiryAnswerEngine(const InquiryAnswerEngine &) = delete;
    InquiryAnswerEngine &operator=(const InquiryAnswerEngine &) = delete;

    const InquiryAnswerProfile &profile() const { return profile_; }
    // Where the desk's grid holds each part.
    const AnswerGrid &grid() const { return grid_; }
    DeskFrame &frame() { return frame_; }
    InquiryAnswerGridModel &model() { return model_; }
    const InquiryAnswerGridModel &model() const { return model_; }
    InquiryAnswerEntry &entry() { return entry_; }
    InquiryAnswerRequests &requests() { return requests_; }
    InquiryAnswerReplies &replies() { return replies_; }

    // Creation's steps after the registration: the refusal combo and mode,
    // inputs off, the list wait, the list request.
    void Start();

    // ---- state
    const std::vector<AnswerInquiry> &inquiries() const { return inquiries_; }
    const std::vector<AnswerQuote> &quotes() const { return quotes_; }
    const std::vector<std::string> &rejectedTickets() const { return replies_.rejectedTickets(); }
    const std::string &lastRequest() const { return requests_.lastRequest(); }
    int answerSeconds() const { return replies_.answerSeconds(); }
    bool listReceived() const { return requests_.listReceived(); }
    bool inputsEnabled() const { return inputsEnabled_; }
    bool colouringOn() const { return model_.colouringOn(); }
    const std::string &info() const { return info_; } // pnlInfo (Big5)

    // ---- the grid (InquiryAnswerGridModel)
    const std::vector<Row> &rows() const { return model_.rows(); }
    int rowCount() const { return model_.rowCount(); }
    const std::string &cell(int col, int row) const { return model_.cell(col, row); }
    void setCell(int col, int row, const std::string &text) { model_.setCell(col, row, text); }
    // The dealer's typing into a cell (the editor's text as it changes): a
    // rate typed is kept over every repaint until its side goes out.
    void typeCell(int col, int row, const std::string &text);
    // The inquiry shown on a grid row; nullptr for none.
    const AnswerInquiry *inquiryAt(int row) const;
    int currentRow() const { return model_.currentRow(); }
    int currentCol() const { return model_.currentCol(); }
    bool SelectCell(int col, int row) { return model_.SelectCell(col, row); }
    static std::string StateText(int state) { return InquiryAnswerGridModel::StateText(state); }
    std::string shownSideState(const AnswerInquiry &inq, int side) const
    {
        return model_.shownSideState(inq, side);
    }
    std::string actionSideState(const AnswerInquiry &inq, int side) const
    {
        return model_.actionSideState(inq, side);
    }
    CellStyle cellStyle(int col, int row) const { return model_.cellStyle(col, row); }
    // The full repaint of a scroll or resize (grdInquiryTopLeftChanged,
    // FormResize): column 12 then shows each row's sell side count.
    void RepaintAll() { model_.repaintAll(); }
    // The client width of the grid's columns (without frame and scroll bar).
    int gridWidth(int lineWidth) const { return model_.gridWidth(lineWidth); }

    // ---- typing and actions (InquiryAnswerEntry); ticket and serial are the
    // row button's hint
    char KeyPress(int col, int row, const std::string &text, size_t caret, char key)
    {
        return entry_.KeyPress(col, row, text, caret, key);
    }
    static std::string ButtonHint(const AnswerInquiry &inq)
    {
        return InquiryAnswerEntry::ButtonHint(inq);
    }
    void cmdSendClick(const std::string &hint) { entry_.cmdSendClick(hint); }
    void cmdCancelClick(const std::string &hint) { entry_.cmdCancelClick(hint); }
    void cmdNoQuoteClick(const std::string &hint) { entry_.cmdNoQuoteClick(hint); }
    void cmdDeleteClick() { entry_.cmdDeleteClick(); }
    bool AltKeyActs(VirtualKey key) const { return entry_.AltKeyActs(key); }
    bool AltKey(VirtualKey key) { return entry_.AltKey(key); }
    bool CheckQuote(int side, int row) { return entry_.CheckQuote(side, row); }

    // ---- refusal mode
    const std::vector<std::string> &refusalItems() const { return refusalItems_; }
    int refusalIndex() const { return refusalIndex_; }
    bool refusalMode() const { return refusalMode_; }
    bool refusalComboEnabled() const { return refusalMode_; }
    const std::string &refusalText() const { return panel2_; }          // Panel2 (Big5)
    const std::string &rejectCaption() const { return rejectCaption_; } // UTF-8
    void cmdRejectClick();
    void cboNoAskGrpChange(int index);

    // ---- records from the main window (InquiryAnswerReplies)
    void ProcessTcpData(const std::string &rec) { replies_.ProcessTcpData(rec); }

    // ---- timers
    bool timerRunning(TimerId t) const { return requests_.timerRunning(t); }
    void tick(TimerId t) { requests_.tick(t); }
    void stopTimer(TimerId t) { requests_.stopTimer(t); }

    // FormClose: true when a close request only minimises the window.
    bool CloseMinimises() const;
    // The rates (and amounts, where they are quoted) typed on the rows and
    // not sent, each with its inquiry's product and side ("3x6 買進=1.66",
    // Big5); none when every typed value is the one its side's quote holds.
    struct Unsent {
        std::string text;
        bool amount; // else a rate
    };
    std::vector<Unsent> UnsentAnswers() const;

    // ---- for the parts: the inquiries and quotes, their lookups, and the
    // window's outputs
    std::vector<AnswerInquiry> &inquiryList() { return inquiries_; }
    std::vector<AnswerQuote> &quoteList() { return quotes_; }
    TTradeObj *product() const;
    AnswerInquiry *findInquiry(const std::string &ticket, const std::string &serial);
    AnswerInquiry *inquiryOfRow(int row);
    AnswerQuote *findQuote(const std::string &quoteTicket, const std::string &inquiryTicket);
    AnswerQuote *findQuote(const std::string &quoteTicket);
    AnswerQuote *sideQuote(const AnswerInquiry &inq, int side);
    const AnswerQuote *sideQuote(const AnswerInquiry &inq, int side) const;
    AnswerInquiry *inquiryOfQuote(const AnswerQuote &q);
    // The quotes of an inquiry forgotten, and the inquiry with its row.
    void removeQuotesOf(const AnswerInquiry &inq);
    void removeInquiry(size_t index);
    const Hooks &hooks() const { return hooks_; }
    void changed();
    // A message box; false when the engine was freed while it was open (a
    // logout closes the window under a modal box).
    bool box(MsgKind kind, const QString &text, unsigned buttons = mbOK, int *answer = nullptr);
    void setInfo(const std::string &big5Text) { info_ = big5Text; }
    // Expires when the engine is freed (a box's caller checks it after).
    std::weak_ptr<int> life() const { return life_; }
    void enableUserInputs(bool on) { inputsEnabled_ = on; }

  private:
    const InquiryAnswerProfile &profile_;
    const AnswerGrid grid_;
    DeskFrame &frame_;
    Hooks hooks_;
    std::vector<AnswerInquiry> inquiries_;
    std::vector<AnswerQuote> quotes_;
    bool refusalMode_ = false;
    bool inputsEnabled_ = true;
    std::string info_;
    std::vector<std::string> refusalItems_;
    int refusalIndex_ = -1;
    std::string panel2_;
    std::string rejectCaption_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    InquiryAnswerGridModel model_;
    InquiryAnswerEntry entry_;
    InquiryAnswerRequests requests_;
    InquiryAnswerReplies replies_;
    FrameCommands commands_;
};

} // namespace korz
