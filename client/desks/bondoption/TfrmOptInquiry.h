#pragma once
// The bond option inquiry window: the desk's inquiry window with the bond
// (cboBondID, the option bonds), the strike (edtBondRate, typed under the
// strike rule), call or put before the amount, the contract date and the
// quote method asked for after it, on the desk's green header, and the bond
// option confirmation dialog (TfrmOptConfirmInquiry). A changed bond list
// (0585) refills the bond box and keeps its text.
#include "desks/common/TDeskInquiryForm.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace korz
{

class DatePicker;

class TfrmOptInquiry : public TDeskInquiryForm
{
    Q_OBJECT
  public:
    explicit TfrmOptInquiry(QWidget *parent = nullptr);

    // Null until made: the inquiry form's filter sees events before then.
    QWidget *pnlHead = nullptr;
    QComboBox *cboBondID = nullptr;
    QLineEdit *edtBondRate = nullptr;
    QGroupBox *rgCallPut = nullptr;
    DatePicker *edtDate = nullptr;
    QGroupBox *rgQuoteType = nullptr;
    // The radio groups' buttons: Call 0, Put 1; 波動度 0, 權利金 1.
    QButtonGroup *callPut = nullptr;
    QButtonGroup *quoteType = nullptr;

    // Fills cboBondID's items from the option bonds, keeping its text.
    void FillBondList();

  protected:
    void fillContract(InquiryEntry &e) const override;
    void enableContract(bool on) override;
    TDeskInquiryConfirmForm *createConfirm() override;
    QSize initialSize() const override;
    bool deskRecord(const std::string &rec) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

} // namespace korz
