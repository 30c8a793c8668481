/*
 * Registers the bond option desk's windows. Each form class is entered under its class name, so a
 * window asked for by that name is built as that class. One shared OptQuoteProfile is handed to
 * the new-quote builders.
 */
#include "desks/bondoption/BondOptionWindows.h"

#include "desks/bondoption/TfrmOptAutoTrade.h"
#include "desks/bondoption/TfrmOptCalculator.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "desks/bondoption/TfrmOptInquiryC.h"
#include "desks/bondoption/TfrmOptMarket.h"
#include "desks/bondoption/TfrmOptQuote.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/bondoption/TfrmOptTransactionQuery.h"
#include "desks/bondoption/engine/OptQuoteProfile.h"
#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondOptionWindows()
{
    setDeskWindowClass<TfrmOptQuote>("TfrmOptQuote");
    setDeskWindowClass<TfrmOptTrade>("TfrmOptTrade");
    setDeskWindowClass<TfrmOptInquiryC>("TfrmOptInquiryC");
    setDeskWindowClass<TfrmOptCalculator>("TfrmOptCalculator");
    setDeskWindowClass<TfrmOptTransactionQuery>("TfrmOptTransactionQuery");
    setDeskWindowClass<TfrmOptMarket>("TfrmOptMarket");
    setDeskWindowClass<TfrmOptAutoTrade>("TfrmOptAutoTrade");
    // A single OptQuoteProfile is made here and entered, shared, for building new quote records.
    enterNewQuoteBuilder(std::make_shared<OptQuoteProfile>());
    setDeskWindowClass<TfrmOptInquiry>("TfrmOptInquiry");
}

} // namespace korz
