#pragma once
// The IRS automatic trade window's part: its tag and caption
// (data/desks/irs/autoTrade.csv); codes, fields
// and trade tickets are the digit's. Every entry a change brings is logged by
// its ticket's number, and every request before it goes.
#include "desks/common/engine/AutoTradeEngine.h"

namespace korz
{

AutoTradeProfile IrsAutoTradeProfile();

} // namespace korz
