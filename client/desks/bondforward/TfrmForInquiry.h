#pragma once
// The bond forward inquiry window: the desk's inquiry window with the
// contract date (edtDate, today at first) and the bond (cboBondID, the
// desk's bonds; a typed code must be one of them) before the amount, on the
// desk's yellow header, and the bond forward confirmation dialog
// (TfrmForConfirmInquiry).
#include "desks/common/TDeskInquiryForm.h"

class QComboBox;

namespace korz
{

class DatePicker;

class TfrmForInquiry : public TDeskInquiryForm
{
    Q_OBJECT
  public:
    explicit TfrmForInquiry(QWidget *parent = nullptr);

    QWidget *pnlHead;
    DatePicker *edtDate;
    QComboBox *cboBondID;

  protected:
    void fillContract(InquiryEntry &e) const override;
    void enableContract(bool on) override;
    TDeskInquiryConfirmForm *createConfirm() override;
};

} // namespace korz
