/*
 * Prices the bond options from request texts. readCommon turns the dates, rate and yield into
 * fractional Inputs, premiums and implied add the volatility, strikes or premium, and call, put
 * and delta price those Inputs. Each answer carries a PricingCode, and a refusal returns at the
 * first field that fails, checked in the order dates, rate, yield, then the request's own fields.
 * Priced answers get their settlement dates from nextBusinessDay, which walks day numbers through
 * dateOf and asks the business-day reader given at construction.
 */
#include "exchange/markets/OptionPricing.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace korzgw
{

namespace
{

double normal(double x)
{
    // The standard normal distribution function, N(x) = erfc(-x/√2)/2: N(0) = 0.5 and N(-x) = 1 -
    // N(x), which put relies on.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// A decimal number as the records write it ("001.5000", " 1.5"): an
// optional sign, digits with at most one point. FormatDecimal's "0-5.00"
// of a negative rate is no number.
bool pricingNumber(const std::string &text, double &value)
{
    // Surrounding blanks are cut first, so " 1.5" reads as 1.5, while an inner blank or a second
    // point fails the scan below; an all-blank text fails here.
    size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    const size_t e = text.find_last_not_of(' ');
    const std::string t = text.substr(b, e - b + 1);
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit)
        return false;
    // The scan has already shown the text is a number, so strtod's end pointer is not needed;
    // isfinite refuses a digit string too long for a double.
    value = std::strtod(t.c_str(), nullptr);
    return std::isfinite(value);
}

bool blank(const std::string &text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

// Twelve digits with leading zeros, so 159312 becomes "000000159312".
std::string premiumText(long long premium)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%012lld", premium);
    return buf;
}

// The bisection's range as fractions, 0.01% to 500%.
const double kLowestVolatility = 0.0001;
const double kHighestVolatility = 5.0;

} // namespace

OptionPricing::OptionPricing(BusinessDay businessDay) : businessDay_(std::move(businessDay)) {}

double OptionPricing::call(const Inputs &in)
{
    // s is σ√T. With F = K = 0.02, σ = 0.2, T = 1 and rate 0, d1 = 0.1 and d2 = -0.1, so the call
    // is 0.02 × (0.5398 − 0.4602) ≈ 0.0015931, which premium turns into 159312.
    const double s = in.volatility * std::sqrt(in.years);
    const double d1 = (std::log(in.forward / in.strike) + s * s / 2) / s;
    const double d2 = d1 - s;
    return std::exp(-in.rate * in.years) * (in.forward * normal(d1) - in.strike * normal(d2));
}

double OptionPricing::put(const Inputs &in)
{
    // The put discounts K·N(−d2) − F·N(−d1); when F = K it equals the call, 159312 in the example
    // above.
    const double s = in.volatility * std::sqrt(in.years);
    const double d1 = (std::log(in.forward / in.strike) + s * s / 2) / s;
    const double d2 = d1 - s;
    return std::exp(-in.rate * in.years) * (in.strike * normal(-d2) - in.forward * normal(-d1));
}

double OptionPricing::delta(const Inputs &in, bool isCall)
{
    const double s = in.volatility * std::sqrt(in.years);
    const double d1 = (std::log(in.forward / in.strike) + s * s / 2) / s;
    const double df = std::exp(-in.rate * in.years);
    // A call's delta is the discounted N(d1), between 0 and df; a put's is −df·N(−d1), so the
    // call's delta minus the put's is df.
    return isCall ? df * normal(d1) : -df * normal(-d1);
}

long long OptionPricing::premium(double value)
{
    // Rounds half away from zero, so 0.0015931 becomes 159312 yuan.
    return std::llround(1e8 * value);
}

bool OptionPricing::impliedVolatility(Inputs in, bool isCall, long long target, double &volatility)
{
    // The lambda writes into the by-value copy of in, so the caller's Inputs keep their own
    // volatility.
    auto priced = [&](double v) {
        in.volatility = v;
        return 1e8 * (isCall ? call(in) : put(in));
    };
    double lo = kLowestVolatility, hi = kHighestVolatility;
    // The premium grows with the volatility: a target outside the range's
    // premiums has no volatility.
    if (double(target) < priced(lo) - 0.5 || double(target) > priced(hi) + 0.5)
        return false;
    // priced(lo) stays below the target and priced(hi) at or above it. Halving the 5-wide range
    // reaches the 1e-12 gap after about 43 steps, well inside 200.
    for (int i = 0; i < 200 && hi - lo > 1e-12; ++i) {
        const double mid = (lo + hi) / 2;
        if (priced(mid) < double(target))
            lo = mid;
        else
            hi = mid;
    }
    volatility = (lo + hi) / 2;
    // The midpoint is accepted only when its premium lies within half a yuan of the target.
    return std::fabs(priced(volatility) - double(target)) <= 0.5;
}

bool OptionPricing::dayNumber(const std::string &d, long &day)
{
    // Exactly eight digits; a text with a separator or a sign fails before any conversion.
    if (d.size() != 8)
        return false;
    for (char c : d)
        if (c < '0' || c > '9')
            return false;
    const int y = std::atoi(d.substr(0, 4).c_str());
    const int m = std::atoi(d.substr(4, 2).c_str());
    const int dd = std::atoi(d.substr(6, 2).c_str());
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gets one more day in a leap year, meaning divisible by 4 and not by 100 unless by
    // 400; years before 1900 are refused.
    if (y < 1900 || m < 1 || m > 12 || dd < 1 || dd > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    // Years start in March, so January and February count in the previous year and a leap day is
    // the last day of its year; doy is 0 for the first of March, 31 for April's first and 306 for
    // January's first.
    const long yy = y - (m <= 2 ? 1 : 0);
    const long era = yy / 400;
    const long yoe = yy - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from the era base to the epoch, which makes day 0 the header's
    // epoch.
    day = era * 146097 + doe - 719468;
    return true;
}

std::string OptionPricing::dateOf(long z)
{
    z += 719468;
    const long era = z / 146097;
    const long doe = z - era * 146097;
    // The inverse of dayNumber over the same March-based 400-year eras: removing the leap days
    // counted in doe gives the year of the era, and March-year months 10 and 11 become January and
    // February of the next calendar year.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buf[72];
    std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", y, m, d);
    return buf;
}

std::string OptionPricing::nextBusinessDay(const std::string &yyyymmdd) const
{
    long day = 0;
    if (!dayNumber(yyyymmdd, day))
        return std::string();
    // A year without a business day is a broken calendar, not a wait.
    for (int i = 1; i <= 366; ++i) {
        // The search starts from the day after, so a date that is itself a business day still
        // yields the following one; a bad date or a year of closed days gives an empty text.
        const std::string next = dateOf(day + i);
        if (businessDay_(next))
            return next;
    }
    return std::string();
}

std::string OptionPricing::readCommon(const std::string &tradeDate, const std::string &expiry,
                                      const std::string &rate, const std::string &yield,
                                      Inputs &in) const
{
    long trade = 0, expires = 0;
    // The expiry must fall strictly after the trade date, so years is never zero, which would
    // divide by zero in d1.
    if (!dayNumber(tradeDate, trade) || !dayNumber(expiry, expires) || expires <= trade)
        return PricingCode::Dates;
    if (!pricingNumber(rate, in.rate))
        return PricingCode::Rate;
    // A yield of zero or below is refused because log(F/K) needs a positive forward; the rate may
    // be zero or negative.
    if (!pricingNumber(yield, in.forward) || in.forward <= 0)
        return PricingCode::Yield;
    in.rate /= 100;
    in.forward /= 100;
    // Actual days over 365, so 91 days give about 0.2493 years.
    in.years = double(expires - trade) / 365;
    return std::string();
}

std::string OptionPricing::pricedCode(const std::string &tradeDate, const std::string &expiry,
                                      std::string &premiumSettlement,
                                      std::string &bondSettlement) const
{
    // Both dates are filled even under ExpiryClosed; each is empty only when nextBusinessDay finds
    // no day.
    premiumSettlement = nextBusinessDay(tradeDate);
    bondSettlement = nextBusinessDay(expiry);
    return businessDay_(expiry) ? PricingCode::Priced : PricingCode::ExpiryClosed;
}

OptionPricing::PremiumAnswer OptionPricing::premiums(const PremiumAsk &ask) const
{
    PremiumAnswer a;
    Inputs in;
    a.code = readCommon(ask.tradeDate, ask.expiry, ask.rate, ask.yield, in);
    if (!a.code.empty())
        return a;
    if (!pricingNumber(ask.volatility, in.volatility) || in.volatility <= 0) {
        a.code = PricingCode::Volatility;
        return a;
    }
    in.volatility /= 100;
    bool any = false;
    // Rows follow the asked strikes one for one, blanks included, so the answer keeps the
    // request's positions.
    for (const std::string &s : ask.strikes) {
        PremiumRow row;
        if (blank(s)) {
            row.strike = std::string(6, ' ');
            row.call = row.put = std::string(12, ' ');
            a.rows.push_back(row);
            continue;
        }
        double k = 0;
        // One bad strike refuses the whole request and drops the rows already priced.
        if (!pricingNumber(s, k) || k <= 0) {
            a.rows.clear();
            a.code = PricingCode::Strike;
            return a;
        }
        any = true;
        char buf[32];
        // Strike 1.5 is written "001.50", and the model takes it as the fraction 0.015.
        std::snprintf(buf, sizeof buf, "%06.2f", k);
        row.strike = buf;
        Inputs at = in;
        at.strike = k / 100;
        row.call = premiumText(premium(call(at)));
        row.put = premiumText(premium(put(at)));
        a.rows.push_back(row);
    }
    // A request with no strikes, or with only blank ones, prices nothing and is refused like a bad
    // strike.
    if (!any) {
        a.rows.clear();
        a.code = PricingCode::Strike;
        return a;
    }
    a.code = pricedCode(ask.tradeDate, ask.expiry, a.premiumSettlement, a.bondSettlement);
    return a;
}

OptionPricing::ImpliedAnswer OptionPricing::implied(const ImpliedAsk &ask) const
{
    ImpliedAnswer a;
    Inputs in;
    a.code = readCommon(ask.tradeDate, ask.expiry, ask.rate, ask.yield, in);
    if (!a.code.empty())
        return a;
    double k = 0;
    if (!pricingNumber(ask.strike, k) || k <= 0) {
        a.code = PricingCode::Strike;
        return a;
    }
    in.strike = k / 100;
    // Priced as a put, a blank or an "X" would be answered as if it were one.
    if (ask.type != "C" && ask.type != "P") {
        a.code = PricingCode::OptionType;
        return a;
    }
    // The premium is whole yuan; anything else reaches no volatility.
    const std::string p = ask.premium;
    double target = 0;
    double v = 0;
    // Only plain digits pass, so "159312" becomes a target while "1.5" or "-3" is refused as
    // Unreachable before any search.
    if (p.empty() || p.find_first_not_of("0123456789") != std::string::npos ||
        !pricingNumber(p, target) ||
        !impliedVolatility(in, ask.type == "C", std::llround(target), v)) {
        a.code = PricingCode::Unreachable;
        return a;
    }
    char buf[32];
    // The fraction is shown as a percent with four decimals, so 0.2 becomes "020.0000".
    std::snprintf(buf, sizeof buf, "%08.4f", v * 100);
    a.volatility = buf;
    a.code = pricedCode(ask.tradeDate, ask.expiry, a.premiumSettlement, a.bondSettlement);
    return a;
}

} // namespace korzgw
