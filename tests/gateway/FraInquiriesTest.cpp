// korzgw's FRA inquiries: an inquiry (1101) reaches each counterparty firm
// under its own serial (1102), the answers come back to the inquirer's window
// (1104, 1107, 1109), a trade on a live quote (1116) deals once (1117, 1220 to
// both parties, 0522), the deletion (1111) is told to the counterparties
// (1112), and the scripted counterparty answers after its delay.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraControlVerbs.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace
{

// Builds the market these tests share: firms 0001 to 0003 as counterparties, the bond-only firm
// 0005, four users of which alice and dave share firm 0001, and terminals T1 to T4 each named
// after itself plus F, on top of the sample markets.
GatewayData inquiryMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm of the bond markets only.
    d.addFirm(GatewayFirm{"0005", "0005", "3", "0", "FOR OPT"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    // dave, a second user of alice's firm 0001, lets the first test check that the inquirer's own
    // firm is sent nothing.
    d.addUser({"dave", "pw4", "0001", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3", "T4"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

// Reduces each record to its 4-character record code and the 4-character answer code at position
// 18, after code (4), window (8) and 6-character time, so "1117" + window + time + "0086" becomes
// "1117/0086".
std::vector<std::string> codes(const std::vector<std::string> &recs)
{
    std::vector<std::string> r;
    for (const std::string &s : recs)
        r.push_back(s.substr(0, 4) + "/" + s.substr(18, 4));
    return r;
}

// The exchange reads its clock through the lambda over now, so a test moves time by changing now
// before a tick or a request.
class FraInquiriesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // 09:30:05 is the time at which every quote in these tests is made, so adding one minute
        // to now takes a standing quote to exactly 60 seconds.
        now.hour = 9;
        now.minute = 30;
        now.second = 5;
        std::string error;
        // The FRA market is loaded from an empty source before any login, and the test stops at
        // once if that fails, since every request below runs against it.
        ASSERT_TRUE(fra.loadQuotes("", error)) << error;
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        login("T3", "carol", "pw3", "0003");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        // The login record puts the user and password, each padded to 8, and the firm between
        // fixed fields; T4 is logged in only by the test that needs dave.
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // Alice's inquiry window (key 00000103): 1x4, 5.0, Taibor (01).
    static std::string inquiry(const std::string &codes, const std::string &no = "I0001",
                               const std::string &contract = "0104",
                               const std::string &amount = "05.0")
    {
        char count[32];
        // Counts the 4-character firm codes in three digits, e.g. "00020003" gives 8 / 4 = 2, i.e.
        // "002"; fifty-two codes give "052".
        std::snprintf(count, sizeof count, "%03zu", codes.size() / 4);
        return "110100000103" + kTime + "0000N00011" + no + contract + amount + "01" + count +
               codes;
    }
    static std::string trade(const std::string &serial, const std::string &quote,
                             const std::string &rate = "001.6500",
                             const std::string &tradeTicket = "T0002", char flag = 'N')
    {
        // flag is 'N' for a new request and 'Y' for a resend, as the resend checks below use it;
        // tradeTicket is what tells one trade request from another.
        return "111600000103" + kTime + "0000" + flag + "00012" + tradeTicket + serial + quote +
               rate;
    }
    // The fourth field is each answerer's own window, which heads the 1220 and 1119 records sent
    // to T2 and T3.
    InquiryAnswerer bob() const { return {"bob", "0002", "Bob", "00000104"}; }
    InquiryAnswerer carol() const { return {"carol", "0003", "Carol", "00000204"}; }
    // Sends the inquiry to 0002 and 0003; the serials they got.
    void sendInquiry()
    {
        const auto out = logic.receive("T1", inquiry("00020003"));
        ASSERT_EQ(to(out, "T2").size(), 1u);
        ASSERT_EQ(to(out, "T3").size(), 1u);
        // The serial follows the 22-character header; with the group 0002, 0003 the first test
        // shows Bob's firm gets 00001 and Carol's 00002.
        serialBob = to(out, "T2")[0].substr(22, 5);
        serialCarol = to(out, "T3")[0].substr(22, 5);
    }
    // A quote of 2.5億 on the inquiry of 5.0億 (unless amount says otherwise).
    std::string quote(const InquiryAnswerer &who, const std::string &serial, std::string ticket,
                      char side, long long rate, std::vector<Envelope> &out,
                      const std::string &amount = "02.5")
    {
        std::string error;
        // EXPECT rather than ASSERT, so a refused quote is reported while the test goes on; ticket
        // is a non-const copy, and the callers that pass "" go on to trade on what comes back.
        EXPECT_TRUE(inquiries.quote(who, serial, ticket, side, rate, amount, out, error)) << error;
        return ticket;
    }

    LocalTime now;
    // now is declared first and exchange before the three references, so each is set up from
    // members that already exist.
    korztest::Exchange exchange{inquiryMarket(), [this] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
    DeskInquiries &inquiries = exchange.inquiries(kFraDesk);
    std::string serialBob, serialCarol;
};

TEST_F(FraInquiriesTest, AnInquiryReachesEachCounterpartyFirmUnderItsOwnSerial)
{
    login("T4", "dave", "pw4", "0001");
    // A group that holds the inquirer's own firm: that firm is left out.
    const auto out = logic.receive("T1", inquiry("000200010003"));
    EXPECT_EQ(to(out, "T1"),
              (std::vector<std::string>{"111000000103" + kTime + "0000" + "00011I0001"}));
    // The counterparty record goes out under window 00000000 and carries the serial, the
    // inquirer's firm and user, the number, contract, amount, time and index 01.
    EXPECT_EQ(to(out, "T2"), (std::vector<std::string>{"110200000000" + kTime + "0000" + "00001" +
                                                       "0001" + pad("alice", 10) + "I0001" +
                                                       "0104" + "05.0" + kTime + "01"}));
    ASSERT_EQ(to(out, "T3").size(), 1u);
    // Leaving out the inquirer's own firm uses up no serial: 0003, third in the group, still gets
    // 00002.
    EXPECT_EQ(to(out, "T3")[0].substr(22, 5), "00002");
    // The inquirer's own firm hears nothing of it.
    EXPECT_TRUE(to(out, "T4").empty());
    // The answer window's list: the 40 bytes from position 23.
    EXPECT_EQ(inquiries.openFor("bob"), (std::vector<std::string>{"00001"}));
    // The 40 bytes are serial 5 + firm 4 + user 10 + number 5 + contract 4 + amount 4 + time 6 +
    // index 2.
    EXPECT_EQ(inquiries.inquiryEntry("00001"), to(out, "T2")[0].substr(22));
    EXPECT_EQ(inquiries.inquiryEntry("00001").size(), 40u);
    EXPECT_TRUE(inquiries.openFor("alice").empty());
}

TEST_F(FraInquiriesTest, ABadInquiryIsRefusedAndKeptNowhere)
{
    std::string fiftyTwo;
    for (int i = 0; i < 52; ++i)
        fiftyTwo += "0002";
    struct Case {
        const char *what;
        std::string record;
        std::string code;
    };
    // 0002 marks a malformed record, 0014 a group with no firm that can be asked; "fewer codes"
    // cuts the record at 50: 22 header + 6 + number 5 + contract 4 + amount 4 + index 2 + count 3
    // is 46, leaving one code of the two counted.
    const std::vector<Case> cases = {
        {"fewer codes than counted", inquiry("00020003").substr(0, 50), "0002"},
        {"more codes than the record holds", inquiry(fiftyTwo), "0002"},
        {"no code", inquiry(""), "0002"},
        {"end month not after the start", inquiry("0002", "I0001", "0404"), "0002"},
        {"three-digit end month", inquiry("0002", "I0001", "9910"), "0002"},
        {"amount 0", inquiry("0002", "I0001", "0104", "00.0"), "0002"},
        {"amount no number", inquiry("0002", "I0001", "0104", "5.0 "), "0002"},
        {"not an inquiry number", inquiry("0002", "00001"), "0002"},
        {"only its own firm", inquiry("0001"), "0014"},
        {"only a firm outside the FRA market", inquiry("0005"), "0014"},
        {"unknown firm", inquiry("00020009"), "0014"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic.receive("T1", c.record);
        // A refused inquiry produces exactly one envelope, to the inquirer alone.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(codes(to(out, "T1")), (std::vector<std::string>{"1110/" + c.code}));
    }
    EXPECT_TRUE(inquiries.inquiries().empty());
    // The same inquiry number while it is open.
    logic.receive("T1", inquiry("0002"));
    EXPECT_EQ(codes(to(logic.receive("T1", inquiry("0003")), "T1")),
              (std::vector<std::string>{"1110/0002"}));
}

// An inquiry may name a contract of the inquiry window (start and three
// months on) or one of the product list, whatever its months.
TEST_F(FraInquiriesTest, AnInquiryNamesAWindowOrAListedContract)
{
    struct Case {
        const char *contract, *code;
    };
    const std::vector<Case> cases = {
        {"0912", "0000"}, {"0612", "0000"}, {"1224", "0000"}, {"0613", kNotInMarket}};
    int n = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contract);
        // Each case needs a new number, I0001 to I0004, because an accepted inquiry stays open and
        // a repeated number would be refused.
        const std::string no = "I000" + std::to_string(n++);
        EXPECT_EQ(codes(to(logic.receive("T1", inquiry("0002", no, c.contract)), "T1")),
                  (std::vector<std::string>{"1110/" + std::string(c.code)}));
    }
}

TEST_F(FraInquiriesTest, AnswersGoToTheInquirersWindow)
{
    sendInquiry();
    std::vector<Envelope> out;
    std::string error;
    // Carol refuses, Bob quotes both sides, then withdraws his sell quote.
    ASSERT_TRUE(inquiries.decline(carol(), serialCarol, true, out, error)) << error;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    quote(bob(), serialBob, "Q0002", 'S', 17000, out);
    ASSERT_TRUE(inquiries.withdraw(bob(), "Q0002", out, error)) << error;
    const std::string head = "00000103" + kTime + "0000";
    // A rate of 16500 prints as 001.6500; between the rate and the amount 02.5 stands 060,
    // matching the 60 seconds after which a quote ends in the expiry tests.
    EXPECT_EQ(to(out, "T1"),
              (std::vector<std::string>{"1104" + head + "1" + "I0001" + serialCarol + "0003" +
                                            pad("Carol", 10),
                                        "1107" + head + "I0001" + serialBob + "0002" +
                                            pad("Bob", 10) + "Q0001" + "B001.650006002.5",
                                        "1107" + head + "I0001" + serialBob + "0002" +
                                            pad("Bob", 10) + "Q0002" + "S001.700006002.5",
                                        "1109" + head + "I0001" + serialBob + "Q0002"}));
    // Only the firm the serial went to answers under it.
    EXPECT_FALSE(inquiries.decline(carol(), serialBob, false, out, error));
    // Q0001 is Bob's ticket, so Carol cannot withdraw it.
    EXPECT_FALSE(inquiries.withdraw(carol(), "Q0001", out, error));
    // A counterparty cannot make korzgw keep quote after quote.
    int taken = 0;
    for (int i = 0; i < 100; ++i) {
        std::string ticket = "Q" + std::to_string(1000 + i);
        // The boolean results are summed, so taken counts the quotes accepted; the error string
        // holds the last refusal's text.
        taken += inquiries.quote(bob(), serialBob, ticket, 'B', 16500, "05.0", out, error);
    }
    EXPECT_LT(taken, 100);
    EXPECT_EQ(error, "the serial " + serialBob + " holds as many quotes as it may");
}

TEST_F(FraInquiriesTest, ATradeDealsOnceWithBothParties)
{
    sendInquiry();
    std::vector<Envelope> out;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    // Bob's quote is a buy, so Alice sells; she gets the trade acknowledgement, the deal notice
    // and then the 0522 and 0516 records.
    out = logic.receive("T1", trade(serialBob, "Q0001"));
    const auto alice = to(out, "T1"), b = to(out, "T2");
    EXPECT_EQ(codes(alice),
              (std::vector<std::string>{"1117/0000", "1220/0000", "0522/0000", "0516/0000"}));
    EXPECT_EQ(alice[0], "111700000103" + kTime + "0000" + "00012T0002");
    // The quantity dealt is the quote's 2.5億, in whole 億 (the remainder dropped).
    EXPECT_EQ(alice[1], "122000000103" + kTime + "0000" + "T0002" + serialBob + "Q0001" + "0002" +
                            "002001.6500" + kTime);
    // Bob's answer window gets the deal with the inquirer's firm.
    EXPECT_EQ(codes(b), (std::vector<std::string>{"1220/0000", "0522/0000", "0516/0000"}));
    // Bob's notice names the inquirer's firm 0001 where Alice's names 0002.
    EXPECT_EQ(b[0], "122000000104" + kTime + "0000" + "T0002" + serialBob + "Q0001" + "0001" +
                        "002001.6500" + kTime);
    // Bob bought (his buy quote), Alice sold: 1x4, the quote's exact 2.5 (億).
    EXPECT_EQ(b[1].substr(22 + 35, 5), "0104B");
    EXPECT_EQ(alice[2].substr(22 + 35, 5), "0104S");
    EXPECT_EQ(alice[2].substr(22 + 43, 15), "001.6500   2.50");
    EXPECT_EQ(inquiries.findQuote(serialBob, "Q0001")->state, InquiryQuote::State::Dealt);

    // A resend gets the same answers and deals nothing more.
    const auto again = logic.receive("T1", trade(serialBob, "Q0001", "001.6500", "T0002", 'Y'));
    EXPECT_EQ(to(again, "T1"), (std::vector<std::string>{alice[0], alice[1]}));
    EXPECT_TRUE(to(again, "T2").empty());
    // Its number and ticket on another request is no resend of it.
    EXPECT_EQ(
        codes(to(logic.receive("T1", trade(serialBob, "Q0002", "001.6500", "T0002", 'Y')), "T1")),
        (std::vector<std::string>{"1117/0086"}));
    // Another trade on the dealt quote.
    EXPECT_EQ(codes(to(logic.receive("T1", trade(serialBob, "Q0001", "001.6500", "T0003")), "T1")),
              (std::vector<std::string>{"1117/0000", "1220/0013"}));
}

// An inquiry deal is of the quote's amount, not the inquiry's: the deal
// notice carries it in whole 億 (the remainder dropped), the deal line, the
// board's volume and the quota the exact amount; so too when korzgw's own
// inquirer trades.
TEST_F(FraInquiriesTest, AnInquiryDealIsOfTheQuotesAmount)
{
    // Each row gives the quote's amount, the whole 億 in the notice (0.5 gives 000, 99.9 gives
    // 099), the notional printed in the 0522 line, the volume gain in hundredths (2.5 gives 250)
    // and the quota gain per party (2.5 gives 25000).
    struct Case {
        const char *amount, *notice, *notional;
        long long hundredths, units;
    } cases[] = {
        {"02.5", "002", "   2.50", 250, 25000},
        {"10.0", "010", "  10.00", 1000, 100000},
        {"00.5", "000", "   0.50", 50, 5000},
        {"99.9", "099", "  99.90", 9990, 999000},
    };
    // Reads 9 digits 38 characters after "010104" in the board's market file, or 0 when that text
    // is absent, so the first case starts from zero.
    auto volume = [this] {
        const std::string file = exchange.board(kFraDesk).marketFile();
        const size_t at = file.find("010104");
        return at == std::string::npos ? 0LL : std::atoll(file.substr(at + 38, 9).c_str());
    };
    // Takes the first quota counter, or 0 when the user is unknown or has no counters.
    auto used = [this](const std::string &user) {
        const GatewayUser *u = logic.data().findUser(user);
        return u && !u->quotaUsed.empty() ? u->quotaUsed[0] : 0LL;
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        ++n;
        // A new number and, below, a new trade ticket per case, so no inquiry is repeated and no
        // trade is taken for a resend.
        const std::string no = "I000" + std::to_string(n);
        const auto asked = to(logic.receive("T1", inquiry("0002", no)), "T2");
        ASSERT_EQ(asked.size(), 1u);
        const std::string serial = asked[0].substr(22, 5);
        std::vector<Envelope> out;
        // A sell quote, so Alice buys and her 0522 line shows B.
        const std::string ticket = quote(bob(), serial, "", 'S', 17000, out, c.amount);
        const long long volumeBefore = volume(), aliceBefore = used("alice"),
                        bobBefore = used("bob");
        out = logic.receive("T1", trade(serial, ticket, "001.7000", "T000" + std::to_string(n)));
        const auto alice = to(out, "T1"), b = to(out, "T2");
        ASSERT_EQ(codes(alice),
                  (std::vector<std::string>{"1117/0000", "1220/0000", "0522/0000", "0516/0000"}));
        // The whole quantity starts at 41: header 22 + ticket 5 + serial 5 + quote 5 + firm 4.
        EXPECT_EQ(alice[1].substr(41, 3), c.notice);
        EXPECT_EQ(b[0].substr(41, 3), c.notice);
        EXPECT_EQ(alice[2].substr(22 + 35, 23), std::string("0104B   001.7000") + c.notional);
        EXPECT_EQ(volume() - volumeBefore, c.hundredths);
        EXPECT_EQ(used("alice") - aliceBefore, c.units);
        EXPECT_EQ(used("bob") - bobBefore, c.units);
    }

    // korzgw's inquirer (firm 0003) trades on Bob's quote of 2.5.
    std::vector<Envelope> out;
    std::string serial, error, traded;
    // korzgw's inquirer of firm 0003 asks 0002 for 1x4, 5.0 on index 01; serial receives the
    // serial given to Bob's firm.
    ASSERT_TRUE(inquiries.houseInquiry("0003", "0002", "01", "0104", "05.0", serial, out, error))
        << error;
    const std::string ticket = quote(bob(), serial, "", 'B', 16500, out);
    const long long volumeBefore = volume(), bobBefore = used("bob");
    out.clear();
    // Only Bob's quota is checked, as the inquirer here is no logged-in user.
    ASSERT_TRUE(inquiries.houseTrade(serial, ticket, traded, out, error)) << error;
    const auto b = to(out, "T2");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0].substr(0, 4) + b[0].substr(41, 3), "1220002");
    EXPECT_EQ(volume() - volumeBefore, 250);
    EXPECT_EQ(used("bob") - bobBefore, 25000);
}

TEST_F(FraInquiriesTest, RefusedTradesComeFromTheQuotesState)
{
    sendInquiry();
    std::vector<Envelope> out;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    quote(bob(), serialBob, "Q0002", 'S', 17000, out);
    // A new ticket on the sell side ends Q0002.
    quote(bob(), serialBob, "Q0003", 'S', 17100, out);
    quote(carol(), serialCarol, "Q0001", 'S', 17200, out);
    std::string error;
    ASSERT_TRUE(inquiries.withdraw(carol(), "Q0001", out, error)) << error;
    struct Case {
        const char *what;
        std::string record;
        std::vector<std::string> answers;
    };
    // Only the short record fails as a request (0002); the others are accepted (1117/0000) and
    // refused in the deal notice: 0003 for no quote, 0050 for a moved rate, 0007 for a replaced or
    // withdrawn quote; each uses its own ticket so none is read as a resend.
    const std::vector<Case> cases = {
        {"too short", trade(serialBob, "Q0001").substr(0, 50), {"1117/0002"}},
        {"no such quote",
         trade(serialBob, "Q0009", "001.6500", "T0003"),
         {"1117/0000", "1220/0003"}},
        {"another serial's quote",
         trade("99999", "Q0001", "001.6500", "T0004"),
         {"1117/0000", "1220/0003"}},
        {"the rate moved",
         trade(serialBob, "Q0001", "001.6600", "T0005"),
         {"1117/0000", "1220/0050"}},
        {"replaced by a new ticket",
         trade(serialBob, "Q0002", "001.7000", "T0006"),
         {"1117/0000", "1220/0007"}},
        {"withdrawn", trade(serialCarol, "Q0001", "001.7200", "T0007"), {"1117/0000", "1220/0007"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = logic.receive("T1", c.record);
        EXPECT_EQ(codes(to(answers, "T1")), c.answers);
        EXPECT_TRUE(to(answers, "T2").empty());
    }
    // A refused trade's deal notice names the quote as a dealt one would.
    const auto refused =
        to(logic.receive("T1", trade(serialBob, "Q0002", "001.7000", "T0008")), "T1");
    // The refused notice keeps the whole layout, with 0007 as its answer code.
    EXPECT_EQ(refused[1], "122000000103" + kTime + "0007" + "T0008" + serialBob + "Q0002" + "0002" +
                              "002001.7000" + kTime);
    // Others than the inquirer cannot trade on his quotes.
    EXPECT_EQ(codes(to(logic.receive("T3", trade(serialBob, "Q0001", "001.6500", "T0009")), "T3")),
              (std::vector<std::string>{"1117/0000", "1220/0003"}));
}

TEST_F(FraInquiriesTest, AQuoteExpiresAfterItsValidity)
{
    sendInquiry();
    std::vector<Envelope> out;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    // 09:31:05 is 60 seconds after Q0001 was made, and the tick sends the 1119 end of validity to
    // Bob's window 00000104.
    now.minute += 1; // 60 seconds later
    out.clear();
    inquiries.tick(out);
    EXPECT_EQ(to(out, "T2"), (std::vector<std::string>{"111900000104" + kTime.substr(0, 2) +
                                                       "3105" + "0000" + "Q0001"}));
    // A trade on the ended quote is accepted as a request and refused with 0016.
    EXPECT_EQ(codes(to(logic.receive("T1", trade(serialBob, "Q0001")), "T1")),
              (std::vector<std::string>{"1117/0000", "1220/0016"}));
    // A new quote on the side counts afresh.
    quote(bob(), serialBob, "Q0002", 'B', 16400, out);
    const auto dealt =
        codes(to(logic.receive("T1", trade(serialBob, "Q0002", "001.6400", "T0003")), "T1"));
    ASSERT_GE(dealt.size(), 2u);
    EXPECT_EQ(dealt[1], "1220/0000");
}

TEST_F(FraInquiriesTest, ADeletedInquiryIsToldToItsCounterparties)
{
    sendInquiry();
    // 1111 deletes inquiry I0001 under request number 00013.
    auto out = logic.receive("T1", "111100000103" + kTime + "0000N00013I0001");
    EXPECT_EQ(to(out, "T1"),
              (std::vector<std::string>{"111000000103" + kTime + "0000" + "00013I0001"}));
    // The deletion reaches each counterparty under window 00000000 with its own serial.
    EXPECT_EQ(to(out, "T2"),
              (std::vector<std::string>{"111200000000" + kTime + "0000" + serialBob + "I0001"}));
    EXPECT_EQ(to(out, "T3").size(), 1u);
    EXPECT_TRUE(inquiries.openFor("bob").empty());
    // Gone: its deletion again is refused, answers under its serial too.
    EXPECT_EQ(codes(to(logic.receive("T1", "111100000103" + kTime + "0000N00014I0001"), "T1")),
              (std::vector<std::string>{"1110/0003"}));
    std::string error;
    EXPECT_FALSE(inquiries.decline(bob(), serialBob, false, out, error));

    // The inquirer leaving deletes his inquiries.
    sendInquiry();
    // 0203 is the inquirer's logout; it deletes his open inquiries and tells the counterparties
    // with 1112.
    out = logic.receive("T1", "020300000103" + kTime + "0000");
    EXPECT_EQ(codes(to(out, "T2")), (std::vector<std::string>{"1112/0000"}));
    EXPECT_TRUE(inquiries.inquiries().empty());
}

TEST_F(FraInquiriesTest, TheScriptedCounterpartyAnswersAfterItsDelay)
{
    // Firm 0003 answers 5 seconds after the inquiry with a bid of 1.64 and an ask of 1.69.
    inquiries.setScripted("0003", 5, 16400, 16900);
    sendInquiry();
    std::vector<Envelope> out;
    // At 09:30:09, one second short of the delay, the tick sends nothing.
    now.second += 4;
    inquiries.tick(out);
    EXPECT_TRUE(out.empty());
    now.second += 1;
    inquiries.tick(out);
    const auto alice = to(out, "T1");
    ASSERT_EQ(alice.size(), 2u);
    EXPECT_EQ(alice[0].substr(22, 20), "I0001" + serialCarol + "0003" + "AutoQu");
    // The side is at 51 after the 46-character start and the 5-character ticket; the scripted
    // quotes carry 05.0, the inquiry's full amount, not the 02.5 other answers use here.
    EXPECT_EQ(alice[0].substr(51, 16), "B001.640006005.0");
    EXPECT_EQ(alice[1].substr(51, 16), "S001.690006005.0");
    // Once only; the quotes are tradable.
    out.clear();
    inquiries.tick(out);
    EXPECT_TRUE(out.empty());
    // Trades on the bid quote using its ticket from 46 and its rate 001.6400.
    EXPECT_EQ(codes(to(logic.receive("T1", trade(serialCarol, alice[0].substr(46, 5), "001.6400")),
                       "T1"))[1],
              "1220/0000");
}

TEST_F(FraInquiriesTest, ControlCommandsActAsTheCounterparty)
{
    std::vector<Envelope> delivered;
    // The delivery callback collects every envelope the commands send and reports success.
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    FraControlVerbs fraVerbs(logic);
    fraVerbs.setFraInquiries(inquiries);
    commands.addVerbs(fraVerbs);
    sendInquiry();
    // 1.655 is sent as 001.6550 with 060 and 02.5; the reply "OK " is followed by the new ticket.
    const std::string answer = commands.execute("fra-answer " + serialBob + " B 1.655 2.5");
    ASSERT_EQ(answer.substr(0, 4), "OK Q");
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].record.substr(46, 21), answer.substr(3) + "B001.655006002.5");
    struct Case {
        std::string line, answer;
    };
    const std::vector<Case> cases = {
        {"fra-withdraw " + serialBob + " " + answer.substr(3), "OK"},
        {"fra-decline " + serialCarol, "OK"},
        {"fra-refuse 99999", "ERR no open inquiry has the serial 99999"},
        {"fra-answer " + serialBob + " X 1.6", "ERR the side is B or S"},
        {"fra-answer " + serialBob + " S 1.6 100", "ERR the amount is 4 characters, above 0 and "
                                                   "below 100 (05.0)"},
        {"fra-auto 0003 x", "ERR usage: fra-auto FIRM SECONDS [BID ASK] | fra-auto off"},
        {"fra-auto 0003 2 1.6 1.7", "OK 0003 answers after 2 s"},
        {"fra-auto off", "OK off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // Only the answer, the withdrawal and the decline reach the inquirer; refused commands and
    // fra-auto send nothing to T1.
    EXPECT_EQ(codes(to(delivered, "T1")),
              (std::vector<std::string>{"1107/0000", "1109/0000", "1104/0000"}));
    EXPECT_NE(commands.execute("fra-inquiries")
                  .find(serialCarol + " alice I0001 01 0104 05.0 "
                                      "to 0003 declined"),
              std::string::npos);
}

} // namespace
