#include "admin/AdminWindows.h"

#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerAdminWindows()
{
    // No administration, query and tool window is built yet: its menu items stay and only log until
    // a window class is set here with setChildWindowClass.
}

} // namespace korz
