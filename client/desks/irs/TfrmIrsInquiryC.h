#pragma once
// The IRS inquiry answer window: the desks' answer window with the IRS
// profile (21xx and 2220, tag 204, IrsObj, the tenor "02年06月").
#include "desks/common/TDeskInquiryAnswerForm.h"

namespace korz
{

class TfrmIrsInquiryC : public TDeskInquiryAnswerForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsInquiryC(QWidget *parent = nullptr);
};

} // namespace korz
