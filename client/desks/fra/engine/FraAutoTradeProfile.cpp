#include "desks/fra/engine/FraAutoTradeProfile.h"

namespace korz
{

AutoTradeProfile FraAutoTradeProfile()
{
    AutoTradeProfile p(1);
    p.tag = 505;
    p.caption = "FRA 自動交易測試";
    p.ticketLog.everyEntry = false;
    p.ticketLog.asNumber = false;
    p.ticketLog.trade = false;
    p.check();
    return p;
}

} // namespace korz
