#include "desks/fra/FraWindows.h"

#include "core/main/ChildWindowTable.h"
#include "desks/fra/TfrmFraQuote.h"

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
}

} // namespace korz
