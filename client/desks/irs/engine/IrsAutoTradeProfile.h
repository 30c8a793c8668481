#pragma once
// The IRS automatic trade window's part: tag 506, 0531-0533 (every tenor,
// quote set and side), 2201/2202/2220 and trade tickets of IrsObj; every
// entry a change brings is logged by its ticket's number, and every request
// before it goes.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile IrsAutoTradeProfile();

} // namespace korz
