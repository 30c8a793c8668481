#pragma once
// The IRS inquiry window: the desk's inquiry window with the tenor (a year
// combo and a month combo, both open to typed text) and the IRS confirmation
// dialog (TfrmIrsConfirmInquiry).
#include "desks/common/TDeskInquiryForm.h"

class QComboBox;

namespace korz
{

class TfrmIrsInquiry : public TDeskInquiryForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsInquiry(QWidget *parent = nullptr);

    QComboBox *cboYear;
    QComboBox *cboMonth;

  protected:
    void fillContract(InquiryEntry &e) const override;
    void enableContract(bool on) override;
    TDeskInquiryConfirmForm *createConfirm() override;
};

} // namespace korz
