// korzgw's bond option books (the shared quote market on the bond option
// desk's table, with the strike lists of the option bonds) through the
// exchange logic, without sockets: the quote window's new quote 4001 and its
// 4020, the book broadcast 0573 by the strike's place in its bond's list, the
// all-quotes file, refusals, the strike list record 0585 and what a new
// strike list does to the live quotes, and the opt- control commands.
#include "GatewayTestSupport.h"
#include "KorzgwDay.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/OptMarket.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayIo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace
{

GatewayData optGatewayData()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm outside the bond option market (bit 0 of its type).
    d.addFirm(GatewayFirm{"0004", "0004", "14", "0", "FRA IRS FOR"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"fran", "pw3", "0003", false, 'N', "7"}); // no bond options (bit 3)
    d.addUser({"olga", "pw4", "0004", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// The bond option quote window's new quote: window key 00000001, sequence
// number, quote number, bond, term, strike rate, call or put, side, quantity,
// volatility, anonymous, range 005, the whole market.
std::string optNewQuote(const std::string &seq, const std::string &ticket, const std::string &bond,
                        const std::string &term, const std::string &strike, char type, char side,
                        const std::string &qty, const std::string &vol)
{
    return "400100000001" + std::string("0930000000N") + seq + ticket + pad(bond, 7) + term +
           strike + type + side + qty + vol + "Y" + "005" + "000";
}

std::vector<std::string> optRecords(const std::vector<std::string> &records, const char *code)
{
    std::vector<std::string> found;
    for (const std::string &r : records)
        if (r.compare(0, 4, code) == 0)
            found.push_back(r);
    return found;
}

class OptBooksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        for (ControlVerbs *verbs : exchange.verbs())
            commands.addVerbs(*verbs);
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    std::string optFile(const std::string &code)
    {
        std::string bytes;
        exchange.catalog().download(code, "alice", bytes);
        return bytes;
    }

    korztest::Exchange exchange{optGatewayData(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &bo = exchange.market(kOptDesk);
    std::vector<Envelope> sent;
    ControlCommands commands{logic, [this](const std::vector<Envelope> &out) {
                                 sent.insert(sent.end(), out.begin(), out.end());
                                 return true;
                             }};
};

// A new quote names its strike as a rate; its book is kept by that rate,
// and the 0573 (37 bytes and 20 per entry) and the all-quotes file name the
// strike by its place in the bond's list (A140101: 1.40 1.50 1.60; A140102:
// 1.55 1.65 1.75).
TEST_F(OptBooksTest, ANewQuoteIsAnsweredAndItsSideGoesOutByTheStrikesPlace)
{
    struct Case {
        const char *bond, *term, *strike;
        char type, side;
        const char *kept;  // the book's instrument
        const char *shown; // bond, term, place, type as the records show them
    } cases[] = {
        {"A140101", "01", "001.40", 'C', 'B', "A14010101001.40C", "A1401010101C"},
        {"A140101", "03", "001.60", 'P', 'S', "A14010103001.60P", "A1401010303P"},
        {"A140102", "04", "001.65", 'C', 'S', "A14010204001.65C", "A1401020402C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kept);
        korztest::Exchange market{optGatewayData(), &nineThirty};
        ExchangeLogic &l = market.logic();
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        l.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
        const auto out = l.receive("T1", optNewQuote("00001", "Q0001", c.bond, c.term, c.strike,
                                                     c.type, c.side, "002", "018.5000"));
        const auto alice = to(out, "T1"), bob = to(out, "T2");
        ASSERT_EQ(alice.size(), 2u);
        EXPECT_EQ(alice[0], "402000000001" + kTime + "0000" + "00001" + "002");
        EXPECT_EQ(alice[1], "057300000000" + kTime + "0000" + "4" + c.shown + c.side + "1" +
                                "00001" + "0001" + "018.5000" + "002");
        EXPECT_EQ(alice[1].size(), 37u + 20u);
        ASSERT_EQ(bob.size(), 1u);
        EXPECT_EQ(bob[0].substr(22), "4" + std::string(c.shown) + c.side + "1" + "00001" + "XXXX" +
                                         "018.5000" + "002");
        EXPECT_EQ(market.market(kOptDesk).side("", c.kept, c.side).size(), 1u);
        EXPECT_EQ(l.dayNumber("alice", "OptQuoteNumber"), 1);
        // The all-quotes file (0571): the series, its buy and its sell entry.
        const std::string entry = "000010001018.5000002";
        EXPECT_EQ(
            market.market(kOptDesk).quoteFile("alice"),
            c.shown +
                (c.side == 'B' ? entry + std::string(20, ' ') : std::string(20, ' ') + entry) +
                "\r\n");
    }
}

// Nine entries at most, the highest buy volatility first; the window's
// delete-all leaves the 37 bytes with n = 0.
TEST_F(OptBooksTest, TheBookBroadcastIs37And20PerEntry)
{
    std::vector<Envelope> out;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        char seq[16], ticket[16], vol[32];
        std::snprintf(seq, sizeof seq, "%05d", n);
        std::snprintf(ticket, sizeof ticket, "Q%04d", n);
        std::snprintf(vol, sizeof vol, "0%02d.5000", 10 + n);
        out = logic.receive(
            "T1", optNewQuote(seq, ticket, "A140101", "02", "001.50", 'P', 'B', "001", vol));
        const auto books = optRecords(to(out, "T2"), "0573");
        ASSERT_EQ(books.size(), 1u);
        const size_t shown = n < 9 ? size_t(n) : 9u;
        ASSERT_EQ(books[0].size(), 37u + 20u * shown);
        EXPECT_EQ(books[0].substr(22, 15), "4A1401010202PB" + std::to_string(shown));
        EXPECT_EQ(books[0].substr(37 + 9, 8), std::string(vol));
    }
    out = logic.receive("T1", "400300000001" + std::string("0930000000N") + "00011" + "Q0000");
    const auto books = optRecords(to(out, "T2"), "0573");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0].substr(22), "4A1401010202PB0");
}

// A series the market lacks is refused "0082" (a strike its bond's list
// does not hold, a term beyond four weeks, a bond without options); a
// volatility outside 0-999.99 "0083"; a record korzgw cannot read "0002"; a
// dealer without the bond option right or market "0004". None changes a
// book.
TEST_F(OptBooksTest, RefusedNewQuotes)
{
    login("T3", "fran", "pw3", "0003");
    login("T4", "olga", "pw4", "0004");
    struct Case {
        const char *name, *terminal, *bond, *term, *strike;
        char type;
        const char *vol, *code;
    } cases[] = {
        {"a listed strike", "T1", "A140101", "01", "001.50", 'C', "018.5000", "0000"},
        {"a strike of another bond's list", "T1", "A140101", "01", "001.65", 'C', "018.5000",
         "0082"},
        {"a strike between the listed", "T1", "A140101", "01", "001.45", 'C', "018.5000", "0082"},
        {"term 05", "T1", "A140101", "05", "001.50", 'C', "018.5000", "0082"},
        {"term 00", "T1", "A140101", "00", "001.50", 'C', "018.5000", "0082"},
        {"neither call nor put", "T1", "A140101", "01", "001.50", 'X', "018.5000", "0082"},
        {"a bond forward bond", "T1", "A140103", "01", "001.50", 'C', "018.5000", "0082"},
        {"volatility 0", "T1", "A140101", "01", "001.50", 'P', "000.0000", "0083"},
        {"volatility 999.99", "T1", "A140101", "01", "001.50", 'P', "999.9900", "0000"},
        {"volatility above 999.99", "T1", "A140101", "01", "001.50", 'C', "999.9950", "0083"},
        {"a strike that is no rate", "T1", "A140101", "01", "01.500", 'C', "018.5000", "0002"},
        {"no bond option right", "T3", "A140101", "01", "001.50", 'C', "018.5000", "0004"},
        {"a firm outside the market", "T4", "A140101", "01", "001.50", 'C', "018.5000", "0004"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char seq[16], ticket[16];
        std::snprintf(seq, sizeof seq, "%05d", ++n);
        std::snprintf(ticket, sizeof ticket, "Q%04d", n);
        const auto out =
            logic.receive(c.terminal, optNewQuote(seq, ticket, c.bond, c.term, c.strike, c.type,
                                                  'B', "001", c.vol));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].record.substr(0, 4), "4020");
        EXPECT_EQ(out[0].record.substr(18, 9), std::string(c.code) + seq);
        EXPECT_EQ(optRecords(to(out, "T2"), "0573").size(),
                  std::string(c.code) == "0000" ? 1u : 0u);
    }
    std::string errmsg, error;
    ASSERT_TRUE(readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg", errmsg, error));
    for (const char *code : {"40200048=", "40200082=", "40200083="})
        EXPECT_NE(errmsg.find(std::string("\n") + code), std::string::npos) << code;
}

// opt-strikes sends the bond's new list (0585: 32 bytes and 6 per strike,
// kept ascending and each once) to every logged-in user, and the option
// bonds' file (0583/0584) has it from then on.
TEST_F(OptBooksTest, AStrikeListIs32And6PerStrike)
{
    struct Case {
        const char *line, *answer;
        const char *record; // from position 23; empty: none sent
        const char *file;   // the file's line of the bond
    } cases[] = {
        {"opt-strikes A140101 Y 1.45 1.5", "OK 0 quotes withdrawn", "A140101Y02001.45001.50",
         "A140101Y02  001.45  001.50"},
        {"opt-strikes A140101 Y 1.6 001.40 1.6 1.5", "OK 0 quotes withdrawn",
         "A140101Y03001.40001.50001.60", "A140101Y03  001.40  001.50  001.60"},
        {"opt-strikes A140102 N", "OK 0 quotes withdrawn", "A140102N00", "A140102N00"},
        {"opt-strikes A140102 Y 0", "ERR a strike rate above 0 and at most 999.99, not 0", "",
         "A140102Y03  001.55  001.65  001.75"},
        {"opt-strikes A140102 Y 1000", "ERR a strike rate above 0 and at most 999.99, not 1000", "",
         "A140102Y03  001.55  001.65  001.75"},
        {"opt-strikes A140103 Y 1.5", "ERR the OPT market has no bond A140103", "", ""},
        {"opt-strikes A140101 X 1.5", "ERR usage: opt-strikes BOND Y|N STRIKE... (strikes as 1.50)",
         "", "A140101Y03  001.40  001.50  001.60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        korztest::Exchange market{optGatewayData(), &nineThirty};
        ExchangeLogic &l = market.logic();
        l.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        l.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
        std::vector<Envelope> out;
        ControlCommands control(l, [&out](const std::vector<Envelope> &o) {
            out.insert(out.end(), o.begin(), o.end());
            return true;
        });
        for (ControlVerbs *verbs : market.verbs())
            control.addVerbs(*verbs);
        EXPECT_EQ(control.execute(c.line), c.answer);
        for (const char *terminal : {"T1", "T2"}) {
            const auto lists = optRecords(to(out, terminal), "0585");
            if (!*c.record) {
                EXPECT_TRUE(lists.empty());
                continue;
            }
            ASSERT_EQ(lists.size(), 1u) << terminal;
            EXPECT_EQ(lists[0], "0585        " + kTime + "0000" + c.record);
            EXPECT_EQ((lists[0].size() - 32) % 6, 0u);
        }
        std::string file;
        market.catalog().download("584", "alice", file);
        if (*c.file) {
            EXPECT_NE(file.find(std::string(c.file) + "\r\n"), std::string::npos) << file;
        }
    }
}

// A new strike list first takes every quote of its bond off the books: its
// owner's window gets the 4220 "0013" of a gone quote, every user the
// emptied sides under the strikes' old places, and only then the new list;
// the other bond's books stay. New quotes then take the new places.
TEST_F(OptBooksTest, ANewStrikeListWithdrawsTheBondsQuotesFirst)
{
    logic.receive("T1", optNewQuote("00001", "Q0001", "A140101", "01", "001.50", 'C', 'B', "003",
                                    "018.5000"));
    EXPECT_EQ(commands.execute("opt-quote 0002 A140101 02 2 P S 4 19.25"), "OK 00002");
    EXPECT_EQ(commands.execute("opt-quote 0002 A140102 01 1 C B 1 17"), "OK 00003");
    sent.clear();
    EXPECT_EQ(commands.execute("opt-strikes A140101 Y 1.3 1.45 1.5"), "OK 2 quotes withdrawn");
    const auto alice = to(sent, "T1"), bob = to(sent, "T2");
    ASSERT_EQ(alice.size(), 4u);
    // Alice's call buy of 3 at 18.5: her quote number 33-37, quantity 48-50,
    // volatility 51-58.
    EXPECT_EQ(alice[0].substr(0, 22), "422000000001" + kTime + "0013");
    EXPECT_EQ(alice[0].substr(32, 5), "Q0001");
    EXPECT_EQ(alice[0].substr(47, 11), "003018.5000");
    const std::vector<std::string> emptied = {"4A1401010102CB0", "4A1401010202PS0"};
    for (const auto *records : {&alice, &bob}) {
        const size_t first = records->size() - 3;
        std::vector<std::string> books;
        for (size_t i = first; i < first + 2; ++i)
            books.push_back((*records)[i].substr(22));
        std::sort(books.begin(), books.end());
        EXPECT_EQ(books, emptied);
        EXPECT_EQ(records->back(),
                  "0585        " + kTime + "0000" + "A140101Y03001.30001.45001.50");
    }
    ASSERT_EQ(bob.size(), 3u);
    EXPECT_TRUE(bo.side("", "A14010101001.50C", 'B').empty());
    EXPECT_TRUE(bo.side("", "A14010102001.50P", 'S').empty());
    EXPECT_EQ(bo.side("", "A14010201001.55C", 'B').size(), 1u);
    // 1.50 is third now; 1.60 is gone.
    auto out = logic.receive("T1", optNewQuote("00002", "Q0002", "A140101", "01", "001.50", 'C',
                                               'B', "001", "018.5000"));
    ASSERT_EQ(optRecords(to(out, "T2"), "0573").size(), 1u);
    EXPECT_EQ(optRecords(to(out, "T2"), "0573")[0].substr(22, 15), "4A1401010103CB1");
    out = logic.receive("T1", optNewQuote("00003", "Q0003", "A140101", "01", "001.60", 'C', 'B',
                                          "001", "018.5000"));
    EXPECT_EQ(out[0].record.substr(18, 4), "0082");
    ASSERT_FALSE(bo.side("", "A14010101001.50C", 'B').empty());
    EXPECT_EQ(commands.execute("opt-book A140101 01"),
              "OK 01CB: | 01CS: | 01PB: | 01PS: | 02CB: | 02CS: | 02PB: | 02PS: | 03CB: " +
                  bo.side("", "A14010101001.50C", 'B')[0].bookTicket +
                  " 0001 alice 018.5000 001 | 03CS: | 03PB: | 03PS:");
    // The changes of another dealer's quotes leave the strike that is gone.
    EXPECT_EQ(commands.execute("opt-flood 8 0003"), "OK 8");
    for (char side : {'B', 'S'})
        EXPECT_TRUE(bo.side("", "A14010101001.60C", side).empty()) << side;
    EXPECT_FALSE(bo.side("", "A14010201001.55C", 'S').empty());
}

// A list may not drop a strike that a quote on the books or an open inquiry
// names: their deals would have no place. The refused list changes nothing;
// once the quote and the inquiry are gone it is taken.
TEST_F(OptBooksTest, AStrikeOfAQuoteOrAnOpenInquiryStaysListed)
{
    const std::vector<std::string> listed = {"001.40", "001.50", "001.60"};
    const OptMarket &options = dynamic_cast<const OptMarket &>(bo);
    logic.receive("T1", optNewQuote("00001", "Q0001", "A140101", "01", "001.60", 'C', 'B', "003",
                                    "018.5000"));
    // Bob asks alice's firm about the 1.50 put and then the 1.60 call.
    const std::string ask = "410100000103" + kTime + "0000N";
    for (const char *inquiry : {"00011I0001A14010120000115001.50VP05.00010001",
                                "00012I0002A14010120000115001.60VC05.00010001"})
        ASSERT_EQ(to(logic.receive("T2", ask + inquiry), "T2")[0].substr(18, 4), "0000");
    sent.clear();
    struct Step {
        const char *what;
        std::function<void()> before;
        const char *answer;
    };
    const Step steps[] = {
        {"the quote", [] {}, "ERR the strike 001.60 of A140101 has a quote on the books"},
        {"alice deletes her quote",
         [this] { logic.receive("T1", "400300000001" + kTime + "0000N00002Q0001"); },
         "ERR the strike 001.60 of A140101 has an open inquiry"},
        {"bob deletes his inquiry of 1.60",
         [this] { logic.receive("T2", "411100000103" + kTime + "0000N00013I0002"); },
         "OK 0 quotes withdrawn"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        sent.clear();
        const std::string answer = commands.execute("opt-strikes A140101 Y 1.40 1.50");
        EXPECT_EQ(answer, s.answer);
        if (answer.compare(0, 3, "ERR") == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(options.strikes("A140101"), listed);
        }
    }
    EXPECT_EQ(options.strikes("A140101"), (std::vector<std::string>{"001.40", "001.50"}));
}

// The opt- commands name a strike by its place in the bond's list, as the
// books show it; a trade deals on the quote (4220 to its owner) and opt-clear
// empties every book with 0590 "4".
TEST_F(OptBooksTest, ControlCommandsActAsAnotherDealer)
{
    logic.receive("T1", optNewQuote("00001", "Q0001", "A140101", "02", "001.40", 'P', 'S', "004",
                                    "020.0000"));
    ASSERT_FALSE(bo.side("", "A14010102001.40P", 'S').empty());
    const std::string aliceBook = bo.side("", "A14010102001.40P", 'S')[0].bookTicket;
    const std::string usage = "opt-quote FIRM BOND TERM STRIKE C|P B|S QTY VOL [N] (STRIKE the "
                              "strike's place in the bond's list, 1 the first; vol as 001.6500)";
    // A strike typed as a rate, or a place the list does not have.
    const auto noPlace = [](const std::string &word) {
        return "ERR STRIKE " + word +
               " is no place in the strike list of A140101: 1 to 3 (1 001.40, 2 001.50, 3 "
               "001.60)";
    };
    struct Case {
        std::string line, answer;
    } cases[] = {
        {"opt-quote 0002 A140101 02 1 P B 2 19.5", "OK 00002"},
        {"opt-quote 0002 A140101 02 4 P B 2 19.5", noPlace("4")},
        {"opt-quote 0002 A140101 02 1.55 P B 2 19.5", noPlace("1.55")},
        {"opt-quote 0002 A140101 02 001.5500 P B 2 19.5", noPlace("001.5500")},
        {"opt-quote 0002 A140101 02 1 P X 2 19.5", "ERR usage: " + usage},
        {"opt-quote 0002 A140101 01 001.40 P B 2 19.5", "OK 00003"},
        {"opt-quote 0002 A140101 05 1 P B 2 19.5",
         "ERR the OPT market has no bond A140101, term 05, strike 001.40, c|p P or vol 019.5000 "
         "(0082)"},
        {"opt-quote 0004 A140101 02 1 P B 2 19.5", "ERR 0004 does not trade OPT"},
        {"opt-book A140101 02",
         "OK 01CB: | 01CS: | 01PB: 00002 0002 - 019.5000 002 | 01PS: " + aliceBook +
             " 0001 alice 020.0000 004 | 02CB: | 02CS: | 02PB: | 02PS: | 03CB: | 03CS: | 03PB: "
             "| 03PS:"},
        {"opt-book A140101", "ERR usage: opt-book BOND TERM"},
        {"opt-trade " + aliceBook + " 3 bob", "OK K0001 000001"},
        {"opt-trade " + aliceBook + " 1 0001",
         "ERR the quote " + aliceBook + " of 0001 is refused to 0001 (0049)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    EXPECT_NE(commands.execute("help").find("; " + usage + ";"), std::string::npos);
    const auto deals = optRecords(to(sent, "T1"), "4220");
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(deals[0].substr(18, 4), "0000");
    EXPECT_EQ(deals[0].substr(32, 9), "Q00010002");
    ASSERT_FALSE(bo.side("", "A14010102001.40P", 'S').empty());
    EXPECT_EQ(bo.side("", "A14010102001.40P", 'S')[0].quantity, 1);
    sent.clear();
    EXPECT_EQ(commands.execute("opt-clear"), "OK 2");
    ASSERT_FALSE(optRecords(to(sent, "T2"), "0590").empty());
    EXPECT_EQ(optRecords(to(sent, "T2"), "0590")[0].substr(22), "4");
    EXPECT_TRUE(bo.side("", "A14010102001.40P", 'S').empty());
}

// opt-flood, as the flood bench runs it on the sample market (dealer1's
// window, another firm of the option market), changes that firm's quotes in
// the sample's option books: every change goes out as 0573 naming a listed
// strike by its place, and the books stay within two of its quotes a side.
TEST(OptFloodTest, TheFloodChangesTheSampleOptionBooks)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("KORZT011",
                  "0201VQR     0929590000" + pad("dealer1", 8) + pad("pass1111", 8) + "000102100");
    std::vector<Envelope> sent;
    ControlCommands commands{logic, [&sent](const std::vector<Envelope> &out) {
                                 sent.insert(sent.end(), out.begin(), out.end());
                                 return true;
                             }};
    for (ControlVerbs *verbs : exchange.verbs())
        commands.addVerbs(*verbs);
    struct Case {
        std::string line, answer;
        size_t books;
    } cases[] = {
        {"opt-flood 40 0005", "OK 40", 40},
        {"opt-flood 40 0003", "ERR 0003 does not trade OPT", 0},
        {"opt-flood 0 0005", "ERR usage: opt-flood COUNT FIRM [all] (1 to 10000 changes)", 0},
    };
    OptMarket &opt = dynamic_cast<OptMarket &>(exchange.market(kOptDesk));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        sent.clear();
        EXPECT_EQ(commands.execute(c.line), c.answer);
        const auto books = optRecords(to(sent, "KORZT011"), "0573");
        ASSERT_EQ(books.size(), c.books);
        for (const std::string &b : books) {
            const std::string bond = b.substr(23, 7), place = b.substr(32, 2);
            const size_t listed = opt.strikes(bond).size();
            EXPECT_TRUE(std::atoi(place.c_str()) >= 1 && size_t(std::atoi(place.c_str())) <= listed)
                << b;
        }
    }
    for (const char *series : {"A1401010102C", "A1401010102P", "A1401020401C", "A1401020401P"})
        for (char side : {'B', 'S'}) {
            const std::string bond = std::string(series).substr(0, 7);
            const std::string kept = bond + std::string(series).substr(7, 2) +
                                     opt.strikes(bond)[size_t(series[10] - '1')] + series[11];
            int mine = 0;
            for (const BookQuote &q : opt.side("", kept, side))
                mine += q.firm == "0005" && q.user.empty();
            EXPECT_LE(mine, 2) << kept << side;
        }
}

// A restart on the same day has the changed strike lists, the books by
// their strike rates and the deals; a list the day did not change is the
// sample's.
TEST(OptDayTest, ARestartKeepsTheStrikeListsBooksAndDeals)
{
    const std::string folder = korztest::tempDir();
    const std::string file = folder + "/day.store";
    std::string book, trade, error;
    {
        korztest::KorzgwDay day(korztest::onDay(5, 9, 30));
        day.open(file);
        OptMarket &opt = dynamic_cast<OptMarket &>(day.bo);
        std::vector<Envelope> out;
        int withdrawn = 0;
        ASSERT_TRUE(opt.setStrikes("A140101", true, {"1.35", "1.5"}, out, withdrawn, error))
            << error;
        ASSERT_TRUE(opt.postQuote("0002", "", "A14010103001.35P", 'S', 4, "021.0000", true, out,
                                  book, error))
            << error;
        ASSERT_TRUE(opt.trade(book, 1, "0001", out, trade, error)) << error;
        ASSERT_TRUE(day.logic.dayStore().flush());
    }
    korztest::KorzgwDay again(korztest::onDay(5, 11, 0));
    ASSERT_EQ(again.open(file), DayStore::Start::Resumed) << again.logText();
    OptMarket &opt = dynamic_cast<OptMarket &>(again.bo);
    EXPECT_EQ(opt.strikes("A140101"), (std::vector<std::string>{"001.35", "001.50"}));
    EXPECT_EQ(opt.strikes("A140102"), (std::vector<std::string>{"001.55", "001.65", "001.75"}));
    const auto &side = opt.side("", "A14010103001.35P", 'S');
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0].quantity, 3);
    EXPECT_EQ(again.deals.deals(kOptDeals).size(), 1u);
    EXPECT_NE(opt.quoteFile("dealer1").find("A1401010301P"), std::string::npos);
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
