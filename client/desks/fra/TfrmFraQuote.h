#pragma once
// The FRA quote window: one per rate index, its quotes per contract form and
// counterparty. The desk's quote view with the FRA profile.
#include "desks/common/TDeskQuoteForm.h"

namespace korz
{

class TfrmFraQuote : public TDeskQuoteForm
{
    Q_OBJECT
  public:
    explicit TfrmFraQuote(QWidget *parent = nullptr);
};

} // namespace korz
