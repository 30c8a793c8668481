#pragma once
// The FRA trade window: the best quotes of every contract of a rate index, or
// six price levels of one contract, and a double click that trades on a
// quote through the confirmation dialog (TFraConTrdFrm). The desks' trade
// board with the FRA profile.
#include "desks/common/TDeskTradeForm.h"

namespace korz
{

class TfrmFraTrade : public TDeskTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmFraTrade(QWidget *parent = nullptr);

  protected:
    TDeskTradeConfirmForm *newDialog() override;
};

} // namespace korz
