#include "admin/AdminWindows.h"

#include "admin/TfrmUserMaintain.h"
#include "core/main/ChildWindowTable.h"

namespace korz
{

void registerAdminWindows()
{
    ChildWindowClass userMaintain;
    userMaintain.create = []() -> Form * {
        auto *f = new TfrmUserMaintain();
        // A full registry refused it: it never shows.
        if (!f->registered()) {
            f->deleteLater();
            return nullptr;
        }
        return f;
    };
    setChildWindowClass("TfrmUserMaintain", userMaintain);
}

} // namespace korz
