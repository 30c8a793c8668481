#pragma once
// Hands a desk or administration window class to the main window's table, and
// reads that table's rows for the desks: a desk reaches the menu table only
// through here.

#include "core/main/ChildWindowTable.h"

#include <string>

namespace korz
{

// A window the registry refused (all its keys are held) never shows.
template <class Window> ChildWindowClass deskWindowClass()
{
    ChildWindowClass cls;
    cls.create = []() -> Form * {
        auto *f = new Window();
        if (!f->registered()) {
            f->deleteLater();
            return nullptr;
        }
        return f;
    };
    return cls;
}

template <class Window> void setDeskWindowClass(const char *className)
{
    setChildWindowClass(className, deskWindowClass<Window>());
}

// The menu table's row that opens the window class; nullptr when no menu item
// opens it (a dialog, a window of a window).
const ChildWindowEntry *findDeskMenuRow(const std::string &className);
// The tag the menu table gives the window class (for windows per rate index,
// the base of the item tags). A class without a row is a fault of the program,
// found where the desk states its windows: std::logic_error naming the class.
int deskWindowTag(const std::string &className);

} // namespace korz
