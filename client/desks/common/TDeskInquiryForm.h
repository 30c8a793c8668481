#pragma once
// The inquiry window of a desk on the screen: the target combo, the amount,
// the desk's own contract controls, the three buttons, the inquiry grid and
// the 12-column answer grid with its pop-up menu (where the desk has it), the
// status bar; it shows the engine (engine/InquiryEngine) and turns input into
// engine calls. A desk's window adds its contract controls, fills the entry
// from them and creates its confirmation dialog.
#include "components/controls/EditNum.h"
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace korz
{

class CurrencyEdit;
class RowFrameOverlay;
class TDeskInquiryConfirmForm;
class TMyFont;
class TNuGrid;

class TDeskInquiryForm : public TDeskForm, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    TDeskInquiryForm(const InquiryProfile &profile, int tag, QWidget *parent = nullptr);
    ~TDeskInquiryForm() override;

    InquiryEngine &engine() { return *engine_; }

    // Published handlers.
    void cmdInquiryClick();
    void cmdDeleteClick();
    void grdQuoteDblClick();
    void BtnRTPrnClick();
    // The hidden test menu of the answer grid's pop-up (its items ask first).
    void ShowTestMenu();

    QWidget *UP_Panel;
    QLabel *FutherContentLbl;
    QComboBox *cboBrokerName;
    CurrencyEdit *edtMoney;
    QToolButton *cmdInquiry;
    QToolButton *cmdDelete;
    QToolButton *cmdTrade;
    TNuGrid *grdInquire;
    TNuGrid *grdQuote;
    QLabel *pnlInfo;
    QPushButton *BtnRTPrn;
    QMenu *popMnuInquiry;
    QAction *mnuInquiry;
    QAction *mnuDelete;
    QAction *mnuTrade;
    QMenu *mnuTests;
    std::vector<QAction *> testItems;
    // The red frame over the inquiry grid's clicked row.
    RowFrameOverlay *rowFrame() const { return rowFrame_; }

    std::intptr_t handleMessage(const WindowMessage &m) override;

    // An inquiry typed (target, contract, amount) other than the one last
    // sent, or than the window opened with, and not sent: compared as the
    // record would carry them ("5" is the amount "5.0" sent).
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override
    {
        return {WorkKind::InquiryTarget, WorkKind::InquiryAmount, WorkKind::InquiryContract};
    }

  protected:
    // The desk's contract controls go here, between the amount and the buttons.
    QHBoxLayout *contractBox();
    // A second row of the header, under the first, for a desk whose controls
    // do not fit in one.
    QHBoxLayout *secondRow();
    // The window's size when it is first shown (900 x 280), and the width of
    // the inquiry grid's panel on the left.
    virtual QSize initialSize() const;
    int inquiryPanelWidth() const;
    // A whole-number box for them (a month, a year) on the header panel, typed
    // like a cash register; maxLength 0 keeps the box's own limit.
    TEditNum *newNumberBox(const char *name, int width, int maxLength = 0);
    // The entry's contract part from the desk's controls.
    virtual void fillContract(InquiryEntry &e) const = 0;
    virtual void enableContract(bool on) = 0;
    // A new confirmation dialog of the desk (not shown yet).
    virtual TDeskInquiryConfirmForm *createConfirm() = 0;
    // A record the shared window does not know (the option's changed bond
    // list); true when the desk took it.
    virtual bool deskRecord(const std::string &) { return false; }
    // The grid's data rows are drawn again.
    void refresh();

    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    bool DeskFormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;

  private:
    InquiryEntry entry() const;
    // Creates, fills and shows the confirmation dialog; its handle (0: none).
    WindowHandle openConfirm(const InquiryConfirmHandOver &h);
    void runTestItem(size_t item);
    // The test menu's deal notice with this error code, in the desk's layout.
    std::string dealSample(const std::string &code) const;
    // The header's labels in black or white, whichever reads on the panel's colour.
    void headerTextReadable();
    // The style of the inquiry's cell in a column (bold, the faint date italic).
    void styleInquiryCell(int col, TMyFont &font) const;

    const InquiryProfile &p_;
    std::unique_ptr<InquiryEngine> engine_;
    QHBoxLayout *contractBox_ = nullptr;
    QHBoxLayout *secondRow_ = nullptr;
    RowFrameOverlay *rowFrame_ = nullptr;
    bool refreshing_ = false;
    bool sized_ = false;
    QString brokerTyped_;           // typed into cboBrokerName's open list
    QObject *brokerList_ = nullptr; // that list
};

} // namespace korz
