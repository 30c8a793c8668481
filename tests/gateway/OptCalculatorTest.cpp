// The option calculator's records at korzgw: a bond's rates (0403 -> 0404),
// the premiums at up to three strikes (0405 -> 0406) and the implied
// volatility (0415 -> 0416), priced by the model on the option bonds with
// the sample calendar's business days (the New Year holidays, 16-20
// February 2026).
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"

#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace optcalculatortest
{

GatewayData oneDealer()
{
    GatewayData d;
    d.addFirm("0001");
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addTerminal({"T1", "T1F"});
    korztest::addSampleMarkets(d);
    d.setRiskFreeRate(1.5);
    return d;
}

// Each test starts with alice logged in on T1 and spot figures set for both option bonds, so the
// calculator has yields to price with.
class OptCalculatorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        exchange.logic().receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) +
                                           "000102100");
        // The third figure, 2.0000, is what 0404 reports as A140101's latest yield; A140102's
        // third figure is 0, which counts as no yield yet and is answered 0003.
        ASSERT_EQ(control("bond-spot A140101 2.0500 1.9500 2.0000 150000"), "OK 1");
        ASSERT_EQ(control("bond-spot A140102 1.6300 1.6100 0 70000"), "OK 1");
    }

    // Builds fresh ControlCommands on every call, with a sender that drops whatever is sent and
    // reports success, so only the command's text answer is checked.
    std::string control(const std::string &line)
    {
        ControlCommands commands(exchange.logic(),
                                 [](const std::vector<Envelope> &) { return true; });
        for (ControlVerbs *v : exchange.verbs())
            commands.addVerbs(*v);
        return commands.execute(line);
    }

    // The calculator's one answer to the record (window key 00000009).
    std::string ask(const std::string &funCode, const std::string &body)
    {
        // The request is the function code, window key 00000009, kTime and a "0000" code field,
        // then the body; since the answer's code is read at bytes 18-21, kTime takes six bytes.
        const std::vector<std::string> out =
            to(exchange.logic().receive("T1", funCode + "00000009" + kTime + "0000" + body), "T1");
        EXPECT_EQ(out.size(), 1u);
        // A missing answer has already failed the size check, and the empty string lets the
        // caller's comparisons fail rather than read the front of an empty vector.
        return out.empty() ? std::string() : out.front();
    }

    korztest::Exchange exchange{oneDealer(), &nineThirty};
};

const std::string kHeadOk = "00000009" + kTime + "0000";

TEST_F(OptCalculatorTest, BondRatesAreTheRiskFreeRateAndTheLatestYield)
{
    struct Case {
        const char *bond, *answer;
    };
    for (const Case &c : {
             Case{"A140101", "0404_0000A140101001.5000002.0000"},
             // no yield yet (latest 0), no option bond, no bond
             Case{"A140102", "0404_0003A140102                "},
             Case{"A140103", "0404_0003A140103                "},
             Case{"       ", "0404_0003                       "},
         }) {
        SCOPED_TRACE(c.bond);
        std::string expected = c.answer;
        // The underscore marks where the window key and kTime go, so "0404_0000A140101..." becomes
        // 0404, 00000009, the time, code 0000, then the bond, rate 001.5000 and yield 002.0000; a
        // refusal blanks the 16 rate bytes.
        expected.replace(4, 1, "00000009" + kTime);
        EXPECT_EQ(ask("0403", c.bond), expected);
    }
}

TEST_F(OptCalculatorTest, PremiumsAtThreeStrikes)
{
    // 90 days from Wednesday 4 March 2026; the reference figures.
    const std::string asked = "A140101"
                              "20260304"
                              "20260602"
                              "001.5000"
                              "002.0000"
                              "020.0000";
    // Strike 001.90 yields two 12-digit premiums, 136787 and 37156, and the blank second strike
    // comes back as 30 spaces: 6 strike bytes and two 12-byte premiums. The two dates are each one
    // business day after the trade date and after the expiry.
    EXPECT_EQ(ask("0405", asked + "001.90"
                                  "      "
                                  "002.10"),
              "040600000009" + kTime + "0000" + asked +
                  "20260305"
                  "20260603" +
                  "001.90"
                  "000000136787"
                  "000000037156" +
                  std::string(30, ' ') +
                  "002.10"
                  "000000040632"
                  "000000140263");
}

TEST_F(OptCalculatorTest, PremiumsSettleOnBusinessDays)
{
    struct Case {
        const char *trade, *expiry, *code, *dates;
    };
    for (const Case &c : {
             // Thursday 12 February to Friday 13; expiry Saturday 14: 0001,
             // its bond settling after the holidays on Monday 23
             Case{"20260212", "20260214", "0001", "2026021320260223"},
             // an expiry on a holiday is no business day either
             Case{"20260212", "20260217", "0001", "2026021320260223"},
             // New Year's Eve to Friday 2 January over the holiday
             Case{"20251231", "20260105", "0000", "2026010220260106"},
         }) {
        SCOPED_TRACE(c.expiry);
        const std::string answer =
            ask("0405", std::string("A140101") + c.trade + c.expiry +
                            "001.5000002.0000020.0000002.00" + std::string(12, ' '));
        // 175 is 22 bytes of header and code, the 47 echoed request bytes, 16 bytes of the two
        // dates and 3 × 30 per strike; so the dates sit at 69-84 and the first strike at 85.
        ASSERT_EQ(answer.size(), 175u);
        EXPECT_EQ(answer.substr(18, 4), c.code);
        // A Saturday expiry on the 14th and a holiday expiry on the 17th both settle on Monday 23;
        // the trade of Thursday 12 settles on Friday 13.
        EXPECT_EQ(answer.substr(69, 16), c.dates);
        EXPECT_EQ(answer.substr(85, 6), "002.00");
    }
}

TEST_F(OptCalculatorTest, RefusedPremiumsCarryTheirCode)
{
    // bond, trade date, expiry, rate, yield, volatility, three strikes
    const std::vector<std::string> good = {"A140101",  "20260304", "20260602",
                                           "001.5000", "002.0000", "020.0000",
                                           "002.00",   "      ",   "      "};
    struct Case {
        size_t field;
        const char *value, *code;
    };
    // Each case replaces one field of a good request: an expiry equal to the trade date is refused
    // 0031, and a blank first strike 0035, so the first of the three strikes is required.
    for (const Case &c : {
             Case{0, "A140103", "0003"},
             Case{2, "20260304", "0031"},
             Case{3, "0-0.5000", "0032"},
             Case{4, "000.0000", "0033"},
             Case{5, "000.0000", "0034"},
             Case{6, "0-5.00", "0035"},
             Case{6, "      ", "0035"},
         }) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> fields = good;
        fields[c.field] = c.value;
        std::string body;
        for (const std::string &f : fields)
            body += f;
        const std::string answer = ask("0405", body);
        ASSERT_EQ(answer.size(), 175u);
        EXPECT_EQ(answer.substr(18, 4), c.code);
        EXPECT_EQ(answer.substr(22, 47), body.substr(0, 47));
        // A refusal echoes the 47 request bytes and blanks all that follows: the 16 date bytes and
        // the 90 strike bytes, 106 spaces.
        EXPECT_EQ(answer.substr(69), std::string(106, ' '));
    }
}

TEST_F(OptCalculatorTest, ImpliedVolatilityOfAPremium)
{
    struct Case {
        const char *body, *answer;
    };
    const std::string asked = "A140101"
                              "20260304"
                              "20260602"
                              "001.5000"
                              "002.0000";
    for (const Case &c : {
             // The 1.90 put premium 37156, priced at 20 percent in PremiumsAtThreeStrikes, reads
             // back as volatility 020.0000; at strike 2.00 the same premium 78915 gives 20 percent
             // for both call and put.
             Case{"002.00C000000078915", "0000020.00002026030520260603"},
             Case{"002.00P000000078915", "0000020.00002026030520260603"},
             Case{"001.90P000000037156", "0000020.00002026030520260603"},
             Case{"000.00C000000078915", "0035                        "},
             Case{"002.00C000002000000", "0036                        "},
             // Neither call nor put: refused, not priced as a put.
             Case{"002.00X000000037156", "0037                        "},
             Case{"002.00 000000037156", "0037                        "},
         }) {
        SCOPED_TRACE(c.body);
        const std::string answer = ask("0415", asked + c.body);
        const std::string a = c.answer;
        // The answer echoes the 39 asked bytes and the 19-byte body, then on success the 8-byte
        // volatility and the two 8-byte dates; a refusal leaves those 24 bytes blank.
        EXPECT_EQ(answer, "041600000009" + kTime + a.substr(0, 4) + asked + c.body + a.substr(4));
    }
    // no option bond
    const std::string other = "A140103" + asked.substr(7) + "002.00C000000078915";
    // A bond without options is refused 0003 here as in the 0403 and 0405 answers.
    EXPECT_EQ(ask("0415", other).substr(18, 4), "0003");
}

// The sample exchange prices with gateway.ini's risk-free rate and the
// sample bond market's yield.
TEST(OptCalculatorSample, TheSampleRatesOfABond)
{
    // The exchange runs on the sample settings with dealer1 on KORZT011; the answer's 001.5000 and
    // 001.5100 come from the sample settings and bond market, not from any bond-spot command.
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("KORZT011",
                  "0201VQR     0929590000" + pad("dealer1", 8) + pad("pass1111", 8) + "000102100");
    const std::vector<std::string> out =
        to(logic.receive("KORZT011", "040300000009" + kTime + "0000A140101"), "KORZT011");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "040400000009" + kTime + "0000A140101001.5000001.5100");
}

TEST(OptCalculatorSample, TheRiskFreeRateOfTheSettings)
{
    struct Case {
        const char *text;
        bool read;
        double percent;
    };
    for (const Case &c :
         {Case{"1.5000", true, 1.5}, Case{"0", true, 0}, Case{"999.9999", true, 999.9999},
          Case{"1000", false, 0}, Case{"-0.5", false, 0}, Case{"1,5", false, 0},
          Case{"1.5%", false, 0}, Case{"1.2.3", false, 0}, Case{".", false, 0}}) {
        SCOPED_TRACE(c.text);
        double percent = -1;
        // Only plain digits with at most one point, from 0 to 999.9999, are read; a refused text
        // leaves percent untouched, so the -1 survives 1000, -0.5, 1,5, 1.5%, 1.2.3 and a lone
        // point.
        EXPECT_EQ(GatewayData::readRiskFreeRate(c.text, percent), c.read);
        EXPECT_EQ(percent, c.read ? c.percent : -1);
    }
}

} // namespace optcalculatortest
