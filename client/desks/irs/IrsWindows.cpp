/*
 * Registers each IRS window class under its name for the main window's window table, the public
 * market quote window among them, and enters an IRS quote profile as a builder of new quotes. The
 * trade window goes in as a ChildWindowClass so that it also carries a title setter.
 */
#include "desks/irs/IrsWindows.h"

#include "desks/common/engine/NewQuoteRecord.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "desks/irs/TIrsPublicMarketOuoteFrm.h"
#include "desks/irs/TfrmIrsAutoTrade.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "desks/irs/TfrmIrsInquiryC.h"
#include "desks/irs/TfrmIrsMarket.h"
#include "desks/irs/TfrmIrsQuote.h"
#include "desks/irs/TfrmIrsTrade.h"
#include "desks/irs/TfrmIrsTransactionQuery.h"
#include "desks/irs/engine/IrsQuoteProfile.h"

namespace korz
{

void registerIrsWindows()
{
    setDeskWindowClass<TfrmIrsTransactionQuery>("TfrmIrsTransactionQuery");
    setDeskWindowClass<TIrsPublicMarketOuoteFrm>("TIrsPublicMarketOuoteFrm");
    setDeskWindowClass<TfrmIrsInquiry>("TfrmIrsInquiry");
    setDeskWindowClass<TfrmIrsInquiryC>("TfrmIrsInquiryC");
    setDeskWindowClass<TfrmIrsQuote>("TfrmIrsQuote");
    ChildWindowClass trade = deskWindowClass<TfrmIrsTrade>();
    // The setter casts the form back to the IRS trade window and leaves forms of any other class
    // untouched.
    trade.setTitleText = [](Form &f, const QString &text) {
        if (auto *t = qobject_cast<TfrmIrsTrade *>(&f))
            t->setTitleText(text);
    };
    setChildWindowClass("TfrmIrsTrade", trade);
    setDeskWindowClass<TfrmIrsMarket>("TfrmIrsMarket");
    setDeskWindowClass<TfrmIrsAutoTrade>("TfrmIrsAutoTrade");
    enterNewQuoteBuilder(std::make_shared<IrsQuoteProfile>());
}

} // namespace korz
