#include "desks/bondoption/BondOptionWindows.h"

#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondOptionWindows()
{
    // Deliberately empty: no bond option desk's window is built yet, so its menu items only
    // log "視窗尚未提供：" until a window class is set here.
}

} // namespace korz
