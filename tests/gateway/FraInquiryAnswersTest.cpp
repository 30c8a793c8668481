// korzgw's answering side of FRA inquiries: a dealer's answer window asks
// for the open inquiries (1114 -> 1115), quotes (1105 -> 1106), changes
// (1118 -> 1106), withdraws (1108 -> 1113) and declines (1103), each told to
// the inquirer; the validity's end (1119) and the deal (1220) reach the
// answer window; korzgw's own inquirer asks and trades.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/DeskInquiryAnswers.h"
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

// Three firms with one user and one terminal each: alice on T1 asks, bob on T2 and carol on T3
// answer.
GatewayData answerMarket()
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

// Bob's answer window.
const std::string kBobWindow = "00000104";

class FraInquiryAnswersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        now.hour = 9;
        now.minute = 30;
        now.second = 5;
        std::string error;
        ASSERT_TRUE(fra.loadQuotes("", error)) << error;
        // Log lines are kept so a test can check that a request with no reply was still recorded.
        answers.setLog([this](const std::string &l) { logged.push_back(l); });
        login("T1", "alice", "pw1", "0001");
        login("T2", "bob", "pw2", "0002");
        login("T3", "carol", "pw3", "0003");
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        logic.receive(terminal,
                      "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
    }
    // Alice asks 0002 (and 0003) for 3x6, 5.0, Taibor: the serial Bob's firm got.
    std::string ask(const std::string &no = "I0001", const std::string &codes = "0002")
    {
        char count[24];
        // Three-digit count of 4-character codes: "00020003" gives "002".
        std::snprintf(count, sizeof count, "%03zu", codes.size() / 4);
        const auto out = logic.receive("T1", "110100000103" + kTime + "0000N00011" + no + "0306" +
                                                 "05.0" + "01" + count + codes);
        const auto bob = to(out, "T2");
        EXPECT_EQ(bob.size(), 1u);
        // Returns the serial Bob's firm got, or "" after a failed check when T2 received nothing.
        return bob.empty() ? std::string() : bob[0].substr(22, 5);
    }
    std::string head(const std::string &code, const std::string &error = "0000") const
    {
        // 22 characters: code 4, window 8, time 6, answer code 4.
        return code + kBobWindow + kTime + error;
    }
    // A quote of 2.5億 on the inquiry of 5.0億.
    std::string quote(const std::string &serial, const std::string &ticket, char side = 'B',
                      const std::string &rate = "001.6500", const std::string &no = "I0001",
                      const std::string &seq = "00001") const
    {
        // 56 characters: header 22 + "N" + seq 5 + ticket 5 + number 5 + serial 5 + side 1 + rate
        // 8 + amount 4.
        return head("1105") + "N" + seq + ticket + no + serial + side + rate + "02.5";
    }

    LocalTime now;
    korztest::Exchange exchange{answerMarket(), [this] { return now; }};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
    DeskInquiries &inquiries = exchange.inquiries(kFraDesk);
    DeskInquiryAnswers &answers = exchange.answers(kFraDesk);
    std::vector<std::string> logged;
};

TEST_F(FraInquiryAnswersTest, TheListHoldsTheOpenInquiriesAsTheyArrived)
{
    // An empty list is a 1115 with count 00 and no entries.
    EXPECT_EQ(to(logic.receive("T2", head("1114")), "T2"),
              (std::vector<std::string>{head("1115") + "00"}));
    const std::string first = ask("I0001");
    const std::string second = ask("I0002", "00020003");
    const auto out = logic.receive("T2", head("1114"));
    // Entries follow in the order the inquiries arrived, each the 40-byte entry kept for its
    // serial.
    EXPECT_EQ(to(out, "T2"),
              (std::vector<std::string>{head("1115") + "02" + inquiries.inquiryEntry(first) +
                                        inquiries.inquiryEntry(second)}));
    EXPECT_EQ(inquiries.inquiryEntry(first),
              first + "0001" + pad("alice", 10) + "I0001" + "0306" + "05.0" + kTime + "01");
    // Carol's firm got only the second.
    const auto carols = to(logic.receive("T3", "1114" + kBobWindow + kTime + "0000"), "T3");
    ASSERT_GE(carols.size(), 1u);
    // The count after the header shows Carol's firm holds only the second inquiry.
    EXPECT_EQ(carols[0].substr(22, 2), "01");
}

// The list carries no quote states: an inquiry the firm has dealt on, or
// whose quotes have all run out, is left out, so that a new login does not
// offer to quote on it again.
TEST_F(FraInquiryAnswersTest, TheListLeavesOutWhatTheFirmCanNoLongerAnswer)
{
    const std::string untouched = ask("I0001"), live = ask("I0002"), dealt = ask("I0003"),
                      ended = ask("I0004"), quotedAgain = ask("I0005"), withdrawn = ask("I0006");
    // Q0003 is dealt below, Q0004 only runs out, Q0005 runs out and is quoted again, and Q0006 is
    // withdrawn.
    logic.receive("T2", quote(dealt, "Q0003", 'B', "001.6500", "I0003", "00003"));
    logic.receive("T2", quote(ended, "Q0004", 'B', "001.6500", "I0004", "00004"));
    logic.receive("T2", quote(quotedAgain, "Q0005", 'S', "001.7000", "I0005", "00005"));
    logic.receive("T2", quote(withdrawn, "Q0006", 'B', "001.6500", "I0006", "00006"));
    logic.receive("T2", head("1108") + "N00007Q0006");
    logic.receive("T1",
                  "111600000103" + kTime + "0000" + "N00012T0002" + dealt + "Q0003" + "001.6500");
    // 60 seconds on: the quotes standing since then have run out (the
    // second's tick need not have come yet).
    now.minute += 1;
    // live gets its first quote only after the minute, so it is still listed, as is quotedAgain
    // with its new Q0009.
    logic.receive("T2", quote(live, "Q0008", 'B', "001.6500", "I0002", "00008"));
    logic.receive("T2", quote(quotedAgain, "Q0009", 'S', "001.6900", "I0005", "00009"));
    const auto list = to(logic.receive("T2", head("1114")), "T2");
    ASSERT_EQ(list.size(), 1u);
    std::vector<std::string> listed;
    // Entries start at 24, after the header and the 2-digit count, and are 40 bytes each with the
    // serial first.
    for (size_t at = 24; at + 40 <= list[0].size(); at += 40)
        listed.push_back(list[0].substr(at, 5));
    EXPECT_EQ(list[0].substr(22, 2), "04");
    EXPECT_EQ(listed, (std::vector<std::string>{untouched, live, quotedAgain, withdrawn}));
}

TEST_F(FraInquiryAnswersTest, QuoteChangeAndWithdrawalAnsweredAndToldToTheInquirer)
{
    const std::string serial = ask();
    auto out = logic.receive("T2", quote(serial, "Q0001"));
    // The reply echoes the request's sequence number and ticket, and ends in 060.
    EXPECT_EQ(to(out, "T2"), (std::vector<std::string>{head("1106") + "00001" + "Q0001" + "060"}));
    const std::string inquirer =
        "00000103" + kTime + "0000" + "I0001" + serial + "0002" + pad("bob", 10) + "Q0001";
    EXPECT_EQ(to(out, "T1"), (std::vector<std::string>{"1107" + inquirer + "B001.650006002.5"}));

    // 1118 changes Q0001's rate to 1.6 under sequence 00002; the reply is again a 1106, and the
    // inquirer gets a fresh 1107 carrying the new rate.
    out = logic.receive("T2", head("1118") + "N00002Q0001001.6000");
    EXPECT_EQ(to(out, "T2"), (std::vector<std::string>{head("1106") + "00002" + "Q0001" + "060"}));
    EXPECT_EQ(to(out, "T1"), (std::vector<std::string>{"1107" + inquirer + "B001.600006002.5"}));

    // 1108 withdraws; the dealer gets 1113 and the inquirer 1109.
    out = logic.receive("T2", head("1108") + "N00003Q0001");
    EXPECT_EQ(to(out, "T2"), (std::vector<std::string>{head("1113") + "00003" + "Q0001"}));
    EXPECT_EQ(to(out, "T1"), (std::vector<std::string>{"1109" + std::string("00000103") + kTime +
                                                       "0000" + "I0001" + serial + "Q0001"}));
    // Withdrawn: it can no longer be changed or withdrawn.
    for (const std::string &request : {head("1118") + "N00004Q0001001.6000",
                                       head("1108") + "N00005Q0001"}) {
        const auto answers = to(logic.receive("T2", request), "T2");
        ASSERT_GE(answers.size(), 1u) << request;
        // Both are refused with 0003, the code for no such quote.
        EXPECT_EQ(answers[0].substr(18, 4), "0003") << request;
    }
}

TEST_F(FraInquiryAnswersTest, BadAndForeignRequestsAreRefused)
{
    const std::string serial = ask();
    struct Case {
        const char *what;
        std::string terminal, record, reply;
    };
    const std::vector<Case> cases = {
        {"short quote", "T2", quote(serial, "Q0001").substr(0, 55), "1106/0002"},
        {"side X", "T2", quote(serial, "Q0001", 'X'), "1106/0002"},
        {"rate no rate", "T2", quote(serial, "Q0001", 'B', "1.65    "), "1106/0002"},
        {"not a ticket", "T2", quote(serial, "00001"), "1106/0002"},
        {"unknown serial", "T2", quote("99999", "Q0001"), "1106/0003"},
        {"other inquiry's ticket", "T2", quote(serial, "Q0001", 'B', "001.6500", "I0009"),
         "1106/0003"},
        {"another firm's serial", "T3", quote(serial, "Q0001"), "1106/0003"},
        {"change of no quote", "T2", head("1118") + "N00002Q0007001.6000", "1106/0003"},
        {"withdrawal of no quote", "T2", head("1108") + "N00002Q0007", "1113/0003"},
        {"short withdrawal", "T2", head("1108") + "N00002Q000", "1113/0002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic.receive(c.terminal, c.record);
        const auto replies = to(out, c.terminal);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].substr(0, 4) + "/" + replies[0].substr(18, 4), c.reply);
        // A refused request tells the inquirer nothing.
        EXPECT_TRUE(to(out, "T1").empty());
    }
    EXPECT_TRUE(inquiries.findQuote(serial, "Q0001") == nullptr);
    // A decline of a serial not the firm's is only logged; no reply is awaited.
    EXPECT_TRUE(logic.receive("T3", head("1103") + "0I0001" + serial).empty());
    EXPECT_FALSE(logged.empty());
    // "fail" answers a quote with the error the client confirms.
    logic.failNext("1105", "0048");
    EXPECT_EQ(to(logic.receive("T2", quote(serial, "Q0001")), "T2"),
              (std::vector<std::string>{head("1106", "0048") + "00001" + "Q0001" + "000"}));
}

TEST_F(FraInquiryAnswersTest, DeclineAndRefusalToldToTheInquirer)
{
    const std::string serial = ask("I0001", "00020003");
    const auto list = to(logic.receive("T3", head("1114")), "T3");
    ASSERT_GE(list.size(), 1u);
    // Carol's serial is the first entry of her list, at 24.
    const std::string carols = list[0].substr(24, 5);
    // The flag after the header is "0"; the dealer gets no reply and the inquirer a 1104 with that
    // flag and bob's name.
    auto out = logic.receive("T2", head("1103") + "0I0001" + serial);
    EXPECT_TRUE(to(out, "T2").empty());
    EXPECT_EQ(to(out, "T1"),
              (std::vector<std::string>{"1104" + std::string("00000103") + kTime + "0000" + "0" +
                                        "I0001" + serial + "0002" + pad("bob", 10)}));
    out = logic.receive("T3", head("1103") + "1I0001" + carols);
    ASSERT_EQ(to(out, "T1").size(), 1u);
    EXPECT_EQ(to(out, "T1")[0].substr(22, 1), "1");
}

TEST_F(FraInquiryAnswersTest, ValidityEndAndDealReachTheAnswerWindow)
{
    const std::string serial = ask();
    logic.receive("T2", quote(serial, "Q0001"));
    logic.receive("T2", quote(serial, "Q0002", 'S', "001.7000", "I0001", "00002"));
    // Alice trades on the buy quote: Bob's window hears the deal.
    auto out = logic.receive("T1", "111600000103" + kTime + "0000" + "N00012T0002" + serial +
                                       "Q0001" + "001.6500");
    const auto bob = to(out, "T2");
    ASSERT_FALSE(bob.empty());
    EXPECT_EQ(bob[0].substr(0, 22), head("1220"));
    // Of the quote's 2.5億: 2 whole 億.
    EXPECT_EQ(bob[0].substr(22), "T0002" + serial + "Q0001" + "0001" + "002" + "001.6500" + kTime);
    // 60 seconds on, the sell quote's validity ends.
    now.minute += 1;
    out.clear();
    inquiries.tick(out);
    EXPECT_EQ(to(out, "T2"),
              (std::vector<std::string>{"1119" + kBobWindow + "093105" + "0000" + "Q0002"}));
}

TEST_F(FraInquiryAnswersTest, KorzgwsInquirerAsksAUserAndTradesOnHisAnswer)
{
    std::vector<Envelope> delivered;
    ControlCommands commands(logic, [&](const std::vector<Envelope> &out) {
        delivered.insert(delivered.end(), out.begin(), out.end());
        return true;
    });
    FraControlVerbs fraVerbs(logic);
    fraVerbs.setFraInquiries(inquiries);
    commands.addVerbs(fraVerbs);
    // Asks bob for index 01, contract 0306 and amount 5, shown below as 05.0, on behalf of firm
    // 0003; the reply is "OK " and the serial.
    const std::string answer = commands.execute("fra-ask bob 01 0306 5 0003");
    ASSERT_EQ(answer.substr(0, 3), "OK ");
    const std::string serial = answer.substr(3);
    ASSERT_EQ(to(delivered, "T2").size(), 1u);
    EXPECT_EQ(to(delivered, "T2")[0].substr(22, 9), serial + "0003");
    // 41 is 22 + serial 5 + firm 4 + user 10; the number, contract and amount follow.
    EXPECT_EQ(to(delivered, "T2")[0].substr(41, 13), "I00010306"
                                                     "05.0");

    logic.receive("T2", quote(serial, "Q0001", 'S', "001.7000"));
    delivered.clear();
    // The house trade gets ticket K0001, and Bob's 1220 names firm 0003 as the other party.
    EXPECT_EQ(commands.execute("fra-take " + serial + " Q0001"), "OK K0001");
    const auto bob = to(delivered, "T2");
    ASSERT_FALSE(bob.empty());
    EXPECT_EQ(bob[0],
              head("1220") + "K0001" + serial + "Q0001" + "0003" + "002" + "001.7000" + kTime);
    // Once only; and the usage errors.
    const struct {
        const char *line, *answer;
    } refused[] = {
        {"fra-take 00001 Q0001", "ERR the quote Q0001 is not live under 00001"},
        {"fra-take 00001", "ERR usage: fra-take SERIAL TICKET"},
        {"fra-ask nobody 01 0306", "ERR unknown user nobody"},
        {"fra-ask bob 01 0603", "ERR expected INDEX (2 digits), CONTRACT (4 digits, e.g. 0306) "
                                "and AMOUNT (e.g. 05.0)"},
        {"fra-ask bob 01 0306 5 0002", "ERR the inquirer and the counterparty are two known firms"},
    };
    for (const auto &c : refused)
        EXPECT_EQ(commands.execute(c.line), c.answer) << c.line;
}

} // namespace
