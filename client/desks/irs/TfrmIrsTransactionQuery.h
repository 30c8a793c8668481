#pragma once
// The IRS deal query window: the day's IRS deals of a trader, of a firm's
// traders or of the whole company, with totals and the trader's limits per
// tenor.
#include "desks/common/TDeskDealQueryForm.h"

namespace korz
{

class TfrmIrsTransactionQuery : public TDeskDealQueryForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsTransactionQuery(QWidget *parent = nullptr);
};

} // namespace korz
