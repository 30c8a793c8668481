#pragma once
// The bond forward desk's quote window: its values in
// data/desks/bondforward/quote.csv (twenty-six columns: bond, counterparty,
// and for each tenor of one to four weeks a buy and a sell with anonymity,
// quantity and yield, under four tenor blocks with their caption-bar
// buttons; yields whose buy may not lie below the sell; the rows of
// Group.ini's For_Last_Quotation, a missing flag named), and its hooks: the
// bonds of ForObj, the market-best check of ForObj per bond and tenor and the
// unit label.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class ForQuoteProfile : public QuoteProfile
{
  public:
    ForQuoteProfile();

    // The key of ForObj's book: the bond padded to 7 and the tenor ("01").
    static std::string BookKey(const std::string &bond, const std::string &tenor);
};

} // namespace korz
