#pragma once
// The bond option desk's quote window: its values in
// data/desks/bondoption/quote.csv (sixteen columns: bond, strike, week and
// counterparty, then the call's and the put's buy and sell with anonymity,
// quantity and volatility under two blocks with their caption-bar buttons;
// the bond owns the row; volatilities whose buy may not lie above the sell;
// the rows of Group.ini's Opt_Last_Quotation), and its hooks: the lists of
// OptObj (the bonds, the row's bond's strikes, the terms), the new quote's
// series fields, the stored row with the strike by its place in the bond's
// list, the market-best check per series and the unit label.
#include "desks/common/engine/QuoteProfile.h"

namespace korz
{

class OptQuoteProfile : public QuoteProfile
{
  public:
    OptQuoteProfile();

    // The grid's key columns.
    enum KeyColumn { cBond = 0, cStrike = 1, cWeek = 2, cParty = 3 };

    bool fillProductFields(RecordWriter &w, const std::vector<std::string> &keys,
                           int side) const override;
    bool parseStoredRow(const std::string &value, std::vector<std::string> &keys,
                        std::vector<char> &flags) const override;
    std::string storedRow(const std::vector<std::string> &keys,
                          const std::vector<char> &flags) const override;
    LayoutRows layoutRows() const override;

    // The key of OptObj's book: the bond padded to 7, the term ("01"), the
    // strike "000.00" and "C" or "P"; empty when the strike is no rate.
    static std::string BookKey(const std::string &bond, const std::string &week,
                               const std::string &strike, const std::string &putOrCall);
    // A strike as its record field holds it ("001.50"); empty when it is no
    // rate of 0 to 999.99.
    static std::string StrikeField(const std::string &strike);
    // The bond's strike at a place from 1 as OptObj holds it; empty when the
    // list has none there or it is no rate above 0 (nothing logged).
    static std::string StrikeOf(const std::string &bond, int place);
    // The 1-based place of a strike among the bond's strikes in OptObj,
    // compared as numbers, two digits; empty when it is not there.
    static std::string StrikeIndex(const std::string &bond, const std::string &strike);

  private:
    RecordField tenorField_, strikeField_, putOrCallField_;
};

} // namespace korz
