#pragma once
// The bond forward desk's trade board as data: eight quote kinds (a buy and a
// sell of each tenor of one to four weeks, "W1B" ... "W4S"), twenty-five
// shown columns and eight index columns, the buttons that hide a tenor, the
// bonds of ForObj without rate index, the quote-book change 0553, the section
// "ForTrade" written at closing, and the confirmation dialog of the twins'
// form (one unit, the tenor in the amount's row above the bond) with the
// records 3201, 3202, 3220 and 3221.
#include "desks/common/engine/TradeBoardProfile.h"

namespace korz
{

class ForTradeProfile : public TradeBoardProfile
{
  public:
    ForTradeProfile();
    static const ForTradeProfile &instance();
    static const TradeConfirmProfile &confirmProfile();

    std::vector<std::string> productItems() const override;
    std::string keyOf(int item, const std::string &itemText) const override;
    std::string keyName(const std::string &key) const override;
    std::string captionText(const std::string &itemText, const std::string &key) const override;
    std::string recentName(const std::string &itemText, const std::string &key) const override;
    void bestQuotes(const std::string &indexCode, std::vector<std::string> &lines) const override;
    void depth(int item, const std::string &itemText, const std::string &indexCode,
               std::vector<std::string> &lines) const override;
    std::string dealerName(const std::string &code) const override;
};

} // namespace korz
