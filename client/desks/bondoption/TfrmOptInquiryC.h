#pragma once
// The bond option inquiry answer window: the desks' answer window with the
// bond option profile (41xx and 4220, tag 404, OptObj, the strike, call or
// put and the method, premiums or volatilities).
#include "desks/common/TDeskInquiryAnswerForm.h"

namespace korz
{

class TfrmOptInquiryC : public TDeskInquiryAnswerForm
{
    Q_OBJECT
  public:
    explicit TfrmOptInquiryC(QWidget *parent = nullptr);
};

} // namespace korz
