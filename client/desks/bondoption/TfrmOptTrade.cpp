/*
 * Builds the bond option trade window on the desk trade base with the shared option trade profile.
 * WidgetCall and WidgetPut1 are the base's first two group buttons, and newDialog supplies a
 * TOptConTrdFrm.
 */
#include "desks/bondoption/TfrmOptTrade.h"

#include "desks/bondoption/TOptConTrdFrm.h"
#include "desks/bondoption/engine/OptTradeProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmOptTrade::TfrmOptTrade(QWidget *parent)
    : TDeskTradeForm(OptTradeProfile::instance(), deskWindowTag("TfrmOptTrade"), parent),
      WidgetCall(groupButtons.at(0)), WidgetPut1(groupButtons.at(1)), WidgetHeight(Widget1)
{
    setObjectName(QStringLiteral("frmOptTrade"));
}

TDeskTradeConfirmForm *TfrmOptTrade::newDialog()
{
    return new TOptConTrdFrm();
}

} // namespace korz
