/*
 * Looks a window class up in the main window's child window table by its exact name; the first
 * matching row wins.
 */
#include "desks/common/frame/DeskWindowClass.h"

#include <stdexcept>

namespace korz
{

const ChildWindowEntry *findDeskMenuRow(const std::string &className)
{
    for (const ChildWindowEntry &e : childWindowTable())
        if (className == e.className)
            return &e;
    return nullptr;
}

int deskWindowTag(const std::string &className)
{
    const ChildWindowEntry *row = findDeskMenuRow(className);
    // A class with no row is reported by throwing, never by a made-up tag.
    if (!row)
        throw std::logic_error("no menu item opens the window class " + className);
    return row->tag;
}

} // namespace korz
