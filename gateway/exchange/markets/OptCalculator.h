// The host's side of the dealers' option calculator: a bond's rates (0403 ->
// 0404: the risk-free rate and the bond's latest yield of the bond spot
// market), the call and put premiums at up to three strikes (0405 -> 0406)
// and the volatility a premium implies (0415 -> 0416), priced by korzgw's
// model (OptionPricing) on the option bonds of the option market, with the
// settlement days of the business-day calendar.
#ifndef KORZGW_OPTCALCULATOR_H
#define KORZGW_OPTCALCULATOR_H

#include "exchange/ExchangeLogic.h"
#include "exchange/markets/OptionPricing.h"

#include <string>
#include <vector>

namespace korzgw
{

class AdminQueries;
class BondSpotMarket;
class OptMarket;

class OptCalculator
{
  public:
    // The risk-free rate is the data's (gateway.ini).
    OptCalculator(ExchangeLogic &logic, const OptMarket &options, const BondSpotMarket &spot,
                  const AdminQueries &calendar);
    void install();

  private:
    struct Fields {
        explicit Fields(RecordFields &f);
        FieldSpot askedBond;
        RecordShape ratesAnswer;
        FieldSpot ratesBond, rate, yield;
        // The premiums' request and answer: the answer repeats the request
        // up to the volatility.
        FieldSpot pBond, pTrade, pExpiry, pRate, pYield, pVolatility;
        FieldSpot pStrike[3];
        RecordShape premiumAnswer;
        FieldSpot aBond, aTrade, aExpiry, aRate, aYield, aVolatility, aPremiumDate, aBondDate;
        FieldSpot aStrike[3], aCall[3], aPut[3];
        // The implied volatility's request and answer (a copy of the
        // request with the volatility and the dates).
        FieldSpot iBond, iTrade, iExpiry, iRate, iYield, iStrike, iType, iPremium;
        RecordShape impliedAnswer;
        FieldSpot jBond, jTrade, jExpiry, jRate, jYield, jStrike, jType, jPremium;
        FieldSpot jVolatility, jPremiumDate, jBondDate;
    };

    bool isOptionBond(const std::string &bond) const;
    void rates(const Request &req, std::vector<Envelope> &out) const;
    void premiums(const Request &req, std::vector<Envelope> &out) const;
    void implied(const Request &req, std::vector<Envelope> &out) const;

    ExchangeLogic &logic_;
    const Fields f_;
    const OptMarket &options_;
    const BondSpotMarket &spot_;
    OptionPricing pricing_;
};

} // namespace korzgw

#endif
