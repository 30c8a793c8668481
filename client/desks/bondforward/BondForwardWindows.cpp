#include "desks/bondforward/BondForwardWindows.h"

#include "desks/bondforward/TfrmForQuote.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondForwardWindows()
{
    setDeskWindowClass<TfrmForQuote>("TfrmForQuote");
}

} // namespace korz
