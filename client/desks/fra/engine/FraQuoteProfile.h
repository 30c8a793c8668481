#pragma once
// The FRA desk's quote window as data: eight columns (contract form,
// counterparty, and buy and sell with anonymity, quantity and rate), the
// contract codes of its new quotes, the market-best check of FraObj per rate
// index and the rows of Group.ini's Fra_Last_Quotation.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class FraQuoteProfile : public QuoteProfile
{
  public:
    FraQuoteProfile();

    std::vector<std::string> keyList(int column) const override;
    std::string keyCode(const std::string &keyText) const override { return ContractCode(keyText); }
    bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                     const std::string &indexCode) const override;
    std::string unitText() const override;

    // "1x4" -> "0104", "12x24" -> "1224": each month trimmed, "0" in front,
    // its last two characters; a text without "x" unchanged.
    static std::string ContractCode(const std::string &form);
};

} // namespace korz
