#include "desks/fra/FraWindows.h"

#include "desks/common/DeskWindowClass.h"
#include "desks/fra/TfrmFraQuote.h"

namespace korz
{

void registerFraWindows()
{
    setDeskWindowClass<TfrmFraQuote>("TfrmFraQuote");
}

} // namespace korz
