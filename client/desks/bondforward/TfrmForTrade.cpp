/*
 * Builds the bond forward trade board from the desk trade form with the shared trade profile
 * instance. It binds the base form's four group buttons to WidgetW1 to WidgetW4 in index order and
 * supplies the bond forward confirmation dialog.
 */
#include "desks/bondforward/TfrmForTrade.h"

#include "desks/bondforward/TForConTrdFrm.h"
#include "desks/bondforward/engine/ForTradeProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmForTrade::TfrmForTrade(QWidget *parent)
    : TDeskTradeForm(ForTradeProfile::instance(), deskWindowTag("TfrmForTrade"), parent),
      WidgetW1(groupButtons.at(0)), WidgetW2(groupButtons.at(1)), WidgetW3(groupButtons.at(2)),
      WidgetW4(groupButtons.at(3))
{
    setObjectName(QStringLiteral("frmForTrade"));
}

TDeskTradeConfirmForm *TfrmForTrade::newDialog()
{
    // The base form calls this for each trade confirmation; each call makes a new dialog with no
    // parent.
    return new TForConTrdFrm();
}

} // namespace korz
