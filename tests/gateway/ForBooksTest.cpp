// korzgw's bond forward books (the shared quote market on the bond forward
// desk's table: books by bond and tenor, no rate index, yields ranked the
// other way) through the exchange logic, without sockets: the quote window's
// requests 3001-3003 and their 3020, the book broadcast 0553, the 0048 rule
// per bond and tenor, the order of yields, refusals, a leaving dealer, the
// all-quotes file, the for- control commands and what a restart keeps.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/ForDesk.h"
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
#include <cstdlib>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace
{

GatewayData forGatewayData()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm in the FRA market only (bit 3 of its type).
    d.addFirm(GatewayFirm{"0008", "0008", "8", "0", "FRA"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"fran", "pw3", "0003", false, 'N', "3"}); // FRA and IRS, no bond forwards
    d.addUser({"olga", "pw4", "0008", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// The bond forward quote window's new quote: window key, sequence number,
// quote number, bond (blank-padded to 7), tenor, side, quantity, yield,
// anonymity, range, counterparties.
std::string forNewQuote(const std::string &key, const std::string &seq, const std::string &ticket,
                        const std::string &bond, const std::string &tenor, char side,
                        const std::string &qty, const std::string &yield,
                        const std::string &range = "005", char anonymous = 'Y',
                        const std::string &parties = "")
{
    char count[24];
    std::snprintf(count, sizeof count, "%03zu", parties.size() / 4);
    return "3001" + key + "0930000000N" + seq + ticket + pad(bond, 7) + tenor + side + qty + yield +
           anonymous + range + count + parties;
}

std::string forChange(const std::string &key, const std::string &seq, const std::string &ticket,
                      const std::string &qtyChange, const std::string &yield,
                      const std::string &range)
{
    return "3002" + key + "0930000000N" + seq + ticket + qtyChange + yield + "Y" + range;
}

std::string forRemove(const std::string &key, const std::string &seq, const std::string &ticket)
{
    return "3003" + key + "0930000000N" + seq + ticket;
}

std::string forSeq(int n)
{
    char s[24];
    std::snprintf(s, sizeof s, "%05d", n);
    return s;
}

std::string forTicket(int n)
{
    char s[24];
    std::snprintf(s, sizeof s, "Q%04d", n);
    return s;
}

// The 0553 among the records (the last one).
std::string forLastBook(const std::vector<std::string> &records)
{
    std::string book;
    for (const std::string &r : records)
        if (r.compare(0, 4, "0553") == 0)
            book = r;
    return book;
}

// The yields of a side as its quotes stand, best first.
std::vector<long long> forYields(const BookSide &side)
{
    std::vector<long long> yields;
    for (const BookQuote &q : side)
        yields.push_back(q.rate);
    return yields;
}

class ForBooksTest : public ::testing::Test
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
    void addVerbs(ControlCommands &commands)
    {
        for (ControlVerbs *verbs : exchange.verbs())
            commands.addVerbs(*verbs);
    }

    korztest::Exchange exchange{forGatewayData(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &bf = exchange.market(kForDesk);
};

TEST_F(ForBooksTest, ANewQuoteIsAnsweredAndItsSideGoesToEveryone)
{
    // A 2-week sell of 5 on A140102 to the whole market.
    const auto out = send(
        "T1", forNewQuote("00000001", "00001", "Q0001", "A140102", "02", 'S', "005", "001.2000"));
    const auto alice = to(out, "T1"), bob = to(out, "T2");
    ASSERT_EQ(alice.size(), 2u);
    EXPECT_EQ(alice[0], "302000000001" + kTime + "0000" + "00001" + "005");
    EXPECT_EQ(alice[0].size(), 30u);
    // Digit 3 at 23, bond 24-30, tenor 31-32, side 33, count 34, the entries.
    EXPECT_EQ(alice[1], "055300000000" + kTime + "0000" + "3" + "A140102" + "02" + "S" + "1" +
                            "00001" + "0001" + "001.2000" + "005");
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(bob[0].substr(22), "3A14010202S1" + std::string("00001XXXX001.2000005"));
    ASSERT_EQ(bf.side("", "A14010202", 'S').size(), 1u);
    EXPECT_TRUE(bf.side("", "A14010201", 'S').empty());
    EXPECT_EQ(logic.dayNumber("alice", "TicketNumber"), 1);
    EXPECT_EQ(logic.dayNumber("alice", "ForQuoteNumber"), 1);
    EXPECT_EQ(logic.dayNumber("alice", "IrsQuoteNumber"), 0);

    // A change from 5 to 3 at a new yield; the quantity left at 28-30.
    const auto changed =
        send("T1", forChange("00000001", "00002", "Q0001", "-02", "001.1900", "000"));
    ASSERT_FALSE(to(changed, "T1").empty());
    EXPECT_EQ(to(changed, "T1")[0], "302000000001" + kTime + "0000" + "00002" + "003");
    EXPECT_EQ(bf.side("", "A14010202", 'S')[0].rate, 11900);
    EXPECT_EQ(forLastBook(to(changed, "T2")).substr(22),
              "3A14010202S1" + std::string("00001XXXX001.1900003"));
    // The deletion of the one quote.
    const auto gone = send("T1", forRemove("00000001", "00003", "Q0001"));
    ASSERT_FALSE(to(gone, "T1").empty());
    EXPECT_EQ(to(gone, "T1")[0], "302000000001" + kTime + "0000" + "00003" + "000");
    EXPECT_EQ(forLastBook(to(gone, "T2")).substr(22), "3A14010202S0");
    EXPECT_TRUE(bf.side("", "A14010202", 'S').empty());
}

// The book broadcast is exactly 34 bytes and 20 per entry shown, nine at
// most, the best buy (the lowest yield) first; the window's delete-all
// leaves n = 0.
TEST_F(ForBooksTest, TheBookBroadcastIs34And20PerEntry)
{
    std::vector<Envelope> out;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        char yield[16];
        std::snprintf(yield, sizeof yield, "001.%04d", 2000 + n);
        out = send("T1", forNewQuote("00000001", forSeq(n), forTicket(n), "A140101", "03", 'B',
                                     "001", yield, "000"));
        const std::string book = forLastBook(to(out, "T2"));
        const size_t shown = n < 9 ? size_t(n) : 9u;
        ASSERT_EQ(book.size(), 34u + 20u * shown);
        EXPECT_EQ(book.substr(22, 12), "3A14010103B" + std::to_string(shown));
        EXPECT_EQ(book.substr(34 + 9, 8), "001.2001");
    }
    out = send("T1", forRemove("00000001", "00011", "Q0000"));
    const std::string book = forLastBook(to(out, "T2"));
    EXPECT_EQ(book.size(), 34u);
    EXPECT_EQ(book.substr(22, 12), "3A14010103B0");
}

// Yields rank the other way from rates: the best buy is the lowest yield,
// the best sell the highest; equal yields keep their time order. The book,
// its broadcast and the all-quotes file agree.
TEST_F(ForBooksTest, YieldsRankTheOtherWay)
{
    struct Case {
        const char *name;
        char side;
        std::vector<const char *> posted; // in this order, each by firm 0002
        std::vector<long long> book;      // best first
    } cases[] = {
        {"buys: the lowest first",
         'B',
         {"001.2500", "001.2000", "001.3000"},
         {12000, 12500, 13000}},
        {"sells: the highest first",
         'S',
         {"001.2500", "001.2000", "001.3000"},
         {13000, 12500, 12000}},
        {"equal buys by time", 'B', {"001.2500", "001.2500", "001.2400"}, {12400, 12500, 12500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        korztest::Exchange market{forGatewayData(), &nineThirty};
        QuoteMarket &m = market.market(kForDesk);
        std::vector<Envelope> out;
        std::vector<std::string> tickets;
        for (const char *yield : c.posted) {
            std::string ticket, error;
            ASSERT_TRUE(
                m.postQuote("0002", "", "A14010401", c.side, 1, yield, false, out, ticket, error))
                << error;
            tickets.push_back(ticket);
        }
        const auto &side = m.side("", "A14010401", c.side);
        EXPECT_EQ(forYields(side), c.book);
        // Equal yields: the first posted stands first.
        if (c.book.size() == 3 && c.book[1] == c.book[2]) {
            EXPECT_EQ(side[1].bookTicket, tickets[0]);
        }
        // The all-quotes file's first line holds the best quote of the side.
        const std::string file = m.quoteFile("alice");
        ASSERT_GE(file.size(), 49u);
        const std::string best = file.substr(c.side == 'B' ? 9 : 29, 20);
        EXPECT_EQ(best.substr(0, 5), side[0].bookTicket);
        EXPECT_EQ(best.substr(9, 8), quoteRateText(c.book[0]));
    }
}

// A yield may not leave the best opposite quote of the same bond and tenor
// (or, without one, the books' last deal of the day on them) by more than
// the range in basis points the record carries (3001: 56-58, 3002: 46-48);
// "000" is not checked.
TEST_F(ForBooksTest, RangeRule0048OnTheBondAndTenor)
{
    struct Case {
        const char *name;
        const char *sell;  // a sell of firm 0002 at 1.2000 stands there (empty: none)
        const char *dealt; // a deal at 1.2500 was made there on the books
        bool asChange;     // alice's buy at 1.2100 (range 000) is changed to the yield
        const char *yield; // alice's buy on A140101, tenor 01
        const char *range;
        const char *code;
    } cases[] = {
        {"within 5 bp of the sell", "A14010101", "", false, "001.2500", "005", "0000"},
        {"6 bp from the sell", "A14010101", "", false, "001.2600", "005", "0048"},
        {"6 bp below the sell", "A14010101", "", false, "001.1400", "005", "0048"},
        {"range 000: no check", "A14010101", "", false, "009.0000", "000", "0000"},
        {"another tenor's sell is no reference", "A14010102", "", false, "002.0000", "005", "0000"},
        {"another bond's sell is no reference", "A14010201", "", false, "002.0000", "005", "0000"},
        {"within 5 bp of the last deal", "", "A14010101", false, "001.3000", "005", "0000"},
        {"6 bp from the last deal", "", "A14010101", false, "001.3100", "005", "0048"},
        {"another tenor's deal is no reference", "", "A14010103", false, "001.3100", "005", "0000"},
        {"the sell before the deal", "A14010101", "A14010101", false, "001.3000", "005", "0048"},
        {"a change within 5 bp of the sell", "A14010101", "", true, "001.2500", "005", "0000"},
        {"a change 6 bp from the sell", "A14010101", "", true, "001.2600", "005", "0048"},
        {"a change 6 bp from the last deal", "", "A14010101", true, "001.3100", "005", "0048"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        korztest::Exchange market{forGatewayData(), &nineThirty};
        ExchangeLogic &l = market.logic();
        QuoteMarket &m = market.market(kForDesk);
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        std::vector<Envelope> ignored;
        std::string ticket, trade, error;
        if (*c.dealt) {
            ASSERT_TRUE(
                m.postQuote("0002", "", c.dealt, 'S', 1, "001.2500", true, ignored, ticket, error))
                << error;
            ASSERT_TRUE(m.trade(ticket, 1, "0001", ignored, trade, error)) << error;
        }
        if (*c.sell) {
            ASSERT_TRUE(
                m.postQuote("0002", "", c.sell, 'S', 5, "001.2000", true, ignored, ticket, error))
                << error;
        }
        std::vector<Envelope> out;
        if (c.asChange) {
            l.receive("T1", forNewQuote("00000001", "00001", "Q0001", "A140101", "01", 'B', "004",
                                        "001.2100", "000"));
            out = l.receive("T1", forChange("00000001", "00002", "Q0001", "000", c.yield, c.range));
        } else {
            out = l.receive("T1", forNewQuote("00000001", "00002", "Q0001", "A140101", "01", 'B',
                                              "004", c.yield, c.range));
        }
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(0, 4), "3020");
        EXPECT_EQ(out[0].record.substr(18, 9), std::string(c.code) + "00002");
        const bool refused = std::string(c.code) == "0048";
        const auto &side = m.side("", "A14010101", 'B');
        ASSERT_EQ(side.size(), c.asChange || !refused ? 1u : 0u);
        if (!side.empty()) {
            long long expected = 0;
            ASSERT_TRUE(parseQuoteRate(refused ? "001.2100" : c.yield, expected));
            EXPECT_EQ(side[0].rate, expected);
        }
    }
}

// A bond the bond forward list lacks, another tenor or a yield outside the
// market's range is refused with a code of korzgw's error-message table
// (under 3020 where the desk has its own text), and so are bad records and
// dealers without the bond forward right or market.
TEST_F(ForBooksTest, RefusedNewQuotes)
{
    login("T3", "fran", "pw3", "0003");
    login("T4", "olga", "pw4", "0008");
    std::string errmsg, error;
    ASSERT_TRUE(readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg", errmsg, error));
    auto quote = [](const std::string &bond, const std::string &tenor, const std::string &yield) {
        return forNewQuote("00000001", "00009", "Q0009", bond, tenor, 'B', "001", yield);
    };
    const std::string good = quote("A140101", "01", "001.2000");
    struct Case {
        const char *name;
        const char *terminal;
        std::string record;
        const char *code;
    } cases[] = {
        {"a bond not in the list", "T1", quote("A140199", "01", "001.2000"), "0082"},
        {"tenor 05", "T1", quote("A140101", "05", "001.2000"), "0082"},
        {"tenor 00", "T1", quote("A140101", "00", "001.2000"), "0082"},
        {"yield 0", "T1", quote("A140101", "01", "000.0000"), "0083"},
        {"a counterparty that does not exist", "T1",
         forNewQuote("00000001", "00009", "Q0009", "A140101", "01", 'B', "001", "001.2000", "005",
                     'Y', "0009"),
         "0084"},
        {"a blank bond", "T1", quote("", "01", "001.2000"), "0002"},
        {"a bond with a blank inside", "T1", quote("A14 101", "01", "001.2000"), "0002"},
        {"a tenor that is no code", "T1", quote("A140101", "1 ", "001.2000"), "0002"},
        {"a yield that is no number", "T1", quote("A140101", "01", "1.2"), "0002"},
        {"side X", "T1", good.substr(0, 42) + "X" + good.substr(43), "0002"},
        {"short", "T1", good.substr(0, 55), "0002"},
        {"a count without codes", "T1", good.substr(0, 58) + "002", "0002"},
        {"without the bond forward right", "T3", good, "0004"},
        {"a firm outside the bond forward market", "T4", good, "0004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = send(c.terminal, c.record);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record.substr(0, 4), "3020");
        EXPECT_EQ(out[0].record.substr(18, 4), c.code);
        EXPECT_NE(errmsg.find(std::string("\n") + c.code + "="), std::string::npos);
    }
    for (const char *instrument : {"A14019901", "A14010105", "A14010100", "A14010101"})
        for (char side : {'B', 'S'})
            EXPECT_TRUE(bf.side("", instrument, side).empty()) << instrument;
    // The desk's own texts of the range rule and the refusals.
    for (const char *code : {"30200048=", "30200082=", "30200083="})
        EXPECT_NE(errmsg.find(std::string("\n") + code), std::string::npos) << code;
    // The highest yield the window takes is the market's.
    const auto highest = send("T1", quote("A140101", "01", "999.9999"));
    ASSERT_GE(highest.size(), 1u);
    EXPECT_EQ(highest[0].record.substr(18, 4), "0000");
}

// "Q0000" deletes the quotes of the window that sent it, not those of the
// dealer's other window; a dealer who logs out takes his bond forward quotes
// off the books, and each changed side goes to the others.
TEST_F(ForBooksTest, DeleteAllAndLogoutTakeTheDealersQuotes)
{
    send("T1", forNewQuote("00000001", "00001", "Q0001", "A140101", "01", 'B', "001", "001.2000"));
    send("T1", forNewQuote("00000001", "00002", "Q0002", "A140102", "04", 'S', "001", "001.1500"));
    send("T1", forNewQuote("00000002", "00003", "Q0003", "A140103", "02", 'B', "001", "001.3000"));
    const auto out = send("T1", forRemove("00000001", "00004", "Q0000"));
    ASSERT_FALSE(to(out, "T1").empty());
    EXPECT_EQ(to(out, "T1")[0], "302000000001" + kTime + "0000" + "00004" + "000");
    std::vector<std::string> sides;
    for (const std::string &r : to(out, "T2"))
        sides.push_back(r.substr(22));
    EXPECT_EQ(sides, (std::vector<std::string>{"3A14010101B0", "3A14010204S0"}));
    ASSERT_EQ(bf.side("", "A14010302", 'B').size(), 1u);

    const auto left = send("T1", "0203000000000930000000dealer");
    EXPECT_TRUE(bf.side("", "A14010302", 'B').empty());
    sides.clear();
    for (const std::string &r : to(left, "T2"))
        sides.push_back(r.substr(0, 4) + "/" + r.substr(22));
    EXPECT_EQ(sides, (std::vector<std::string>{"0553/3A14010302B0"}));
    // His next login goes on after the numbers he used.
    const std::string table =
        loginTable(logic.data(), *logic.data().findUser("alice"),
                   [&](const std::string &key) { return logic.dayNumber("alice", key); });
    for (const char *line : {"TicketNumber=4\r\n", "ForQuoteNumber=3\r\n"})
        EXPECT_NE(table.find(line), std::string::npos) << line;
}

// The for- commands act as another dealer on the bond forward books: quote
// (a short bond gets its blanks), trade (3220 to the quote's owner with the
// taker's firm, and to a taker who is logged in), the books of a bond in
// every tenor, the live all-quotes file and clearing (0590 "3"), which
// leaves the other desks alone.
TEST_F(ForBooksTest, ControlCommandsActAsAnotherDealer)
{
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    addVerbs(commands);
    // Alice's named 1-week buy of 4 on A140101 and an FRA quote.
    send("T1", forNewQuote("00000001", "00001", "Q0001", "A140101", "01", 'B', "004", "001.2500",
                           "005", 'N'));
    send("T1", "1001000000020930000000N00002Q00040306B001001.6500Y00501000");
    ASSERT_FALSE(bf.side("", "A14010101", 'B').empty());
    const std::string aliceBook = bf.side("", "A14010101", 'B')[0].bookTicket;
    const std::string usage = "ERR usage: for-quote FIRM BOND TENOR B|S QTY YIELD [N] (yield as "
                              "001.6500)";
    struct Case {
        std::string line, answer;
    };
    const Case cases[] = {
        {"for-quote 0002 A140101 01 S 5 1.20", "OK 00002"},
        {"for-quote 0003 A140101 01 B 3 001.2600 N", "OK 00003"},
        {"for-quote 0002 A140101 05 B 3 1.2",
         "ERR the FOR market has no bond A140101, tenor 05 or yield 001.2000 (0082)"},
        {"for-quote 0002 A1401 01 B 3 1.2",
         "ERR the FOR market has no bond A1401, tenor 01 or yield 001.2000 (0082)"},
        {"for-quote 0002 A140101 01 B 3 0",
         "ERR the FOR market has no bond A140101, tenor 01 or yield 000.0000 (0083)"},
        {"for-quote 0008 A140101 01 B 3 1.2", "ERR 0008 does not trade FOR"},
        {"for-quote 0009 A140101 01 B 3 1.2", usage},
        {"for-quote 0002 A140101 01 X 3 1.2", usage},
        {"for-quote 0002 A140101 01 B 3 1.2e3", usage},
        {"for-quote 0002 A140101 01 B 3 nan", usage},
        {"for-quote 0002 A140101 01 B 3 1000", usage},
        {"for-quote 0002 A140101 B 3 1.2", usage},
        {"for-book A140101", "OK 01B: " + aliceBook + " 0001 alice 001.2500 004 00003 0003 - " +
                                 "001.2600 003 | 01S: 00002 0002 - 001.2000 005 | 02B: | 02S: | "
                                 "03B: | 03S: | 04B: | 04S:"},
        {"for-trade " + aliceBook + " 3 bob", "OK K0001 000001"},
        {"for-trade " + aliceBook + " 2", "ERR the quote holds 1"},
        {"for-trade " + aliceBook + " 1 0001",
         "ERR the quote " + aliceBook + " of 0001 is refused to 0001 (0049)"},
        {"for-trade 00099 1", "ERR no FOR quote with the ticket 00099"},
        {"for-trade 00002", "ERR usage: for-trade TICKET QTY [TAKER]"},
        {"for-book", "ERR usage: for-book BOND"},
        {"for-book A140101 01", "ERR usage: for-book BOND"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // The deal notice to the owner's window: his quote number 33-37, the
    // taker's firm 38-41, quantity 42-44, yield 45-52, time 53-58.
    const auto dealsIn = [](const std::vector<std::string> &records) {
        std::vector<std::string> deals;
        for (const std::string &r : records)
            if (r.compare(0, 4, "3220") == 0)
                deals.push_back(r);
        return deals;
    };
    // A deal that was made has no failure text at 59-68.
    const std::string noFailureText(10, ' ');
    const auto deals = dealsIn(to(sent, "T1")), taken = dealsIn(to(sent, "T2"));
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0], "322000000001" + kTime + "0000" + "K0001" + aliceBook + "Q0001" + "0002" +
                            "003" + "001.2500" + kTime + noFailureText);
    // To the taker, under the book ticket, the owner as he named himself.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], "322000000000" + kTime + "0000" + "K0001" + aliceBook + aliceBook + "0001" +
                            "003" + "001.2500" + kTime + noFailureText);
    ASSERT_FALSE(bf.side("", "A14010101", 'B').empty());
    EXPECT_EQ(bf.side("", "A14010101", 'B')[0].quantity, 1);
    // A short bond of a command gets its blanks, as the records carry it.
    EXPECT_EQ(commands.execute("for-book A1401"), "OK 01B: | 01S: | 02B: | 02S: | 03B: | 03S: | "
                                                  "04B: | 04S:");

    // The live all-quotes file (0551 -> "552"): bond, tenor, buy and sell
    // entry per depth, the best first.
    std::string file;
    EXPECT_EQ(std::string(exchange.catalog().download("552", "bob", file)), "0000");
    EXPECT_EQ(file, "A14010101" + aliceBook + "0001001.2500001" + "000020002001.2000005\r\n" +
                        "A14010101" + "000030003001.2600003" + std::string(20, ' ') + "\r\n");
    const auto answer = send("T2", "0551000000030930000000?????????");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].record, "055200000003" + kTime + "0000" + "552");

    sent.clear();
    EXPECT_EQ(commands.execute("for-clear"), "OK 2");
    EXPECT_EQ(commands.execute("for-book A140101"),
              "OK 01B: | 01S: | 02B: | 02S: | 03B: | 03S: | 04B: | 04S:");
    EXPECT_EQ(exchange.market(kFraDesk).side("01", "0306", 'B').size(), 1u);
    const auto cleared = to(sent, "T2");
    ASSERT_FALSE(cleared.empty());
    EXPECT_EQ(cleared[0], "059000000000" + kTime + "0000" + "3");
    std::vector<std::string> emptied;
    for (size_t i = 1; i < cleared.size(); ++i)
        emptied.push_back(cleared[i].substr(0, 4) + "/" + cleared[i].substr(22));
    EXPECT_EQ(emptied, (std::vector<std::string>{"0553/3A14010101B0", "0553/3A14010101S0"}));
}

// for-flood plays a busy dealer firm over the bond forward books without a
// rate index: its changes keep the buys above the sells, as yields stand.
TEST_F(ForBooksTest, TheFloodChangesAFirmsQuotesOverTheBooks)
{
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    addVerbs(commands);
    const char *const usage = "ERR usage: for-flood COUNT FIRM [all] (1 to 10000 changes)";
    struct Case {
        std::string line, answer;
    };
    const Case cases[] = {
        {"for-flood 3 0003", "ERR no FOR book"},
        {"for-quote 0002 A140101 01 S 5 1.20", "OK 00001"},
        {"for-flood 4 0003", "OK 4"},
        {"for-flood 3 0009", "ERR 0009 is no dealer firm"},
        {"for-flood 0 0003", usage},
        {"for-flood 3 0003 01", usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    const auto &buys = bf.side("", "A14010101", 'B');
    const auto &sells = bf.side("", "A14010101", 'S');
    ASSERT_FALSE(buys.empty());
    ASSERT_FALSE(sells.empty());
    for (const BookQuote &b : buys)
        for (const BookQuote &s : sells)
            EXPECT_GT(b.rate, s.rate);
    std::vector<std::string> books;
    for (const std::string &r : to(sent, "T1"))
        books.push_back(r.substr(0, 4) + "/" + r.substr(22, 11));
    EXPECT_EQ(books,
              (std::vector<std::string>{"0553/3A14010101S", "0553/3A14010101B", "0553/3A14010101S",
                                        "0553/3A14010101B", "0553/3A14010101S"}));
}

// The sample market's bond forward quotes are the first books, best first as
// quotes.csv lists them, and the all-quotes file shows them as they were.
TEST(ForSampleBooksTest, TheSampleMarketIsTheFirstBook)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    QuoteMarket &bf = exchange.market(kForDesk);
    EXPECT_EQ(forYields(bf.side("", "A14010101", 'B')), (std::vector<long long>{12500, 12600}));
    EXPECT_EQ(forYields(bf.side("", "A14010101", 'S')), (std::vector<long long>{12000, 11900}));
    ASSERT_GE(bf.side("", "A14010301", 'S').size(), 2u);
    EXPECT_EQ(bf.side("", "A14010301", 'S')[1].firm, "0001");
    EXPECT_EQ(bf.quoteFile("dealer1"), exchange.book().quoteFile("FOR"));
    // A new book ticket comes after the sample's.
    std::vector<Envelope> out;
    std::string ticket, error;
    ASSERT_TRUE(bf.postQuote("0002", "", "A14010404", 'B', 1, "002.0000", true, out, ticket, error))
        << error;
    EXPECT_EQ(ticket, "00061");
}

} // namespace

// A restart on the same day keeps the bond forward books (the quotes of
// for-quote and the sample's, with the quantities left after the deals),
// the desk's running numbers and its deals, so the 0048 rule still holds a
// quote against the books' last deal of the day; a dealer's own quotes left
// with his session.
TEST(ForDayTest, ARestartOnTheSameDayKeepsTheBooksAndTheDeals)
{
    const std::string folder = korztest::tempDir();
    const std::string file = folder + "/day.store";
    std::string posted, trade, bookBefore;
    {
        korztest::KorzgwDay day(korztest::onDay(5, 9, 30));
        ASSERT_EQ(day.open(file), DayStore::Start::Fresh);
        QuoteMarket &bf = day.exchange.market(kForDesk);
        std::vector<Envelope> out;
        std::string dealt, error;
        ASSERT_TRUE(
            bf.postQuote("0002", "", "A14010202", 'S', 5, "001.4000", true, out, posted, error))
            << error;
        ASSERT_TRUE(bf.trade(posted, 2, "0001", out, trade, error)) << error;
        // A sell of A140101 in three weeks dealt whole: the books' last deal
        // there, and no sell stands.
        ASSERT_TRUE(
            bf.postQuote("0002", "", "A14010103", 'S', 1, "001.5500", true, out, dealt, error))
            << error;
        ASSERT_TRUE(bf.trade(dealt, 1, "0001", out, trade, error)) << error;
        // dealer1's own quote leaves with his session.
        day.login("KORZT011", "dealer1", "pass1111", "0001");
        day.logic.receive("KORZT011", forNewQuote("00000001", "00001", "Q0001", "A140103", "01",
                                                  'B', "001", "001.5000", "000"));
        ASSERT_EQ(bf.side("", "A14010301", 'B').size(), 3u);
        bookBefore = bf.describe("", "A140102");
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    korztest::KorzgwDay again(korztest::onDay(5, 9, 31));
    ASSERT_EQ(again.open(file), DayStore::Start::Resumed) << again.logText();
    QuoteMarket &bf = again.exchange.market(kForDesk);
    EXPECT_EQ(bf.describe("", "A140102"), bookBefore);
    ASSERT_EQ(bf.side("", "A14010202", 'S').size(), 1u);
    EXPECT_EQ(bf.side("", "A14010202", 'S')[0].quantity, 3);
    EXPECT_EQ(bf.side("", "A14010301", 'B').size(), 2u);
    EXPECT_EQ(again.logic.dayNumber("dealer1", "ForQuoteNumber"), 1);
    // The sample's deal and the day's two.
    EXPECT_EQ(again.exchange.deals().deals(kForDeals).size(), 3u);
    // The next book and trade tickets go on after the day's.
    std::vector<Envelope> out;
    std::string ticket, nextTrade, error;
    ASSERT_TRUE(bf.postQuote("0002", "", "A14010402", 'S', 1, "001.6000", true, out, ticket, error))
        << error;
    EXPECT_GT(ticket, posted);
    ASSERT_TRUE(bf.trade(ticket, 1, "0001", out, nextTrade, error)) << error;
    EXPECT_GT(nextTrade, trade);
    // A buy of A140101 in three weeks is held to that deal's 1.5500.
    again.login("KORZT011", "dealer1", "pass1111", "0001");
    struct Case {
        const char *ticket, *yield, *code;
    } cases[] = {{"Q0002", "001.6100", "0048"}, {"Q0003", "001.6000", "0000"}};
    int seq = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yield);
        const auto answer = again.logic.receive(
            "KORZT011", forNewQuote("00000001", forSeq(++seq), c.ticket, "A140101", "03", 'B',
                                    "001", c.yield, "005"));
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(answer[0].record.substr(18, 4), c.code);
    }
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}
