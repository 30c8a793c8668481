// korzgw's answers to the trade windows of the shared quote market, one table
// for the FRA, the IRS, the bond forward and the bond option desk: each refusal on its channel (the
// trade reply or the deal notice) with the quote's book ticket, the resend, and the deletion of a
// gone quote; then what an IRS deal leaves behind: each party's IRS deal line (0542), the quota of
// the tenor's band, the market broadcast (0536).
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;
using korztest::to;

namespace
{

GatewayData quoteTradingMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm of the bond markets only, and one of the rate markets only.
    d.addFirm(GatewayFirm{"0005", "0005", "3", "0", "FOR OPT"});
    d.addFirm(GatewayFirm{"0006", "0006", "12", "0", "FRA IRS"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    d.addUser({"dave", "pw4", "0001", false, 'N', "15"}); // alice's firm
    d.addUser({"fran", "pw5", "0002", false, 'N', "1"});  // the FRA right alone
    d.addUser({"iris", "pw6", "0002", false, 'N', "2"});  // the IRS right alone
    for (const char *t : {"T1", "T2", "T3", "T4", "T5", "T6"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// What differs between the desks' trade windows: the function codes, the
// new quote (side, quantity, rate, counterparty codes) and the rate index
// and instrument it names, the dealer without the desk's right and a firm
// outside the desk's market.
struct Desk {
    const char *name;
    const char *newQuote, *trade, *reply, *notice, *deleteGone, *book;
    std::function<std::string(char side, const std::string &qty, const std::string &rate,
                              const std::string &parties)>
        quoteBody;
    std::string index, instrument;
    const char *unrighted, *unrightedTerminal;
    QuoteMarket &(*market)(korztest::Exchange &);
    // The rate index and the instrument as the quote command types them.
    const char *typedInstrument;
    const char *outsider;
    // The deal notice's length and where its failure text starts (from 0):
    // the bond forward's carries one at 59-68, the bond option's at 65-74,
    // blank on korzgw's refusals.
    size_t noticeLength, failureText;
    // The instruments of the sample market (rate index 01 where the desk
    // has indexes): six FRA contracts, six IRS tenors of two quote sets,
    // four bonds of four terms, two option bonds of three strikes in four
    // terms, call and put.
    size_t marketInstruments;
    // The answer to a new quote near the books' last deal but far from an
    // inquiry's deal of the same key made after it: the FRA desk measures
    // from the day's last deal, the others from their books' own.
    const char *nearTheBooksDeal;
};

void PrintTo(const Desk &d, std::ostream *os)
{
    *os << d.name;
}

QuoteMarket &fraOf(korztest::Exchange &e)
{
    return e.market(kFraDesk);
}
QuoteMarket &irsOf(korztest::Exchange &e)
{
    return e.market(kIrsDesk);
}
QuoteMarket &forOf(korztest::Exchange &e)
{
    return e.market(kForDesk);
}
QuoteMarket &optOf(korztest::Exchange &e)
{
    return e.market(kOptDesk);
}

std::string count(const std::string &parties)
{
    return zeroPadded(static_cast<long long>(parties.size() / 4), 3);
}

const Desk kQuoteDesks[] = {
    {"FRA", "1001", "1201", "1202", "1220", "1221", "0513",
     [](char side, const std::string &qty, const std::string &rate, const std::string &parties) {
         return "0306" + std::string(1, side) + qty + rate + "N00001" + count(parties) + parties;
     },
     "01", "0306", "iris", "T6", &fraOf, "01 0306", "0005", 58, 58, 6, "0048"},
    {"IRS", "2001", "2201", "2202", "2220", "2221", "0533",
     [](char side, const std::string &qty, const std::string &rate, const std::string &parties) {
         return "02" + std::string(1, side) + "03" + qty + rate + "N00001" + count(parties) +
                parties;
     },
     "01", "0203", "fran", "T5", &irsOf, "01 02 03", "0005", 58, 58, 12, "0000"},
    // Yields, the best buy the lowest; no rate index.
    {"FOR", "3001", "3201", "3202", "3220", "3221", "0553",
     [](char side, const std::string &qty, const std::string &rate, const std::string &parties) {
         return "A14010101" + std::string(1, side) + qty + rate + "N000" + count(parties) + parties;
     },
     "", "A14010101", "fran", "T5", &forOf, "A140101 01", "0006", 68, 58, 16, "0000"},
    // Volatilities, the best buy the highest; a series is a bond, a term, a
    // strike rate of the bond's list (the commands name it by its place)
    // and call or put.
    {"OPT", "4001", "4201", "4202", "4220", "4221", "0573",
     [](char side, const std::string &qty, const std::string &rate, const std::string &parties) {
         return "A14010104001.60P" + std::string(1, side) + qty + rate + "N000" + count(parties) +
                parties;
     },
     "", "A14010104001.60P", "fran", "T5", &optOf, "A140101 04 3 P", "0006", 74, 64, 48, "0000"},
};

class QuoteTradingTest : public ::testing::TestWithParam<Desk>
{
  protected:
    void SetUp() override
    {
        const char *users[][3] = {{"T1", "alice", "pw1"}, {"T2", "bob", "pw2"},
                                  {"T3", "carol", "pw3"}, {"T4", "dave", "pw4"},
                                  {"T5", "fran", "pw5"},  {"T6", "iris", "pw6"}};
        for (const auto &u : users)
            logic.receive(u[0], "0201VQR     0929590000" + pad(u[1], 8) + pad(u[2], 8) +
                                    logic.data().findUser(u[1])->firm + "02100");
    }
    const Desk &desk() const { return GetParam(); }
    QuoteMarket &market() { return desk().market(exchange); }
    // Alice's quote window (key 00000001) posts a quote; its book ticket.
    std::string post(const std::string &quoteNumber, char side, const std::string &qty,
                     const std::string &rate, const std::string &parties = "",
                     bool anonymous = false)
    {
        std::string record = std::string(desk().newQuote) + "00000001" + kTime + "0000N0" +
                             quoteNumber.substr(1) + quoteNumber +
                             desk().quoteBody(side, qty, rate, parties);
        if (anonymous)
            record[logic.fields().spot(desk().newQuote, "Anonymous").at] = 'Y';
        logic.receive("T1", record);
        for (const BookQuote &q : market().side(desk().index, desk().instrument, side))
            if (q.ticket == quoteNumber)
                return q.bookTicket;
        ADD_FAILURE() << quoteNumber << " is not in the book";
        return std::string("-----");
    }
    // A trade window (key 00000007) trades on a quote.
    std::string trade(const std::string &quote, const std::string &qty, const std::string &seq,
                      const std::string &rate = "001.8500", char flag = 'N') const
    {
        return std::string(desk().trade) + "00000007" + kTime + "0000" + flag + seq + "T" +
               seq.substr(1) + pad(quote, 5) + rate + qty;
    }
    std::string deletion(const std::string &book) const
    {
        return std::string(desk().deleteGone) + "00000007" + kTime + "0000" + book + book;
    }
    // Function code and error code of each record.
    static std::vector<std::string> codes(const std::vector<std::string> &recs)
    {
        std::vector<std::string> r;
        for (const std::string &s : recs)
            r.push_back(s.substr(0, 4) + "/" + s.substr(18, 4));
        return r;
    }
    std::string code(const char *fn, const char *error) const
    {
        return std::string(fn) + "/" + error;
    }

    korztest::Exchange exchange{quoteTradingMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
};

std::string QuoteTradingTestName(const ::testing::TestParamInfo<Desk> &info)
{
    return info.param.name;
}

// Each refusal on its channel, with the quote's book ticket where the taker's
// window finds it: at 33-37 and 38-42 of the reply, 28-32 and 33-37 of the
// deal notice.
TEST_P(QuoteTradingTest, EachRefusalOnItsChannelNamesTheQuote)
{
    const std::string live = post("Q0001", 'B', "005", "001.8500");
    const std::string onlyBob = post("Q0002", 'S', "002", "001.9000", "0002");
    const std::string withdrawn = post("Q0003", 'B', "001", "001.8000");
    logic.receive("T1", std::string(desk().newQuote).substr(0, 3) + "3" + "00000001" + kTime +
                            "0000N00009Q0003");
    const std::string usedUp = post("Q0004", 'B', "001", "001.7900");
    logic.receive("T3", trade(usedUp, "001", "00001", "001.7900").replace(4, 8, "00000003"));
    ASSERT_EQ(market().side(desk().index, desk().instrument, 'B').size(), 1u);

    struct Case {
        const char *what, *terminal;
        std::string request, book;
        std::vector<std::string> answers;
    };
    const Desk &d = desk();
    const std::vector<Case> cases = {
        {"not in the book", "T2", trade("99999", "001", "00011"), "99999", {code(d.reply, "0021")}},
        {"used up",
         "T2",
         trade(usedUp, "001", "00012", "001.7900"),
         usedUp,
         {code(d.reply, "0000"), code(d.notice, "0013")}},
        {"withdrawn",
         "T2",
         trade(withdrawn, "001", "00013", "001.8000"),
         withdrawn,
         {code(d.reply, "0000"), code(d.notice, "0007")}},
        {"more than it holds",
         "T2",
         trade(live, "006", "00014"),
         live,
         {code(d.reply, "0000"), code(d.notice, "0013")}},
        {"the rate changed",
         "T2",
         trade(live, "001", "00015", "001.8400"),
         live,
         {code(d.reply, "0000"), code(d.notice, "0050")}},
        {"own firm's quote", "T4", trade(live, "001", "00016"), live, {code(d.reply, "0049")}},
        {"not shown to him",
         "T3",
         trade(onlyBob, "001", "00017", "001.9000"),
         onlyBob,
         {code(d.reply, "0003")}},
        {"unreadable", "T2", trade(live, "000", "00018"), live, {code(d.reply, "0002")}},
        {"without the desk's right",
         d.unrightedTerminal,
         trade(live, "001", "00019"),
         live,
         {code(d.reply, "0004")}},
    };
    // The dealer reads the refusals of the books in the error-message
    // table under the record's function code and the error code (the
    // others are the market's general ones: "0007" withdrawn, and "0010"
    // and "0045" the quotas', never a text of the books).
    const std::set<std::string> ofTheBooks = {"0021", "0049", "0013", "0050"};
    const FieldSpot party = logic.fields().spot(d.notice, "ContraBroker");
    ASSERT_EQ(party.width, 4u);
    std::string errmsg, error;
    ASSERT_TRUE(readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg", errmsg, error));
    for (const Case &c : cases) {
        const auto answers = to(logic.receive(c.terminal, c.request), c.terminal);
        ASSERT_EQ(codes(answers), c.answers) << c.what;
        for (const std::string &a : answers) {
            const bool own =
                errmsg.find("\n" + a.substr(0, 4) + a.substr(18, 4) + "=") != std::string::npos;
            EXPECT_EQ(own, ofTheBooks.count(a.substr(18, 4)) == 1)
                << c.what << ": " << a.substr(0, 4) << a.substr(18, 4);
        }
        EXPECT_EQ(answers[0].substr(32, 5) + answers[0].substr(37, 5), c.book + c.book) << c.what;
        if (answers.size() > 1) {
            EXPECT_EQ(answers[1].substr(27, 5) + answers[1].substr(32, 5), c.book + c.book)
                << c.what;
            ASSERT_EQ(answers[1].size(), d.noticeLength) << c.what;
            // The other party as a deal names him: the dealer's failure box
            // shows whom he traded with.
            EXPECT_EQ(answers[1].substr(party.at, party.width), "0001") << c.what;
            EXPECT_EQ(answers[1].substr(d.failureText),
                      std::string(d.noticeLength - d.failureText, ' '))
                << c.what;
        }
    }
    // Nothing dealt on the live quote.
    ASSERT_FALSE(market().side(d.index, d.instrument, 'B').empty());
    EXPECT_EQ(market().side(d.index, d.instrument, 'B').front().quantity, 5);
}

// An anonymous quote that was used up or withdrawn is refused ("0013",
// "0007") naming its firm as the taker was shown it: XXXX, never the firm.
TEST_P(QuoteTradingTest, AGoneAnonymousQuoteIsRefusedUnderXXXX)
{
    const Desk &d = desk();
    const std::string withdrawn = post("Q0001", 'B', "001", "001.8000", "", true);
    logic.receive("T1", std::string(d.newQuote).substr(0, 3) + "3" + "00000001" + kTime +
                            "0000N00009Q0001");
    const std::string usedUp = post("Q0002", 'B', "001", "001.7900", "", true);
    logic.receive("T3", trade(usedUp, "001", "00001", "001.7900").replace(4, 8, "00000003"));
    ASSERT_TRUE(market().side(d.index, d.instrument, 'B').empty());

    const FieldSpot party = logic.fields().spot(d.notice, "ContraBroker");
    const struct {
        const char *what;
        std::string request, error;
    } cases[] = {
        {"withdrawn", trade(withdrawn, "001", "00011", "001.8000"), "0007"},
        {"used up", trade(usedUp, "001", "00012", "001.7900"), "0013"},
    };
    for (const auto &c : cases) {
        const auto answers = to(logic.receive("T2", c.request), "T2");
        ASSERT_EQ(codes(answers), (std::vector<std::string>{code(d.reply, "0000"),
                                                            code(d.notice, c.error.c_str())}))
            << c.what;
        EXPECT_EQ(answers[1].substr(party.at, party.width), "XXXX") << c.what;
    }
}

TEST_P(QuoteTradingTest, AResendGetsTheSameAnswersAndDealsNothingMore)
{
    const std::string live = post("Q0001", 'B', "005", "001.8500");
    const auto first = to(logic.receive("T2", trade(live, "002", "00042")), "T2");
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(codes({first[0], first[1]}),
              (std::vector<std::string>{code(desk().reply, "0000"), code(desk().notice, "0000")}));
    const auto again = logic.receive("T2", trade(live, "002", "00042", "001.8500", 'Y'));
    EXPECT_EQ(to(again, "T2"), (std::vector<std::string>{first[0], first[1]}));
    EXPECT_TRUE(to(again, "T1").empty());
    ASSERT_FALSE(market().side(desk().index, desk().instrument, 'B').empty());
    EXPECT_EQ(market().side(desk().index, desk().instrument, 'B').front().quantity, 3);
}

// A deletion takes a quote off only where the dealer was just offered it, or
// for a quote of his own firm, whose owner's window is then told with the
// deal notice "0013"; any other changes nothing and is logged.
TEST_P(QuoteTradingTest, ADeletionOnlyWhereOfferedOrOfTheOwnFirm)
{
    std::vector<std::string> logged;
    market().setLog([&logged](const std::string &l) { logged.push_back(l); });
    const std::string live = post("Q0001", 'B', "005", "001.8500");

    // Bob may not take another firm's live quote off, not even after a
    // refusal that offers nothing.
    logic.receive("T2", trade(live, "006", "00001"));
    EXPECT_TRUE(logic.receive("T2", deletion(live)).empty());
    ASSERT_EQ(market().side(desk().index, desk().instrument, 'B').size(), 1u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(std::string(desk().deleteGone) + " from bob"), std::string::npos);

    // Nor after "0021" for a ticket no book knows, nor "0007" for a quote
    // withdrawn: its broadcast put the taker's book right.
    const std::string gone = post("Q0002", 'S', "001", "001.9500");
    logic.receive("T1", std::string(desk().newQuote).substr(0, 3) + "3" + "00000001" + kTime +
                            "0000N00009Q0002");
    for (const std::string &request :
         {trade("99999", "001", "00002"), trade(gone, "001", "00003", "001.9500")}) {
        const std::string book = request.substr(32, 5);
        logic.receive("T2", request);
        EXPECT_TRUE(logic.receive("T2", deletion(book)).empty()) << book;
    }

    // Dave takes his colleague's live quote off: gone from the book, and
    // alice's quote window hears of it.
    const auto out = logic.receive("T4", deletion(live));
    EXPECT_TRUE(market().side(desk().index, desk().instrument, 'B').empty());
    const auto alice = to(out, "T1");
    ASSERT_EQ(codes(alice),
              (std::vector<std::string>{code(desk().notice, "0013"), code(desk().book, "0000")}));
    EXPECT_EQ(alice[0].substr(4, 8), "00000001");
    EXPECT_EQ(alice[0].substr(27, 10), live + "Q0001");
}

// Who may deal is one rule whether the dealer's window or a control command
// asks: a new quote must be shown to some firm of the desk's market besides
// the dealer's own (0084 otherwise, as for an unknown firm), a firm outside
// the market neither quotes nor takes, and a taker never takes his own
// firm's quote (0049) nor one not shown to his firm (0003). A refusal deals
// and sends nothing.
TEST_P(QuoteTradingTest, TheFirmsRulesHoldForWindowsAndCommandsAlike)
{
    const Desk &d = desk();
    struct Quoted {
        std::string parties;
        const char *code;
    };
    const std::string outside = d.outsider;
    const Quoted quoted[] = {{"0001", "0084"},
                             {outside, "0084"},
                             {"0001" + outside, "0084"},
                             {"00010009", "0084"},
                             {outside + "0002", "0000"}};
    int n = 0;
    for (const Quoted &q : quoted) {
        const std::string ticket = "Q000" + std::to_string(++n);
        const auto out = logic.receive("T1", std::string(d.newQuote) + "00000001" + kTime +
                                                 "0000N0" + ticket.substr(1) + ticket +
                                                 d.quoteBody('S', "002", "001.9500", q.parties));
        ASSERT_FALSE(codes(to(out, "T1")).empty());
        EXPECT_EQ(codes(to(out, "T1")).front(), code(market().desk().quoteReply, q.code))
            << q.parties;
        EXPECT_EQ(to(out, "T2").size(), q.code == std::string("0000") ? 1u : 0u) << q.parties;
    }
    ASSERT_FALSE(market().side(d.index, d.instrument, 'S').empty());
    const std::string onlyBob = market().side(d.index, d.instrument, 'S').front().bookTicket;
    const std::string live = post("Q0009", 'B', "005", "001.8500");

    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);
    const std::string p = market().desk().verbPrefix, name = d.name;
    struct Case {
        std::string line, answer;
    };
    const std::vector<Case> cases = {
        {p + "quote " + outside + " " + d.typedInstrument + " B 3 1.8",
         "ERR " + outside + " does not trade " + name},
        {p + "trade " + live + " 1 " + outside, "ERR " + outside + " does not trade " + name},
        {p + "trade " + live + " 1 " + d.unrighted,
         "ERR " + std::string(d.unrighted) + " does not trade " + name},
        {p + "trade " + live + " 1 0001",
         "ERR the quote " + live + " of 0001 is refused to 0001 (0049)"},
        {p + "trade " + live + " 1 dave",
         "ERR the quote " + live + " of 0001 is refused to dave (0049)"},
        {p + "trade " + onlyBob + " 1 0003",
         "ERR the quote " + onlyBob + " of 0001 is refused to 0003 (0003)"},
        {p + "trade " + live + " nan 0002", "ERR usage: " + p + "trade TICKET QTY [TAKER]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(market().side(d.index, d.instrument, 'B').size(), 1u);
    ASSERT_FALSE(market().side(d.index, d.instrument, 'B').empty());
    EXPECT_EQ(market().side(d.index, d.instrument, 'B').front().quantity, 5);
    // A firm that may take it does.
    EXPECT_EQ(commands.execute(p + "trade " + live + " 1 0002").substr(0, 4), "OK K");
    ASSERT_FALSE(market().side(d.index, d.instrument, 'B').empty());
    EXPECT_EQ(market().side(d.index, d.instrument, 'B').front().quantity, 4);
}

// A new quote is held to the books' last deal where the desk's books keep
// their own (IRS, bond forwards, bond options): an inquiry's deal of the
// same key after it (no party shown a book ticket) is none of theirs. The
// FRA desk holds it to the day's last deal, the inquiry's too.
TEST_P(QuoteTradingTest, TheRangeRuleReadsTheBooksOwnLastDeal)
{
    const Desk &d = desk();
    std::vector<Envelope> out;
    std::string book, trade, error;
    ASSERT_TRUE(market().postQuote("0002", d.index, d.instrument, 'S', 1, "001.8500", false, out,
                                   book, error))
        << error;
    ASSERT_TRUE(market().trade(book, 1, "0003", out, trade, error)) << error;
    const auto &deals = exchange.deals().deals(market().desk().deals);
    ASSERT_FALSE(deals.empty());
    Deal inquirys = deals.back().deal;
    inquirys.buyer.shownTicket.clear();
    inquirys.seller.shownTicket.clear();
    inquirys.rate = 98500;
    market().dealtOffBook(inquirys, false, out);
    ASSERT_EQ(deals.size(), 2u);

    // Alice buys at 1.88 within a range of 5.
    std::string body = d.quoteBody('B', "001", "001.8800", "0002");
    body.replace(body.find("001.8800") + 9, 3, "005");
    const auto answers = to(logic.receive("T1", std::string(d.newQuote) + "00000001" + kTime +
                                                    "0000N00001Q0001" + body),
                            "T1");
    ASSERT_GE(answers.size(), 1u);
    EXPECT_EQ(codes({answers[0]}).front(),
              code(market().desk().quoteReply, d.nearTheBooksDeal));
}

// The flood over every instrument of the desk's market ("all"): two changes
// an instrument take each one's both sides, books or none before, each
// broadcast once.
TEST_P(QuoteTradingTest, TheFloodOfAllReachesEveryInstrumentOfTheMarket)
{
    const Desk &d = desk();
    const std::vector<std::string> instruments = market().marketInstruments(d.index);
    EXPECT_EQ(instruments.size(), d.marketInstruments);
    std::vector<Envelope> sent;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);
    const std::string changes = std::to_string(2 * instruments.size());
    const std::string command = std::string(market().desk().verbPrefix) + "flood " + changes +
                                " 0002" + (d.index.empty() ? "" : " " + d.index);
    EXPECT_EQ(commands.execute(command + " all"), "OK " + changes);
    EXPECT_EQ(to(sent, "T1").size(), 2 * instruments.size());
    std::set<std::string> flooded;
    for (const std::string &instrument : instruments)
        for (char side : {'B', 'S'})
            for (const BookQuote &q : market().side(d.index, instrument, side))
                if (q.firm == "0002" && q.user.empty())
                    flooded.insert(instrument + side);
    EXPECT_EQ(flooded.size(), 2 * instruments.size());
    EXPECT_EQ(commands.execute(command + " every"),
              "ERR usage: " + std::string(market().desk().verbPrefix) + "flood COUNT FIRM" +
                  (d.index.empty() ? "" : " INDEX") + " [all] (1 to 10000 changes)");
}

// An IRS deal on the books: the deal notices, each party's IRS deal line
// (0542: the tenor as years and "00", the maturity that many years after the
// deal date, the notional 3 or 5 億 a unit by the quote set), the side's 0533,
// the quote set's market (0536) to everyone, and the quota of the tenor's
// band (3 + years - 1, the tenors over 5 years the last) of both parties.
TEST(IrsDealTest, ADealGoesIntoEachPartysDealsQuotaAndTheBoard)
{
    korztest::Exchange exchange{quoteTradingMarket(), &nineThirty};
    ExchangeLogic &logic = exchange.logic();
    const char *users[][4] = {{"T1", "alice", "pw1", "0001"},
                              {"T2", "bob", "pw2", "0002"},
                              {"T3", "carol", "pw3", "0003"}};
    for (const auto &u : users)
        logic.receive(u[0],
                      "0201VQR     0929590000" + pad(u[1], 8) + pad(u[2], 8) + u[3] + "02100");
    // Alice: a 3億 buy on tenor 02 and a 5億 sell on tenor 07, with her firm shown.
    logic.receive("T1", "200100000001" + kTime + "0000N00001Q000102B03005001.8500N00001000");
    logic.receive("T1", "200100000001" + kTime + "0000N00002Q000207S05004001.9500N00001000");
    ASSERT_FALSE(exchange.market(kIrsDesk).side("01", "0203", 'B').empty());
    const std::string three = exchange.market(kIrsDesk).side("01", "0203", 'B').front().bookTicket;
    ASSERT_FALSE(exchange.market(kIrsDesk).side("01", "0705", 'S').empty());
    const std::string five = exchange.market(kIrsDesk).side("01", "0705", 'S').front().bookTicket;
    const std::string today = logic.today();
    auto yearsOn = [&today](int years) {
        return std::to_string(std::stoi(today.substr(0, 4)) + years) + today.substr(4);
    };
    struct Case {
        std::string book, rate, qty, seq;
        std::string tenor, set, years, notional, volume;
        char aliceSide;
        size_t band;
        long long used;
    };
    const Case cases[] = {
        {three, "001.8500", "002", "00042", "02", "03", "02", "   6.00", "000000600", 'B', 4,
         60000},
        {five, "001.9500", "001", "00043", "07", "05", "07", "   5.00", "000000500", 'S', 8, 50000},
    };
    for (const Case &c : cases) {
        const auto out = logic.receive("T2", "220100000007" + kTime + "0000N" + c.seq + "T" +
                                                 c.seq.substr(1) + c.book + c.rate + c.qty);
        const auto alice = to(out, "T1"), bob = to(out, "T2"), carol = to(out, "T3");
        std::vector<std::string> codes;
        for (const std::string &r : bob)
            codes.push_back(r.substr(0, 4));
        ASSERT_EQ(codes, (std::vector<std::string>{"2202", "2220", "0542", "0533", "0536"}))
            << c.tenor;
        ASSERT_EQ(alice.size(), 4u);
        const std::string mine = alice[1].substr(22), his = bob[2].substr(22);
        ASSERT_EQ(mine.size(), 107u);
        ASSERT_EQ(his.size(), 107u);
        EXPECT_EQ(mine.substr(0, 9), "0001Q000" + std::string(1, c.book == three ? '1' : '2'));
        EXPECT_EQ(his.substr(0, 9), "0002T" + c.seq.substr(1));
        EXPECT_EQ(mine.substr(27, 6), kTime);
        EXPECT_EQ(mine.substr(35, 4) + mine.substr(39, 8),
                  c.years + "00" + yearsOn(std::stoi(c.years)));
        EXPECT_EQ(mine.substr(47, 1), std::string(1, c.aliceSide));
        EXPECT_EQ(his.substr(47, 1), std::string(1, c.aliceSide == 'B' ? 'S' : 'B'));
        EXPECT_EQ(mine.substr(51, 15), c.rate + c.notional);
        EXPECT_EQ(mine.substr(67, 4) + mine.substr(81, 5), "0002T" + c.seq.substr(1));
        EXPECT_EQ(his.substr(67, 4) + his.substr(81, 5), "0001" + c.book);
        EXPECT_EQ(mine.substr(86, 6), his.substr(86, 6));
        ASSERT_EQ(carol.size(), 2u);
        EXPECT_EQ(carol[1], "053600000000" + kTime + "0000" + "      " + c.tenor + c.set + c.rate +
                                c.rate + c.rate + std::string(8, ' ') + c.volume + "01");
        for (const char *user : {"alice", "bob"}) {
            const GatewayUser *u = logic.data().findUser(user);
            ASSERT_GT(u->quotaUsed.size(), c.band);
            EXPECT_EQ(u->quotaUsed[c.band], c.used) << user << " " << c.tenor;
        }
    }
    EXPECT_EQ(exchange.deals().deals(kIrsDeals).size(), 2u);
    ASSERT_FALSE(exchange.market(kIrsDesk).side("01", "0203", 'B').empty());
    EXPECT_EQ(exchange.market(kIrsDesk).side("01", "0203", 'B').front().quantity, 3);
}

TEST(IrsDealTest, TheTenorsQuotaBand)
{
    const std::pair<const char *, size_t> bands[] = {{"01", 3}, {"02", 4}, {"03", 5},
                                                     {"05", 7}, {"07", 8}, {"10", 8}};
    for (const auto &b : bands)
        EXPECT_EQ(irsQuotaBand(b.first), b.second) << b.first;
}

INSTANTIATE_TEST_SUITE_P(Desks, QuoteTradingTest, ::testing::ValuesIn(kQuoteDesks),
                         QuoteTradingTestName);

} // namespace
