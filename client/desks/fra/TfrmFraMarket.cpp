#include "desks/fra/TfrmFraMarket.h"

#include "desks/fra/engine/FraMarketProfile.h"

namespace korz
{

TfrmFraMarket::TfrmFraMarket(QWidget *parent) : TDeskMarketForm(FraMarketProfile(), parent)
{
    setObjectName(QStringLiteral("frmFraMarket"));
}

} // namespace korz
