#pragma once
// The FRA desk's trade board as data: two quote kinds (buy "FB" and sell
// "FS") of one quote set, seven shown columns and two index columns, the
// contracts of FraObj by rate index, the quote-book change 0513, and the
// confirmation dialog with the spin box for the quantity and the records
// 1201, 1202, 1220 and 1221.
#include "desks/common/engine/TradeBoardProfile.h"

namespace korz
{

class FraTradeProfile : public TradeBoardProfile
{
  public:
    FraTradeProfile();
    static const FraTradeProfile &instance();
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
