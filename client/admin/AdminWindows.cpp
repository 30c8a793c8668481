#include "admin/AdminWindows.h"

#include "admin/TFrmBondQuery.h"
#include "admin/TFrmBrokerQuery.h"
#include "admin/TfrmOpenDateQuery.h"
#include "core/main/ChildWindowTable.h"

namespace korz
{
namespace
{

// A window the registry refused (it is full) never shows.
template <class Window> void setQueryWindow(const char *className)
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
    setChildWindowClass(className, cls);
}

} // namespace

void registerAdminWindows()
{
    setQueryWindow<TfrmOpenDateQuery>("TfrmOpenDateQuery");
    setQueryWindow<TFrmBrokerQuery>("TFrmBrokerQuery");
    setQueryWindow<TFrmBondQuery>("TFrmBondQuery");
}

} // namespace korz
