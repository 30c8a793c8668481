// A bond option deal on korzgw's books and what it leaves behind: the deal
// notice 4220 of 74 bytes to both parties, the day's deal with its series,
// volatility, units and the bond's latest yield of the moment it was made,
// the bond option quota (the users' and the dealers' third) lowered by the
// face amount (1億 a unit), and all of it again after a restart of the day.
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/QuotaBook.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace optdealtest
{

// The bond option quota among a user's and a dealer's quotas.
const size_t kOptQuota = 2;

GatewayData twoDealers()
{
    GatewayData d;
    for (const char *f : {"0001", "0002"})
        d.addFirm(f);
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    for (const char *t : {"T1", "T2"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

void logIn(ExchangeLogic &logic)
{
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
}

// Alice's quote window posts a quote on the series (bond, term, strike
// rate, call or put), shown by her firm's name to every firm; its book
// ticket.
std::string post(korztest::Exchange &exchange, const std::string &quote, const std::string &series,
                 char side, const std::string &qty, const std::string &vol)
{
    exchange.logic().receive("T1", "400100000001" + kTime + "0000N0" + quote.substr(1) + quote +
                                       series + side + qty + vol + "N000000");
    for (const BookQuote &q : exchange.market(kOptDesk).side("", series, side))
        if (q.ticket == quote)
            return q.bookTicket;
    ADD_FAILURE() << quote << " is not in the book";
    return "-----";
}

// Bob's trade window (key 00000007) takes a quote.
std::string trade(const std::string &book, const std::string &vol, const std::string &qty,
                  const std::string &seq)
{
    return "420100000007" + kTime + "0000N" + seq + "T" + seq.substr(1) + book + vol + qty;
}

std::string notice(const std::vector<std::string> &records)
{
    for (const std::string &r : records)
        if (r.compare(0, 4, "4220") == 0)
            return r;
    return std::string();
}

std::string bondSpot(korztest::Exchange &exchange, const std::string &line)
{
    ControlCommands commands(exchange.logic(), [](const std::vector<Envelope> &) { return true; });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);
    return commands.execute(line);
}

// Two deals on two bonds, the second with alice selling: both parties'
// notices, the deals with the yield their bond had when they were made
// (a later change of the bond market leaves them), and the quotas.
TEST(OptDealTest, ADealKeepsItsBondsYieldAndUsesTheOptionQuota)
{
    korztest::Exchange exchange{twoDealers(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    logIn(logic);
    ASSERT_EQ(bondSpot(exchange, "bond-spot A140101 1.5400 1.4900 1.5320 160000"), "OK 2");
    ASSERT_EQ(bondSpot(exchange, "bond-spot A140102 1.6300 1.6100 1.6180 70000"), "OK 2");
    const std::string put = post(exchange, "Q0001", "A14010102001.50P", 'B', "005", "016.5000");
    const std::string call = post(exchange, "Q0002", "A14010203001.75C", 'S', "004", "019.2500");
    struct Case {
        std::string book, quote, vol, qty, seq, series;
        long long bondYield, quotaUsed;
        char aliceSide;
    };
    const Case cases[] = {
        {put, "Q0001", "016.5000", "002", "00042", "A14010102001.50P", 15320, 20000, 'B'},
        {call, "Q0002", "019.2500", "003", "00043", "A14010203001.75C", 16180, 50000, 'S'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.series);
        const auto out = logic.receive("T2", trade(c.book, c.vol, c.qty, c.seq));
        // The taker's under the book ticket with the owner's firm, the
        // owner's under his quote number with the taker's; 43-48 and the
        // failure text blank.
        const std::string ticket = "T" + c.seq.substr(1);
        EXPECT_EQ(notice(to(out, "T2")), "422000000007" + kTime + "0000" + ticket + c.book +
                                             c.book + "0001" + std::string(6, ' ') + c.qty + c.vol +
                                             kTime + std::string(10, ' '));
        EXPECT_EQ(notice(to(out, "T1")), "422000000001" + kTime + "0000" + ticket + c.book +
                                             c.quote + "0002" + std::string(6, ' ') + c.qty +
                                             c.vol + kTime + std::string(10, ' '));

        const std::vector<DayDeal> &made = exchange.deals().deals(kOptDeals);
        ASSERT_FALSE(made.empty());
        const Deal &d = made.back().deal;
        EXPECT_EQ(d.instrument(), c.series);
        EXPECT_EQ(quoteRateText(d.rate), c.vol);
        EXPECT_EQ(d.quantity, std::atoi(c.qty.c_str()));
        EXPECT_EQ(d.bondYield, c.bondYield);
        EXPECT_EQ(d.date + d.time, logic.today() + kTime);
        const DealParty &alice = c.aliceSide == 'B' ? d.buyer : d.seller;
        const DealParty &bob = c.aliceSide == 'B' ? d.seller : d.buyer;
        EXPECT_EQ(alice.user + alice.firm + alice.ticket, "alice0001" + c.quote);
        EXPECT_EQ(bob.user + bob.firm + bob.ticket, "bob0002" + ticket);
        for (const char *user : {"alice", "bob"}) {
            const GatewayUser *u = logic.data().findUser(user);
            ASSERT_GT(u->quotaUsed.size(), kOptQuota);
            EXPECT_EQ(u->quotaUsed[kOptQuota], c.quotaUsed) << user;
            EXPECT_EQ(u->quotaUsed[kOptQuota - 1], 0) << user;
        }
        EXPECT_EQ(exchange.quotas().dealerUse("0001", "0002")[kOptQuota], c.quotaUsed);
        EXPECT_EQ(exchange.quotas().dealerUse("0002", "0001")[kOptQuota], c.quotaUsed);
    }
    ASSERT_EQ(bondSpot(exchange, "bond-spot A140101 1.6500 1.4900 1.6400 170000"), "OK 2");
    ASSERT_FALSE(exchange.deals().deals(kOptDeals).empty());
    EXPECT_EQ(exchange.deals().deals(kOptDeals).front().deal.bondYield, 15320);
    ASSERT_FALSE(exchange.market(kOptDesk).side("", "A14010102001.50P", 'B').empty());
    EXPECT_EQ(exchange.market(kOptDesk).side("", "A14010102001.50P", 'B').front().quantity, 3);
    ASSERT_FALSE(exchange.market(kOptDesk).side("", "A14010203001.75C", 'S').empty());
    EXPECT_EQ(exchange.market(kOptDesk).side("", "A14010203001.75C", 'S').front().quantity, 1);
}

// korzgw started again on the same day has the option deals, their numbers,
// yields and the quota they used.
TEST(OptDealTest, ARestartKeepsTheDeals)
{
    const GatewayData data = twoDealers();
    korzgw::ExchangeOptions options = korztest::exchangeOptions(&nineThirty, &data);
    options.storeDir = korztest::tempDir();
    DayDeal before;
    {
        korztest::Exchange exchange{options};
        logIn(exchange.logic());
        ASSERT_EQ(bondSpot(exchange, "bond-spot A140102 1.6300 1.5900 1.6250 90000"), "OK 2");
        const std::string book =
            post(exchange, "Q0001", "A14010201001.65C", 'S', "005", "017.7500");
        exchange.logic().receive("T2", trade(book, "017.7500", "004", "00007"));
        ASSERT_EQ(exchange.deals().deals(kOptDeals).size(), 1u);
        before = exchange.deals().deals(kOptDeals).front();
        ASSERT_TRUE(exchange.logic().dayStore().flush());
    }
    korztest::Exchange again{options};
    const std::vector<DayDeal> &kept = again.deals().deals(kOptDeals);
    ASSERT_EQ(kept.size(), 1u);
    const Deal &d = kept[0].deal;
    EXPECT_EQ(kept[0].number, before.number);
    EXPECT_EQ(d.instrument(), "A14010201001.65C");
    EXPECT_EQ(d.rate, 177500);
    EXPECT_EQ(d.quantity, 4);
    EXPECT_EQ(d.bondYield, 16250);
    EXPECT_EQ(d.buyer.user + d.buyer.ticket + d.seller.user + d.seller.ticket,
              "bobT0007aliceQ0001");
    for (const char *user : {"alice", "bob"}) {
        const GatewayUser *u = again.logic().data().findUser(user);
        ASSERT_GT(u->quotaUsed.size(), kOptQuota);
        EXPECT_EQ(u->quotaUsed[kOptQuota], 40000) << user;
    }
    std::system(("rm -rf '" + options.storeDir + "'").c_str());
}

} // namespace optdealtest
