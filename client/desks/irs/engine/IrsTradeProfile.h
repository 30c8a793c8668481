#pragma once
// The IRS desk's trade board: its values in data/desks/irs/trade.csv and
// tradeConfirm.csv (four quote kinds, 3億 buy "RB", 3億 sell "RS", 5億 buy
// "FB", 5億 sell "FS", thirteen shown columns, the buttons that hide a quote
// set, the quote-book change 0533, the section "IrsTrade" written at closing,
// the dialog of the twins' form with the fixed quantity "001" and the close
// button, the records 2201, 2202, 2220 and 2221), and its hooks: the tenors
// of IrsObj by rate index in IrsObj's order.
#include "desks/common/engine/DeskTradeProfile.h"

namespace korz
{

class IrsTradeProfile : public DeskTradeProfile<IrsTradeProfile>
{
  public:
    IrsTradeProfile();
    static const TradeConfirmProfile &confirmProfile();
};

} // namespace korz
