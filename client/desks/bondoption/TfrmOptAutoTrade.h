#pragma once
// The bond option automatic trade window (hidden test menu): trades one
// unit on the first quote of the bond option book, of every series, at a
// set pace and counts what comes back.
#include "desks/common/TDeskAutoTradeForm.h"

namespace korz
{

class TfrmOptAutoTrade : public TDeskAutoTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmOptAutoTrade(QWidget *parent = nullptr);
};

} // namespace korz
