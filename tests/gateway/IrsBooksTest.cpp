// korzgw's IRS books (the shared quote market on the IRS desk's table)
// through the exchange logic, without sockets: the IRS quote window's
// requests 2001-2003 and their 2020, the book broadcast 0533, the 0048 rule
// per rate index, tenor and quote set, a window's delete-all, a leaving
// dealer, the refused new quotes and the irs- control commands.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"
#include "stores/MarketBook.h"
#include "stores/MemberFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace
{

GatewayData irsMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm in the FRA market only (bit 3 of its type).
    d.addFirm(GatewayFirm{"0008", "0008", "8", "0", "FRA"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"fran", "pw3", "0003", false, 'N', "1"}); // the FRA right alone
    d.addUser({"olga", "pw4", "0008", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// The IRS quote window's new quote: window key, sequence number, quote
// number, tenor, side, quote set, quantity, rate, range, index, anonymity,
// counterparties.
std::string newQuote(const std::string &key, const std::string &seq, const std::string &ticket,
                     const std::string &tenor, char side, const std::string &set,
                     const std::string &qty, const std::string &rate,
                     const std::string &range = "005", const std::string &index = "01",
                     char anonymous = 'Y', const std::string &parties = "")
{
    const std::string count = std::to_string(parties.size() / 4);
    return "2001" + key + "0930000000N" + seq + ticket + tenor + side + set + qty + rate +
           anonymous + range + index + std::string(3 - count.size(), '0') + count + parties;
}

std::string change(const std::string &key, const std::string &seq, const std::string &ticket,
                   const std::string &qtyChange, const std::string &rate, const std::string &range)
{
    return "2002" + key + "0930000000N" + seq + ticket + qtyChange + rate + "Y" + range;
}

std::string remove(const std::string &key, const std::string &seq, const std::string &ticket)
{
    return "2003" + key + "0930000000N" + seq + ticket;
}

class IrsBooksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    std::vector<Envelope> send(const std::string &terminal, const std::string &rec)
    {
        return logic.receive(terminal, rec);
    }
    // The last 0533 among the records.
    static std::string lastBook(const std::vector<std::string> &records)
    {
        std::string book;
        for (const std::string &r : records)
            if (r.compare(0, 4, "0533") == 0)
                book = r;
        return book;
    }

    korztest::Exchange exchange{irsMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &irs = exchange.market(kIrsDesk);
};

TEST_F(IrsBooksTest, ANewQuoteIsAnsweredAndItsSideGoesToEveryone)
{
    // A 5億 sell on tenor 05 to the whole market.
    const auto out =
        send("T1", newQuote("00000001", "00001", "Q0001", "05", 'S', "05", "005", "001.9000"));
    const auto alice = to(out, "T1"), bob = to(out, "T2");
    ASSERT_EQ(alice.size(), 2u);
    EXPECT_EQ(alice[0], "202000000001" + kTime + "0000" + "00001" + "005");
    EXPECT_EQ(alice[1], "053300000000" + kTime + "0000" + "2" + "05" + "05S" + "01" + "1" +
                            "00001" + "0001" + "001.9000" + "005");
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(bob[0].substr(22), "20505S011" + std::string("00001XXXX001.9000005"));
    ASSERT_EQ(irs.side("01", "0505", 'S').size(), 1u);
    EXPECT_TRUE(irs.side("01", "0503", 'S').empty());
    EXPECT_EQ(logic.dayNumber("alice", "TicketNumber"), 1);
    EXPECT_EQ(logic.dayNumber("alice", "IrsQuoteNumber"), 1);
    EXPECT_EQ(logic.dayNumber("alice", "FraQuoteNumber"), 0);

    // A change carries a quantity change and the new rate; the quantity left
    // is at 28-30 of the reply.
    const auto changed = send("T1", change("00000001", "00002", "Q0001", "-02", "001.8900", "000"));
    ASSERT_FALSE(to(changed, "T1").empty());
    EXPECT_EQ(to(changed, "T1")[0], "202000000001" + kTime + "0000" + "00002" + "003");
    EXPECT_EQ(irs.side("01", "0505", 'S')[0].rate, 18900);
    EXPECT_EQ(lastBook(to(changed, "T2")).substr(22),
              "20505S011" + std::string("00001XXXX001.8900003"));
    // The deletion of the one quote.
    const auto gone = send("T1", remove("00000001", "00003", "Q0001"));
    ASSERT_FALSE(to(gone, "T1").empty());
    EXPECT_EQ(to(gone, "T1")[0], "202000000001" + kTime + "0000" + "00003" + "000");
    EXPECT_EQ(lastBook(to(gone, "T2")).substr(22), "20505S010");
    EXPECT_TRUE(irs.side("01", "0505", 'S').empty());
}

// The book broadcast is 31 bytes and 20 per entry shown, nine at most.
TEST_F(IrsBooksTest, TheBookBroadcastIs31And20PerEntry)
{
    std::vector<Envelope> out = send("T1", remove("00000001", "00001", "Q0000"));
    EXPECT_TRUE(lastBook(to(out, "T2")).empty()); // nothing changed
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        char seq[12], ticket[12], rate[16];
        std::snprintf(seq, sizeof seq, "%05d", n + 1);
        std::snprintf(ticket, sizeof ticket, "Q%04d", n);
        std::snprintf(rate, sizeof rate, "001.%04d", 8000 + n);
        out = send("T1", newQuote("00000001", seq, ticket, "02", 'B', "03", "001", rate, "000"));
        const std::string book = lastBook(to(out, "T2"));
        const int shown = n < 9 ? n : 9;
        ASSERT_EQ(book.size(), 31u + 20u * size_t(shown));
        EXPECT_EQ(book.substr(22, 9), "20203B01" + std::to_string(shown));
        // The best (highest) buy first.
        EXPECT_EQ(book.substr(31 + 9, 8), rate);
    }
    // The window's delete-all empties the side: n = 0.
    out = send("T1", remove("00000001", "00012", "Q0000"));
    const std::string book = lastBook(to(out, "T2"));
    EXPECT_EQ(book.size(), 31u);
    EXPECT_EQ(book.substr(22, 9), "20203B010");
}

// The rate may not leave the best opposite quote of the same rate index,
// tenor and quote set (or, without one, the last deal of that book) by more
// than the range in basis points the record carries (2001: 51-53, 2002:
// 46-48); "000" is not checked.
TEST_F(IrsBooksTest, RangeRule0048OnTheIrsKey)
{
    struct Place {
        const char *index, *instrument; // empty: none
    };
    struct Case {
        const char *name;
        Place sell;       // a sell of firm 0002 at 1.85 stands there
        Place dealt;      // a deal at 1.80 was made there
        bool asChange;    // alice's buy at 1.84 (range 000) is changed to the rate
        const char *rate; // alice's buy on tenor 02, index 01
        const char *range;
        const char *code;
        const char *set; // of alice's buy
    } cases[] = {
        {"within 5 bp of the 3億 sell",
         {"01", "0203"},
         {"", ""},
         false,
         "001.8000",
         "005",
         "0000",
         "03"},
        {"6 bp from the 3億 sell",
         {"01", "0203"},
         {"", ""},
         false,
         "001.7900",
         "005",
         "0048",
         "03"},
        {"range 000: no check", {"01", "0203"}, {"", ""}, false, "009.0000", "000", "0000", "03"},
        {"a 5億 sell is no reference",
         {"01", "0205"},
         {"", ""},
         false,
         "001.0000",
         "005",
         "0000",
         "03"},
        {"another index's sell is no reference",
         {"02", "0203"},
         {"", ""},
         false,
         "001.0000",
         "005",
         "0000",
         "03"},
        {"another tenor's sell is no reference",
         {"01", "0503"},
         {"", ""},
         false,
         "001.0000",
         "005",
         "0000",
         "03"},
        {"within 5 bp of the last 3億 deal",
         {"", ""},
         {"01", "0203"},
         false,
         "001.7500",
         "005",
         "0000",
         "03"},
        {"6 bp from the last 3億 deal",
         {"", ""},
         {"01", "0203"},
         false,
         "001.7400",
         "005",
         "0048",
         "03"},
        {"a 5億 deal is no reference",
         {"", ""},
         {"01", "0205"},
         false,
         "001.7400",
         "005",
         "0000",
         "03"},
        {"the sell before the deal",
         {"01", "0203"},
         {"01", "0203"},
         false,
         "001.9000",
         "005",
         "0000",
         "03"},
        {"a change within 5 bp of the sell",
         {"01", "0203"},
         {"", ""},
         true,
         "001.8000",
         "005",
         "0000",
         "03"},
        {"a change 6 bp from the sell",
         {"01", "0203"},
         {"", ""},
         true,
         "001.7900",
         "005",
         "0048",
         "03"},
        {"a change 6 bp from the last deal",
         {"", ""},
         {"01", "0203"},
         true,
         "001.7400",
         "005",
         "0048",
         "03"},
        {"6 bp from the 5億 sell",
         {"01", "0205"},
         {"", ""},
         false,
         "001.7900",
         "005",
         "0048",
         "05"},
        {"a 3億 sell is no reference for a 5億 buy",
         {"01", "0203"},
         {"", ""},
         false,
         "001.0000",
         "005",
         "0000",
         "05"},
        {"6 bp from the last 5億 deal",
         {"", ""},
         {"01", "0205"},
         false,
         "001.7400",
         "005",
         "0048",
         "05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        korztest::Exchange market{irsMarket(), &nineThirty};
        ExchangeLogic &l = market.logic();
        QuoteMarket &m = market.market(kIrsDesk);
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        std::vector<Envelope> ignored;
        std::string ticket, trade, error;
        if (*c.dealt.index) {
            ASSERT_TRUE(m.postQuote("0002", c.dealt.index, c.dealt.instrument, 'S', 1, "001.8000",
                                    true, ignored, ticket, error))
                << error;
            ASSERT_TRUE(m.trade(ticket, 1, "0001", ignored, trade, error)) << error;
        }
        if (*c.sell.index) {
            ASSERT_TRUE(m.postQuote("0002", c.sell.index, c.sell.instrument, 'S', 5, "001.8500",
                                    true, ignored, ticket, error))
                << error;
        }
        std::vector<Envelope> out;
        if (c.asChange) {
            l.receive("T1", newQuote("00000001", "00001", "Q0001", "02", 'B', c.set, "004",
                                     "001.8400", "000"));
            out = l.receive("T1", change("00000001", "00002", "Q0001", "000", c.rate, c.range));
        } else {
            out = l.receive("T1", newQuote("00000001", "00002", "Q0001", "02", 'B', c.set, "004",
                                           c.rate, c.range));
        }
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(0, 4), "2020");
        EXPECT_EQ(out[0].record.substr(18, 9), std::string(c.code) + "00002");
        const bool refused = std::string(c.code) == "0048";
        const auto &side = m.side("01", std::string("02") + c.set, 'B');
        ASSERT_EQ(side.size(), c.asChange || !refused ? 1u : 0u);
        if (!side.empty()) {
            long long expected = 0;
            ASSERT_TRUE(parseQuoteRate(refused ? "001.8400" : c.rate, expected));
            EXPECT_EQ(side[0].rate, expected);
        }
    }
}

// "Q0000" deletes the quotes of the window that sent it (one rate index),
// not those of the dealer's window of another index.
TEST_F(IrsBooksTest, DeleteAllTakesOnlyTheQuotesOfThatWindow)
{
    send("T1", newQuote("00000001", "00001", "Q0001", "02", 'B', "03", "001", "001.8000"));
    send("T1", newQuote("00000001", "00002", "Q0002", "05", 'S', "05", "001", "001.9500"));
    send("T1",
         newQuote("00000002", "00003", "Q0003", "02", 'B', "03", "001", "001.7000", "005", "02"));
    const auto out = send("T1", remove("00000001", "00004", "Q0000"));
    ASSERT_FALSE(to(out, "T1").empty());
    EXPECT_EQ(to(out, "T1")[0], "202000000001" + kTime + "0000" + "00004" + "000");
    EXPECT_TRUE(irs.side("01", "0203", 'B').empty());
    EXPECT_TRUE(irs.side("01", "0505", 'S').empty());
    ASSERT_EQ(irs.side("02", "0203", 'B').size(), 1u);
    EXPECT_EQ(irs.side("02", "0203", 'B')[0].ticket, "Q0003");
    // The two emptied sides go to bob, the other index's does not.
    std::vector<std::string> sides;
    for (const std::string &r : to(out, "T2"))
        sides.push_back(r.substr(22, 9));
    EXPECT_EQ(sides, (std::vector<std::string>{"20203B010", "20505S010"}));
    // One quote that is not there.
    const auto missing = send("T1", remove("00000001", "00005", "Q0009"));
    ASSERT_GE(missing.size(), 1u);
    EXPECT_EQ(missing[0].record.substr(18, 4), "0003");
}

// A dealer who logs out takes his quotes of every desk off the books; each
// changed side goes to the others. His next login of the day goes on after
// the numbers he used.
TEST_F(IrsBooksTest, ALeavingDealerEmptiesHisIrsAndFraQuotes)
{
    send("T1", newQuote("00000001", "00001", "Q0007", "02", 'B', "05", "001", "001.8000"));
    send("T1", "1001000000020930000000N00002Q00040306B001001.6500Y00501000");
    ASSERT_EQ(irs.side("01", "0205", 'B').size(), 1u);
    ASSERT_EQ(exchange.market(kFraDesk).side("01", "0306", 'B').size(), 1u);
    const auto out = send("T1", "0203000000000930000000dealer");
    EXPECT_TRUE(irs.side("01", "0205", 'B').empty());
    EXPECT_TRUE(exchange.market(kFraDesk).side("01", "0306", 'B').empty());
    std::vector<std::string> sides;
    for (const std::string &r : to(out, "T2"))
        sides.push_back(r.substr(0, 4) + "/" + r.substr(22));
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<std::string>{"0513/10306B010", "0533/20205B010"}));
    // The login table of his next login.
    const std::string table =
        loginTable(logic.data(), *logic.data().findUser("alice"),
                   [&](const std::string &key) { return logic.dayNumber("alice", key); });
    for (const char *line : {"TicketNumber=2\r\n", "IrsQuoteNumber=7\r\n", "FraQuoteNumber=4\r\n"})
        EXPECT_NE(table.find(line), std::string::npos) << line;
    // The end of a session without a logout.
    login("T1", "alice", "pw1", "0001");
    send("T1", newQuote("00000001", "00003", "Q0008", "02", 'B', "05", "001", "001.8000"));
    const auto closed = logic.sessionClosed("T1");
    EXPECT_TRUE(irs.side("01", "0205", 'B').empty());
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].terminal, "T2");
}

// A new quote for a tenor the IRS product list lacks, a quote set other than
// 3億 and 5億 or an unknown rate index is refused with a code of korzgw's
// error-message table, and so are bad records and dealers without the IRS
// right or market.
TEST_F(IrsBooksTest, RefusedNewQuotes)
{
    login("T3", "fran", "pw3", "0003");
    login("T4", "olga", "pw4", "0008");
    std::string errmsg, error;
    ASSERT_TRUE(readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg", errmsg, error));
    const std::string good =
        newQuote("00000001", "00009", "Q0009", "02", 'B', "03", "001", "001.8000");
    struct Case {
        const char *name;
        const char *terminal;
        std::string record;
        const char *code;
    } cases[] = {
        {"a tenor not in the product list", "T1",
         newQuote("00000001", "00009", "Q0009", "04", 'B', "03", "001", "001.8000"), "0082"},
        {"quote set 04", "T1",
         newQuote("00000001", "00009", "Q0009", "02", 'B', "04", "001", "001.8000"), "0082"},
        {"quote set 00", "T1",
         newQuote("00000001", "00009", "Q0009", "02", 'B', "00", "001", "001.8000"), "0082"},
        {"rate index 09", "T1",
         newQuote("00000001", "00009", "Q0009", "02", 'B', "03", "001", "001.8000", "005", "09"),
         "0082"},
        {"a counterparty that does not exist", "T1",
         newQuote("00000001", "00009", "Q0009", "02", 'B', "03", "001", "001.8000", "005", "01",
                  'Y', "0009"),
         "0084"},
        {"a tenor that is no code", "T1",
         newQuote("00000001", "00009", "Q0009", "2 ", 'B', "03", "001", "001.8000"), "0002"},
        {"side X", "T1", good.substr(0, 35) + "X" + good.substr(36), "0002"},
        {"short", "T1", good.substr(0, 50), "0002"},
        {"a count without codes", "T1", good.substr(0, 55) + "002", "0002"},
        {"the FRA right alone", "T3", good, "0004"},
        {"a firm outside the IRS market", "T4", good, "0004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = send(c.terminal, c.record);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record.substr(0, 4), "2020");
        EXPECT_EQ(out[0].record.substr(18, 4), c.code);
        EXPECT_NE(errmsg.find(std::string("\n") + c.code + "="), std::string::npos);
    }
    for (const char *instrument : {"0403", "0204", "0200", "0203"})
        for (const char *index : {"01", "09"})
            for (char side : {'B', 'S'})
                EXPECT_TRUE(irs.side(index, instrument, side).empty()) << index << instrument;
    // A refusal ordered through the control's "fail" is a 2020 of the request.
    logic.failNext("2001", "0009");
    const auto failed = send("T1", good);
    ASSERT_GE(failed.size(), 1u);
    EXPECT_EQ(failed[0].record, "202000000001" + kTime + "0009" + "00009000");
    EXPECT_TRUE(irs.side("01", "0203", 'B').empty());
    // The good one is taken.
    const auto taken = send("T1", good);
    ASSERT_GE(taken.size(), 1u);
    EXPECT_EQ(taken[0].record.substr(18, 4), "0000");
}

// The irs- commands act as another dealer on the IRS books: quote, trade
// (2220 to the quote's owner and to a taker who is logged in), the books of a
// tenor in both quote sets, and clearing (0590 "2"), which leaves FRA alone.
TEST_F(IrsBooksTest, ControlCommandsActAsAnotherDealer)
{
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *verbs : exchange.verbs())
        commands.addVerbs(*verbs);
    // Alice's named 5億 buy on tenor 02 and an FRA quote.
    send("T1", newQuote("00000001", "00001", "Q0001", "02", 'B', "05", "004", "001.8000", "005",
                        "01", 'N'));
    send("T1", "1001000000020930000000N00002Q00040306B001001.6500Y00501000");
    ASSERT_FALSE(irs.side("01", "0205", 'B').empty());
    const std::string aliceBook = irs.side("01", "0205", 'B')[0].bookTicket;
    struct Case {
        std::string line, answer;
    };
    const std::string usage = "ERR usage: irs-quote FIRM INDEX TENOR SET B|S QTY RATE [N] (rate "
                              "as 001.6500)";
    const Case cases[] = {
        {"irs-quote 0002 01 02 03 S 5 1.85", "OK 00002"},
        {"irs-quote 0003 01 02 05 B 3 001.7900 N", "OK 00003"},
        {"irs-quote 0002 01 04 03 B 3 1.8",
         "ERR the IRS market has no rate index 01, tenor 04, set 03 or rate 001.8000 (0082)"},
        {"irs-quote 0002 01 02 04 B 3 1.8",
         "ERR the IRS market has no rate index 01, tenor 02, set 04 or rate 001.8000 (0082)"},
        {"irs-quote 0009 01 02 03 B 3 1.8", usage},
        {"irs-quote 0002 01 02 03 X 3 1.8", usage},
        {"irs-quote 0002 01 02 B 3 1.8", usage},
        {"irs-book 01 02", "OK 03B: | 03S: 00002 0002 - 001.8500 005 | 05B: " + aliceBook +
                               " 0001 alice 001.8000 004 00003 0003 - 001.7900 003 | 05S:"},
        {"irs-trade " + aliceBook + " 3 bob", "OK K0001 000001"},
        {"irs-trade " + aliceBook + " 2", "ERR the quote holds 1"},
        {"irs-trade 00099 1", "ERR no IRS quote with the ticket 00099"},
        {"irs-trade 00002", "ERR usage: irs-trade TICKET QTY [TAKER]"},
        {"irs-book 01 2", "ERR usage: irs-book INDEX TENOR"},
        {"irs-book 01 02 03", "ERR usage: irs-book INDEX TENOR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // The deal notice to the owner's window: his quote number 33-37, the
    // taker's firm 38-41, quantity 42-44, rate 45-52, time 53-58.
    const auto alice = to(sent, "T1"), bob = to(sent, "T2");
    const auto dealsIn = [](const std::vector<std::string> &records) {
        std::vector<std::string> deals;
        for (const std::string &r : records)
            if (r.compare(0, 4, "2220") == 0)
                deals.push_back(r);
        return deals;
    };
    const auto deals = dealsIn(alice), taken = dealsIn(bob);
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0], "222000000001" + kTime + "0000" + "K0001" + aliceBook + "Q0001" + "0002" +
                            "003" + "001.8000" + kTime);
    EXPECT_EQ(deals[0].size(), 58u);
    // To the taker, under the book ticket, the owner as he named himself.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], "222000000000" + kTime + "0000" + "K0001" + aliceBook + aliceBook + "0001" +
                            "003" + "001.8000" + kTime);
    // The side after the deal went to both.
    EXPECT_EQ(lastBook(bob).substr(22, 9), "20205B012");
    ASSERT_FALSE(irs.side("01", "0205", 'B').empty());
    EXPECT_EQ(irs.side("01", "0205", 'B')[0].quantity, 1);

    // The live all-quotes file (0531) holds the books as they are now.
    std::string file;
    EXPECT_EQ(std::string(exchange.catalog().download("532", "bob", file)), "0000");
    EXPECT_NE(file.find("010203" + std::string(20, ' ') + "000020002001.8500005\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("010205" + aliceBook + "0001001.8000001" + std::string(20, ' ')),
              std::string::npos);

    sent.clear();
    EXPECT_EQ(commands.execute("irs-clear"), "OK 2");
    EXPECT_EQ(commands.execute("irs-book 01 02"), "OK 03B: | 03S: | 05B: | 05S:");
    EXPECT_EQ(exchange.market(kFraDesk).side("01", "0306", 'B').size(), 1u);
    const auto cleared = to(sent, "T2");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared[0], "059000000000" + kTime + "0000" + "2");
    std::vector<std::string> emptied;
    for (size_t i = 1; i < cleared.size(); ++i)
        emptied.push_back(cleared[i].substr(0, 4) + "/" + cleared[i].substr(22));
    EXPECT_EQ(emptied, (std::vector<std::string>{"0533/20203S010", "0533/20205B010"}));
}

// The sample market's IRS quotes are the first books, and the all-quotes
// file shows them as they were.
TEST(IrsSampleBooksTest, TheSampleMarketIsTheFirstBook)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    QuoteMarket &irs = exchange.market(kIrsDesk);
    const auto &buys = irs.side("01", "0203", 'B');
    ASSERT_EQ(buys.size(), 2u);
    EXPECT_EQ(buys[0].bookTicket, "00021");
    EXPECT_EQ(buys[0].rate, 18000);
    ASSERT_GE(irs.side("02", "0503", 'S').size(), 2u);
    EXPECT_EQ(irs.side("02", "0503", 'S')[1].firm, "0003");
    EXPECT_EQ(irs.quoteFile("dealer1"), exchange.book().quoteFile("IRS"));
    // A new book ticket comes after the sample's.
    std::vector<Envelope> out;
    std::string ticket, error;
    ASSERT_TRUE(irs.postQuote("0002", "01", "0703", 'B', 1, "002.0000", true, out, ticket, error))
        << error;
    EXPECT_EQ(ticket, "00045");
}

} // namespace

// irs-flood plays a busy dealer firm as fra-flood does: its changes move the
// firm's quotes over the index's tenors, quote sets and sides, and each goes
// to every logged-in dealer as the IRS book change (0533).
TEST_F(IrsBooksTest, TheFloodChangesAFirmsQuotesOverTheIndexsBooks)
{
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *verbs : exchange.verbs())
        commands.addVerbs(*verbs);
    const char *const usage = "ERR usage: irs-flood COUNT FIRM INDEX [all] (1 to 10000 changes)";
    struct Case {
        std::string line, answer;
    };
    const Case cases[] = {
        {"irs-flood 3 0003 01", "ERR no IRS book of rate index 01"},
        {"irs-quote 0002 01 02 03 S 5 1.85", "OK 00001"},
        {"irs-quote 0002 01 05 05 B 3 1.9", "OK 00002"},
        {"irs-flood 3 0003 01", "OK 3"},
        {"irs-flood 3 0009 01", "ERR 0009 is no dealer firm"},
        {"irs-flood 0 0003 01", usage},
        {"irs-flood 3 0003 1", usage},
        {"irs-flood 3 0003 01 more", usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    std::vector<std::string> books;
    for (const std::string &r : to(sent, "T2"))
        if (r.compare(0, 4, "0533") == 0)
            books.push_back(r.substr(22));
    // After the two quotes: a buy of 3億 on 2 years, a buy of 5億 on 5
    // years (below bob's own quote there), a sell of 3億 on 2 years (before
    // his).
    ASSERT_EQ(books.size(), 5u);
    EXPECT_EQ(books[2], "20203B01100003XXXX001.6200001");
    EXPECT_EQ(books[3], "20505B012000020002001.900000300004XXXX001.6270002");
    EXPECT_EQ(books[4], "20203S01200005XXXX001.6840003000010002001.8500005");
}
