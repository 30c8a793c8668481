#pragma once
// The bond forward automatic trade window (hidden test menu): trades one
// unit on the first quote of the bond forward book, of every bond and term,
// at a set pace and counts what comes back.
#include "desks/common/TDeskAutoTradeForm.h"

namespace korz
{

class TfrmForAutoTrade : public TDeskAutoTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmForAutoTrade(QWidget *parent = nullptr);
};

} // namespace korz
