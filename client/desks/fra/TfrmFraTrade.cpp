#include "desks/fra/TfrmFraTrade.h"

#include "desks/fra/TFraConTrdFrm.h"
#include "desks/fra/engine/FraTradeProfile.h"

namespace korz
{

TfrmFraTrade::TfrmFraTrade(QWidget *parent) : TDeskTradeForm(FraTradeProfile::instance(), parent)
{
    setObjectName(QStringLiteral("frmFraTrade"));
}

TDeskTradeConfirmForm *TfrmFraTrade::newDialog()
{
    return new TFraConTrdFrm();
}

} // namespace korz
