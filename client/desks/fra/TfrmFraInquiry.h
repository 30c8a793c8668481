#pragma once
// The FRA inquiry window: the desk's inquiry window with the contract form
// (start month, "X", the end month the window fills in) and the FRA
// confirmation dialog (TfrmFraConfirmInquiry).
#include "desks/common/TDeskInquiryForm.h"

class QLabel;

namespace korz
{

class TfrmFraInquiry : public TDeskInquiryForm
{
    Q_OBJECT
  public:
    explicit TfrmFraInquiry(QWidget *parent = nullptr);

    // Key release in the start month: the end month three months later.
    void edtM1KeyUp();

    TEditNum *edtM1;
    TEditNum *edtM2;

  protected:
    void fillContract(InquiryEntry &e) const override;
    void enableContract(bool on) override;
    TDeskInquiryConfirmForm *createConfirm() override;
};

} // namespace korz
