#pragma once
// The FRA desk's trade board: its values in data/desks/fra/trade.csv and
// tradeConfirm.csv (two quote kinds, buy "FB" and sell "FS", of one quote
// set, seven shown columns, the quote-book change 0513, the dialog with the
// spin box for the quantity and the records 1201, 1202, 1220 and 1221), and
// its hooks: the contracts of FraObj by rate index.
#include "desks/common/engine/DeskTradeProfile.h"

namespace korz
{

class FraTradeProfile : public DeskTradeProfile<FraTradeProfile>
{
  public:
    FraTradeProfile();
    static const TradeConfirmProfile &confirmProfile();
};

} // namespace korz
