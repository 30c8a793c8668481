/*
 * Builds the bond option market board on the desk market base; the call and put members are the
 * base's first and second detail buttons and group widgets.
 */
#include "desks/bondoption/TfrmOptMarket.h"

#include "desks/bondoption/engine/OptMarketProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmOptMarket::TfrmOptMarket(QWidget *parent)
    : TDeskMarketForm(OptMarketProfile(), deskWindowTag("TfrmOptMarket"), parent),
      btnCall(detailButtons.at(0)), btnPut(detailButtons.at(1)), wdgC(groupWidgets.at(0)),
      wdgP(groupWidgets.at(1))
{
    setObjectName(QStringLiteral("frmOptMarket"));
}

} // namespace korz
