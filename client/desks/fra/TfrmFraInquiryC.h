#pragma once
// The FRA inquiry answer window: the desks' answer window with the FRA
// profile (11xx and 1220, tag 104, FraObj, the contract form "AxB").
#include "desks/common/TDeskInquiryAnswerForm.h"

namespace korz
{

class TfrmFraInquiryC : public TDeskInquiryAnswerForm
{
    Q_OBJECT
  public:
    explicit TfrmFraInquiryC(QWidget *parent = nullptr);
};

} // namespace korz
