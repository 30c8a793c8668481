#pragma once
// The FRA market board: the traded prices of every rate index and contract
// form, the favourites, the detail of one contract with its deals of the
// day, and the save as CSV opened in the spreadsheet program.
#include "desks/common/TDeskMarketForm.h"

namespace korz
{

class TfrmFraMarket : public TDeskMarketForm
{
    Q_OBJECT
  public:
    explicit TfrmFraMarket(QWidget *parent = nullptr);
};

} // namespace korz
