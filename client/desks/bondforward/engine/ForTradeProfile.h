#pragma once
// The bond forward desk's trade board: its values in
// data/desks/bondforward/trade.csv and tradeConfirm.csv (eight quote kinds, a
// buy and a sell of each tenor of one to four weeks, "W1B" ... "W4S";
// twenty-five shown columns and eight index columns; the buttons that hide a
// tenor; no rate index; yields with four decimals and the empty rates 1000
// and -1; the quote-book change 0553; the section "ForTrade" written at
// closing; the dialog of the twins' form with the tenor above the bond and the
// records 3201, 3202, 3220 and 3221), and its hooks: the bonds of ForObj.
#include "desks/common/engine/DeskTradeProfile.h"

namespace korz
{

class ForTradeProfile : public DeskTradeProfile<ForTradeProfile>
{
  public:
    ForTradeProfile();
    static const TradeConfirmProfile &confirmProfile();
};

} // namespace korz
