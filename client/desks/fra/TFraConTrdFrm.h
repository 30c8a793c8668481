#pragma once
// The FRA trade confirmation dialog: the desk's confirmation dialog with the
// FRA codes (1201, 1202, 1220, 1221).
#include "desks/common/TDeskTradeConfirmForm.h"

namespace korz
{

class TFraConTrdFrm : public TDeskTradeConfirmForm
{
    Q_OBJECT
  public:
    explicit TFraConTrdFrm(QWidget *parent = nullptr);
};

} // namespace korz
