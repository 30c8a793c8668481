/*
 * Builds the shared trade board with the IRS profile and binds wdgReference and wdgFirm to its
 * first two group buttons. newDialog gives each trade a new TIrsConTrdFrm.
 */
#include "desks/irs/TfrmIrsTrade.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TIrsConTrdFrm.h"
#include "desks/irs/engine/IrsTradeProfile.h"

namespace korz
{

TfrmIrsTrade::TfrmIrsTrade(QWidget *parent)
    : TDeskTradeForm(IrsTradeProfile::instance(), deskWindowTag("TfrmIrsTrade"), parent),
      wdgReference(groupButtons.at(0)), wdgFirm(groupButtons.at(1))
{
    setObjectName(QStringLiteral("frmIrsTrade"));
}

TDeskTradeConfirmForm *TfrmIrsTrade::newDialog()
{
    return new TIrsConTrdFrm();
}

} // namespace korz
