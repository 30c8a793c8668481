#pragma once
// The bond option deal query window: the day's bond option deals of a
// trader or of all traders of the firm, with the totals and the trader's
// limit and the sum of their Delta.
#include "desks/common/TDeskDealQueryForm.h"

namespace korz
{

class TfrmOptTransactionQuery : public TDeskDealQueryForm
{
    Q_OBJECT
  public:
    explicit TfrmOptTransactionQuery(QWidget *parent = nullptr);
};

} // namespace korz
