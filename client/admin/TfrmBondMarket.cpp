/*
 * Gives the shared desk market board the bond market's profile and its object name.
 */
#include "admin/TfrmBondMarket.h"

#include "admin/engine/BondMarketProfile.h"

namespace korz
{

TfrmBondMarket::TfrmBondMarket(QWidget *parent) : TDeskMarketForm(BondMarketProfile(), 82, parent)
{
    setObjectName(QStringLiteral("frmBondMarket"));
}

} // namespace korz
