#pragma once
// The bond option desk's trade board: its values in
// data/desks/bondoption/trade.csv and tradeConfirm.csv (four quote kinds, the
// call's and the put's buy and sell, "CallBuy" ... "PutSell"; a line of the
// book per option, bond, term and strike; fourteen shown columns with the
// strike beside the bond and four index columns; the combo panel of bond,
// strike and term; volatilities with two decimals; a book change that only
// makes the board read OptObj again; the bond list refilled by 0585; no
// section written at closing; the dialog of the twins' form with the term
// and the option's kind above the bond and the records 4201, 4202, 4220 and
// 4221), and its hooks: the bonds, strikes and book of OptObj.
#include "desks/common/engine/DeskTradeProfile.h"

namespace korz
{

class OptTradeProfile : public DeskTradeProfile<OptTradeProfile>
{
  public:
    OptTradeProfile();
    static const TradeConfirmProfile &confirmProfile();
    // The book's pattern of a selection: the bond (or seven "?"), the term's
    // code and the strike as "000.00" (or six "?").
    static std::string mask(const TradeBoardSelection &s);
};

} // namespace korz
