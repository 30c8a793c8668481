/*
 * Builds the shared market board with the IRS profile. btn3, btn5, wdg1 and wdg5 take entries 0
 * and 1 of lists that the base constructor has already built.
 */
#include "desks/irs/TfrmIrsMarket.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/engine/IrsMarketProfile.h"

namespace korz
{

TfrmIrsMarket::TfrmIrsMarket(QWidget *parent)
    : TDeskMarketForm(IrsMarketProfile(), deskWindowTag("TfrmIrsMarket"), parent),
      btn3(detailButtons.at(0)), btn5(detailButtons.at(1)), wdg1(groupWidgets.at(0)),
      wdg5(groupWidgets.at(1))
{
    setObjectName(QStringLiteral("frmIrsMarket"));
}

} // namespace korz
