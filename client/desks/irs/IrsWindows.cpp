#include "desks/irs/IrsWindows.h"

#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TfrmIrsQuote.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsQuote>("TfrmIrsQuote");
}

} // namespace korz
