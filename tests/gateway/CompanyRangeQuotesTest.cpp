// The 0048 rule of korzgw's quote books with the firms' company ranges, on
// every desk the same: a new quote or change is held to the smaller of the
// dealer's personal range and his firm's company range of the desk's product;
// "000" is the dealer's confirmation only right after a 0048 for the same
// quote, else the company range alone holds it. Firm 0001's manager sets the
// ranges through his 0407, as the quote range window does.
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace korzgw;
using korztest::nineThirty;
using korztest::pad;

namespace
{

GatewayData rangeMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // Bit 31: the company manager; 15: all four desks.
    d.addUser({"mona", "pw0", "0001", false, 'N', "2147483663"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    for (const char *t : {"T0", "T1", "T2"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// What differs between the desks' records for this table: the new quote and
// the change of one instrument in rate index 01 (none on the bond forward
// and bond option desks), the instrument's key, the opposite sell and the
// unit of a range (basis points of rates and yields, points of volatility).
struct DeskRecords {
    const char *name;
    std::function<QuoteMarket &(korztest::Exchange &)> market;
    const char *index;      // for postQuote and side()
    const char *instrument; // for postQuote and side()
    const char *sell;       // the opposite sell every case starts from
    long long unit;         // a step of the range, in ten-thousandths
    std::string (*newQuote)(const std::string &seq, const std::string &ticket,
                            const std::string &rate, const std::string &range);
    std::string (*change)(const std::string &seq, const std::string &ticket,
                          const std::string &rate, const std::string &range);
};

// The window key 00000001, the time, rate index 01, a buy of 1, anonymous,
// no counterparties; a change keeps the quantity.
const DeskRecords kDesks[] = {
    {"FRA", [](korztest::Exchange &e) -> QuoteMarket & { return e.market(kFraDesk); }, "01", "0306",
     "001.7000", 100,
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         return "1001000000010930000000N" + seq + ticket + "0306B001" + rate + "Y" + range +
                "01000";
     },
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         return "1002000000010930000000N" + seq + ticket + "000" + rate + "Y" + range;
     }},
    {"IRS", [](korztest::Exchange &e) -> QuoteMarket & { return e.market(kIrsDesk); }, "01", "0203",
     "001.7000", 100,
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         // Tenor 02, side, quote set 03, quantity.
         return "2001000000010930000000N" + seq + ticket + "02B03001" + rate + "Y" + range +
                "01000";
     },
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         return "2002000000010930000000N" + seq + ticket + "000" + rate + "Y" + range;
     }},
    {"FOR", [](korztest::Exchange &e) -> QuoteMarket & { return e.market(kForDesk); }, "",
     "A14010101", "001.7000", 100,
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         // Bond A140101, tenor 01, side, quantity; no rate index.
         return "3001000000010930000000N" + seq + ticket + "A14010101B001" + rate + "Y" + range +
                "000";
     },
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         return "3002000000010930000000N" + seq + ticket + "000" + rate + "Y" + range;
     }},
    {"OPT", [](korztest::Exchange &e) -> QuoteMarket & { return e.market(kOptDesk); }, "",
     "A14010101001.50C", "100.0000", 10000,
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         // Bond A140101, term 01, strike 1.50, call, side, quantity; no rate index.
         return "4001000000010930000000N" + seq + ticket + "A14010101001.50CB001" + rate + "Y" +
                range + "000";
     },
     [](const std::string &seq, const std::string &ticket, const std::string &rate,
        const std::string &range) {
         return "4002000000010930000000N" + seq + ticket + "000" + rate + "Y" + range;
     }},
};

// A buy this many of the desk's range units below its opposite sell.
std::string below(const DeskRecords &desk, int steps)
{
    long long sell = 0;
    parseQuoteRate(desk.sell, sell);
    return quoteRateText(sell - desk.unit * steps);
}

TEST(CompanyRangeQuotes, TheRangeRuleOfEveryDesk)
{
    struct Step {
        bool change; // of the quote Q0001, else a new quote Q0001
        const char *range;
        int steps; // range units below the sell
        const char *code;
    };
    const struct {
        const char *name;
        int company; // firm 0001's range of the desk's product
        const char *user;
        std::vector<Step> steps;
    } cases[] = {
        {"company 0, personal 10: within", 0, "alice", {{false, "010", 8, "0000"}}},
        {"company 0, personal 10: beyond", 0, "alice", {{false, "010", 12, "0048"}}},
        {"company 0, 000: no check", 0, "alice", {{false, "000", 50, "0000"}}},
        {"company 5 under personal 10", 5, "alice", {{false, "010", 8, "0048"}}},
        {"company 5, personal 10: within 5", 5, "alice", {{false, "010", 4, "0000"}}},
        {"company 5, personal 3", 5, "alice", {{false, "003", 4, "0048"}}},
        {"company 5, 000 at its first sending", 5, "alice", {{false, "000", 8, "0048"}}},
        {"company 5, 000 re-sent after 0048",
         5,
         "alice",
         {{false, "010", 8, "0048"}, {false, "000", 8, "0000"}}},
        {"company 5, 000 re-sent after the first 000's 0048",
         5,
         "alice",
         {{false, "000", 8, "0048"}, {false, "000", 8, "0000"}}},
        {"company 5, another firm's dealer unaffected", 5, "bob", {{false, "010", 8, "0000"}}},
        {"company 5, a change beyond",
         5,
         "alice",
         {{false, "000", 2, "0000"}, {true, "010", 8, "0048"}}},
        {"company 5, a change confirmed with 000",
         5,
         "alice",
         {{false, "000", 2, "0000"}, {true, "010", 8, "0048"}, {true, "000", 8, "0000"}}},
        // The confirmation answers one 0048: the quote's next 000 is held
        // to the company range again.
        {"company 5, a confirmation is used once",
         5,
         "alice",
         {{false, "010", 8, "0048"},
          {false, "000", 8, "0000"},
          {true, "000", 12, "0048"},
          {true, "000", 12, "0000"}}},
    };
    for (const DeskRecords &desk : kDesks)
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(desk.name) + ": " + c.name);
            korztest::Exchange exchange{rangeMarket(), &nineThirty};
            ExchangeLogic &logic = exchange.logic();
            QuoteMarket &market = desk.market(exchange);
            const auto login = [&](const char *terminal, const std::string &user,
                                   const std::string &pw, const std::string &firm) {
                logic.receive(terminal, "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) +
                                            firm + "02100");
            };
            login("T0", "mona", "pw0", "0001");
            char ranges[16];
            std::snprintf(ranges, sizeof ranges, "%03d%03d%03d%03d", c.company, c.company,
                          c.company, c.company);
            // The 0407 of firm 0001: FRA, IRS, bond forwards and options.
            const auto set =
                logic.receive("T0", std::string("04070000008409300000000001") + ranges);
            ASSERT_EQ(set.size(), 1u);
            ASSERT_EQ(set[0].record.substr(0, 4) + set[0].record.substr(18, 4), "04080000");
            const bool isAlice = std::string(c.user) == "alice";
            login("T1", c.user, isAlice ? "pw1" : "pw2", isAlice ? "0001" : "0002");
            std::vector<Envelope> ignored;
            std::string ticket, error;
            ASSERT_TRUE(market.postQuote("0003", desk.index, desk.instrument, 'S', 5, desk.sell,
                                         true, ignored, ticket, error))
                << error;
            int seq = 0;
            for (const Step &s : c.steps) {
                char seqText[8];
                std::snprintf(seqText, sizeof seqText, "%05d", ++seq);
                const std::string rate = below(desk, s.steps);
                const std::string rec = s.change ? desk.change(seqText, "Q0001", rate, s.range)
                                                 : desk.newQuote(seqText, "Q0001", rate, s.range);
                const auto out = logic.receive("T1", rec);
                ASSERT_FALSE(out.empty()) << "step " << seq;
                EXPECT_EQ(out[0].record.substr(18, 9), std::string(s.code) + seqText)
                    << "step " << seq;
            }
            // The quote stands at the rate of the last step that was taken.
            long long expected = -1;
            for (const Step &s : c.steps) {
                if (std::string(s.code) == "0000") {
                    ASSERT_TRUE(parseQuoteRate(below(desk, s.steps), expected));
                }
            }
            const auto &side = market.side(desk.index, desk.instrument, 'B');
            if (expected < 0)
                EXPECT_TRUE(side.empty());
            else {
                ASSERT_EQ(side.size(), 1u);
                EXPECT_EQ(side[0].rate, expected);
            }
        }
}

} // namespace
