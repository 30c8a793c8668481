#pragma once
// The FRA automatic trade window's part: tag 505, 0511-0513, 1201/1202/1220
// and trade tickets of FraObj; an appended entry is logged as it stands.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile FraAutoTradeProfile();

} // namespace korz
