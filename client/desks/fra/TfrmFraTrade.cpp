/*
 * Builds the FRA trade window on the FraTradeProfile instance and its registered tag. Each trade
 * confirmation opens a new TFraConTrdFrm, which is built from the same profile's confirmation
 * part.
 */
#include "desks/fra/TfrmFraTrade.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/engine/FraTradeProfile.h"

namespace korz
{

TfrmFraTrade::TfrmFraTrade(QWidget *parent)
    : TDeskTradeForm(FraTradeProfile::instance(), deskWindowTag("TfrmFraTrade"), parent)
{
    setObjectName(QStringLiteral("frmFraTrade"));
}

TDeskTradeConfirmForm *TfrmFraTrade::newDialog()
{
    return new TFraConTrdFrm();
}

} // namespace korz
