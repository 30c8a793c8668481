// korzgw's pricing model of the bond options: Black-76 on the bond's yield
// (the yield is the forward, the strike a rate), the premium in whole yuan
// per 100 million, the implied volatility of a premium by bisection and the
// settlement dates of a deal. The dealer's calculator computes nothing
// itself; every figure comes from here. No sockets and no clock: the dates
// come with the request, the business days through a reader.
#ifndef KORZGW_OPTIONPRICING_H
#define KORZGW_OPTIONPRICING_H

#include <functional>
#include <string>
#include <vector>

namespace korzgw
{

// The answers of a calculation; the refusals' texts stand in the error table
// under the reply's function code.
namespace PricingCode
{
const char *const Priced = "0000";
const char *const ExpiryClosed = "0001"; // priced, but the expiry is no business day
const char *const NoOptionBond = "0003"; // or the bond has no yield
const char *const Dates = "0031";
const char *const Rate = "0032";
const char *const Yield = "0033";
const char *const Volatility = "0034";
const char *const Strike = "0035";
const char *const Unreachable = "0036"; // no volatility in range gives the premium
const char *const OptionType = "0037";  // neither "C" call nor "P" put
} // namespace PricingCode

class OptionPricing
{
  public:
    // True when yyyymmdd is a settlement day.
    using BusinessDay = std::function<bool(const std::string &)>;

    // The model's inputs as fractions: forward (yield), strike, volatility,
    // continuous risk-free rate, time in years.
    struct Inputs {
        double forward = 0, strike = 0, volatility = 0, rate = 0, years = 0;
    };

    // The premiums at up to three strikes, as the request carries them
    // (texts; a blank strike stays blank in the answer).
    struct PremiumAsk {
        std::string tradeDate, expiry, rate, yield, volatility;
        std::vector<std::string> strikes;
    };
    struct PremiumRow {
        std::string strike;    // "000.00", or blanks as asked
        std::string call, put; // twelve digits, or blanks for a blank strike
    };
    struct PremiumAnswer {
        std::string code;
        std::string premiumSettlement, bondSettlement; // yyyymmdd
        std::vector<PremiumRow> rows;
    };

    // The volatility a premium implies.
    struct ImpliedAsk {
        std::string tradeDate, expiry, rate, yield, strike;
        std::string type; // "C" call, "P" put; anything else is refused
        std::string premium;
    };
    struct ImpliedAnswer {
        std::string code;
        std::string volatility; // "000.0000"
        std::string premiumSettlement, bondSettlement;
    };

    explicit OptionPricing(BusinessDay businessDay);

    static double call(const Inputs &in);
    static double put(const Inputs &in);
    static double delta(const Inputs &in, bool call);
    // round(10^8 x value): yuan per 100 million.
    static long long premium(double value);
    // The volatility whose premium is within half a yuan of the given one,
    // between 0.01% and 500%; false when none in that range reaches it.
    static bool impliedVolatility(Inputs in, bool call, long long premium, double &volatility);

    // Days since 1970-01-01 of a yyyymmdd date; false for no valid date.
    static bool dayNumber(const std::string &yyyymmdd, long &day);
    static std::string dateOf(long day);
    // The first business day after the date.
    std::string nextBusinessDay(const std::string &yyyymmdd) const;

    PremiumAnswer premiums(const PremiumAsk &ask) const;
    ImpliedAnswer implied(const ImpliedAsk &ask) const;

  private:
    // The common part of both requests: dates, rate and yield. Empty when
    // they can be used, else the refusal's code.
    std::string readCommon(const std::string &tradeDate, const std::string &expiry,
                           const std::string &rate, const std::string &yield, Inputs &in) const;
    // The code of a priced answer and its two settlement dates.
    std::string pricedCode(const std::string &tradeDate, const std::string &expiry,
                           std::string &premiumSettlement, std::string &bondSettlement) const;

    BusinessDay businessDay_;
};

} // namespace korzgw

#endif
