#include "desks/bondoption/BondOptionWindows.h"

#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerBondOptionWindows()
{
    // No bond option desk's window is built yet: its menu items stay and only log until
    // a window class is set here with setChildWindowClass.
}

} // namespace korz
