#pragma once
// The bond option trade confirmation dialog: the desks' confirmation dialog
// in the twins' form (one unit, the term and the option's kind above the
// bond, the volatility, "關 閉") with the bond option codes (4201, 4202,
// 4220, 4221).
#include "desks/common/TDeskTradeConfirmForm.h"

namespace korz
{

class TOptConTrdFrm : public TDeskTradeConfirmForm
{
    Q_OBJECT
  public:
    explicit TOptConTrdFrm(QWidget *parent = nullptr);
};

} // namespace korz
