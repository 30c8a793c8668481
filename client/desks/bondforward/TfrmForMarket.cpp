/*
 * Builds the bond forward market board from the desk market form. It binds the four detail buttons
 * and four term widgets, made by the base form, to named members in index order 0 to 3.
 */
#include "desks/bondforward/TfrmForMarket.h"

#include "desks/bondforward/engine/ForMarketProfile.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

TfrmForMarket::TfrmForMarket(QWidget *parent)
    : TDeskMarketForm(ForMarketProfile(), deskWindowTag("TfrmForMarket"), parent),
      btn1(detailButtons.at(0)), btn2(detailButtons.at(1)), btn3(detailButtons.at(2)),
      btn4(detailButtons.at(3)), wdg01(groupWidgets.at(0)), wdg02(groupWidgets.at(1)),
      wdg03(groupWidgets.at(2)), wdg04(groupWidgets.at(3))
{
    setObjectName(QStringLiteral("frmForMarket"));
}

} // namespace korz
