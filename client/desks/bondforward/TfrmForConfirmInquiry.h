#pragma once
// The bond forward inquiry-trade confirmation dialog: the desk's dialog with
// the bond forward codes (3116, 3117, 3220, 3109), its caption and its rows
// (the contract date, the bond, the face amount), tag 308.
#include "desks/common/TDeskInquiryConfirmForm.h"

namespace korz
{

class TfrmForConfirmInquiry : public TDeskInquiryConfirmForm
{
    Q_OBJECT
  public:
    explicit TfrmForConfirmInquiry(QWidget *parent = nullptr);
};

} // namespace korz
