#pragma once
// The FRA automatic trade window's part: its tag and caption
// (data/desks/fra/autoTrade.csv); codes, fields
// and trade tickets are the digit's. An appended entry is logged as it stands.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile FraAutoTradeProfile();

} // namespace korz
