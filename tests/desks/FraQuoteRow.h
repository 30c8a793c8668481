#pragma once
// An FRA quote window's first row keyed as a dealer keys it: 3x6 to the whole
// market, so many lots.
#include "desks/common/engine/QuoteWindowEngine.h"
#include "platform/Big5Text.h"

namespace korztest
{

inline void keyWholeMarket3x6(korz::QuoteWindowEngine &e, const char *lots)
{
    e.model().cell(0, 1).text = "3x6";
    e.model().cell(1, 1).text = korz::big5("全市場");
    e.model().row(1).partyKnown = true;
    e.model().row(1).members = {"A"};
    e.model().setRowKey(e.model().rowKey(1), 1);
    e.model().cell(3, 1).text = lots;
}

} // namespace korztest
