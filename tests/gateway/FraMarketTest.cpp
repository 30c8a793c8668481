// korzgw's FRA books through the exchange logic, without sockets: the quote
// window's requests and their answers, the book broadcasts, the 0048 rule,
// deals made by another dealer, clearing, and dealers who leave.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/MarketBook.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;

namespace
{

GatewayData bookMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    d.addUser({"ivan", "pw4", "0003", false, 'N', "4"}); // no FRA right
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

class FraMarketTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        // The last deal of 3x6 in index 01 at 1.68; no quotes yet.
        exchange.board(kFraDesk).loadCloses("093012T000100010002010306      001.6800005\r\n");
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // The quote window's new quote: key, sequence number, quote number,
    // contract, side, quantity, rate, anonymity, range, index, counterparties.
    static std::string newQuote(const std::string &key, const std::string &seq,
                                const std::string &ticket, const std::string &contract, char side,
                                const std::string &qty, const std::string &rate,
                                const std::string &range = "005", char anonymous = 'Y',
                                const std::string &parties = "")
    {
        return "1001" + key + "0930000000N" + seq + ticket + contract + side + qty + rate +
               anonymous + range + "01" + pad(std::to_string(parties.size() / 4), 0) +
               std::string(3 - std::to_string(parties.size() / 4).size(), '0') +
               std::to_string(parties.size() / 4) + parties;
    }
    std::vector<Envelope> send(const std::string &terminal, const std::string &rec)
    {
        return logic.receive(terminal, rec);
    }
    static std::vector<std::string> to(const std::vector<Envelope> &out, const std::string &t)
    {
        std::vector<std::string> r;
        for (const Envelope &e : out)
            if (e.terminal == t)
                r.push_back(e.record);
        return r;
    }

    korztest::Exchange exchange{bookMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
};

// Alice's first quote on a fresh day brings two records to her: the 1020 answer, then the 0513
// broadcast of the 3x6 buy side. Bob gets only the broadcast. An answer's error code sits at
// offset 18, after the code, the window key and the time.
TEST_F(FraMarketTest, ANewQuoteIsAnsweredAndTheSideGoesToEveryLoggedInUser)
{
    const auto out =
        send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'B', "005", "001.6500"));
    const auto alice = to(out, "T1"), bob = to(out, "T2");
    ASSERT_EQ(alice.size(), 2u);
    // The answer's body is the request's sequence number, 00001, followed by the quantity 005 now
    // on the book.
    EXPECT_EQ(alice[0], "102000000001" + kTime + "0000" + "00001005");
    // The owner sees his firm; the others see an anonymous quote as XXXX.
    EXPECT_EQ(alice[1], "051300000000" + kTime + "0000" + "10306B011" + "000010001001.6500005");
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(bob[0], "051300000000" + kTime + "0000" + "10306B011" + "00001XXXX001.6500005");
    // A 0513 record is a 31-character header ending in the number of quotes, here 1. Each quote
    // then takes 20 characters: a 5-digit book ticket, a 4-character firm, an 8-character rate and
    // a 3-digit quantity.
    EXPECT_EQ(bob[0].size(), 31u + 20u);
    EXPECT_EQ(logic.dayNumber("alice", "TicketNumber"), 1);
    EXPECT_EQ(logic.dayNumber("alice", "FraQuoteNumber"), 1);
}

// Alice posts eleven 3x6… here 6x9 sells at rates 1.50 to 1.60. They use range 000, so the 0048
// check is skipped, and anonymity N. Bob's lower sell then comes first, and only nine quotes are
// broadcast.
TEST_F(FraMarketTest, BestFirstAndNineAtMost)
{
    for (int i = 0; i < 11; ++i) {
        char rate[16];
        // For i = 0 this gives "001.5000"; for i = 10 it gives "001.6000".
        std::snprintf(rate, sizeof rate, "001.%02d00", 50 + i);
        char seq[8], ticket[8];
        std::snprintf(seq, sizeof seq, "%05d", i + 1);
        std::snprintf(ticket, sizeof ticket, "Q%04d", i + 1);
        send("T1", newQuote("00000001", seq, ticket, "0609", 'S', "001", rate, "000", 'N'));
    }
    const auto &book = fra.side("01", "0609", 'S');
    ASSERT_EQ(book.size(), 11u);
    // On a sell side the lowest rate is best. The rate is held in ten-thousandths, so 1.50 is
    // 15000.
    EXPECT_EQ(book.front().rate, 15000);
    const auto out = send(
        "T2", newQuote("00000003", "00001", "Q0001", "0609", 'S', "001", "001.4000", "000", 'N'));
    const auto alice = to(out, "T1");
    ASSERT_GE(alice.size(), 1u);
    const std::string last = alice.back();
    // The header's last digit is the count of quotes sent. It is 9, although the side holds 12
    // quotes.
    EXPECT_EQ(last.substr(22, 9), "10609S019");
    EXPECT_EQ(last.size(), 31u + 9 * 20u);
    // Bob's 1.40 sell leads the list: book ticket 00012 (the twelfth quote), firm 0002 (not
    // hidden, since anonymity is N), quantity 001.
    EXPECT_EQ(last.substr(31, 20), "000120002001.4000001");
}

// The rate may not leave the best opposite quote (or, without one, the last
// deal) by more than the range in basis points the record carries.
TEST_F(FraMarketTest, RangeRule0048)
{
    // Each case either posts firm 0002's sell at 1.70 or leaves the last deal as the only
    // reference. Example: a buy at 1.75 is 5 bp from 1.70 and is accepted; 1.76 is 6 bp away and
    // gets 0048.
    struct Case {
        const char *name;
        bool opposite; // a sell at 1.70 stands
        const char *rate;
        const char *range;
        const char *error;
    } cases[] = {
        {"within 5 bp of the sell", true, "001.7500", "005", "0000"},
        {"6 bp from the sell", true, "001.7600", "005", "0048"},
        {"range 000: no check", true, "009.0000", "000", "0000"},
        {"against the last deal 1.68", false, "001.6300", "005", "0000"},
        {"6 bp from the last deal", false, "001.6200", "005", "0048"},
    };
    // Each case builds its own Exchange, so no quote or deal from an earlier case shifts the
    // reference rate.
    for (const Case &c : cases) {
        korztest::Exchange market{bookMarket(), &nineThirty};
        ExchangeLogic &l = market.logic();
        QuoteMarket &f = market.market(kFraDesk);
        std::string error;
        market.board(kFraDesk).loadCloses("093012T000100010002010306      001.6800005\r\n");
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        std::vector<Envelope> ignored;
        std::string ticket;
        if (c.opposite) {
            // postQuote puts the opposite quote straight on the market, without a logged-in dealer
            // or a record.
            ASSERT_TRUE(f.postQuote("0002", "01", "0306", 'S', 5, "001.7000", true, ignored, ticket,
                                    error));
        }
        const auto out = l.receive(
            "T1", newQuote("00000001", "00007", "Q0001", "0306", 'B', "001", c.rate, c.range));
        ASSERT_FALSE(out.empty()) << c.name;
        // The error code is followed by the request's sequence number, 00007.
        EXPECT_EQ(out[0].record.substr(18, 9), std::string(c.error) + "00007") << c.name;
        // A quote refused with 0048 never reaches the book.
        EXPECT_EQ(f.side("01", "0306", 'B').size(), std::string(c.error) == "0000" ? 1u : 0u)
            << c.name;
    }
}

// A changed quote (1002) meets the same rule when its rate changes: the best
// opposite quote, else the contract's last deal of the day, else the day
// before's close (1.68 here); a change of the quantity alone is not checked.
TEST_F(FraMarketTest, RangeRule0048OnAChangedQuote)
{
    struct Case {
        const char *name;
        bool opposite;    // a sell of firm 0002 at 1.7000 stands
        bool dealtToday;  // 3x6 was dealt today at 1.7200
        const char *rate; // the changed quote's new rate
        const char *range;
        const char *error;
        long long rateAfter; // of alice's buy quote
    } cases[] = {
        {"within 5 bp of the sell", true, true, "001.7500", "005", "0000", 17500},
        {"6 bp from the sell", true, true, "001.6400", "005", "0048", 16500},
        {"range 000: no check", true, true, "009.0000", "000", "0000", 90000},
        {"the rate unchanged: no check", true, false, "001.6500", "001", "0000", 16500},
        {"within 5 bp of today's deal", false, true, "001.6700", "005", "0000", 16700},
        {"6 bp from today's deal, 2 from the close", false, true, "001.6600", "005", "0048", 16500},
        {"6 bp from the day before's close", false, false, "001.6200", "005", "0048", 16500},
        {"within 5 bp of the day before's close", false, false, "001.7300", "005", "0000", 17300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        korztest::Exchange market{bookMarket(), &nineThirty};
        ExchangeLogic &l = market.logic();
        QuoteMarket &f = market.market(kFraDesk);
        std::string error;
        market.board(kFraDesk).loadCloses("093012T000100010002010306      001.6800005\r\n");
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        std::vector<Envelope> ignored;
        if (c.dealtToday) {
            // The deal is recorded on kFraDeals directly, so that 3x6 has a trade at 1.72 today.
            Deal d;
            d.buyer = {"", "0002", "T0001"};
            d.seller = {"", "0003", "Q0001"};
            d.index = "01";
            d.key = {"0306"};
            d.rate = 17200;
            d.quantity = 2.5;
            d.time = "091500";
            f.deals().dealMade(kFraDeals, d, false, ignored);
        }
        // Alice's buy at 1.65, posted without a range.
        l.receive("T1",
                  newQuote("00000001", "00001", "Q0001", "0306", 'B', "004", "001.6500", "000"));
        std::string ticket;
        if (c.opposite) {
            ASSERT_TRUE(f.postQuote("0002", "01", "0306", 'S', 5, "001.7000", true, ignored, ticket,
                                    error));
        }
        // A 1002 record is the window key, the time, the flag, the sequence number, the quote
        // number, a signed 3-character quantity change, the new rate, anonymity and range.
        const auto out = l.receive("T1", "1002000000010930000000N00002Q0001" + std::string("001") +
                                             c.rate + "Y" + c.range);
        ASSERT_FALSE(out.empty());
        // In the "today's deal" case, 1.66 is 6 bp from today's 1.72 but only 2 from the 1.68
        // close. It is still refused, so a deal made today outranks the close.
        const bool refused = std::string(c.error) == "0048";
        // A refused change leaves the quote as it was (4); a change adds 1.
        EXPECT_EQ(out[0].record.substr(18, 12),
                  std::string(c.error) + "00002" + (refused ? "004" : "005"));
        ASSERT_EQ(f.side("01", "0306", 'B').size(), 1u);
        EXPECT_EQ(f.side("01", "0306", 'B')[0].rate, c.rateAfter);
        EXPECT_EQ(f.side("01", "0306", 'B')[0].quantity, refused ? 4 : 5);
    }
}

// Among quotes at the same rate the earlier comes first; a change keeps the
// quote's place only when it lowers the quantity at the same rate.
TEST_F(FraMarketTest, EqualRatesKeepTheirTimeOrder)
{
    // Carol is not logged in by SetUp. Her quote and her terminal T3 are needed here.
    login("T3", "carol", "pw3", "0003");
    struct Step {
        const char *what;
        const char *terminal;
        std::string record;
        std::vector<std::string> owners; // the buy side, best first
    };
    // Each change below differs only in sequence number, quantity change and rate. "-02" lowers
    // the quantity by two, and "000" keeps the quantity.
    const std::string change = "1002000000010930000000N";
    const std::vector<Step> steps = {
        {"alice first",
         "T1",
         newQuote("00000001", "00001", "Q0001", "0306", 'B', "005", "001.6500"),
         {"alice"}},
        {"bob at the same rate",
         "T2",
         newQuote("00000001", "00001", "Q0001", "0306", 'B', "003", "001.6500"),
         {"alice", "bob"}},
        {"carol at the same rate",
         "T3",
         newQuote("00000001", "00001", "Q0001", "0306", 'B', "002", "001.6500"),
         {"alice", "bob", "carol"}},
        {"alice lowers her quantity: she keeps her place",
         "T1",
         change + "00002Q0001-02001.6500Y005",
         {"alice", "bob", "carol"}},
        {"bob raises his: behind carol",
         "T2",
         change + "00002Q0001001001.6500Y005",
         {"alice", "carol", "bob"}},
        {"carol bids higher: first",
         "T3",
         change + "00002Q0001000001.6600Y005",
         {"carol", "alice", "bob"}},
        {"carol back at the same rate: last",
         "T3",
         change + "00003Q0001000001.6500Y005",
         {"alice", "bob", "carol"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const auto out = send(s.terminal, s.record);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(18, 4), "0000");
        std::vector<std::string> owners;
        for (const BookQuote &q : fra.side("01", "0306", 'B'))
            owners.push_back(q.user);
        EXPECT_EQ(owners, s.owners);
        // The book every dealer is sent lists them in that order.
        const auto alice = to(out, "T1");
        ASSERT_GE(alice.size(), 1u);
        const std::string book = alice.back();
        std::string firms;
        // Bob's and carol's quotes are anonymous and show XXXX to alice. The firm field, 5
        // characters into each 20-character entry, can therefore only tell alice from the others.
        for (size_t at = 31 + 5; at + 4 <= book.size(); at += 20)
            firms += book.substr(at, 4) == "0001" ? "alice" : "other";
        std::string expected;
        for (const std::string &o : s.owners)
            expected += o == "alice" ? "alice" : "other";
        EXPECT_EQ(firms, expected);
    }
}

TEST_F(FraMarketTest, ModifyCarriesAQuantityChangeAndTheNewRate)
{
    // Each case is the starting quantity, the change sent with the 1002, the quantity the answer
    // reports, and how many quotes stay on the side. A change to zero or below, such as 002 with
    // -09, answers 000 and removes the quote.
    struct Case {
        const char *qty;
        const char *change;
        const char *left;
        size_t quotes;
    } cases[] = {
        {"005", "-02", "003", 1}, {"001", "003", "004", 1}, {"005", "000", "005", 1},
        {"005", "-05", "000", 0}, {"002", "-09", "000", 0},
    };
    for (const Case &c : cases) {
        send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'B', c.qty, "001.6500"));
        const auto out = send("T1", "1002000000010930000000N00002Q0001" + std::string(c.change) +
                                        "001.6600Y005");
        const auto alice = to(out, "T1");
        ASSERT_GE(alice.size(), 1u) << c.change;
        EXPECT_EQ(alice[0], "102000000001" + kTime + "0000" + "00002" + c.left) << c.change;
        ASSERT_EQ(fra.side("01", "0306", 'B').size(), c.quotes) << c.change;
        if (c.quotes) {
            EXPECT_EQ(fra.side("01", "0306", 'B')[0].rate, 16600);
        }
        // Deleting Q0001 empties the side, so the next case starts again with a single quote.
        send("T1", "1003000000010930000000N00003Q0001");
    }
    // A quote the dealer does not have.
    const auto out = send("T1", "1002000000010930000000N00009Q0042000001.6600Y005");
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 4), "0007");
}

TEST_F(FraMarketTest, DeleteAllTakesOnlyTheQuotesOfThatWindow)
{
    send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'B', "001", "001.6500"));
    send("T1", newQuote("00000002", "00002", "Q0002", "0306", 'B', "001", "001.6400"));
    // Quote number Q0000 from window 00000001 takes that window's quotes only. Q0002 was posted
    // from window 00000002 and stays.
    const auto out = send("T1", "1003000000010930000000N00003Q0000");
    const auto alice = to(out, "T1");
    ASSERT_GE(alice.size(), 1u);
    EXPECT_EQ(alice[0], "102000000001" + kTime + "0000" + "00003000");
    ASSERT_EQ(fra.side("01", "0306", 'B').size(), 1u);
    EXPECT_EQ(fra.side("01", "0306", 'B')[0].ticket, "Q0002");
    // One quote that is not there.
    const auto missing = send("T1", "1003000000010930000000N00004Q0009");
    ASSERT_GE(missing.size(), 1u);
    EXPECT_EQ(missing[0].record.substr(18, 4), "0003");
}

TEST_F(FraMarketTest, AQuoteToChosenDealersIsShownOnlyToThem)
{
    login("T3", "carol", "pw3", "0003");
    // The last argument lists firm 0002 as the only counterparty, so the record's count is 001.
    // Anonymity N lets bob see alice's firm.
    const auto out = send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'S', "001",
                                         "001.7000", "005", 'N', "0002"));
    const auto bob = to(out, "T2"), carol = to(out, "T3");
    ASSERT_GE(bob.size(), 1u);
    ASSERT_GE(carol.size(), 1u);
    // From offset 30, bob's side record is the count 1 followed by the quote's entry with firm
    // 0001.
    EXPECT_EQ(bob.back().substr(30), "1000010001001.7000001");
    // Carol is not among the chosen firms: her copy of the side lists no quotes at all.
    EXPECT_EQ(carol.back().substr(30), "0");
    EXPECT_NE(fra.quoteFile("bob").find("000010001001.7000001"), std::string::npos);
    EXPECT_EQ(fra.quoteFile("carol"), "");
}

TEST_F(FraMarketTest, AnotherDealerTradesOnAQuote)
{
    send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'S', "005", "001.7000"));
    ASSERT_EQ(fra.side("01", "0306", 'S').size(), 1u);
    const std::string book = fra.side("01", "0306", 'S')[0].bookTicket;
    std::vector<Envelope> out;
    std::string trade, error;
    // trade takes the book ticket, a quantity and the counterparty, and hands back the trade
    // number. The first trade of the day is K0001.
    ASSERT_TRUE(fra.trade(book, 2, "bob", out, trade, error)) << error;
    EXPECT_EQ(trade, "K0001");
    const auto alice = to(out, "T1"), bob = to(out, "T2");
    ASSERT_FALSE(alice.empty());
    ASSERT_FALSE(bob.empty());
    // The owner's 1220 carries, in order: the trade number, the book ticket, her own quote number
    // Q0001, the other firm 0002, the quantity 002, the rate, and the time.
    EXPECT_EQ(alice[0], "122000000001" + kTime + "0000" + "K0001" + book + "Q0001" + "0002" +
                            "002001.7000" + kTime);
    EXPECT_EQ(alice[0].size(), 58u);
    // Bob's copy repeats the book ticket where alice's carries her quote number. It shows XXXX for
    // the anonymous owner's firm.
    EXPECT_EQ(bob[0], "122000000000" + kTime + "0000" + "K0001" + book + book + "XXXX" +
                          "002001.7000" + kTime);
    ASSERT_EQ(fra.side("01", "0306", 'S').size(), 1u);
    // Five were offered and two were dealt, so three stay on the quote.
    EXPECT_EQ(fra.side("01", "0306", 'S')[0].quantity, 3);
    // The side's book after the deal; the market and own-deal broadcasts come too.
    const auto side = std::find_if(alice.begin(), alice.end(), [](const std::string &r) {
        return r.compare(0, 4, "0513") == 0;
    });
    ASSERT_NE(side, alice.end());
    // The side after the deal still lists one quote, now with quantity 003.
    EXPECT_EQ(side->substr(22), "10306S011" + book + "0001001.7000003");
    // The rest, and the quote is gone.
    ASSERT_TRUE(fra.trade(book, 3, "0003", out, trade, error));
    EXPECT_TRUE(fra.side("01", "0306", 'S').empty());
    // The quote was used up by the trade before, so another trade on its ticket fails. So does a
    // trade on a ticket that never existed.
    EXPECT_FALSE(fra.trade(book, 1, "", out, trade, error));
    EXPECT_FALSE(fra.trade("99999", 1, "", out, trade, error));
}

TEST_F(FraMarketTest, ALeavingDealersQuotesGoAndTheOthersSeeIt)
{
    send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'B', "001", "001.6500"));
    // Logout.
    auto out = send("T1", "0203000000000930000000dealer");
    EXPECT_TRUE(fra.side("01", "0306", 'B').empty());
    const auto bob = to(out, "T2");
    ASSERT_GE(bob.size(), 1u);
    EXPECT_EQ(bob.back().substr(22), "10306B010");
    // The end of a session without a logout.
    login("T1", "alice", "pw1", "0001");
    send("T1", newQuote("00000001", "00002", "Q0002", "0306", 'B', "001", "001.6500"));
    // When the session closes without a logout, the quotes go as well. The single envelope goes to
    // bob, since alice's terminal is gone.
    out = logic.sessionClosed("T1");
    EXPECT_TRUE(fra.side("01", "0306", 'B').empty());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].terminal, "T2");
}

TEST_F(FraMarketTest, ClearEmptiesEveryBookAndTellsEveryone)
{
    send("T1", newQuote("00000001", "00001", "Q0001", "0306", 'B', "001", "001.6500"));
    std::vector<Envelope> out;
    // With alice and bob logged in, clear is expected to return 2.
    EXPECT_EQ(fra.clear(out), 2);
    EXPECT_TRUE(fra.side("01", "0306", 'B').empty());
    const auto bob = to(out, "T2");
    ASSERT_GE(bob.size(), 2u);
    // Bob first gets a 0590 record with body "1", then the emptied side.
    EXPECT_EQ(bob[0], "059000000000" + kTime + "0000" + "1");
    EXPECT_EQ(bob[1].substr(22), "10306B010");
}

TEST_F(FraMarketTest, RefusalsAndBadRecords)
{
    // failNext makes the next 1001 be answered 0009. The quote is then kept off the book, as the
    // check below shows.
    logic.failNext("1001", "0009");
    auto out = send("T1", newQuote("00000001", "00005", "Q0001", "0306", 'B', "001", "001.6500"));
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].record, "102000000001" + kTime + "0009" + "00005000");
    EXPECT_TRUE(fra.side("01", "0306", 'B').empty());
    const std::string good = newQuote("00000001", "00006", "Q0001", "0306", 'B', "001", "001.6500");
    // Each record is cut or altered at a fixed offset of the good quote. At 50 the record stops
    // inside the range. At 55 the counterparty count claims two codes that are not there. At 41
    // the rate is misplaced. At 37 the side is X. Every one is answered 0002.
    const std::pair<const char *, std::string> bad[] = {
        {"short", good.substr(0, 50)},
        {"count without codes", good.substr(0, 55) + "002"},
        {"rate", good.substr(0, 41) + "1.650000" + good.substr(49)},
        {"side", good.substr(0, 37) + "X" + good.substr(38)},
    };
    for (const auto &b : bad) {
        out = send("T1", b.second);
        ASSERT_GE(out.size(), 1u) << b.first;
        EXPECT_EQ(out[0].record.substr(18, 4), "0002") << b.first;
    }
    // Ivan's user record carries "4" where the others carry "15". His well-formed quote is
    // answered 0004.
    login("T4", "ivan", "pw4", "0003");
    out = send("T4", good);
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 4), "0004");
}

TEST_F(FraMarketTest, TheSampleMarketIsTheFirstBook)
{
    MarketBook sample;
    std::string error;
    // The sample data is read from data/gateway under the source directory. The test stops if it
    // cannot be loaded.
    ASSERT_TRUE(sample.load(std::string(KORZ_SOURCE_DIR) + "/data/gateway", error)) << error;
    korztest::Exchange market{bookMarket(), &nineThirty};
    QuoteMarket &f = market.market(kFraDesk);
    ASSERT_TRUE(f.loadQuotes(sample.quoteFile("FRA"), error)) << error;
    market.board(kFraDesk).loadCloses(sample.dailyTrades("FRA"));
    ASSERT_EQ(f.side("01", "0306", 'B').size(), 2u);
    // The sample's 3x6 buy side holds two quotes, and the best of them is 1.65.
    EXPECT_EQ(f.side("01", "0306", 'B')[0].rate, 16500);
    // Anyone sees the market's quotes as they were.
    EXPECT_EQ(f.quoteFile("bob"), sample.quoteFile("FRA"));
}

} // namespace
