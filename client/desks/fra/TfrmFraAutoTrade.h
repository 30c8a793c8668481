#pragma once
// The FRA automatic trade window (hidden test menu): trades one unit on the
// first quote of the FRA book at a set pace and counts what comes back.
#include "desks/common/TDeskAutoTradeForm.h"

namespace korz
{

class TfrmFraAutoTrade : public TDeskAutoTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmFraAutoTrade(QWidget *parent = nullptr);
};

} // namespace korz
