#pragma once
// The IRS desk's quote window as data: fourteen columns (tenor, counterparty,
// and the quote sets 3億 and 5億, each a buy and a sell with anonymity,
// quantity and rate) under two blocks with their caption-bar buttons, the
// tenor codes of its new quotes, the market-best check of IrsObj per tenor,
// set and rate index, and the rows of Group.ini's Irs_Last_QUOTATION.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class IrsQuoteProfile : public QuoteProfile
{
  public:
    IrsQuoteProfile();

    std::vector<std::string> keyList(int column) const override;
    std::string keyCode(const std::string &keyText) const override { return TenorCode(keyText); }
    bool marketCheck(const std::vector<std::string> &keys, int side, double &rate,
                     const std::string &indexCode) const override;
    std::string unitText() const override;

    // A tenor text holding "年" ("2 年") -> the last two characters of "0" and
    // what stands before "年", trimmed ("02"); any other text unchanged.
    static std::string TenorCode(const std::string &tenor);
};

} // namespace korz
