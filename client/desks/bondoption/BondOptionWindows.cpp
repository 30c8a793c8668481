#include "desks/bondoption/BondOptionWindows.h"

#include "desks/bondoption/TfrmOptCalculator.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "desks/bondoption/TfrmOptQuote.h"
#include "desks/bondoption/TfrmOptTrade.h"
#include "desks/common/frame/DeskWindowClass.h"

namespace korz
{

void registerBondOptionWindows()
{
    setDeskWindowClass<TfrmOptQuote>("TfrmOptQuote");
    setDeskWindowClass<TfrmOptTrade>("TfrmOptTrade");
    setDeskWindowClass<TfrmOptCalculator>("TfrmOptCalculator");
    setDeskWindowClass<TfrmOptInquiry>("TfrmOptInquiry");
}

} // namespace korz
