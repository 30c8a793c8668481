/*
 * Answers the option calculator's three queries: 0403 with the risk-free rate and a bond's latest
 * yield (0404), 0405 with call and put premiums for up to three strikes (0406), and 0415 with an
 * implied volatility (0416). Fields finds every field spot by name when the calculator is made,
 * and install() must run before any of these queries reaches it. Each handler reads the asked
 * fields and prices only a bond for which OptMarket lists strikes. It then sends the asked fields
 * back to the requesting terminal, together with the pricing's code and results.
 */
#include "exchange/markets/OptCalculator.h"

#include "exchange/AdminQueries.h"
#include "exchange/BondSpotMarket.h"
#include "exchange/markets/OptMarket.h"
#include "stores/GatewayText.h"

#include <cstdio>

namespace korzgw
{

namespace
{

// A rate in the records' form "000.0000".
std::string calculatorRate(double percent)
{
    // Zero-padded to eight characters with four decimals: 3.25 becomes "003.2500".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08.4f", percent);
    return buf;
}

} // namespace

OptCalculator::Fields::Fields(RecordFields &f)
{
    askedBond = f.spot("0403", "BondID");
    ratesAnswer = f.shape("0404");
    ratesBond = f.spot("0404", "BondID");
    rate = f.spot("0404", "RiskFreeRate");
    yield = f.spot("0404", "OptBondYield");

    // Position i in these three lists names the i-th strike row's strike, call and put fields,
    // which the loop below pairs up.
    const char *const strikes[] = {"CalcStrike1", "CalcStrike2", "CalcStrike3"};
    const char *const calls[] = {"CallPremium1", "CallPremium2", "CallPremium3"};
    const char *const puts[] = {"PutPremium1", "PutPremium2", "PutPremium3"};
    pBond = f.spot("0405", "BondID");
    pTrade = f.spot("0405", "OptTradeDate");
    pExpiry = f.spot("0405", "OptExpiryDate");
    pRate = f.spot("0405", "RiskFreeRate");
    pYield = f.spot("0405", "OptBondYield");
    pVolatility = f.spot("0405", "OptVolatility");
    premiumAnswer = f.shape("0406");
    aBond = f.spot("0406", "BondID");
    aTrade = f.spot("0406", "OptTradeDate");
    aExpiry = f.spot("0406", "OptExpiryDate");
    aRate = f.spot("0406", "RiskFreeRate");
    aYield = f.spot("0406", "OptBondYield");
    aVolatility = f.spot("0406", "OptVolatility");
    aPremiumDate = f.spot("0406", "PremiumSettleDate");
    aBondDate = f.spot("0406", "BondSettleDate");
    for (int i = 0; i < 3; ++i) {
        pStrike[i] = f.spot("0405", strikes[i]);
        aStrike[i] = f.spot("0406", strikes[i]);
        aCall[i] = f.spot("0406", calls[i]);
        aPut[i] = f.spot("0406", puts[i]);
    }

    iBond = f.spot("0415", "BondID");
    iTrade = f.spot("0415", "OptTradeDate");
    iExpiry = f.spot("0415", "OptExpiryDate");
    iRate = f.spot("0415", "RiskFreeRate");
    iYield = f.spot("0415", "OptBondYield");
    iStrike = f.spot("0415", "StrikeRate");
    iType = f.spot("0415", "PutOrCall");
    iPremium = f.spot("0415", "OptPremium");
    impliedAnswer = f.shape("0416");
    jBond = f.spot("0416", "BondID");
    jTrade = f.spot("0416", "OptTradeDate");
    jExpiry = f.spot("0416", "OptExpiryDate");
    jRate = f.spot("0416", "RiskFreeRate");
    jYield = f.spot("0416", "OptBondYield");
    jStrike = f.spot("0416", "StrikeRate");
    jType = f.spot("0416", "PutOrCall");
    jPremium = f.spot("0416", "OptPremium");
    jVolatility = f.spot("0416", "ImpliedVolatility");
    jPremiumDate = f.spot("0416", "PremiumSettleDate");
    jBondDate = f.spot("0416", "BondSettleDate");
}

// The pricing's settlement-day test holds calendar by reference, so the calendar must outlive this
// calculator.
OptCalculator::OptCalculator(ExchangeLogic &logic, const OptMarket &options,
                             const BondSpotMarket &spot, const AdminQueries &calendar)
    : logic_(logic), f_(logic.fields()), options_(options), spot_(spot),
      pricing_([&calendar](const std::string &day) { return calendar.isSettlementDay(day); })
{
}

// The handlers capture this, so the calculator must outlive the logic's use of them.
void OptCalculator::install()
{
    logic_.setHandler("0403", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { rates(req, out); });
    logic_.setHandler("0405", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { premiums(req, out); });
    logic_.setHandler("0415", [this](ExchangeLogic &, const Request &req,
                                     std::vector<Envelope> &out) { implied(req, out); });
}

// An empty name is never an option bond; otherwise the bond needs at least one strike listed in
// the options market.
bool OptCalculator::isOptionBond(const std::string &bond) const
{
    return !bond.empty() && !options_.strikes(bond).empty();
}

void OptCalculator::rates(const Request &req, std::vector<Envelope> &out) const
{
    // The asked field is sent back as received, blanks included, while the trimmed name is what
    // gets looked up.
    const std::string asked = fieldOrBlanks(req.record, f_.askedBond);
    const std::string bond = trimBlanks(asked);
    double yield = 0;
    // A bond the spot market has not traded (latest 0) has no yield to price on.
    const bool found = isOptionBond(bond) && spot_.latestYield(bond, yield) && yield > 0;
    // The code is either Priced or NoOptionBond; a listed bond whose yield is not positive is also
    // answered NoOptionBond.
    RecordBuilder answer = logic_.record(f_.ratesAnswer, req.formID(),
                                         found ? PricingCode::Priced : PricingCode::NoOptionBond);
    answer.set(f_.ratesBond, asked);
    // The rate and yield fields are filled only when the bond is priced.
    if (found)
        answer.set(f_.rate, calculatorRate(logic_.data().riskFreeRate()))
            .set(f_.yield, calculatorRate(yield));
    logic_.send(out, req.terminal, answer);
}

void OptCalculator::premiums(const Request &req, std::vector<Envelope> &out) const
{
    const std::string &r = req.record;
    const std::string bond = fieldOrBlanks(r, f_.pBond);
    OptionPricing::PremiumAsk ask;
    ask.tradeDate = fieldOrBlanks(r, f_.pTrade);
    ask.expiry = fieldOrBlanks(r, f_.pExpiry);
    ask.rate = fieldOrBlanks(r, f_.pRate);
    ask.yield = fieldOrBlanks(r, f_.pYield);
    ask.volatility = fieldOrBlanks(r, f_.pVolatility);
    // All three strike fields are passed in field order, blank ones included.
    for (const FieldSpot &s : f_.pStrike)
        ask.strikes.push_back(fieldOrBlanks(r, s));
    OptionPricing::PremiumAnswer a;
    // An unlisted bond skips pricing, so the settlement dates and rows keep PremiumAnswer's
    // defaults.
    if (isOptionBond(trimBlanks(bond)))
        a = pricing_.premiums(ask);
    else
        a.code = PricingCode::NoOptionBond;
    RecordBuilder answer = logic_.record(f_.premiumAnswer, req.formID(), a.code);
    answer.set(f_.aBond, bond)
        .set(f_.aTrade, ask.tradeDate)
        .set(f_.aExpiry, ask.expiry)
        .set(f_.aRate, ask.rate)
        .set(f_.aYield, ask.yield)
        .set(f_.aVolatility, ask.volatility)
        .set(f_.aPremiumDate, a.premiumSettlement)
        .set(f_.aBondDate, a.bondSettlement);
    // Only as many strike rows as the pricing returned are written, at most three; the rest stay
    // as the record starts them.
    for (size_t i = 0; i < a.rows.size() && i < 3; ++i)
        answer.set(f_.aStrike[i], a.rows[i].strike)
            .set(f_.aCall[i], a.rows[i].call)
            .set(f_.aPut[i], a.rows[i].put);
    logic_.send(out, req.terminal, answer);
}

void OptCalculator::implied(const Request &req, std::vector<Envelope> &out) const
{
    const std::string &r = req.record;
    const std::string bond = fieldOrBlanks(r, f_.iBond);
    // Put-or-call is read once and both passed to the pricing and sent back unchanged in the 0416
    // answer.
    const std::string type = fieldOrBlanks(r, f_.iType);
    OptionPricing::ImpliedAsk ask;
    ask.tradeDate = fieldOrBlanks(r, f_.iTrade);
    ask.expiry = fieldOrBlanks(r, f_.iExpiry);
    ask.rate = fieldOrBlanks(r, f_.iRate);
    ask.yield = fieldOrBlanks(r, f_.iYield);
    ask.strike = fieldOrBlanks(r, f_.iStrike);
    ask.type = type;
    ask.premium = fieldOrBlanks(r, f_.iPremium);
    OptionPricing::ImpliedAnswer a;
    // As with premiums, an unlisted bond is answered NoOptionBond without pricing, so the
    // volatility and dates keep ImpliedAnswer's defaults.
    if (isOptionBond(trimBlanks(bond)))
        a = pricing_.implied(ask);
    else
        a.code = PricingCode::NoOptionBond;
    // The asked fields go back as they were sent, with the computed volatility and settlement
    // dates added.
    RecordBuilder answer = logic_.record(f_.impliedAnswer, req.formID(), a.code);
    answer.set(f_.jBond, bond)
        .set(f_.jTrade, ask.tradeDate)
        .set(f_.jExpiry, ask.expiry)
        .set(f_.jRate, ask.rate)
        .set(f_.jYield, ask.yield)
        .set(f_.jStrike, ask.strike)
        .set(f_.jType, type)
        .set(f_.jPremium, ask.premium)
        .set(f_.jVolatility, a.volatility)
        .set(f_.jPremiumDate, a.premiumSettlement)
        .set(f_.jBondDate, a.bondSettlement);
    logic_.send(out, req.terminal, answer);
}

} // namespace korzgw
