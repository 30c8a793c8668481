#include "desks/irs/IrsWindows.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsTransactionQuery>("TfrmIrsTransactionQuery");
}

} // namespace korz
