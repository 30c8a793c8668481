/*
 * Builds the FRA market board from the shared FraMarketProfile and the tag registered for
 * TfrmFraMarket.
 */
#include "desks/fra/TfrmFraMarket.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/engine/FraMarketProfile.h"

namespace korz
{

TfrmFraMarket::TfrmFraMarket(QWidget *parent)
    : TDeskMarketForm(FraMarketProfile(), deskWindowTag("TfrmFraMarket"), parent)
{
    setObjectName(QStringLiteral("frmFraMarket"));
}

} // namespace korz
