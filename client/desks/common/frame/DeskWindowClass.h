#pragma once
// Hands a desk or administration window class to the main window's table.

#include "core/main/ChildWindowTable.h"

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

} // namespace korz
