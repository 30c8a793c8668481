#pragma once
// The bond option automatic trade window's part: its tag and caption
// (data/desks/bondoption/autoTrade.csv); codes, fields and trade tickets are
// the digit's. It writes no ticket lines: neither the entries a change
// brings nor the requests it sends.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile OptAutoTradeProfile();

} // namespace korz
