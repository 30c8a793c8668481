#include "desks/bondoption/BondOptionWindows.h"

#include "desks/bondoption/TfrmOptQuote.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondOptionWindows()
{
    setDeskWindowClass<TfrmOptQuote>("TfrmOptQuote");
}

} // namespace korz
