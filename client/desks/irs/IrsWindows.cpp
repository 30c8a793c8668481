#include "desks/irs/IrsWindows.h"

#include "core/main/ChildWindowTable.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TfrmIrsTrade.h"

namespace korz
{

void registerIrsWindows()
{
    ChildWindowClass trade = deskWindowClass<TfrmIrsTrade>();
    trade.setTitleText = [](Form &f, const QString &text) {
        if (auto *t = qobject_cast<TfrmIrsTrade *>(&f))
            t->setTitleText(text);
    };
    setChildWindowClass("TfrmIrsTrade", trade);
}

} // namespace korz
