#pragma once
// The bond forward deal query window: the day's bond forward deals of a
// trader or of all traders of the firm, with the totals and the trader's
// limit.
#include "desks/common/TDeskDealQueryForm.h"

namespace korz
{

class TfrmForTransactionQuery : public TDeskDealQueryForm
{
    Q_OBJECT
  public:
    explicit TfrmForTransactionQuery(QWidget *parent = nullptr);
};

} // namespace korz
