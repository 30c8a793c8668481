/*
 * Registers each FRA window class under its name so the main window's window table can build it,
 * and enters an FRA quote profile as a builder of new quotes. Most windows go in through
 * setDeskWindowClass. The trade window is built as a ChildWindowClass first so that it also
 * carries a title setter.
 */
#include "desks/fra/FraWindows.h"

#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/TfrmFraAutoTrade.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/TfrmFraInquiryC.h"
#include "desks/fra/TfrmFraMarket.h"
#include "desks/fra/TfrmFraQuote.h"
#include "desks/fra/TfrmFraTrade.h"
#include "desks/fra/TfrmFraTransactionQuery.h"
#include "desks/fra/engine/FraQuoteProfile.h"

namespace korz
{

void registerFraWindows()
{
    setDeskWindowClass<TfrmFraQuote>("TfrmFraQuote");

    ChildWindowClass trade = deskWindowClass<TfrmFraTrade>();
    // The setter casts the form back to the FRA trade window and does nothing when it is given a
    // form of another class.
    trade.setTitleText = [](Form &f, const QString &text) {
        if (auto *t = qobject_cast<TfrmFraTrade *>(&f))
            t->setTitleText(text);
    };
    setChildWindowClass("TfrmFraTrade", trade);
    setDeskWindowClass<TfrmFraMarket>("TfrmFraMarket");
    setDeskWindowClass<TfrmFraAutoTrade>("TfrmFraAutoTrade");
    setDeskWindowClass<TfrmFraInquiry>("TfrmFraInquiry");
    setDeskWindowClass<TfrmFraInquiryC>("TfrmFraInquiryC");
    setDeskWindowClass<TfrmFraTransactionQuery>("TfrmFraTransactionQuery");
    enterNewQuoteBuilder(std::make_shared<FraQuoteProfile>());
}

} // namespace korz
