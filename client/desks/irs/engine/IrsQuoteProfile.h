#pragma once
// The IRS desk's quote window: its values in data/desks/irs/quote.csv
// (fourteen columns: tenor, counterparty, and the quote sets 3億 and 5億, each
// a buy and a sell with anonymity, quantity and rate, under two blocks with
// their caption-bar buttons; the rows of Group.ini's Irs_Last_QUOTATION), and
// its hooks: the tenors of IrsObj, the tenor codes of its new quotes and the
// market-best check of IrsObj per tenor, set and rate index.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class IrsQuoteProfile : public QuoteProfile
{
  public:
    IrsQuoteProfile();

    // A tenor text holding "年" ("2 年") -> the last two characters of "0" and
    // what stands before "年", trimmed ("02"); any other text unchanged.
    static std::string TenorCode(const std::string &tenor);
};

} // namespace korz
