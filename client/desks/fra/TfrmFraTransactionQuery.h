#pragma once
// The FRA deal query window: the day's FRA deals of a trader, of a firm's
// traders or of the whole company, with totals against the trader's limit.
#include "desks/common/TDeskDealQueryForm.h"

namespace korz
{

class TfrmFraTransactionQuery : public TDeskDealQueryForm
{
    Q_OBJECT
  public:
    explicit TfrmFraTransactionQuery(QWidget *parent = nullptr);
};

} // namespace korz
