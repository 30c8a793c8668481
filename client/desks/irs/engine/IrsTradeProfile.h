#pragma once
// The IRS desk's trade board as data: four quote kinds (3億 buy "RB", 3億 sell
// "RS", 5億 buy "FB", 5億 sell "FS"), thirteen shown columns and four index
// columns, the buttons that hide a quote set, the tenors of IrsObj by rate
// index in IrsObj's order, the quote-book change 0533, the section "IrsTrade"
// written at closing, and the confirmation dialog of the twins' form (the
// fixed quantity "001" with the amount of the quote set, the close button)
// with the records 2201, 2202, 2220 and 2221.
#include "desks/common/engine/TradeBoardProfile.h"

namespace korz
{

class IrsTradeProfile : public TradeBoardProfile
{
  public:
    IrsTradeProfile();
    static const IrsTradeProfile &instance();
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
