/*
 * Registers the FIX set-up window class with the child window table, so it can be built by name on
 * request.
 */
#include "core/main/CoreWindows.h"

#include "core/login/TfrmFixSetup.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/TfrmMain.h"
#include "platform/AppFolders.h"

namespace korz
{

void registerCoreWindows()
{
    setChildWindowClass("TfrmFixSetup",
                        {[]() -> Form * {
                             // The paths come from a TfrmMain main window's configuration when one
                             // is up; otherwise, with no main form or another kind, they come from
                             // the current application folders.
                             if (auto *main = qobject_cast<TfrmMain *>(Form::mainForm()))
                                 return new TfrmFixSetup(main->Config().IniPath(),
                                                         main->Config().ProgramDir());
                             const AppFolders &f = AppFolders::current();
                             return new TfrmFixSetup(f.programIniPath(), f.programDir());
                         },
                         {}});
}

} // namespace korz
