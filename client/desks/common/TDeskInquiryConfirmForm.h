#pragma once
// The inquiry-trade confirmation dialog of a desk on the screen: a
// stay-on-top window (not an MDI child) that shows the quote an inquiry
// window handed over, takes the password and shows the engine's state
// (engine/InquiryConfirmEngine). A desk's dialog gives it the desk's profile,
// which holds the dialog's registry tag, caption and size.
#include "desks/common/engine/InquiryConfirmEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korz
{

class DialogCaption;

class TDeskInquiryConfirmForm : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TDeskInquiryConfirmForm(const InquiryProfile &profile, QWidget *parent = nullptr);
    ~TDeskInquiryConfirmForm() override;

    InquiryConfirmEngine &engine() { return *engine_; }
    // What the inquiry window sets before it shows the dialog.
    void HandOver(const InquiryConfirmHandOver &h);

    void BtnOKClick();
    void BtnCancelClick();

    // The rows of the desk's profile (LblDueDate only where it has one).
    QLabel *LabBond_Id = nullptr;
    QLabel *LblDueDate = nullptr;
    QLabel *LabRate = nullptr;
    QLabel *LabBuySale = nullptr;
    QLabel *LabTrader = nullptr;
    QLabel *lblAmount = nullptr;
    // An option's terms.
    QLabel *lblCallPut = nullptr;
    QLabel *lblBondRate = nullptr;
    QLabel *lblCounter;
    QLineEdit *txtPassword;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QCheckBox *CBPassword;
    QLabel *StatusBar1[3];
    // The title bar the dialog shows in place of the window manager's.
    DialogCaption *CaptionBar = nullptr;

  protected:
    bool DeskFormCloseQuery() override;
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;

  private:
    void refresh();

    const InquiryProfile &p_;
    QLabel *rateCaption_ = nullptr;
    std::unique_ptr<InquiryConfirmEngine> engine_;
};

} // namespace korz
