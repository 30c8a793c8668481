#pragma once
// The IRS quote window: one per rate index, its quotes per tenor and
// counterparty in the quote sets 3億 and 5億. The desk's quote view with the
// IRS profile.
#include "desks/common/TDeskQuoteForm.h"

namespace korz
{

class TfrmIrsQuote : public TDeskQuoteForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsQuote(QWidget *parent = nullptr);
};

} // namespace korz
