#include "desks/fra/FraWindows.h"

#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerFraWindows()
{
    // No FRA desk's window is built yet: its menu items stay and only log until
    // a window class is set here with setChildWindowClass.
}

} // namespace korz
