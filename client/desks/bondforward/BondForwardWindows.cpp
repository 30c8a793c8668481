#include "desks/bondforward/BondForwardWindows.h"

#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerBondForwardWindows()
{
    // No bond forward desk's window is built yet: its menu items stay and only log until
    // a window class is set here with setChildWindowClass.
}

} // namespace korz
