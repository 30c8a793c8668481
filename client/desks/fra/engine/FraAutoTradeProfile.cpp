/*
 * Makes the automatic trade profile for digit 1 from the FRA auto-trade table, without hooks.
 */
#include "desks/fra/engine/FraAutoTradeProfile.h"

#include "desktables/FraAutoTrade.h"

namespace korz
{

AutoTradeProfile FraAutoTradeProfile()
{
    return tableProfile(1, desktables::fraAutoTrade);
}

} // namespace korz
