#pragma once
// The bond forward trade confirmation dialog: the desks' confirmation dialog
// in the twins' form (one unit, the tenor above the bond, "關 閉") with the
// bond forward codes (3201, 3202, 3220, 3221).
#include "desks/common/TDeskTradeConfirmForm.h"

namespace korz
{

class TForConTrdFrm : public TDeskTradeConfirmForm
{
    Q_OBJECT
  public:
    explicit TForConTrdFrm(QWidget *parent = nullptr);
};

} // namespace korz
