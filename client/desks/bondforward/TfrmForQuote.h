#pragma once
// The bond forward quote window: one per dealer, his quotes per bond and
// counterparty on the tenors of one to four weeks. The desk's quote view with
// the bond forward profile.
#include "desks/common/TDeskQuoteForm.h"

namespace korz
{

class TfrmForQuote : public TDeskQuoteForm
{
    Q_OBJECT
  public:
    explicit TfrmForQuote(QWidget *parent = nullptr);
};

} // namespace korz
