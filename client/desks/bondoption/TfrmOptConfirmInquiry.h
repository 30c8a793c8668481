#pragma once
// The bond option inquiry-trade confirmation dialog: the desk's dialog with
// the bond option codes (4116, 4117, 4220, 4109), its caption, the option's
// terms (call or put, the strike, the contract date) and the quote method's
// label beside the rate, tag 308.
#include "desks/common/TDeskInquiryConfirmForm.h"

namespace korz
{

class TfrmOptConfirmInquiry : public TDeskInquiryConfirmForm
{
    Q_OBJECT
  public:
    explicit TfrmOptConfirmInquiry(QWidget *parent = nullptr);
};

} // namespace korz
