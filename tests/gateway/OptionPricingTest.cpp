/*
 * Checks the option pricing against fixed reference numbers: call and put premiums and deltas for
 * a forward of 2%, 20% volatility, a 1.5% rate and 90 days, put-call parity, and implied
 * volatility recovering the volatility used to price. The record-form tests go through an
 * OptionPricing built on the local business-day rule, so their settlement dates and expiry codes
 * follow that calendar. Each refusal case changes one field of a valid ask and expects its error
 * code, with no rows or volatility in the answer.
 */
#include "exchange/markets/OptionPricing.h"

#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <string>

using namespace korzgw;

namespace
{

// Weekdays less two holidays: Friday 2026-01-02 and Monday 2026-01-05, so
// Thursday the 1st is followed by the business day Tuesday the 6th.
bool pricingBusinessDay(const std::string &d)
{
    static const std::set<std::string> holidays = {"20260102", "20260105"};
    long day = 0;
    // A date that dayNumber cannot read counts as no business day, the same as a holiday.
    if (!OptionPricing::dayNumber(d, day) || holidays.count(d))
        return false;
    // day % 7 lies in -6..6, so adding 11 keeps it non-negative before the last modulo, giving 0
    // for Sunday and 6 for Saturday.
    const long w = ((day % 7) + 11) % 7; // 0 Sunday
    return w != 0 && w != 6;
}

// The strike arrives in percent and is stored as a fraction: 2.00 gives 0.02, the forward itself,
// so that strike is at the money.
OptionPricing::Inputs reference(double strikePercent)
{
    OptionPricing::Inputs in;
    in.forward = 0.02;
    in.strike = strikePercent / 100;
    in.volatility = 0.20;
    in.rate = 0.015;
    // The 90 days are counted in years of 365 days, about 0.2466.
    in.years = 90.0 / 365;
    return in;
}

// Trade date Wednesday 2026-03-04, expiry 90 days on: Tuesday 2026-06-02.
OptionPricing::PremiumAsk referenceAsk()
{
    OptionPricing::PremiumAsk a;
    a.tradeDate = "20260304";
    a.expiry = "20260602";
    // The record form carries the same inputs as reference() as fixed-width percent text, so its
    // answers can be checked against the same premiums.
    a.rate = "001.5000";
    a.yield = "002.0000";
    a.volatility = "020.0000";
    a.strikes = {"001.90", "002.00", "002.10"};
    return a;
}

} // namespace

TEST(OptionPricingTest, ReferencePremiumsAndDeltas)
{
    struct Case {
        double strike;
        long long call, put;
    };
    // At the strike 2.00 the call and put premiums are both 78915, as parity requires when strike
    // equals forward.
    for (const Case &c :
         {Case{1.90, 136787, 37156}, Case{2.00, 78915, 78915}, Case{2.10, 40632, 140263}}) {
        SCOPED_TRACE(c.strike);
        EXPECT_EQ(OptionPricing::premium(OptionPricing::call(reference(c.strike))), c.call);
        EXPECT_EQ(OptionPricing::premium(OptionPricing::put(reference(c.strike))), c.put);
    }
    // The call delta minus the put delta, 0.5179 + 0.4784 = 0.9963, is the discount factor
    // exp(-0.015 x 0.2466).
    EXPECT_NEAR(OptionPricing::delta(reference(2.00), true), 0.5179, 0.00005);
    EXPECT_NEAR(OptionPricing::delta(reference(2.00), false), -0.4784, 0.00005);
}

TEST(OptionPricingTest, PutCallParityOverStrikes)
{
    // call - put = DF (F - K) at every strike
    for (double k : {0.5, 1.2, 1.95, 2.0, 2.3, 4.0}) {
        SCOPED_TRACE(k);
        const OptionPricing::Inputs in = reference(k);
        // For the reference inputs this is about 0.9963; the check must hold for strikes well in
        // and out of the money.
        const double df = std::exp(-in.rate * in.years);
        EXPECT_NEAR(OptionPricing::call(in) - OptionPricing::put(in), df * (in.forward - in.strike),
                    1e-12);
    }
}

TEST(OptionPricingTest, ImpliedVolatilityGivesBackThePricingVolatility)
{
    struct Case {
        double strike, volatility;
        bool call;
    };
    // The cases span 7% to 120% volatility over calls and puts, so the search is tested far from
    // its starting point.
    for (const Case &c : {Case{2.00, 0.20, true}, Case{1.90, 0.35, false}, Case{2.10, 0.07, true},
                          Case{1.50, 1.20, false}}) {
        SCOPED_TRACE(c.strike);
        OptionPricing::Inputs in = reference(c.strike);
        in.volatility = c.volatility;
        // premium() rounds to a whole number, so the backed-out volatility can match only within
        // the 0.00001 tolerance.
        const long long p =
            OptionPricing::premium(c.call ? OptionPricing::call(in) : OptionPricing::put(in));
        double v = 0;
        ASSERT_TRUE(OptionPricing::impliedVolatility(in, c.call, p, v));
        EXPECT_NEAR(v, c.volatility, 0.00001);
    }
    // The reference call at 2.00 backs out as 20%, in the record's form.
    const OptionPricing pricing(pricingBusinessDay);
    OptionPricing::ImpliedAsk ask;
    ask.tradeDate = "20260304";
    ask.expiry = "20260602";
    ask.rate = "001.5000";
    ask.yield = "002.0000";
    ask.strike = "002.00";
    ask.type = "C";
    ask.premium = "000000078915";
    // The premium settles on the business day after the trade (Wednesday the 4th to Thursday the
    // 5th) and the bond on the one after the expiry (Tuesday the 2nd to Wednesday the 3rd).
    const OptionPricing::ImpliedAnswer a = pricing.implied(ask);
    EXPECT_EQ(a.code, "0000");
    EXPECT_EQ(a.volatility, "020.0000");
    EXPECT_EQ(a.premiumSettlement, "20260305");
    EXPECT_EQ(a.bondSettlement, "20260603");
}

TEST(OptionPricingTest, ThePremiumAnswerCarriesEachStrikesRow)
{
    const OptionPricing pricing(pricingBusinessDay);
    OptionPricing::PremiumAsk ask = referenceAsk();
    // A blank strike yields a blank row and the rows keep the order of the ask, not the order of
    // the strikes.
    ask.strikes = {"002.10", "      ", "001.90"};
    const OptionPricing::PremiumAnswer a = pricing.premiums(ask);
    ASSERT_EQ(a.code, "0000");
    ASSERT_EQ(a.rows.size(), 3u);
    // Each row is a 6-character strike followed by the 12-digit call and 12-digit put, 30
    // characters in all.
    EXPECT_EQ(a.rows[0].strike + a.rows[0].call + a.rows[0].put, "002.10000000040632000000140263");
    EXPECT_EQ(a.rows[1].strike + a.rows[1].call + a.rows[1].put, std::string(30, ' '));
    EXPECT_EQ(a.rows[2].strike + a.rows[2].call + a.rows[2].put, "001.90000000136787000000037156");
}

TEST(OptionPricingTest, SettlementIsTheNextBusinessDay)
{
    const OptionPricing pricing(pricingBusinessDay);
    struct Case {
        const char *trade, *expiry, *code, *premiumSettlement, *bondSettlement;
    };
    // An expiry on a weekend or holiday still gets priced rows but answers 0001 in place of 0000.
    for (const Case &c : {
             // Friday to Monday over the weekend
             Case{"20260306", "20260313", "0000", "20260309", "20260316"},
             // over the holidays: Thursday 1st to Tuesday 6th
             Case{"20260101", "20260108", "0000", "20260106", "20260109"},
             // an expiry on Saturday is priced with 0001, its bond settles Monday
             Case{"20260304", "20260314", "0001", "20260305", "20260316"},
             // an expiry on a holiday likewise
             Case{"20251229", "20260102", "0001", "20251230", "20260106"},
         }) {
        SCOPED_TRACE(c.expiry);
        OptionPricing::PremiumAsk ask = referenceAsk();
        ask.tradeDate = c.trade;
        ask.expiry = c.expiry;
        const OptionPricing::PremiumAnswer a = pricing.premiums(ask);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.premiumSettlement, c.premiumSettlement);
        EXPECT_EQ(a.bondSettlement, c.bondSettlement);
        ASSERT_EQ(a.rows.size(), 3u);
        // Even under the code 0001 the first row carries a call premium.
        EXPECT_NE(a.rows[0].call, std::string(12, ' '));
    }
}

TEST(OptionPricingTest, RefusalsOfThePremiums)
{
    const OptionPricing pricing(pricingBusinessDay);
    struct Case {
        const char *what;
        void (*change)(OptionPricing::PremiumAsk &);
        const char *code;
    };
    for (const Case &c : {
             // Date faults give 0031, rate 0032, yield 0033, volatility 0034 and strike 0035.
             Case{"expiry on the trade date",
                  [](OptionPricing::PremiumAsk &a) { a.expiry = a.tradeDate; }, "0031"},
             Case{"expiry before", [](OptionPricing::PremiumAsk &a) { a.expiry = "20260303"; },
                  "0031"},
             Case{"no date", [](OptionPricing::PremiumAsk &a) { a.tradeDate = "20260231"; },
                  "0031"},
             Case{"rate", [](OptionPricing::PremiumAsk &a) { a.rate = "0-0.5000"; }, "0032"},
             Case{"yield no number", [](OptionPricing::PremiumAsk &a) { a.yield = "00a.0000"; },
                  "0033"},
             Case{"yield 0", [](OptionPricing::PremiumAsk &a) { a.yield = "000.0000"; }, "0033"},
             Case{"volatility 0", [](OptionPricing::PremiumAsk &a) { a.volatility = "000.0000"; },
                  "0034"},
             Case{"volatility blank",
                  [](OptionPricing::PremiumAsk &a) { a.volatility = "        "; }, "0034"},
             Case{"no strike",
                  [](OptionPricing::PremiumAsk &a) {
                      // With every strike blank the ask is refused, while a single blank among
                      // good strikes only blanks that row.
                      a.strikes = {"      ", "      ", "      "};
                  },
                  "0035"},
             Case{"strike 0", [](OptionPricing::PremiumAsk &a) { a.strikes[1] = "000.00"; },
                  "0035"},
             Case{"negative strike", [](OptionPricing::PremiumAsk &a) { a.strikes[2] = "0-5.00"; },
                  "0035"},
         }) {
        SCOPED_TRACE(c.what);
        OptionPricing::PremiumAsk ask = referenceAsk();
        c.change(ask);
        const OptionPricing::PremiumAnswer a = pricing.premiums(ask);
        EXPECT_EQ(a.code, c.code);
        EXPECT_TRUE(a.rows.empty());
    }
}

TEST(OptionPricingTest, RefusalsOfTheImpliedVolatility)
{
    const OptionPricing pricing(pricingBusinessDay);
    struct Case {
        const char *strike, *premium, *code;
        bool call;
    };
    for (const Case &c : {
             Case{"000.00", "000000078915", "0035", true},
             Case{"0-1.00", "000000078915", "0035", true},
             // above what 500% gives: more than the discounted forward
             Case{"002.00", "000002000000", "0036", true},
             // below the put's worth at 0.01%: its intrinsic value
             Case{"002.50", "000000000001", "0036", false},
             Case{"002.00", "0000000789x5", "0036", true},
         }) {
        SCOPED_TRACE(std::string(c.strike) + " " + c.premium);
        OptionPricing::ImpliedAsk ask;
        ask.tradeDate = "20260304";
        ask.expiry = "20260602";
        ask.rate = "001.5000";
        ask.yield = "002.0000";
        ask.strike = c.strike;
        ask.type = c.call ? "C" : "P";
        ask.premium = c.premium;
        // A refusal answers its code with an empty volatility, whether the strike or the premium
        // is at fault.
        const OptionPricing::ImpliedAnswer a = pricing.implied(ask);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.volatility, "");
    }
}
