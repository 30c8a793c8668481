#pragma once
// The bond market display: the day's bond spot market per bond (latest,
// highest and lowest yield, the amount in 億元), kept current by the host's
// updates while the grid is shown, with favourites, hidden columns and the
// save as CSV opened in the spreadsheet program. It is the desks' market
// board with the bond market's profile.
#include "desks/common/TDeskMarketForm.h"

namespace korz
{

class TfrmBondMarket : public TDeskMarketForm
{
    Q_OBJECT
  public:
    explicit TfrmBondMarket(QWidget *parent = nullptr);
};

} // namespace korz
