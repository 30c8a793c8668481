#include "desks/fra/FraWindows.h"

#include "core/main/ChildWindowTable.h"
#include "desks/fra/TfrmFraQuote.h"
#include "desks/fra/TfrmFraTrade.h"

namespace korz
{

void registerFraWindows()
{
    ChildWindowClass quote;
    quote.create = []() -> Form * {
        auto *f = new TfrmFraQuote();
        // A full registry refused it: it never shows.
        if (!f->registered()) {
            f->deleteLater();
            return nullptr;
        }
        return f;
    };
    setChildWindowClass("TfrmFraQuote", quote);

    ChildWindowClass trade;
    trade.create = []() -> Form * {
        auto *f = new TfrmFraTrade();
        if (!f->registered()) {
            f->deleteLater();
            return nullptr;
        }
        return f;
    };
    trade.setTitleText = [](Form &f, const QString &text) {
        if (auto *t = qobject_cast<TfrmFraTrade *>(&f))
            t->setTitleText(text);
    };
    setChildWindowClass("TfrmFraTrade", trade);
}

} // namespace korz
