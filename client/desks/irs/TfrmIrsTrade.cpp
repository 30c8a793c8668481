#include "desks/irs/TfrmIrsTrade.h"

#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/engine/IrsTradeProfile.h"

namespace korz
{

TfrmIrsTrade::TfrmIrsTrade(QWidget *parent)
    : TDeskTradeForm(IrsTradeProfile::instance(), parent), wdgReference(groupButtons.at(0)),
      wdgFirm(groupButtons.at(1))
{
    setObjectName(QStringLiteral("frmIrsTrade"));
}

TDeskTradeConfirmForm *TfrmIrsTrade::newDialog()
{
    return new TIrsConTrdFrm();
}

} // namespace korz
