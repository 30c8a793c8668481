#pragma once
// The IRS trade window: the best quotes of every tenor of a rate index in
// both quote sets, or six price levels of one tenor, and a double click that
// trades on a quote through the confirmation dialog (TIrsConTrdFrm). The
// desks' trade board with the IRS profile; wdgReference and wdgFirm, on the
// caption bar, hide the 3億 and the 5億 set.
#include "desks/common/TDeskTradeForm.h"

namespace korz
{

class TfrmIrsTrade : public TDeskTradeForm
{
    Q_OBJECT
  public:
    explicit TfrmIrsTrade(QWidget *parent = nullptr);

    TWidget *wdgReference;
    TWidget *wdgFirm;

  protected:
    TDeskTradeConfirmForm *newDialog() override;
};

} // namespace korz
