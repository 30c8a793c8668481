// korzgw's answers to the FRA trade window: a trade on a quote (1201) gets
// 1202 and the deal to both parties with the book, market and own-deal
// broadcasts; a resend deals nothing more; refusals come from the book's
// state; a deletion (1221) is honoured only after a refusal that offered it.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;

namespace
{

GatewayData tradingMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

class FraTradingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        exchange.board(kFraDesk).loadCloses("093012T000100010002010306      001.6800005\r\n");
        fra.setLog([this](const std::string &l) { logged.push_back(l); });
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        login("T3", "carol", "pw3", "0003");
        // Alice's quote: buy 3x6 at 1.85, 5 of it, shown with her firm.
        logic.receive("T1", "100100000001" + kTime + "0000N00001Q00010306B005001.8500N00001000");
        ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
        ticket = fra.side("01", "0306", 'B').front().bookTicket;
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // Bob's trade window (key 00000007) trades on a quote.
    std::string trade(const std::string &quote, const std::string &qty,
                      const std::string &seq = "00042", const std::string &tradeTicket = "T0007",
                      char flag = 'N', const std::string &rate = "001.8500") const
    {
        return "120100000007" + kTime + "0000" + flag + seq + tradeTicket + pad(quote, 5) + rate +
               qty;
    }
    static std::vector<std::string> to(const std::vector<Envelope> &out, const std::string &t)
    {
        std::vector<std::string> r;
        for (const Envelope &e : out)
            if (e.terminal == t)
                r.push_back(e.record);
        return r;
    }
    static std::vector<std::string> codes(const std::vector<std::string> &recs)
    {
        std::vector<std::string> r;
        for (const std::string &s : recs)
            r.push_back(s.substr(0, 4) + "/" + s.substr(18, 4));
        return r;
    }

    korztest::Exchange exchange{tradingMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
    std::string ticket;
    std::vector<std::string> logged;
};

TEST_F(FraTradingTest, ATradeDealsOnceAndBothPartiesHearOfIt)
{
    const auto out = logic.receive("T2", trade(ticket, "002"));
    const auto bob = to(out, "T2"), alice = to(out, "T1"), carol = to(out, "T3");
    EXPECT_EQ(codes(bob), (std::vector<std::string>{"1202/0000", "1220/0000", "0522/0000",
                                                    "0513/0000", "0516/0000"}));
    EXPECT_EQ(bob[0], "120200000007" + kTime + "0000" + "00042T0007" + ticket + ticket);
    EXPECT_EQ(bob[1], "122000000007" + kTime + "0000" + "T0007" + ticket + ticket + "0001" +
                          "002001.8500" + kTime);
    // The owner's deal comes to her quote window with her quote number.
    EXPECT_EQ(codes(alice),
              (std::vector<std::string>{"1220/0000", "0522/0000", "0513/0000", "0516/0000"}));
    EXPECT_EQ(alice[0], "122000000001" + kTime + "0000" + "T0007" + ticket + "Q0001" + "0002" +
                            "002001.8500" + kTime);
    EXPECT_EQ(codes(carol), (std::vector<std::string>{"0513/0000", "0516/0000"}));
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    EXPECT_EQ(fra.side("01", "0306", 'B').front().quantity, 3);
    // Own deals: alice bought (her buy quote), bob sold; each with his ticket.
    EXPECT_EQ(alice[1].size(), 22u + 99u);
    EXPECT_EQ(alice[1].substr(22 + 4, 5), "Q0001");
    EXPECT_EQ(alice[1].substr(22 + 35, 5), "0306B");
    EXPECT_EQ(bob[2].substr(22 + 35, 5), "0306S");
    EXPECT_EQ(bob[2].substr(22 + 43, 8), "001.8500");
    // The market: last, high and low 1.85, the day before 1.68, 2 contracts traded.
    EXPECT_EQ(carol[1], "051600000000" + kTime + "0000" + "      0306" +
                            "001.8500001.8500001.8500" + "001.6800" + "000000200" + "01");

    // The resend of the same request: the same answers, no second deal.
    const auto again = logic.receive("T2", trade(ticket, "002", "00042", "T0007", 'Y'));
    EXPECT_EQ(to(again, "T2"), (std::vector<std::string>{bob[0], bob[1]}));
    EXPECT_TRUE(to(again, "T1").empty());
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    EXPECT_EQ(fra.side("01", "0306", 'B').front().quantity, 3);
}

TEST_F(FraTradingTest, RefusalsComeFromTheBooksState)
{
    struct Case {
        const char *what;
        std::function<void()> before;
        std::string request;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases = {
        {"no such quote", [] {}, trade("99999", "001"), {"1202/0021"}},
        {"more than it holds",
         [] {},
         trade(ticket, "006", "00043", "T0008"),
         {"1202/0000", "1220/0013"}},
        {"the rate moved",
         [] {},
         trade(ticket, "001", "00044", "T0009", 'N', "001.8400"),
         {"1202/0000", "1220/0050"}},
        {"a broken request", [] {}, trade(ticket, "000", "00045", "T0010"), {"1202/0002"}},
        {"withdrawn",
         [this] { logic.receive("T1", "100300000001" + kTime + "0000N00002Q0001"); },
         trade(ticket, "001", "00046", "T0011"),
         {"1202/0000", "1220/0007"}},
    };
    for (const Case &c : cases) {
        c.before();
        EXPECT_EQ(codes(to(logic.receive("T2", c.request), "T2")), c.answers) << c.what;
    }
    // Bob trades away a whole quote of carol's; alice then finds it used up.
    logic.receive("T3", "100100000003" + kTime + "0000N00001Q00010609S002001.9000N00001000");
    ASSERT_FALSE(fra.side("01", "0609", 'S').empty());
    const std::string carols = fra.side("01", "0609", 'S').front().bookTicket;
    logic.receive("T2", trade(carols, "002", "00050", "T0012", 'N', "001.9000"));
    const auto used =
        logic.receive("T1", "120100000001" + kTime + "0000N00007T0003" + carols + "001.9000001");
    EXPECT_EQ(codes(to(used, "T1")), (std::vector<std::string>{"1202/0000", "1220/0013"}));
    // A quote of one's own firm is not traded.
    logic.receive("T2", "100100000002" + kTime + "0000N00060Q00010609B001001.7000N00001000");
    ASSERT_FALSE(fra.side("01", "0609", 'B').empty());
    const std::string bobs = fra.side("01", "0609", 'B').front().bookTicket;
    EXPECT_EQ(
        codes(to(logic.receive("T2", trade(bobs, "001", "00061", "T0013", 'N', "001.7000")), "T2")),
        (std::vector<std::string>{"1202/0049"}));
}

// Each dealer's last 256 trade requests are remembered with their answers: a
// resend of one gets them again and deals nothing more. An older request can
// no longer be told from a new one, so it is refused, and never deals.
TEST_F(FraTradingTest, AResendIsAnsweredOnlyWhileItIsRemembered)
{
    auto other = [this](int n) {
        char seq[8], tradeTicket[8];
        std::snprintf(seq, sizeof seq, "%05d", n);
        std::snprintf(tradeTicket, sizeof tradeTicket, "T%04d", n);
        return trade("99999", "001", seq, tradeTicket);
    };
    const auto first = to(logic.receive("T2", trade(ticket, "001", "00001", "T0001")), "T2");
    ASSERT_EQ(codes(first).front(), "1202/0000");
    for (int n = 2; n <= 256; ++n)
        logic.receive("T2", other(n));
    // 255 requests later it is still remembered.
    const auto resent = logic.receive("T2", trade(ticket, "001", "00001", "T0001", 'Y'));
    EXPECT_EQ(to(resent, "T2"), (std::vector<std::string>{first[0], first[1]}));
    EXPECT_TRUE(to(resent, "T1").empty());

    logic.receive("T2", other(257));
    for (char flag : {'Y', 'N'}) {
        const auto late = logic.receive("T2", trade(ticket, "001", "00001", "T0001", flag));
        EXPECT_EQ(to(late, "T2"), (std::vector<std::string>{"120200000007" + kTime + "0085" +
                                                            "00001T0001" + ticket + ticket}))
            << flag;
        EXPECT_TRUE(to(late, "T1").empty());
    }
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    EXPECT_EQ(fra.side("01", "0306", 'B').front().quantity, 4);
}

// A request under the number and ticket of an earlier one but with other
// content is no resend of it: refused, whatever the first got.
TEST_F(FraTradingTest, ARepeatThatDiffersFromTheFirstRequestIsRefused)
{
    const auto first = to(logic.receive("T2", trade(ticket, "002")), "T2");
    ASSERT_EQ(codes(first).size(), 5u);
    logic.receive("T1", "100100000001" + kTime + "0000N00003Q00020306B005001.8400N00001000");
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    const std::string second = fra.side("01", "0306", 'B').back().bookTicket;
    const std::pair<const char *, std::string> differing[] = {
        {"another quantity", trade(ticket, "001", "00042", "T0007", 'Y')},
        {"another quote", trade(second, "002", "00042", "T0007", 'Y', "001.8400")},
        {"another rate", trade(ticket, "002", "00042", "T0007", 'N', "001.8400")},
    };
    for (const auto &d : differing) {
        const auto out = logic.receive("T2", d.second);
        ASSERT_EQ(out.size(), 1u) << d.first;
        EXPECT_EQ(out[0].record.substr(0, 4) + out[0].record.substr(18, 4), "12020086") << d.first;
    }
    ASSERT_FALSE(fra.side("01", "0306", 'B').empty());
    EXPECT_EQ(fra.side("01", "0306", 'B').front().quantity, 3);
    EXPECT_EQ(fra.side("01", "0306", 'B').back().quantity, 5);
    // The exact repeat still gets the first answers.
    EXPECT_EQ(to(logic.receive("T2", trade(ticket, "002", "00042", "T0007", 'Y')), "T2"),
              (std::vector<std::string>{first[0], first[1]}));
}

TEST_F(FraTradingTest, ADeletionOnlyWhereItWasOffered)
{
    auto deletion = [](const std::string &book) {
        return "122100000009" + kTime + "0000" + book + book;
    };
    // Nobody may take alice's live quote off the book.
    EXPECT_TRUE(logic.receive("T2", deletion(ticket)).empty());
    ASSERT_EQ(fra.side("01", "0306", 'B').size(), 1u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("changes nothing"), std::string::npos);
    // Not after a refusal that offers nothing either.
    logic.receive("T2", trade(ticket, "006", "00043", "T0008"));
    EXPECT_TRUE(logic.receive("T2", deletion(ticket)).empty());
    EXPECT_EQ(fra.side("01", "0306", 'B').size(), 1u);
    // Alice withdraws it: bob's trade is told so (0007), which offers nothing
    // either; the withdrawal's broadcast put his book right.
    logic.receive("T1", "100300000001" + kTime + "0000N00002Q0001");
    EXPECT_EQ(codes(to(logic.receive("T2", trade(ticket, "001", "00044", "T0009")), "T2")),
              (std::vector<std::string>{"1202/0000", "1220/0007"}));
    EXPECT_TRUE(logic.receive("T2", deletion(ticket)).empty());
    // Her own firm's quote a dealer may delete.
    logic.receive("T1", "100100000001" + kTime + "0000N00003Q00020306S001001.9900N00001000");
    ASSERT_FALSE(fra.side("01", "0306", 'S').empty());
    const std::string own = fra.side("01", "0306", 'S').front().bookTicket;
    logic.receive("T1", deletion(own));
    EXPECT_TRUE(fra.side("01", "0306", 'S').empty());
}

} // namespace
