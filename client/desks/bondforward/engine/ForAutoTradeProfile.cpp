/*
 * Builds the bond forward automatic trade profile with tableProfile from the generated
 * bondforwardAutoTrade table.
 */
#include "desks/bondforward/engine/ForAutoTradeProfile.h"

#include "desktables/BondforwardAutoTrade.h"

namespace korz
{

AutoTradeProfile ForAutoTradeProfile()
{
    return tableProfile(3, desktables::bondforwardAutoTrade);
}

} // namespace korz
