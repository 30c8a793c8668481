#pragma once
// The IRS trade confirmation dialog: the desks' confirmation dialog in the
// twins' form (one unit with the amount of its quote set, "關 閉") with the
// IRS codes (2201, 2202, 2220, 2221).
#include "desks/common/TDeskTradeConfirmForm.h"

namespace korz
{

class TIrsConTrdFrm : public TDeskTradeConfirmForm
{
    Q_OBJECT
  public:
    explicit TIrsConTrdFrm(QWidget *parent = nullptr);
};

} // namespace korz
