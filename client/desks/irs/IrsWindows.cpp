#include "desks/irs/IrsWindows.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"
#include "desks/irs/TfrmIrsAutoTrade.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsTransactionQuery>("TfrmIrsTransactionQuery");
    setDeskWindowClass<TIrsPublicMarketOuoteFrm>("TIrsPublicMarketOuoteFrm");
    setDeskWindowClass<TfrmIrsMarket>("TfrmIrsMarket");
    setDeskWindowClass<TfrmIrsAutoTrade>("TfrmIrsAutoTrade");
}

} // namespace korz
