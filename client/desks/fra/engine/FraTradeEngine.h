#pragma once
// The FRA trade window without its widgets: the desks' trade board
// (TradeBoardEngine) with the FRA profile (FraTradeProfile), under the names
// the FRA trade window uses for its contracts and columns.
#include "desks/common/engine/TradeBoardEngine.h"
#include "desks/fra/engine/FraTradeProfile.h"

namespace korz
{

class FraTradeEngine : public TradeBoardEngine
{
  public:
    static constexpr int kColumns = 9;
    static constexpr int kShownColumns = 7;
    enum Col {
        cContract = 0,
        cBuyDealer,
        cBuyQty,
        cBuyRate,
        cSellRate,
        cSellQty,
        cSellDealer,
        cBuyIndex,
        cSellIndex
    };

    FraTradeEngine(DeskFrame &frame, Hooks hooks);

    static const TradeConfirmProfile &ConfirmProfile() { return FraTradeProfile::confirmProfile(); }
    // Every record field of the window and its dialog, by function code.
    static LayoutRows layoutRows() { return FraTradeProfile::instance().layoutRows(); }
    // Widths of columns 0-8 when shown (-1 for the index columns, never sized).
    static int ColumnWidth(int col);

    const std::vector<std::string> &contractItems() const { return items(); }
    bool ContractChange(int item, ChangeFrom from = ChangeFrom::Window)
    {
        return CboBondChange(item, from);
    }
    bool oneContract() const { return oneKey(); }
};

} // namespace korz
