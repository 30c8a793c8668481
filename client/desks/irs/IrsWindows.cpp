#include "desks/irs/IrsWindows.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TfrmIrsAutoTrade.h"
#include "desks/irs/TfrmIrsMarket.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsMarket>("TfrmIrsMarket");
    setDeskWindowClass<TfrmIrsAutoTrade>("TfrmIrsAutoTrade");
}

} // namespace korz
