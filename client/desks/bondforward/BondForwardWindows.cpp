#include "desks/bondforward/BondForwardWindows.h"

#include "desks/bondforward/TfrmForInquiry.h"
#include "desks/bondforward/TfrmForQuote.h"
#include "desks/bondforward/TfrmForTrade.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondForwardWindows()
{
    setDeskWindowClass<TfrmForQuote>("TfrmForQuote");
    setDeskWindowClass<TfrmForTrade>("TfrmForTrade");
    setDeskWindowClass<TfrmForInquiry>("TfrmForInquiry");
}

} // namespace korz
