#pragma once
// The bond forward inquiry answer window: the desks' answer window with the
// bond forward profile (31xx and 3220, tag 304, ForObj, the bond and the
// contract's maturity).
#include "desks/common/TDeskInquiryAnswerForm.h"

namespace korz
{

class TfrmForInquiryC : public TDeskInquiryAnswerForm
{
    Q_OBJECT
  public:
    explicit TfrmForInquiryC(QWidget *parent = nullptr);
};

} // namespace korz
