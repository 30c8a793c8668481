#pragma once
// The FRA inquiry-trade confirmation dialog: the desk's dialog with the FRA
// codes (1116, 1117, 1220, 1109) and its caption, tag 108.
#include "desks/common/TDeskInquiryConfirmForm.h"

namespace korz
{

class TfrmFraConfirmInquiry : public TDeskInquiryConfirmForm
{
    Q_OBJECT
  public:
    explicit TfrmFraConfirmInquiry(QWidget *parent = nullptr);
};

} // namespace korz
