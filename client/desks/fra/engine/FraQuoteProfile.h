#pragma once
// The FRA desk's quote window: its values in data/desks/fra/quote.csv (eight
// columns: contract form, counterparty, and buy and sell with anonymity,
// quantity and rate; the rows of Group.ini's Fra_Last_Quotation), and its
// hooks: the contracts of FraObj, the contract codes of its new quotes, the
// market-best check of FraObj per rate index and the unit label.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class FraQuoteProfile : public QuoteProfile
{
  public:
    FraQuoteProfile();

    // "1x4" -> "0104", "12x24" -> "1224": each month trimmed, "0" in front,
    // its last two characters; a text without "x" unchanged.
    static std::string ContractCode(const std::string &form);
};

} // namespace korz
