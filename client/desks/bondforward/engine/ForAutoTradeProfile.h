#pragma once
// The bond forward automatic trade window's part: its tag and caption
// (data/desks/bondforward/autoTrade.csv); codes, fields and trade tickets are
// the digit's. Every entry a change brings is logged as it stands, and every
// request before it goes.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile ForAutoTradeProfile();

} // namespace korz
