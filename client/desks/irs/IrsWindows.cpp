#include "desks/irs/IrsWindows.h"

#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerIrsWindows()
{
    // Deliberately empty: no IRS desk's window is built yet, so its menu items only
    // log "視窗尚未提供：" until a window class is set here.
}

} // namespace korz
