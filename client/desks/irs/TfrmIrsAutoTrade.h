#pragma once
// The IRS automatic trade window (hidden test menu): trades one unit on the
// first quote of the IRS book, of every tenor and quote set, at a set pace
// and counts what comes back.
#include "desks/common/TDeskAutoTradeForm.h"

namespace korz
{

class TfrmIrsAutoTrade : public TDeskAutoTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsAutoTrade(QWidget *parent = nullptr);
};

} // namespace korz
