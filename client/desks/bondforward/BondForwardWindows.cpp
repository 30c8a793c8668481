/*
 * Registers the seven bond forward window classes under their class names in the desk window
 * table. It also enters a shared ForQuoteProfile as a new-quote builder.
 */
#include "desks/bondforward/BondForwardWindows.h"

#include "desks/bondforward/TfrmForAutoTrade.h"
#include "desks/bondforward/TfrmForInquiry.h"
#include "desks/bondforward/TfrmForInquiryC.h"
#include "desks/bondforward/TfrmForMarket.h"
#include "desks/bondforward/TfrmForQuote.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/bondforward/TfrmForTransactionQuery.h"
#include "desks/bondforward/engine/ForQuoteProfile.h"
#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondForwardWindows()
{
    // The same names are the ones the windows' constructors pass to deskWindowTag.
    setDeskWindowClass<TfrmForQuote>("TfrmForQuote");
    setDeskWindowClass<TfrmForTrade>("TfrmForTrade");
    setDeskWindowClass<TfrmForInquiry>("TfrmForInquiry");
    setDeskWindowClass<TfrmForTransactionQuery>("TfrmForTransactionQuery");
    setDeskWindowClass<TfrmForMarket>("TfrmForMarket");
    setDeskWindowClass<TfrmForAutoTrade>("TfrmForAutoTrade");
    setDeskWindowClass<TfrmForInquiryC>("TfrmForInquiryC");
    enterNewQuoteBuilder(std::make_shared<ForQuoteProfile>());
}

} // namespace korz
