#pragma once
// The IRS inquiry-trade confirmation dialog: the desk's dialog with the IRS
// codes (2116, 2117, 2220, 2109), its caption and the tenor label, tag 208.
#include "desks/common/TDeskInquiryConfirmForm.h"

namespace korz
{

class TfrmIrsConfirmInquiry : public TDeskInquiryConfirmForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsConfirmInquiry(QWidget *parent = nullptr);
};

} // namespace korz
