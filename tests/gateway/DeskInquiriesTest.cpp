// korzgw's inquiries of each desk on the one shared code, FRA's, IRS's,
// bond forward's and bond option's side by side: the inquiry reaches the
// counterparty firms byte for byte (x102), the instrument each desk accepts,
// the refusal table
// of a trade on an answer (each code on its channel, never to the answerer),
// the deal at both parties (IRS: 0542 with tenor, maturity and notional;
// bond forward: 0562 with the weeks to the contract date; bond option: the
// inquiry in its method, a premium traded in whole yuan) and the control
// commands that play the counterparty and the inquirer.
#include "exchange/markets/DeskInquiries.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "LongestMessage.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/QuotaBook.h"
#include "exchange/markets/DealFile.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace
{

// One column of the tables: a desk's records and what differs.
struct DeskColumn {
    const char *name;
    const char *digit;      // of its function codes
    const char *instrument; // a valid one
    const char *index;      // the inquiry's rate index; none: empty
    const char *otherRight; // a user type with the other desk's right only
    const char *ownDeal;    // each party's own deal
    // Instruments and the reply's code: 0002 no instrument, 0082 not one
    // of the market.
    std::vector<std::pair<std::string, std::string>> instruments;
    size_t entryWidth;    // an inquiry as a counterparty gets it (x102's body)
    const char *dealTail; // the deal notice's bytes after the time
    // The asking command's index and instrument words, and its answer to
    // an amount that is no number.
    const char *askTerms, *askRule;
    // A firm outside the desk's market, its dealer and his terminal.
    const char *outsider, *outsiderUser, *outsiderTerminal;
    // The deal notice's bytes between the counterparty and the quantity.
    const char *afterParty = "";
};

std::ostream &operator<<(std::ostream &os, const DeskColumn &c)
{
    return os << c.name;
}

const DeskColumn kFraColumn{
    "FRA",
    "1",
    "0104",
    "01",
    "2",
    "0522",
    {{"0104", "0000"}, {"0401", "0002"}, {"0000", "0002"}, {"ab06", "0002"}, {"0105", "0082"}},
    40,
    "",
    "01 0104",
    "ERR expected INDEX (2 digits), CONTRACT (4 digits, e.g. 0306) and AMOUNT (e.g. 05.0)",
    "0005",
    "gina",
    "T5"};
// A tenor's months are those of a year.
const DeskColumn kIrsColumn{
    "IRS",
    "2",
    "0206",
    "01",
    "1",
    "0542",
    {{"0206", "0000"},
     {"1000", "0000"},
     {"0003", "0000"},
     {"9911", "0000"},
     {"0012", "0082"},
     {"0099", "0082"},
     {"0112", "0082"},
     {"0000", "0002"},
     {"ab06", "0002"},
     {"-106", "0002"}},
    40,
    "",
    "01 0206",
    "ERR expected INDEX (2 digits), TENOR (4 digits, e.g. 0306) and AMOUNT (e.g. 05.0)",
    "0005",
    "gina",
    "T5"};
// A bond of the market and a contract date after korzgw's day (31 March)
// and at the latest the bond's maturity (A140101: 15 January 2030); no rate
// index. The deal notice ends with the failure text's room.
const DeskColumn kForColumn{
    "FOR",
    "3",
    "A14010120260415",
    "",
    "1",
    "0562",
    {{"A14010120260415", "0000"},
     {"A14010220260401", "0000"},
     {"A14010120260331", "0002"},
     {"A14010120260330", "0002"},
     {"A14010120260431", "0002"},
     {"A140101202604xx", "0002"},
     {"       20260415", "0002"},
     {"B99999920260415", "0082"},
     {"A14010120300115", "0000"},
     {"A14010120300116", "0082"},
     {"A14010199991231", "0082"}},
    49,
    "          ",
    "A140101 20260415",
    "ERR expected BOND DATE (a bond of 7 characters at most and a contract date yyyymmdd "
    "after today) and AMOUNT (e.g. 05.0)",
    "0006",
    "hank",
    "T6"};
// A bond of the market, a contract date after korzgw's day and at the latest
// the bond's maturity, a strike of the
// bond's list (001.40 001.50 001.60), the method and call or put; no rate
// index, no own deal yet. The deal notice leaves six bytes unread after the
// counterparty and ends with the failure text's room.
const DeskColumn kOptColumn{
    "OPT",
    "4",
    "A14010120260415001.50VC",
    "",
    "1",
    "",
    {{"A14010120260415001.50VC", "0000"},
     {"A14010120260415001.60FP", "0000"},
     {"A14010120260331001.50VC", "0002"},
     {"A14010120260415000.00VC", "0002"},
     {"A14010120260415001.5aVC", "0002"},
     {"A14010120260415001.50XC", "0002"},
     {"A14010120260415001.50VX", "0002"},
     {"       20260415001.50VC", "0002"},
     {"A14010120260415001.55VC", "0082"},
     {"B99999920260415001.50VC", "0082"},
     {"A14010120300115001.50FC", "0000"},
     {"A14010120300116001.50FC", "0082"},
     {"A14010199991231001.50VP", "0082"}},
    57,
    "          ",
    "A140101 20260415 1.5 C V",
    "ERR expected BOND DATE STRIKE C|P V|F (a bond of 7 characters at most, a contract date "
    "yyyymmdd after today, a strike of the bond's list, C or P, V volatilities or F premiums) "
    "and AMOUNT (e.g. 05.0)",
    "0006",
    "hank",
    "T6",
    "      "};

GatewayData deskInquiryMarket()
{
    GatewayData d;
    for (const char *f : {"0001", "0002", "0003"})
        d.addFirm(f);
    // A firm of the bond markets only.
    d.addFirm(GatewayFirm{"0005", "0005", "3", "0", "FOR OPT"});
    // A firm of the rate markets only.
    d.addFirm(GatewayFirm{"0006", "0006", "12", "0", "FRA IRS"});
    d.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    d.addUser({"bob", "pw2", "0002", false, 'N', "15"});
    d.addUser({"carol", "pw3", "0003", false, 'N', "15"});
    d.addUser({"erin", "pw5", "0001", false, 'N', "1"});
    d.addUser({"frank", "pw6", "0001", false, 'N', "2"});
    d.addUser({"gina", "pw7", "0005", false, 'N', "15"});
    d.addUser({"hank", "pw8", "0006", false, 'N', "15"});
    for (const char *t : {"T1", "T2", "T3", "T4", "T5", "T6"})
        d.addTerminal({t, std::string(t) + "F"});
    korztest::addSampleMarkets(d);
    return d;
}

std::vector<std::string> codesOf(const std::vector<std::string> &recs)
{
    std::vector<std::string> r;
    for (const std::string &s : recs)
        r.push_back(s.substr(0, 4) + "/" + s.substr(18, 4));
    return r;
}

class DeskInquiriesTest : public ::testing::TestWithParam<DeskColumn>
{
  protected:
    void SetUp() override
    {
        now.year = 2026;
        now.month = 3;
        now.day = 31;
        now.hour = 9;
        now.minute = 30;
        now.second = 5;
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        login("T3", "carol", "pw3", "0003");
        login("T5", "gina", "pw7", "0005");
        login("T6", "hank", "pw8", "0006");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    std::string code(const char *rest) const { return GetParam().digit + std::string(rest); }
    // Alice's inquiry window (key 00000103): amount 5.0, the desk's rate
    // index.
    std::string inquiry(const std::string &codes, const std::string &instrument,
                        const std::string &no = "I0001") const
    {
        char count[32];
        std::snprintf(count, sizeof count, "%03zu", codes.size() / 4);
        return code("101") + "00000103" + kTime + "0000N00011" + no + instrument + "05.0" +
               GetParam().index + count + codes;
    }
    std::string trade(const std::string &serial, const std::string &quote, const std::string &rate,
                      const std::string &ticket) const
    {
        return code("116") + "00000103" + kTime + "0000N00012" + ticket + serial + quote + rate;
    }
    InquiryAnswerer bob() const { return {"bob", "0002", "bob", "00000104"}; }
    InquiryAnswerer carol() const { return {"carol", "0003", "carol", "00000204"}; }
    void quote(const InquiryAnswerer &who, const std::string &serial, std::string ticket, char side,
               long long rate, std::vector<Envelope> &out)
    {
        std::string error;
        EXPECT_TRUE(inquiries().quote(who, serial, ticket, side, rate, "02.5", out, error))
            << error;
    }
    const QuoteDesk &desk() const
    {
        const std::string digit = GetParam().digit;
        return digit == "1"   ? kFraDesk
               : digit == "2" ? kIrsDesk
               : digit == "3" ? kForDesk
                              : kOptDesk;
    }
    DeskInquiryAnswers &answers() { return exchange.answers(desk()); }
    DeskInquiries &inquiries() { return exchange.inquiries(desk()); }
    // Sends the inquiry to 0002 and 0003; the serials they got.
    void sendInquiry()
    {
        const auto out = logic.receive("T1", inquiry("00020003", GetParam().instrument));
        ASSERT_EQ(to(out, "T2").size(), 1u);
        ASSERT_EQ(to(out, "T3").size(), 1u);
        serialBob = to(out, "T2")[0].substr(22, 5);
        serialCarol = to(out, "T3")[0].substr(22, 5);
    }

    LocalTime now;
    korztest::Exchange exchange{deskInquiryMarket(), [this] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    std::string serialBob, serialCarol;
};

} // namespace

TEST_P(DeskInquiriesTest, AnInquiryReachesTheCounterpartyFirmsByteForByte)
{
    // To one dealer, and to a group holding the inquirer's own firm and a
    // firm outside the desk's market, which are left out.
    struct Case {
        const char *what;
        std::string codes, no;
        std::vector<std::string> reached;
    };
    const std::vector<Case> cases = {
        {"one dealer", "0002", "I0001", {"T2"}},
        {"a group", "000100020003" + std::string(GetParam().outsider), "I0002", {"T2", "T3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic.receive("T1", inquiry(c.codes, GetParam().instrument, c.no));
        EXPECT_EQ(codesOf(to(out, "T1")), (std::vector<std::string>{code("110") + "/0000"}));
        EXPECT_TRUE(to(out, GetParam().outsiderTerminal).empty());
        for (const std::string &t : c.reached) {
            ASSERT_EQ(to(out, t).size(), 1u) << t;
            const std::string sent = to(out, t)[0];
            const std::string firm = t == "T2" ? "0002" : "0003";
            EXPECT_EQ(sent, code("102") + "00000000" + kTime + "0000" + sent.substr(22, 5) +
                                "0001" + pad("alice", 10) + c.no + GetParam().instrument + "05.0" +
                                kTime + GetParam().index);
            EXPECT_EQ(sent.size(), 22 + GetParam().entryWidth);
            EXPECT_EQ(inquiries().firmOfSerial(sent.substr(22, 5)), firm);
        }
    }
}

TEST_P(DeskInquiriesTest, EachDeskAcceptsItsOwnInstruments)
{
    int n = 0;
    for (const auto &c : GetParam().instruments) {
        SCOPED_TRACE(c.first);
        char no[12];
        std::snprintf(no, sizeof no, "I%04d", ++n);
        const auto out = logic.receive("T1", inquiry("0002", c.first, no));
        EXPECT_EQ(codesOf(to(out, "T1")), (std::vector<std::string>{code("110") + "/" + c.second}));
        EXPECT_EQ(to(out, "T2").size(), c.second == "0000" ? 1u : 0u);
    }
}

// Each refusal of a trade on an answer on its channel: an unreadable record
// and a user without the desk's right in x117 alone; every other reason is
// x117 "0000" and the deal notice with it to the inquirer's window only. A
// deal is x220 "0000" to both windows.
TEST_P(DeskInquiriesTest, TheRefusalTableOfATradeOnAnAnswer)
{
    sendInquiry();
    std::vector<Envelope> out;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    quote(bob(), serialBob, "Q0002", 'S', 17000, out);
    quote(bob(), serialBob, "Q0003", 'S', 17100, out); // replaces Q0002
    quote(carol(), serialCarol, "Q0001", 'S', 17200, out);
    std::string error;
    ASSERT_TRUE(inquiries().withdraw(carol(), "Q0001", out, error)) << error;
    login("T4", GetParam().otherRight[0] == '1' ? "erin" : "frank",
          GetParam().otherRight[0] == '1' ? "pw5" : "pw6", "0001");
    const std::string ack = code("117"), deal = code("220");
    struct Case {
        const char *what;
        std::string terminal, record;
        std::vector<std::string> answers;
        bool answererTold;
    };
    const std::vector<Case> cases = {
        {"unreadable",
         "T1",
         trade(serialBob, "Q0001", "001.6500", "T0002").substr(0, 40),
         {ack + "/0002"},
         false},
        {"no right", "T4", trade(serialBob, "Q0001", "001.6500", "T0003"), {ack + "/0004"}, false},
        {"no such quote",
         "T1",
         trade(serialBob, "Q0009", "001.6500", "T0004"),
         {ack + "/0000", deal + "/0003"},
         false},
        {"another's inquiry",
         "T3",
         trade(serialBob, "Q0001", "001.6500", "T0005"),
         {ack + "/0000", deal + "/0003"},
         false},
        {"the rate is not the quote's",
         "T1",
         trade(serialBob, "Q0001", "001.6600", "T0006"),
         {ack + "/0000", deal + "/0050"},
         false},
        {"replaced",
         "T1",
         trade(serialBob, "Q0002", "001.7000", "T0007"),
         {ack + "/0000", deal + "/0007"},
         false},
        {"withdrawn",
         "T1",
         trade(serialCarol, "Q0001", "001.7200", "T0008"),
         {ack + "/0000", deal + "/0007"},
         false},
        {"a deal",
         "T1",
         trade(serialBob, "Q0001", "001.6500", "T0009"),
         {ack + "/0000", deal + "/0000"},
         true},
        {"already dealt",
         "T1",
         trade(serialBob, "Q0001", "001.6500", "T0010"),
         {ack + "/0000", deal + "/0013"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = logic.receive(c.terminal, c.record);
        const auto got = codesOf(to(answers, c.terminal));
        ASSERT_GE(got.size(), c.answers.size());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(c.answers.size())),
                  c.answers);
        const auto bobGot = codesOf(to(answers, "T2"));
        EXPECT_EQ(!bobGot.empty() && bobGot[0] == deal + "/0000", c.answererTold);
        if (!c.answererTold) {
            EXPECT_TRUE(bobGot.empty());
        }
        // The FRA desk shows a deal's market (0516) to everyone.
        if (!c.answererTold) {
            EXPECT_TRUE(to(answers, "T3").empty() || c.terminal == "T3");
        }
    }
    // A quote whose validity ran out.
    quote(bob(), serialBob, "Q0004", 'S', 17300, out);
    now.minute += 1;
    const auto expired = logic.receive("T1", trade(serialBob, "Q0004", "001.7300", "T0011"));
    EXPECT_EQ(codesOf(to(expired, "T1")),
              (std::vector<std::string>{ack + "/0000", deal + "/0016"}));
    // The answerer hears only that his count ended (x119).
    EXPECT_EQ(codesOf(to(expired, "T2")), (std::vector<std::string>{code("119") + "/0000"}));
}

TEST_P(DeskInquiriesTest, ADealReachesBothPartiesWithTheirOwnDeal)
{
    sendInquiry();
    std::vector<Envelope> out;
    quote(bob(), serialBob, "Q0001", 'B', 16500, out);
    out = logic.receive("T1", trade(serialBob, "Q0001", "001.6500", "T0002"));
    const auto alice = to(out, "T1"), b = to(out, "T2");
    ASSERT_GE(alice.size(), *GetParam().ownDeal ? 3u : 2u);
    ASSERT_GE(b.size(), *GetParam().ownDeal ? 2u : 1u);
    const std::string party = GetParam().afterParty;
    EXPECT_EQ(alice[1], code("220") + "00000103" + kTime + "0000" + "T0002" + serialBob + "Q0001" +
                            "0002" + party + "002001.6500" + kTime + GetParam().dealTail);
    EXPECT_EQ(b[0], code("220") + "00000104" + kTime + "0000" + "T0002" + serialBob + "Q0001" +
                        "0001" + party + "002001.6500" + kTime + GetParam().dealTail);
    if (*GetParam().ownDeal) {
        EXPECT_EQ(codesOf({alice[2]})[0], GetParam().ownDeal + std::string("/0000"));
        EXPECT_EQ(codesOf({b[1]})[0], GetParam().ownDeal + std::string("/0000"));
    }
}

// A serial holds at most 64 quotes: the answerer's quote beyond them is
// refused and ends nothing, his live quote of that side stays tradable.
TEST_P(DeskInquiriesTest, AQuoteBeyondTheSerialsLastEndsNothing)
{
    sendInquiry();
    std::vector<Envelope> out;
    char ticket[8];
    for (int i = 1; i <= 64; ++i) {
        std::snprintf(ticket, sizeof ticket, "Q%04d", i);
        quote(bob(), serialBob, ticket, 'S', 16500, out);
    }
    std::string error, beyond = "Q0065";
    EXPECT_FALSE(inquiries().quote(bob(), serialBob, beyond, 'S', 16600, "02.5", out, error));
    EXPECT_NE(error.find("as many quotes as it may"), std::string::npos) << error;
    ASSERT_NE(inquiries().findQuote(serialBob, "Q0064"), nullptr);
    EXPECT_EQ(inquiries().findQuote(serialBob, "Q0064")->state, InquiryQuote::State::Live);
    out = logic.receive("T1", trade(serialBob, "Q0064", "001.6500", "T0002"));
    ASSERT_GE(codesOf(to(out, "T1")).size(), 2u);
    EXPECT_EQ(codesOf(to(out, "T1"))[1], code("220") + "/0000");
}

// The control commands play a firm of the desk's market under the rules the
// records keep: each number is read as a record's would be (no "nan", sign or
// exponent; a rate the market does not have is refused), and a firm outside
// the market neither asks nor answers. A refused command quotes, asks and
// sends nothing.
TEST_P(DeskInquiriesTest, TheCommandsKeepTheRecordsRules)
{
    sendInquiry();
    std::vector<Envelope> delivered;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);
    const InquiryDesk &desk = inquiries().desk();
    const std::string p = desk.verbPrefix, name = desk.quotes.name;
    const std::string terms = GetParam().askTerms;
    const std::string answerUsage =
        "ERR usage: " + p + "answer SERIAL B|S " + inquiries().priceWord() + " [AMOUNT]";
    const std::string autoUsage =
        "ERR usage: " + p + "auto FIRM SECONDS [BID ASK] | " + p + "auto off";
    const std::string outsider = GetParam().outsider;
    const std::string outsideMarket = "ERR " + outsider + " is no firm of the " + name + " market";
    struct Case {
        std::string line, answer;
    };
    const std::vector<Case> cases = {
        {p + "answer " + serialBob + " B nan", answerUsage},
        {p + "answer " + serialBob + " S inf", answerUsage},
        {p + "answer " + serialBob + " S -1.7", answerUsage},
        {p + "answer " + serialBob + " B 1e0", answerUsage},
        {p + "answer " + serialBob + " B 0", "ERR the rate is outside the " + name + " range"},
        {p + "answer " + serialBob + " B 1.65 nan",
         "ERR the amount is 4 characters, above 0 and below 100 (05.0)"},
        {p + "auto 0002 0 nan nan", autoUsage},
        {p + "auto 0002 nan", autoUsage},
        {p + "auto 0002 0 0 1.7", "ERR the rates are outside the " + name + " range"},
        {p + "auto " + outsider + " 0 1.6 1.7", outsideMarket},
        {p + "ask bob " + terms + " nan", GetParam().askRule},
        {p + "ask bob " + terms + " 3 " + outsider, outsideMarket},
        {p + "ask " + GetParam().outsiderUser + " " + terms + " 3 0001", outsideMarket},
    };
    const std::string before = inquiries().describe();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(inquiries().describe(), before);

    // Typed as a number, the answer is quoted.
    const std::string quoted = commands.execute(p + "answer " + serialBob + " B 1.65");
    ASSERT_EQ(quoted.substr(0, 3), "OK ") << quoted;
    const auto alice = to(delivered, "T1");
    ASSERT_EQ(codesOf(alice), (std::vector<std::string>{code("107") + "/0000"}));
    EXPECT_NE(alice[0].find("B001.6500"), std::string::npos) << alice[0];
}

// The answer window's side of every desk's inquiries, the bond option's
// among them.
class DeskInquiryAnswersTest : public DeskInquiriesTest
{
};

// The answer window's quotes (x105) each refused with its code in x106 (one
// refused by "fail" has no validity): an unreadable one, one for an inquiry not
// sent to the firm, for another inquiry, for a deleted one; and what is
// taken: a quote, the re-send after a confirmed 0048, which comes without
// the amount (or with it blank) and quotes the inquiry's, a new yield for it
// (x118), a withdrawal (x108) and no quote (x103), each told to the inquirer.
TEST_P(DeskInquiryAnswersTest, TheAnswerWindowsQuotesAndTheirRefusals)
{
    sendInquiry();
    const auto quote = [&](const std::string &seq, const std::string &ticket,
                           const std::string &inquiryNo, const std::string &serial,
                           const std::string &sideAndRate, const std::string &amount) {
        return code("105") + "00000104" + kTime + "0000N" + seq + ticket + inquiryNo + serial +
               sideAndRate + amount;
    };
    const auto reply = [&](const std::string &status, const std::string &seq,
                           const std::string &ticket, const std::string &validity) {
        return code("106") + "00000104" + kTime + status + seq + ticket + validity;
    };
    const auto told = [&](const std::string &ticket, const std::string &sideAndRate,
                          const std::string &amount) {
        return code("107") + "00000103" + kTime + "0000" + "I0001" + serialBob + "0002" +
               pad("bob", 10) + ticket + sideAndRate + "060" + amount;
    };
    struct Case {
        const char *what;
        std::string record, reply, told;
    };
    const std::vector<Case> cases = {
        {"a yield that is no number",
         quote("00001", "Q0001", "I0001", serialBob, "B001.6a00", "05.0"),
         reply("0002", "00001", "Q0001", "060"), ""},
        {"a record one byte long",
         quote("00002", "Q0002", "I0001", serialBob, "B001.6500", "05.0") + "0",
         reply("0002", "00002", "Q0002", "060"), ""},
        {"not sent to the firm", quote("00003", "Q0003", "I0001", serialCarol, "B001.6500", "05.0"),
         reply("0003", "00003", "Q0003", "060"), ""},
        {"another inquiry's number",
         quote("00004", "Q0004", "I0002", serialBob, "B001.6500", "05.0"),
         reply("0003", "00004", "Q0004", "060"), ""},
        {"a quote", quote("00005", "Q0005", "I0001", serialBob, "B001.6500", "02.5"),
         reply("0000", "00005", "Q0005", "060"), told("Q0005", "B001.6500", "02.5")},
        {"the re-send after 0048", quote("00007", "Q0007", "I0001", serialBob, "S001.7000", ""),
         reply("0000", "00007", "Q0007", "060"), told("Q0007", "S001.7000", "05.0")},
        {"its new yield",
         code("118") + "00000104" + kTime + "0000N" + "00008" + "Q0007" + "001.6900",
         reply("0000", "00008", "Q0007", "060"), told("Q0007", "S001.6900", "05.0")},
        {"a withdrawal", code("108") + "00000104" + kTime + "0000N" + "00010" + "Q0005",
         code("113") + "00000104" + kTime + "0000" + "00010" + "Q0005",
         code("109") + "00000103" + kTime + "0000" + "I0001" + serialBob + "Q0005"},
        {"the re-send as the library carries it: the amount blank",
         quote("00011", "Q0011", "I0001", serialBob, "B001.6600", "    "),
         reply("0000", "00011", "Q0011", "060"), told("Q0011", "B001.6600", "05.0")},
        {"no quote: no reply awaited",
         code("103") + "00000104" + kTime + "0000" + "0" + "I0001" + serialBob, "",
         code("104") + "00000103" + kTime + "0000" + "0" + "I0001" + serialBob + "0002" +
             pad("bob", 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.record.find("00007Q0007") != std::string::npos) {
            // The quote the re-send follows: refused with 0048 by "fail".
            logic.failNext(code("105"), "0048");
            const auto refused = logic.receive(
                "T2", quote("00006", "Q0006", "I0001", serialBob, "S001.7000", "05.0"));
            EXPECT_EQ(to(refused, "T2"),
                      (std::vector<std::string>{reply("0048", "00006", "Q0006", "000")}));
            EXPECT_TRUE(to(refused, "T1").empty());
        }
        const auto out = logic.receive("T2", c.record);
        EXPECT_EQ(to(out, "T2"),
                  c.reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reply});
        EXPECT_EQ(to(out, "T1"),
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    }
    // No quote withdrew the live one.
    EXPECT_EQ(
        codesOf(to(logic.receive("T1", trade(serialBob, "Q0007", "001.6900", "T0002")), "T1")),
        (std::vector<std::string>{code("117") + "/0000", code("220") + "/0007"}));
    // Once the inquirer deleted it, the inquiry takes no quote.
    const auto deleted = logic.receive("T1", code("111") + "00000103" + kTime + "0000N00013I0001");
    ASSERT_EQ(codesOf(to(deleted, "T2")), (std::vector<std::string>{code("112") + "/0000"}));
    const auto late =
        logic.receive("T2", quote("00009", "Q0009", "I0001", serialBob, "B001.6500", "05.0"));
    EXPECT_EQ(to(late, "T2"), (std::vector<std::string>{reply("0003", "00009", "Q0009", "060")}));
}

// The answer window's list holds what the client can read: the oldest open
// inquiries, as many as make a message within the library's frame; the
// rest are logged.
TEST_P(DeskInquiryAnswersTest, TheListHoldsTheOldestInquiriesTheClientCanRead)
{
    std::vector<std::string> logged;
    answers().setLog([&](const std::string &l) { logged.push_back(l); });
    std::vector<std::string> serials;
    for (int i = 1; i <= 30; ++i) {
        char no[16];
        std::snprintf(no, sizeof no, "I%04d", i);
        const auto out = logic.receive("T1", inquiry("0002", GetParam().instrument, no));
        ASSERT_EQ(to(out, "T2").size(), 1u) << i;
        serials.push_back(to(out, "T2")[0].substr(22, 5));
    }
    const auto list = to(logic.receive("T2", code("114") + "00000104" + kTime + "0000"), "T2");
    ASSERT_EQ(list.size(), 1u);
    const size_t n = static_cast<size_t>(std::atoi(list[0].substr(22, 2).c_str()));
    const size_t width = GetParam().entryWidth;
    ASSERT_EQ(list[0].size(), 24 + width * n);
    ASSERT_LT(n, serials.size());
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(list[0].substr(24 + width * i, 5), serials[i]) << i;
    EXPECT_LE(korztest::longestMessage(exchange.converter(), list[0]), korztest::kLibraryReads);
    // One inquiry more would not fit.
    char count[8];
    std::snprintf(count, sizeof count, "%02zu", n + 1);
    std::string more = list[0];
    more.replace(22, 2, count);
    more += inquiries().inquiryEntry(serials[n]);
    EXPECT_GT(korztest::longestMessage(exchange.converter(), more), korztest::kLibraryReads);
    EXPECT_EQ(logged, (std::vector<std::string>{code("115") + " to bob: only the oldest " +
                                                std::to_string(n) + " of 30 open inquiries fit"}));
}

INSTANTIATE_TEST_SUITE_P(Desks, DeskInquiriesTest,
                         ::testing::Values(kFraColumn, kIrsColumn, kForColumn, kOptColumn),
                         [](const ::testing::TestParamInfo<DeskColumn> &info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Desks, DeskInquiryAnswersTest,
                         ::testing::Values(kFraColumn, kIrsColumn, kForColumn, kOptColumn),
                         [](const ::testing::TestParamInfo<DeskColumn> &info) {
                             return std::string(info.param.name);
                         });

// An IRS inquiry deal's line (0542): the tenor, the maturity from the day and
// the tenor, the side, rate and the amount as notional; no IRS board row.
TEST(IrsInquiryDealTest, TheOwnDealCarriesTenorMaturityAndNotional)
{
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 31;
    now.hour = 9;
    now.minute = 30;
    now.second = 5;
    korztest::Exchange exchange{deskInquiryMarket(), [&now] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
    const auto sent =
        logic.receive("T1", "210100000103" + kTime + "0000N00011I0001020602.501001" + "0002");
    ASSERT_EQ(to(sent, "T2").size(), 1u);
    const std::string serial = to(sent, "T2")[0].substr(22, 5);
    std::vector<Envelope> out;
    std::string ticket = "Q0001", error;
    ASSERT_TRUE(exchange.inquiries(kIrsDesk).quote({"bob", "0002", "bob", "00000104"}, serial,
                                                   ticket, 'S', 17250, "02.5", out, error))
        << error;
    out = logic.receive("T1",
                        "211600000103" + kTime + "0000N00012T0002" + serial + "Q0001" + "001.7250");
    const auto alice = to(out, "T1"), bob = to(out, "T2");
    EXPECT_EQ(codesOf(alice), (std::vector<std::string>{"2117/0000", "2220/0000", "0542/0000"}));
    EXPECT_EQ(codesOf(bob), (std::vector<std::string>{"2220/0000", "0542/0000"}));
    // Positions of the line from 1 (the record's body from 23).
    const auto line = [](const std::string &record, size_t from, size_t to) {
        return record.substr(22 + from - 1, to - from + 1);
    };
    ASSERT_EQ(alice[2].size(), 22u + 107u);
    // Bob sold on his sell quote; Alice bought.
    EXPECT_EQ(line(bob[1], 1, 9), "0002Q0001");
    EXPECT_EQ(line(alice[2], 1, 9), "0001T0002");
    EXPECT_EQ(line(alice[2], 28, 33), kTime);
    // 2 years 6 months from 31 March 2026: the end of September 2028.
    EXPECT_EQ(line(alice[2], 36, 48), "020620280930B");
    EXPECT_EQ(line(bob[1], 48, 48), "S");
    EXPECT_EQ(line(alice[2], 52, 66), "001.7250   2.50");
    EXPECT_EQ(line(alice[2], 68, 71), "0002");
    EXPECT_EQ(line(alice[2], 82, 86), "Q0001");
    // Not among the FRA deals (the FRA board and quota).
    EXPECT_EQ(exchange.deals().deals(kIrsDeals).size(), 1u);
    for (const DayDeal &d : exchange.deals().deals(kFraDeals))
        EXPECT_NE(d.deal.instrument(), "0206");
}

TEST(IrsInquiryDealTest, TheMaturityIsTheTenorAfterTheDay)
{
    struct Case {
        int year, month, day;
        const char *tenor, *maturity;
    };
    const Case cases[] = {
        {2026, 3, 31, "0206", "20280930"},  {2026, 1, 15, "1000", "20360115"},
        {2026, 11, 30, "0003", "20270228"}, {2027, 11, 30, "0003", "20280229"},
        {2026, 12, 1, "0112", "20281201"},
    };
    for (const Case &c : cases) {
        LocalTime t;
        t.year = c.year;
        t.month = c.month;
        t.day = c.day;
        char day[16];
        std::snprintf(day, sizeof day, "%04d%02d%02d", t.year, t.month, t.day);
        EXPECT_EQ(irsMaturity(day, c.tenor), c.maturity) << c.tenor;
    }
}

// The IRS control commands: korzgw's inquirer asks a dealer (irs-ask), the
// dealer answers from his window (2105), korzgw takes it (irs-take); the
// scripted counterparty (irs-auto) answers a dealer's inquiry.
TEST(IrsInquiryCommandsTest, TheInquirerAndTheCounterpartyArePlayed)
{
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 2;
    now.hour = 9;
    now.minute = 30;
    now.second = 5;
    korztest::Exchange exchange{deskInquiryMarket(), [&now] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
    std::vector<Envelope> delivered;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);

    const std::string asked = commands.execute("irs-ask bob 01 0206 3");
    ASSERT_EQ(asked.substr(0, 3), "OK ");
    const std::string serial = asked.substr(3);
    ASSERT_EQ(codesOf(to(delivered, "T2")), (std::vector<std::string>{"2102/0000"}));
    EXPECT_EQ(to(delivered, "T2")[0].substr(46, 8), "020603.0");
    const auto answered =
        logic.receive("T2", "210500000104" + kTime + "0000N00001Q0001" +
                                to(delivered, "T2")[0].substr(41, 5) + serial + "B001.650003.0");
    EXPECT_EQ(codesOf(to(answered, "T2")), (std::vector<std::string>{"2106/0000"}));
    delivered.clear();
    const std::string taken = commands.execute("irs-take " + serial + " Q0001");
    ASSERT_EQ(taken.substr(0, 4), "OK K") << taken;
    EXPECT_EQ(codesOf(to(delivered, "T2")), (std::vector<std::string>{"2220/0000", "0542/0000"}));

    struct Case {
        std::string line, answer;
    };
    const std::vector<Case> cases = {
        {"irs-ask bob 01 0000", "ERR expected INDEX (2 digits), TENOR (4 digits, e.g. 0306) and "
                                "AMOUNT (e.g. 05.0)"},
        {"irs-ask bob", "ERR usage: irs-ask USER INDEX TENOR [AMOUNT [FIRM]]"},
        {"irs-take 99999 Q0001", "ERR no open inquiry of korzgw's inquirer has the serial 99999"},
        {"irs-answer 99999 B 1.6", "ERR no open inquiry has the serial 99999"},
        {"irs-auto 0002 x", "ERR usage: irs-auto FIRM SECONDS [BID ASK] | irs-auto off"},
        {"irs-auto 0002 2 1.6 1.7", "OK 0002 answers after 2 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // The scripted counterparty quotes both sides two seconds after.
    const auto sent =
        logic.receive("T1", "210100000103" + kTime + "0000N00011I0001100005.001001" + "0002");
    ASSERT_EQ(to(sent, "T2").size(), 1u);
    const std::string autoSerial = to(sent, "T2")[0].substr(22, 5);
    now.second += 2;
    std::vector<Envelope> ticked;
    exchange.tick(ticked);
    EXPECT_EQ(codesOf(to(ticked, "T1")), (std::vector<std::string>{"2107/0000", "2107/0000"}));
    EXPECT_NE(
        commands.execute("irs-inquiries").find(autoSerial + " alice I0001 01 1000 05.0 to 0002"),
        std::string::npos);
    EXPECT_EQ(commands.execute("irs-auto off"), "OK off");
}

// A bond forward inquiry deal is a deal of the books' line (0562): the bond,
// its term the whole weeks to the contract date, the contract date as its
// maturity, the face amount; only a term of one to four weeks is a row of
// the board (0556).
TEST(ForInquiryDealTest, TheTermIsTheWholeWeeksToTheContractDate)
{
    struct Case {
        const char *what, *contract, *term;
        bool board;
    };
    const Case cases[] = {
        {"6 days", "20260406", "  ", false}, {"1 week", "20260407", "01", true},
        {"13 days", "20260413", "01", true}, {"4 weeks", "20260428", "04", true},
        {"34 days", "20260504", "04", true}, {"5 weeks", "20260505", "  ", false},
        {"a year", "20270331", "  ", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LocalTime now;
        now.year = 2026;
        now.month = 3;
        now.day = 31;
        now.hour = 9;
        now.minute = 30;
        now.second = 5;
        korztest::Exchange exchange{deskInquiryMarket(), [&now] { return now; }};
        ExchangeLogic &logic = exchange.logic();
        logic.receive("T1",
                      "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
        char no[16];
        std::snprintf(no, sizeof no, "I%04d", ++n);
        const auto sent = logic.receive("T1", "310100000103" + kTime + "0000N00011" + no +
                                                  "A140102" + c.contract + "02.5001" + "0002");
        ASSERT_EQ(to(sent, "T2").size(), 1u);
        const std::string serial = to(sent, "T2")[0].substr(22, 5);
        std::vector<Envelope> out;
        std::string ticket = "Q0001", error;
        ASSERT_TRUE(exchange.inquiries(kForDesk).quote({"bob", "0002", "bob", "00000104"}, serial,
                                                       ticket, 'B', 12875, "02.5", out, error))
            << error;
        out = logic.receive("T1", "311600000103" + kTime + "0000N00012T0002" + serial + "Q0001" +
                                      "001.2875");
        const auto alice = to(out, "T1"), bob = to(out, "T2");
        ASSERT_GE(alice.size(), 3u);
        EXPECT_EQ(codesOf({alice[0], alice[1], alice[2]}),
                  (std::vector<std::string>{"3117/0000", "3220/0000", "0562/0000"}));
        // Positions of the deal line from 1 (the record's body from 23).
        const auto line = [](const std::string &record, size_t from, size_t to) {
            return record.substr(22 + from - 1, to - from + 1);
        };
        // Bob bought on his buy quote: Alice sold the bond for the date.
        EXPECT_EQ(line(alice[2], 1, 9), "0001T0002");
        EXPECT_EQ(line(alice[2], 36, 53), std::string("A140102") + c.term + c.contract + "S");
        EXPECT_EQ(line(alice[2], 57, 71), "001.2875   2.50");
        ASSERT_GE(bob.size(), 2u);
        EXPECT_EQ(line(bob[1], 36, 53), std::string("A140102") + c.term + c.contract + "B");
        bool board = false;
        for (const Envelope &e : out)
            board = board || e.record.substr(0, 4) == "0556";
        EXPECT_EQ(board, c.board);
        ASSERT_EQ(exchange.deals().deals(kForDeals).size(), 1u);
        EXPECT_EQ(exchange.deals().deals(kForDeals)[0].deal.quantity, 5.0);
    }
}

TEST(ForInquiryDealTest, TheTermCountsWholeWeeksAcrossMonthsAndYears)
{
    struct Case {
        const char *date, *maturity, *term;
    };
    const Case cases[] = {
        {"20261229", "20270105", "01"}, {"20280222", "20280321", "04"},
        {"20270222", "20270321", "03"}, {"20270222", "20270322", "04"},
        {"20270222", "20270329", ""},   {"20260331", "20260331", ""},
        {"20260331", "20260324", ""},   {"20260331", "20260230", ""},
        {"2026033x", "20260407", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(forTerm(c.date, c.maturity), c.term) << c.date << " " << c.maturity;
}

// The bond forward control commands: korzgw's inquirer asks a dealer for a
// bond and a contract date (for-ask), the dealer answers from his window
// (3105), korzgw takes it (for-take); the scripted counterparty (for-auto)
// buys at the higher yield and sells at the lower.
TEST(ForInquiryCommandsTest, TheInquirerAndTheCounterpartyArePlayed)
{
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 31;
    now.hour = 9;
    now.minute = 30;
    now.second = 5;
    korztest::Exchange exchange{deskInquiryMarket(), [&now] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
    std::vector<Envelope> delivered;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);

    const std::string asked = commands.execute("for-ask bob A140103 20260414 3 0003");
    ASSERT_EQ(asked.substr(0, 3), "OK ") << asked;
    const std::string serial = asked.substr(3);
    ASSERT_EQ(to(delivered, "T2").size(), 1u);
    const std::string inquiry = to(delivered, "T2")[0];
    EXPECT_EQ(inquiry, "3102" + std::string("00000000") + kTime + "0000" + serial + "0003" +
                           pad("AutoQuote", 10) + inquiry.substr(41, 5) + "A14010320260414" +
                           "03.0" + kTime);
    const auto answered = logic.receive("T2", "310500000104" + kTime + "0000N00001Q0001" +
                                                  inquiry.substr(41, 5) + serial + "S001.287503.0");
    EXPECT_EQ(codesOf(to(answered, "T2")), (std::vector<std::string>{"3106/0000"}));
    delivered.clear();
    const std::string taken = commands.execute("for-take " + serial + " Q0001");
    ASSERT_EQ(taken.substr(0, 4), "OK K") << taken;
    // Two weeks to the contract date: a row of the board.
    EXPECT_EQ(codesOf(to(delivered, "T2")),
              (std::vector<std::string>{"3220/0000", "0562/0000", "0556/0000"}));

    struct Case {
        std::string line, answer;
    };
    const std::vector<Case> cases = {
        {"for-ask bob A140101 20260331",
         "ERR expected BOND DATE (a bond of 7 characters at most and a contract date yyyymmdd "
         "after today) and AMOUNT (e.g. 05.0)"},
        {"for-ask bob A1401010 20260414",
         "ERR expected BOND DATE (a bond of 7 characters at most and a contract date yyyymmdd "
         "after today) and AMOUNT (e.g. 05.0)"},
        {"for-ask bob B999999 20260414", "ERR the FOR market has no inquiry BOND DATE B999999 "
                                         "20260414"},
        {"for-ask bob A140101", "ERR usage: for-ask USER BOND DATE [AMOUNT [FIRM]]"},
        {"for-ask bob A140101 20260414 3 0002 x",
         "ERR usage: for-ask USER BOND DATE [AMOUNT [FIRM]]"},
        {"for-auto 0002 2", "OK 0002 answers after 2 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
    // The scripted counterparty quotes both sides two seconds after.
    const auto sent = logic.receive("T1", "310100000103" + kTime + "0000N00011I0001" +
                                              "A14010120260415" + "05.0001" + "0002");
    ASSERT_EQ(to(sent, "T2").size(), 1u);
    const std::string autoSerial = to(sent, "T2")[0].substr(22, 5);
    now.second += 2;
    std::vector<Envelope> ticked;
    exchange.tick(ticked);
    const auto quotes = to(ticked, "T1");
    ASSERT_EQ(codesOf(quotes), (std::vector<std::string>{"3107/0000", "3107/0000"}));
    EXPECT_EQ(quotes[0].substr(51, 9), "B001.7000");
    EXPECT_EQ(quotes[1].substr(51, 9), "S001.6500");
    EXPECT_NE(commands.execute("for-inquiries")
                  .find(autoSerial + " alice I0001 A140101 20260415 05.0 to 0002"),
              std::string::npos);
    EXPECT_EQ(commands.execute("for-auto off"), "OK off");
}

// A contract date lies at the latest on its bond's maturity, or, for a bond
// whose maturity korzgw does not know (none in bondinfo.csv), the books'
// longest term (four weeks) after the day: later ones are refused, by the
// inquiry's reply 0082 and by for-ask alike, and reach no counterparty.
TEST(ForInquiryCommandsTest, AContractDateLiesWithinItsBondsLife)
{
    GatewayData data = deskInquiryMarket();
    DeskMarket bonds;
    for (const char *bond : {"A140101", "Z999999"})
        bonds.addKey(bond);
    bonds.setRateRange(0, DeskMarket::kHighestYield);
    data.setMarket(kForInquiries, bonds);
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 31;
    now.hour = 9;
    korztest::Exchange exchange{data, [&now] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
    std::vector<Envelope> delivered;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    for (ControlVerbs *v : exchange.verbs())
        commands.addVerbs(*v);
    struct Case {
        const char *bond, *date, *reply, *asked;
    };
    const Case cases[] = {
        {"A140101", "20300115", "0000", "OK "},
        {"A140101", "20300116", "0082",
         "ERR the contract date 20300116 lies past the maturity of A140101 (20300115)"},
        {"A140101", "99991231", "0082",
         "ERR the contract date 99991231 lies past the maturity of A140101 (20300115)"},
        {"Z999999", "20260428", "0000", "OK "},
        {"Z999999", "20260429", "0082",
         "ERR the contract date 20260429 lies past the longest term of the desk (20260428)"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bond) + " " + c.date);
        char no[12];
        std::snprintf(no, sizeof no, "I%04d", ++n);
        const auto sent = logic.receive("T1", "310100000103" + kTime + "0000N00011" + no + c.bond +
                                                  c.date + "05.0001" + "0002");
        EXPECT_EQ(codesOf(to(sent, "T1")),
                  (std::vector<std::string>{"3110/" + std::string(c.reply)}));
        EXPECT_EQ(to(sent, "T2").size(), c.reply == std::string("0000") ? 1u : 0u);
        delivered.clear();
        const std::string asked =
            commands.execute(std::string("for-ask bob ") + c.bond + " " + c.date + " 3 0001");
        EXPECT_EQ(asked.substr(0, std::string(c.asked).size()), c.asked);
        EXPECT_EQ(delivered.size(), c.reply == std::string("0000") ? 1u : 0u);
    }
}

// The scripted counterparty of the start option quotes yields as for-auto
// does: the higher one to buy.
TEST(ForInquiryCommandsTest, TheStartOptionsCounterpartyBuysAtTheHigherYield)
{
    LocalTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 31;
    now.hour = 9;
    now.minute = 30;
    now.second = 5;
    const GatewayData data = deskInquiryMarket();
    ExchangeOptions options = korztest::exchangeOptions([&now] { return now; }, &data);
    options.scripted["for-"] = ScriptedDealer{"0002", 1};
    korztest::Exchange exchange{options};
    ExchangeLogic &logic = exchange.logic();
    logic.receive("T1", "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
    ASSERT_EQ(to(logic.receive("T1", "310100000103" + kTime + "0000N00011I0001" +
                                         "A14010120260415" + "05.0001" + "0002"),
                 "T1"),
              (std::vector<std::string>{"3110" + std::string("00000103") + kTime + "0000" +
                                        "00011" + "I0001"}));
    now.second += 1;
    std::vector<Envelope> ticked;
    exchange.tick(ticked);
    const auto quotes = to(ticked, "T1");
    ASSERT_EQ(codesOf(quotes), (std::vector<std::string>{"3107/0000", "3107/0000"}));
    EXPECT_EQ(quotes[0].substr(51, 9), "B001.7000");
    EXPECT_EQ(quotes[1].substr(51, 9), "S001.6500");
}

namespace
{

// The bond option inquiries in their two methods: alice (0001) asks bob's
// firm (0002) on A140101, whose latest yield is 1.5500% (risk-free 1.5%).
class OptInquiryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        now.year = 2026;
        now.month = 3;
        now.day = 31;
        now.hour = 9;
        now.minute = 30;
        now.second = 5;
        logic.receive("T1",
                      "0201VQR     0929590000" + pad("alice", 8) + pad("pw1", 8) + "000102100");
        logic.receive("T2", "0201VQR     0929590000" + pad("bob", 8) + pad("pw2", 8) + "000202100");
        for (ControlVerbs *v : exchange.verbs())
            commands.addVerbs(*v);
        ASSERT_EQ(commands.execute("bond-spot A140101 1.6000 1.5000 1.5500 150000").substr(0, 2),
                  "OK");
    }
    static GatewayData market()
    {
        GatewayData d = deskInquiryMarket();
        d.setRiskFreeRate(1.5);
        return d;
    }
    // Alice's inquiry to 0002 on the instrument (bond, date, strike, method,
    // call or put); the serial bob's firm got it under.
    std::string ask(const std::string &instrument, const std::string &no = "I0001")
    {
        const auto out = logic.receive("T1", "410100000103" + kTime + "0000N00011" + no +
                                                 instrument + "05.0" + "001" + "0002");
        EXPECT_EQ(codesOf(to(out, "T1")), (std::vector<std::string>{"4110/0000"}));
        const auto bob = to(out, "T2");
        return bob.size() == 1 ? bob[0].substr(22, 5) : std::string();
    }
    // The model's call and put premiums at the volatility, as the
    // calculator answers them (0405 -> 0406) for today and the date.
    std::pair<std::string, std::string> modelPremiums(const std::string &date,
                                                      const std::string &volatility)
    {
        const auto out = to(logic.receive("T1", "040500000009" + kTime + "0000A140101" +
                                                    "20260331" + date + "001.5000001.5500" +
                                                    volatility + "001.50" + std::string(12, ' ')),
                            "T1");
        EXPECT_EQ(out.size(), 1u);
        if (out.empty() || out[0].size() < 115)
            return {};
        return {out[0].substr(91, 12), out[0].substr(103, 12)};
    }

    static std::string quote(const std::string &ticket, const std::string &no,
                             const std::string &serial, const std::string &sideAndPrice,
                             const std::string &amount)
    {
        return "410500000104" + std::string(kTime) + "0000N00001" + ticket + no + serial +
               sideAndPrice + amount;
    }
    static std::string change(const std::string &ticket, const std::string &price,
                              const std::string &amount)
    {
        return "411800000104" + std::string(kTime) + "0000N00002" + ticket + price + amount;
    }
    static std::string reply(const std::string &status, const std::string &seq,
                             const std::string &ticket)
    {
        return "410600000104" + std::string(kTime) + status + seq + ticket + "060";
    }

    LocalTime now;
    korztest::Exchange exchange{market(), [this] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    std::vector<Envelope> delivered;
    ControlCommands commands{logic, [this](const std::vector<Envelope> &out) {
                                 delivered.insert(delivered.end(), out.begin(), out.end());
                                 return true;
                             }};
};

} // namespace

// A bond option answer is read in its inquiry's method: a premium in whole
// yuan, as typed and zero-padded or, in the re-send after a confirmed 0048
// and in a change, "000.0000"; a volatility as a rate. A premium with a
// fraction or a price that is no number is refused 0002, a premium of 0 is
// out of range. The inquirer's 4107 carries the price as the method writes
// it; a change (4118) takes the amount after the price, a blank one keeping
// the quote's.
TEST_F(OptInquiryTest, EachAnswerIsReadInItsInquirysMethod)
{
    const std::string premiums = ask("A14010120260428001.50FP", "I0001");
    const std::string volatilities = ask("A14010120260428001.50VC", "I0002");
    ASSERT_FALSE(premiums.empty());
    ASSERT_FALSE(volatilities.empty());
    const auto told = [&](const std::string &no, const std::string &serial,
                          const std::string &ticket, const std::string &sideAndPrice,
                          const std::string &amount) {
        return "410700000103" + std::string(kTime) + "0000" + no + serial + "0002" +
               pad("bob", 10) + ticket + sideAndPrice + "060" + amount;
    };
    struct Case {
        const char *what;
        std::string record, reply, told;
    };
    const std::vector<Case> cases = {
        {"a premium as typed", quote("Q0001", "I0001", premiums, "B00000875", "02.5"),
         reply("0000", "00001", "Q0001"), told("I0001", premiums, "Q0001", "B00000875", "02.5")},
        {"a premium with a fraction", quote("Q0002", "I0001", premiums, "S0087.500", "02.5"),
         reply("0002", "00001", "Q0002"), ""},
        {"a premium that is no number", quote("Q0003", "I0001", premiums, "S00087a75", "02.5"),
         reply("0002", "00001", "Q0003"), ""},
        {"a premium of 0", quote("Q0004", "I0001", premiums, "S00000000", "02.5"),
         reply("0083", "00001", "Q0004"), ""},
        {"a premium re-sent after 0048, its amount blank",
         quote("Q0005", "I0001", premiums, "S912.0000", "    "), reply("0000", "00001", "Q0005"),
         told("I0001", premiums, "Q0005", "S00000912", "05.0")},
        {"a volatility", quote("Q0006", "I0002", volatilities, "B018.5000", "02.5"),
         reply("0000", "00001", "Q0006"),
         told("I0002", volatilities, "Q0006", "B018.5000", "02.5")},
        {"a volatility that is no number",
         quote("Q0007", "I0002", volatilities, "S018.5a00", "02.5"),
         reply("0002", "00001", "Q0007"), ""},
        {"a premium's change with a new amount", change("Q0005", "900.0000", "03.0"),
         reply("0000", "00002", "Q0005"), told("I0001", premiums, "Q0005", "S00000900", "03.0")},
        {"a premium's change, its amount blank", change("Q0005", "899.0000", "    "),
         reply("0000", "00002", "Q0005"), told("I0001", premiums, "Q0005", "S00000899", "03.0")},
        {"a premium's change without the amount", change("Q0005", "898.0000", ""),
         reply("0000", "00002", "Q0005"), told("I0001", premiums, "Q0005", "S00000898", "03.0")},
        {"a premium's change with a fraction", change("Q0005", "898.5000", "    "),
         reply("0002", "00002", "Q0005"), ""},
        {"a change whose amount is no number", change("Q0005", "898.0000", "3.0x"),
         reply("0002", "00002", "Q0005"), ""},
        {"a volatility's change", change("Q0006", "019.2500", "    "),
         reply("0000", "00002", "Q0006"),
         told("I0002", volatilities, "Q0006", "B019.2500", "02.5")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic.receive("T2", c.record);
        EXPECT_EQ(to(out, "T2"), std::vector<std::string>{c.reply});
        EXPECT_EQ(to(out, "T1"),
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    }
    // The validity's end is told to the answerer once (4119).
    now.minute += 1;
    std::vector<Envelope> ticked;
    exchange.tick(ticked);
    std::vector<std::string> ended = to(ticked, "T2");
    std::sort(ended.begin(), ended.end());
    const std::string endedHeader = "411900000104" + logic.hhmmss() + "0000";
    EXPECT_EQ(ended, (std::vector<std::string>{endedHeader + "Q0001", endedHeader + "Q0005",
                                               endedHeader + "Q0006"}));
}

// korzgw's inquirer plays the other dealer of a bond option inquiry: opt-ask
// sends the dealer's firm an inquiry typed as a dealer would say it (the
// strike a number, call or put before the method), the dealer answers in
// premiums from his window, and opt-take deals on his answer: 4220 "0000" to
// his answer window at the answered premium, the deal among the day's option
// deals with its maturity and method.
TEST_F(OptInquiryTest, TheHouseInquirerAsksAndTakesAnAnswer)
{
    delivered.clear();
    const std::string asked = commands.execute("opt-ask bob A140101 20260428 1.50 P F 3 0001");
    ASSERT_EQ(asked.substr(0, 3), "OK ") << asked;
    const std::string serial = asked.substr(3);
    ASSERT_EQ(to(delivered, "T2").size(), 1u);
    const std::string inquiry = to(delivered, "T2")[0];
    const std::string no = inquiry.substr(41, 5);
    EXPECT_EQ(inquiry, "410200000000" + std::string(kTime) + "0000" + serial + "0001" +
                           inquiry.substr(31, 10) + no + "A14010120260428001.50FP" + "03.0" +
                           kTime);
    const auto answered = logic.receive("T2", quote("Q0001", no, serial, "S00001250", "03.0"));
    ASSERT_EQ(to(answered, "T2"), (std::vector<std::string>{reply("0000", "00001", "Q0001")}));
    EXPECT_NE(commands.execute("opt-inquiries").find(serial + " "), std::string::npos);

    delivered.clear();
    const std::string taken = commands.execute("opt-take " + serial + " Q0001");
    ASSERT_EQ(taken.substr(0, 4), "OK K") << taken;
    const std::string trade = taken.substr(3);
    const auto bob = to(delivered, "T2");
    ASSERT_FALSE(bob.empty());
    EXPECT_EQ(bob[0].substr(0, 4) + bob[0].substr(18, 4), "42200000");
    EXPECT_EQ(bob[0].substr(4, 8), "00000104");
    EXPECT_EQ(bob[0].substr(22, 5), trade);
    EXPECT_EQ(bob[0].substr(27, 5), serial);
    EXPECT_EQ(bob[0].substr(32, 5), "Q0001");
    EXPECT_EQ(bob[0].substr(37, 4), "0001");
    EXPECT_EQ(bob[0].substr(47, 3), "003");
    EXPECT_EQ(bob[0].substr(50, 8), "00001250");
    const auto &deals = exchange.deals().deals(kOptDeals);
    ASSERT_EQ(deals.size(), 1u);
    const Deal &d = deals[0].deal;
    EXPECT_EQ(d.key, (std::vector<std::string>{"A140101", "04", "001.50", "P"}));
    EXPECT_EQ(d.maturity, "20260428");
    EXPECT_EQ(d.method, "F");
    EXPECT_EQ(d.rate, 1250);
    EXPECT_EQ(d.seller.firm, "0002");
    EXPECT_EQ(d.buyer.firm, "0001");
    // Once dealt, the answer is taken no more.
    EXPECT_EQ(commands.execute("opt-take " + serial + " Q0001"),
              "ERR the quote Q0001 is not live under " + serial);

    struct Case {
        std::string line, answer;
    };
    const std::string usage = "ERR usage: opt-ask USER BOND DATE STRIKE C|P V|F [AMOUNT [FIRM]]";
    const std::string rule =
        "ERR expected BOND DATE STRIKE C|P V|F (a bond of 7 characters at most, a contract date "
        "yyyymmdd after today, a strike of the bond's list, C or P, V volatilities or F premiums) "
        "and AMOUNT (e.g. 05.0)";
    const std::vector<Case> cases = {
        {"opt-ask bob A140101 20260428 1.50 P", usage},
        {"opt-ask bob A140101 20260428 1.50 P F 3 0001 x", usage},
        {"opt-ask bob A140101 20260428 1.5x P F", rule},
        {"opt-ask bob A140101 20260428 1.50 F P", rule},
        {"opt-ask bob A140101 20260331 1.50 P F", rule},
        {"opt-ask bob A140101 20260428 1.55 P F",
         "ERR the OPT market has no inquiry BOND DATE STRIKE C|P V|F A140101 20260428 001.55 F P"},
        {"opt-take " + serial, "ERR usage: opt-take SERIAL TICKET"},
        {"opt-take 99999 Q0001", "ERR no open inquiry of korzgw's inquirer has the serial 99999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(commands.execute(c.line), c.answer);
    }
}

// The scripted counterparty (opt-auto, 18% and 20% unless told) answers a
// volatility inquiry in those volatilities and a premium inquiry in the
// model's premiums at them for the inquiry's strike, type and date.
TEST_F(OptInquiryTest, TheScriptedCounterpartyAnswersInTheInquirysMethod)
{
    ASSERT_EQ(commands.execute("opt-auto 0002 0"), "OK 0002 answers after 0 s");
    const auto at18 = modelPremiums("20260428", "018.0000");
    const auto at20 = modelPremiums("20260428", "020.0000");
    struct Case {
        std::string instrument, bid, ask;
    };
    const std::vector<Case> cases = {
        {"A14010120260428001.50VC", "018.0000", "020.0000"},
        {"A14010120260428001.50FC", at18.first.substr(4), at20.first.substr(4)},
        {"A14010120260428001.50FP", at18.second.substr(4), at20.second.substr(4)},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instrument);
        char no[16];
        std::snprintf(no, sizeof no, "I%04d", ++n);
        ask(c.instrument, no);
        std::vector<Envelope> ticked;
        exchange.tick(ticked);
        const auto quotes = to(ticked, "T1");
        ASSERT_EQ(codesOf(quotes), (std::vector<std::string>{"4107/0000", "4107/0000"}));
        EXPECT_EQ(quotes[0].substr(51, 9), "B" + c.bid);
        EXPECT_EQ(quotes[1].substr(51, 9), "S" + c.ask);
    }
    // The call, in the money at a yield above the strike, is the dearer;
    // a higher volatility dearer still.
    EXPECT_GT(std::atoll(at18.first.c_str()), std::atoll(at18.second.c_str()));
    EXPECT_GT(std::atoll(at20.first.c_str()), std::atoll(at18.first.c_str()));
}

// A premium inquiry's quote is traded at its whole yuan: the trade reads
// the premium, the deal notice carries it to both windows, and the day's
// option deals keep type, strike, method, the bond's yield, the contract
// date as maturity and the whole weeks to it as term; the bond option quota
// is the one used.
TEST_F(OptInquiryTest, APremiumDealKeepsItsTermsInTheDaysDeals)
{
    const std::string serial = ask("A14010120260414001.50FP");
    ASSERT_FALSE(serial.empty());
    std::string ticket = "Q0001", error;
    std::vector<Envelope> out;
    ASSERT_TRUE(exchange.inquiries(kOptDesk).quote({"bob", "0002", "bob", "00000104"}, serial,
                                                   ticket, 'S', 875, "02.5", out, error))
        << error;
    ASSERT_FALSE(to(out, "T1").empty());
    EXPECT_EQ(to(out, "T1")[0].substr(51, 9), "S00000875");
    const auto trade = [&](const std::string &price, const std::string &t) {
        return "411600000103" + kTime + "0000N00012" + t + serial + "Q0001" + price;
    };
    struct Case {
        const char *what;
        std::string record;
        std::vector<std::string> alice;
    };
    const std::vector<Case> cases = {
        {"a volatility for a premium", trade("012.5000", "T0001"), {"4117/0002"}},
        {"no number", trade("0000087a", "T0002"), {"4117/0002"}},
        {"another premium", trade("00000876", "T0003"), {"4117/0000", "4220/0050"}},
        // The deal: each party's deal line (0582) and the series' board line
        // (0576) follow the notice.
        {"the premium",
         trade("00000875", "T0004"),
         {"4117/0000", "4220/0000", "0582/0000", "0576/0000"}},
    };
    std::vector<std::string> dealt;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = logic.receive("T1", c.record);
        EXPECT_EQ(codesOf(to(answers, "T1")), c.alice);
        dealt = to(answers, "T2");
        if (c.alice.size() > 2) {
            ASSERT_GE(to(answers, "T1").size(), 2u);
            EXPECT_EQ(to(answers, "T1")[1].substr(47, 14), "00200000875" + kTime.substr(0, 3));
            ASSERT_EQ(codesOf(dealt),
                      (std::vector<std::string>{"4220/0000", "0582/0000", "0576/0000"}));
            EXPECT_EQ(dealt[0].substr(0, 4) + dealt[0].substr(47, 11), "422000200000875");
        } else {
            EXPECT_TRUE(dealt.empty());
        }
    }
    const auto &deals = exchange.deals().deals(kOptDeals);
    ASSERT_FALSE(deals.empty());
    const Deal &d = deals.back().deal;
    EXPECT_EQ(d.key, (std::vector<std::string>{"A140101", "02", "001.50", "P"}));
    EXPECT_EQ(d.maturity, "20260414");
    EXPECT_EQ(d.method, "F");
    EXPECT_EQ(d.rate, 875);
    EXPECT_EQ(d.quantity, 2.5);
    EXPECT_EQ(d.bondYield, 15500);
    EXPECT_EQ(d.seller.firm, "0002");
    EXPECT_GT(exchange.quotas().dealerUse("0001", "0002")[2], 0);
}

// The term is the whole weeks to the contract date, blank under one week or
// over four (the deal lies off the books' terms).
TEST_F(OptInquiryTest, TheTermIsTheWholeWeeksToTheContractDate)
{
    struct Case {
        const char *date, *term;
    };
    int n = 0;
    for (const Case &c : {Case{"20260406", ""}, Case{"20260407", "01"}, Case{"20260427", "03"},
                          Case{"20260428", "04"}, Case{"20260505", ""}}) {
        SCOPED_TRACE(c.date);
        char no[16];
        std::snprintf(no, sizeof no, "I%04d", ++n);
        const std::string serial = ask(std::string("A140101") + c.date + "001.40VC", no);
        std::string ticket, error;
        std::vector<Envelope> out;
        DeskInquiries &inquiries = exchange.inquiries(kOptDesk);
        ASSERT_TRUE(inquiries.quote({"bob", "0002", "bob", "00000104"}, serial, ticket, 'B', 190000,
                                    "01.0", out, error))
            << error;
        const auto answers = logic.receive("T1", "411600000103" + kTime + "0000N00012" + "T" +
                                                     (no + 1) + serial + ticket + "019.0000");
        // A deal of one to four weeks is on the board too.
        std::vector<std::string> told{"4117/0000", "4220/0000", "0582/0000"};
        if (*c.term)
            told.push_back("0576/0000");
        ASSERT_EQ(codesOf(to(answers, "T1")), told);
        ASSERT_FALSE(exchange.deals().deals(kOptDeals).empty());
        const Deal &d = exchange.deals().deals(kOptDeals).back().deal;
        EXPECT_EQ(d.key[1], c.term);
        EXPECT_EQ(d.maturity, c.date);
        EXPECT_EQ(d.method, "V");
    }
}
