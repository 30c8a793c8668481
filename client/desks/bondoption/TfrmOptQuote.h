#pragma once
// The bond option quote window: one per dealer, his call and put
// volatilities per series (bond, strike, term) and counterparty. The desk's
// quote view with the bond option profile.
#include "desks/common/TDeskQuoteForm.h"

namespace korz
{

class TfrmOptQuote : public TDeskQuoteForm
{
    Q_OBJECT
  public:
    explicit TfrmOptQuote(QWidget *parent = nullptr);
};

} // namespace korz
