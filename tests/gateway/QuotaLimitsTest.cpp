// The quotas korzgw lists are the quotas it keeps, one table for the FRA,
// the IRS, the bond forward and the bond option desk: a trade on the books
// or on an inquiry's quote beyond what is left of the taker's own quota is
// refused on the deal notice with "0010", beyond the other trader's or what
// either firm grants the other with "0045" (the client's failure box, its
// offer to delete the quote taking nothing off), one within them deals, the
// quota files show what is left, and a restart keeps it so.
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/ForDesk.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/OptDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DayStore.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace quotalimitstest
{

// What differs between the desks: the records' digit, the book a new quote
// of the body goes to, what a unit of its quantity is in 億, the quota a deal
// of the book and of the inquiry uses, and the inquiry's instrument.
struct Desk {
    const char *name;
    const QuoteDesk *quotes;
    const char *digit;
    std::string index, instrument;
    std::function<std::string(char side, int qty)> quoteBody;
    double unitYi;
    size_t quota;
    std::string inquiry;
};

void PrintTo(const Desk &d, std::ostream *os)
{
    *os << d.name;
}

std::string qty(int units)
{
    return zeroPadded(units, 3);
}

// The whole market sees a quote at 1.85.
const Desk kDesks[] = {
    {"FRA", &kFraDesk, "1", "01", "0306",
     [](char side, int n) { return "0306" + std::string(1, side) + qty(n) + "001.8500N00001000"; },
     1, 0, "0306"},
    // A two-year tenor of the 3億 set: its quota is the two-year band's.
    {"IRS", &kIrsDesk, "2", "01", "0203",
     [](char side, int n) {
         return "02" + std::string(1, side) + "03" + qty(n) + "001.8500N00001000";
     },
     3, 4, "0200"},
    {"FOR", &kForDesk, "3", "", "A14010101",
     [](char side, int n) {
         return "A14010101" + std::string(1, side) + qty(n) + "001.8500N000000";
     },
     0.5, 1, "A14010120260415"},
    {"OPT", &kOptDesk, "4", "", "A14010104001.60P",
     [](char side, int n) {
         return "A14010104001.60P" + std::string(1, side) + qty(n) + "001.8500N000000";
     },
     1, 2, "A14010120260415001.60VP"},
};

const char *const kTerminals[][4] = {{"T1", "alice", "pw1", "0001"},
                                     {"T2", "bob", "pw2", "0002"},
                                     {"T3", "carol", "pw3", "0003"},
                                     {"T4", "dave", "pw4", "0001"},
                                     {"T5", "fay", "pw5", "0003"}};

// Each trader's quotas, every one of them so many of the desk's units:
// alice 5, carol 1, the others 100. Firm 0002 grants firm 0003 2 units, the
// firms grant each other 100 otherwise.
GatewayData market(const Desk &d)
{
    GatewayData data;
    for (const char *f : {"0001", "0002", "0003"})
        data.addFirm(f);
    for (const auto &t : kTerminals) {
        const int units = t[1] == std::string("alice") ? 5 : t[1] == std::string("carol") ? 1 : 100;
        GatewayUser u{t[1], t[2], t[3], false, 'N', "15"};
        u.userNumber = "1000" + std::string(1, t[0][1]);
        u.quotas.assign(9, std::to_string(std::llround(units * d.unitYi * 10000)));
        data.addUser(u);
        data.addTerminal({t[0], std::string(t[0]) + "F"});
    }
    korztest::addSampleMarkets(data);
    return data;
}

std::string dealerQuotas(const Desk &d)
{
    std::string file = "firm,dealer,fra,bf,bo,irs1y,irs2y,irs3y,irs4y,irs5y,irs5yup\n";
    for (const char *firm : {"0001", "0002", "0003"})
        for (const char *dealer : {"0001", "0002", "0003"}) {
            if (firm == std::string(dealer))
                continue;
            const int units =
                firm == std::string("0002") && dealer == std::string("0003") ? 2 : 100;
            file += std::string(firm) + "," + dealer;
            for (int i = 0; i < 9; ++i)
                file += "," + std::to_string(std::llround(units * d.unitYi * 10000));
            file += "\n";
        }
    return file;
}

// Function code and error code of the desk's own records (its digit first:
// the trade's answers, not the deal lines and broadcasts that follow a deal).
std::vector<std::string> codes(const std::vector<std::string> &recs, const char *digit)
{
    std::vector<std::string> r;
    for (const std::string &s : recs)
        if (s[0] == digit[0])
            r.push_back(s.substr(0, 4) + "/" + s.substr(18, 4));
    return r;
}

class QuotaLimitsTest : public ::testing::TestWithParam<Desk>
{
  protected:
    void SetUp() override
    {
        store = korztest::tempDir();
        std::ofstream(store + "/dealerquotas.csv") << dealerQuotas(desk());
        data = market(desk());
        start();
    }
    void TearDown() override
    {
        exchange.reset();
        EXPECT_EQ(std::system(("rm -rf '" + store + "'").c_str()), 0);
    }
    // korzgw on the store, every trader logged in, on 31 March 2026.
    void start()
    {
        exchange.reset();
        ExchangeOptions options = korztest::exchangeOptions(
            [] {
                LocalTime t;
                t.year = 2026;
                t.month = 3;
                t.day = 31;
                t.hour = 9;
                t.minute = 30;
                t.second = 5;
                return t;
            },
            &data);
        options.storeDir = store;
        exchange.reset(new korztest::Exchange(options));
        for (const auto &t : kTerminals)
            logic().receive(t[0], "0201VQR     0929590000" + pad(t[1], 8) + pad(t[2], 8) + t[3] +
                                      "02100");
    }
    const Desk &desk() const { return GetParam(); }
    ExchangeLogic &logic() { return exchange->logic(); }
    QuoteMarket &books() { return exchange->market(*desk().quotes); }
    std::string code(const char *rest) const { return desk().digit + std::string(rest); }

    // The trader of the terminal sells so many units at 1.85; the book ticket.
    std::string sell(const char *terminal, const std::string &number, int units)
    {
        logic().receive(terminal, code("001") + "00000001" + kTime + "0000N0" + number.substr(1) +
                                      number + desk().quoteBody('S', units));
        for (const BookQuote &q : books().side(desk().index, desk().instrument, 'S'))
            if (q.ticket == number && q.user == kTerminals[terminal[1] - '1'][1])
                return q.bookTicket;
        ADD_FAILURE() << number << " of " << terminal << " is not in the book";
        return "-----";
    }
    // A trade window's trade of so many units (under the trade ticket given,
    // else one of the message's number); the codes of what the taker and the
    // quote's owner get.
    std::vector<std::string> take(const char *terminal, const std::string &book, int units,
                                  const char *owner, std::vector<std::string> *ownerGot = nullptr,
                                  std::string ticket = std::string())
    {
        const std::string seq = zeroPadded(++seq_, 5);
        if (ticket.empty())
            ticket = "T" + seq.substr(1);
        const auto out =
            logic().receive(terminal, code("201") + "00000007" + kTime + "0000N" + seq + ticket +
                                          book + "001.8500" + qty(units));
        if (ownerGot)
            *ownerGot = codes(to(out, owner), desk().digit);
        return codes(to(out, terminal), desk().digit);
    }
    int left(const std::string &book)
    {
        for (const BookQuote &q : books().side(desk().index, desk().instrument, 'S'))
            if (q.bookTicket == book)
                return q.quantity;
        return 0;
    }
    // The trader's line of the quota file "022" his firm's users get: what is
    // left of the desk's quota, in units of the desk.
    double leftOf(const std::string &user)
    {
        std::string file;
        exchange->catalog().download("022", user, file);
        const size_t line = file.find(pad(user, 8));
        if (line == std::string::npos || file.size() < line - 9 + 246)
            return -1;
        return std::atoll(file.substr(line - 9 + 39 + 24 * desk().quota, 12).c_str()) / 10000.0 /
               desk().unitYi;
    }

    // An inquiry of the trader to the firm of so many units, answered with a
    // sell quote by the firm's trader; the trade's codes for inquirer and
    // quoter. The trade goes under the trade ticket given, else one of the
    // inquiry's number.
    std::vector<std::string> inquiryDeal(const char *inquirer, const char *quoter, int units,
                                         std::vector<std::string> &quoterGot,
                                         std::string trade = std::string())
    {
        const auto &by = kTerminals[quoter[1] - '1'];
        char amount[16];
        std::snprintf(amount, sizeof amount, "%04.1f", units * desk().unitYi);
        const std::string no = "I" + zeroPadded(++inquiries_, 4);
        const auto sent = logic().receive(
            inquirer, code("101") + "00000103" + kTime + "0000N" + zeroPadded(++seq_, 5) + no +
                          desk().inquiry + amount + desk().index + "001" + by[3]);
        if (to(sent, quoter).size() != 1) {
            ADD_FAILURE() << "the inquiry did not reach " << quoter;
            return {};
        }
        const std::string serial = to(sent, quoter)[0].substr(22, 5);
        DeskInquiries &inquiries = exchange->inquiries(*desk().quotes);
        std::vector<Envelope> out;
        std::string ticket = "Q0001", error;
        EXPECT_TRUE(inquiries.quote({by[1], by[3], by[1], "00000104"}, serial, ticket, 'S', 18500,
                                    amount, out, error))
            << error;
        if (trade.empty())
            trade = "T" + no.substr(1);
        const auto traded = logic().receive(inquirer, code("116") + "00000103" + kTime + "0000N" +
                                                          zeroPadded(++seq_, 5) + trade + serial +
                                                          ticket + "001.8500");
        quoterGot = codes(to(traded, quoter), desk().digit);
        return codes(to(traded, inquirer), desk().digit);
    }
    // A control command's answer; what it sends goes to sent.
    std::string command(const std::string &line, std::vector<Envelope> *sent = nullptr)
    {
        ControlCommands commands(logic(), [sent](const std::vector<Envelope> &out) {
            if (sent)
                sent->insert(sent->end(), out.begin(), out.end());
            return true;
        });
        for (ControlVerbs *v : exchange->verbs())
            commands.addVerbs(*v);
        return commands.execute(line);
    }
    // The lines of the trader's deal query of the desk (his own deals).
    std::vector<std::string> dealsOf(const std::string &user)
    {
        const auto &t = *std::find_if(std::begin(kTerminals), std::end(kTerminals),
                                      [&user](const auto &row) { return user == row[1]; });
        std::string code;
        const std::string file = exchange->deals().query(
            desk().quotes->deals, user, t[3] + std::string("1000") + t[0][1], code);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(file.substr(at, end - at));
        return lines;
    }

    std::string store;
    GatewayData data;
    std::unique_ptr<korztest::Exchange> exchange;
    int seq_ = 0, inquiries_ = 0;
};

std::string desksName(const ::testing::TestParamInfo<Desk> &info)
{
    return info.param.name;
}

TEST_P(QuotaLimitsTest, ATradeBeyondAQuotaIsRefusedOneWithinDeals)
{
    const std::string reply = code("202"), notice = code("220");
    const std::vector<std::string> refused10 = {reply + "/0000", notice + "/0010"},
                                   refused45 = {reply + "/0000", notice + "/0045"},
                                   dealt = {reply + "/0000", notice + "/0000"};
    const std::string bobs = sell("T2", "Q0001", 20);
    std::vector<std::string> bobGot;

    // Alice has 5 units: 6 are refused, the owner is told nothing, and the
    // deletion her window then offers takes nothing off.
    EXPECT_EQ(take("T1", bobs, 6, "T2", &bobGot), refused10);
    EXPECT_TRUE(bobGot.empty());
    EXPECT_TRUE(
        logic().receive("T1", code("221") + "00000007" + kTime + "0000" + bobs + bobs).empty());
    EXPECT_EQ(left(bobs), 20);
    // 5 deal; then nothing is left of her quota, and the file says so.
    EXPECT_EQ(take("T1", bobs, 5, "T2", &bobGot), dealt);
    ASSERT_GE(bobGot.size(), 1u);
    EXPECT_EQ(bobGot.front(), notice + "/0000");
    EXPECT_EQ(take("T1", bobs, 1, "T2"), refused10);
    EXPECT_EQ(left(bobs), 15);
    EXPECT_EQ(leftOf("alice"), 0);
    EXPECT_EQ(leftOf("bob"), 95);
    EXPECT_EQ(command(std::string(desk().quotes->verbPrefix) + "trade " + bobs + " 1 alice")
                  .substr(0, 32),
              "ERR the trade is refused (0010):");

    // Dave has plenty, but carol, who sells, has 1 unit.
    const std::string carols = sell("T3", "Q0001", 5);
    EXPECT_EQ(take("T4", carols, 2, "T3"), refused45);
    EXPECT_EQ(take("T4", carols, 1, "T3"), dealt);
    // Fay and bob have plenty, but firm 0002 grants firm 0003 2 units:
    // whichever of them buys.
    const std::string fays = sell("T5", "Q0001", 5);
    EXPECT_EQ(take("T2", fays, 3, "T5"), refused45);
    EXPECT_EQ(left(fays), 5);
    EXPECT_EQ(take("T5", bobs, 3, "T2"), refused45);
    EXPECT_EQ(take("T5", bobs, 2, "T2"), dealt);
    EXPECT_EQ(take("T5", bobs, 1, "T2"), refused45);
    EXPECT_EQ(left(bobs), 13);

    // The same on an inquiry's quote, the quoter told nothing of a refusal.
    const std::string ack = code("117");
    std::vector<std::string> quoterGot;
    EXPECT_EQ(inquiryDeal("T1", "T2", 1, quoterGot),
              (std::vector<std::string>{ack + "/0000", notice + "/0010"}));
    EXPECT_TRUE(quoterGot.empty());
    EXPECT_EQ(inquiryDeal("T4", "T3", 1, quoterGot),
              (std::vector<std::string>{ack + "/0000", notice + "/0045"}));
    EXPECT_EQ(inquiryDeal("T4", "T2", 3, quoterGot),
              (std::vector<std::string>{ack + "/0000", notice + "/0000"}));
    ASSERT_GE(quoterGot.size(), 1u);
    EXPECT_EQ(quoterGot.front(), notice + "/0000");
    EXPECT_EQ(leftOf("dave"), 96);

    // A restart counts the day's deals again (bob's quotes left with his
    // session: he quotes anew).
    ASSERT_TRUE(logic().dayStore().flush());
    start();
    const std::string again = sell("T2", "Q0002", 5);
    EXPECT_EQ(take("T1", again, 1, "T2"), refused10);
    EXPECT_EQ(take("T5", again, 1, "T2"), refused45);
    EXPECT_EQ(leftOf("alice"), 0);
    EXPECT_EQ(leftOf("bob"), 90);
}

// A deal the control makes for a firm is its trader's: the firm's first
// user who trades the desk, whose quota it uses and whose deal query lists
// it. He asked for nothing, so no deal notice comes to his window. The same
// for a trade on the books without a taker (the first firm that may take
// the quote), with a firm as the taker, and korzgw's own inquiry's trade.
TEST_P(QuotaLimitsTest, AControlDealIsItsTradersDeal)
{
    const std::string p = desk().quotes->verbPrefix;
    const std::string bobs = sell("T2", "Q0001", 20);
    std::vector<Envelope> sent;
    ASSERT_EQ(command(p + "trade " + bobs + " 1", &sent).substr(0, 4), "OK K");
    EXPECT_EQ(leftOf("alice"), 4);
    EXPECT_EQ(dealsOf("alice").size(), 1u);
    EXPECT_TRUE(codes(to(sent, "T1"), desk().digit).empty());
    // Carol is firm 0003's trader: 2 are beyond her quota.
    EXPECT_EQ(command(p + "trade " + bobs + " 2 0003").substr(0, 32),
              "ERR the trade is refused (0010):");
    ASSERT_EQ(command(p + "trade " + bobs + " 1 0003").substr(0, 4), "OK K");
    EXPECT_EQ(leftOf("carol"), 0);
    EXPECT_EQ(dealsOf("carol").size(), 1u);
    EXPECT_EQ(left(bobs), 18);

    // Firm 0001 asks bob's firm, who sells 5 units: alice has 4 left.
    DeskInquiries &inquiries = exchange->inquiries(*desk().quotes);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%04.1f", 5 * desk().unitYi);
    std::vector<Envelope> out;
    std::string serial, ticket = "Q0002", error;
    ASSERT_TRUE(inquiries.houseInquiry("0001", "0002", desk().index, desk().inquiry, amount, serial,
                                       out, error))
        << error;
    ASSERT_TRUE(inquiries.quote({"bob", "0002", "bob", "00000104"}, serial, ticket, 'S', 18500,
                                amount, out, error))
        << error;
    EXPECT_EQ(command(p + "take " + serial + " " + ticket).substr(0, 32),
              "ERR the trade is refused (0010):");
    std::snprintf(amount, sizeof amount, "%04.1f", 4 * desk().unitYi);
    ASSERT_TRUE(inquiries.houseInquiry("0001", "0002", desk().index, desk().inquiry, amount, serial,
                                       out, error))
        << error;
    ticket = "Q0003";
    ASSERT_TRUE(inquiries.quote({"bob", "0002", "bob", "00000104"}, serial, ticket, 'S', 18500,
                                amount, out, error))
        << error;
    sent.clear();
    ASSERT_EQ(command(p + "take " + serial + " " + ticket, &sent).substr(0, 4), "OK K");
    EXPECT_EQ(leftOf("alice"), 0);
    EXPECT_EQ(dealsOf("alice").size(), 2u);
    EXPECT_TRUE(codes(to(sent, "T1"), desk().digit).empty());
}

// A firm's trader is its first user who trades the desk, not its first user:
// carol, listed first of firm 0003, loses the desk's right (she keeps the
// other desks'), and the control's deal for her firm is fay's.
TEST_P(QuotaLimitsTest, AFirmDealsAsItsFirstUserWithTheDesksRight)
{
    for (GatewayUser &u : logic().mutableData().mutableUsers())
        if (u.id == "carol")
            u.userType = std::to_string(15 & ~desk().quotes->userRight);
    const std::string p = desk().quotes->verbPrefix;
    const std::string bobs = sell("T2", "Q0001", 20);
    const std::string traded = command(p + "trade " + bobs + " 2 0003");
    ASSERT_EQ(traded.substr(0, 4), "OK K") << traded;
    EXPECT_EQ(dealsOf("fay").size(), 1u);
    EXPECT_EQ(leftOf("fay"), 98);
    EXPECT_TRUE(dealsOf("carol").empty());
    EXPECT_EQ(leftOf("carol"), 1);
}

// A control deal's ticket is none that its trader's own windows give: the
// control trades for firm 0002, whose trader bob then trades himself from
// his trade and his inquiry window under the tickets his client draws (after
// the number his login was told). His deal query lists each of his own
// tickets once, also after a restart, and the control's tickets go on after
// the last one.
TEST_P(QuotaLimitsTest, AControlDealsTicketIsNoneOfItsTradersOwn)
{
    const std::string p = desk().quotes->verbPrefix;
    const auto clientTicket = [this] {
        return "T" + zeroPadded(logic().dayNumber("bob", desk().quotes->tradeNumber) + 1, 4);
    };
    const auto ownTickets = [this] {
        std::vector<std::string> own;
        for (const std::string &l : dealsOf("bob"))
            own.push_back(l.substr(4, 5));
        std::sort(own.begin(), own.end());
        return own;
    };
    const std::string daves = sell("T4", "Q0001", 20);
    EXPECT_EQ(command(p + "trade " + daves + " 1 0002").substr(0, 8), "OK K0001");
    DeskInquiries &inquiries = exchange->inquiries(*desk().quotes);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%04.1f", desk().unitYi);
    std::vector<Envelope> out;
    std::string serial, ticket = "Q0002", error;
    ASSERT_TRUE(inquiries.houseInquiry("0002", "0001", desk().index, desk().inquiry, amount, serial,
                                       out, error))
        << error;
    ASSERT_TRUE(inquiries.quote({"dave", "0001", "dave", "00000104"}, serial, ticket, 'S', 18500,
                                amount, out, error))
        << error;
    EXPECT_EQ(command(p + "take " + serial + " " + ticket), "OK K0002");

    const std::vector<std::string> dealt = {code("202") + "/0000", code("220") + "/0000"};
    EXPECT_EQ(take("T2", daves, 1, "T4", nullptr, clientTicket()), dealt);
    std::vector<std::string> quoterGot;
    EXPECT_EQ(inquiryDeal("T2", "T4", 1, quoterGot, clientTicket()),
              (std::vector<std::string>{code("117") + "/0000", code("220") + "/0000"}));
    EXPECT_EQ(ownTickets(), (std::vector<std::string>{"K0001", "K0002", "T0001", "T0002"}));

    ASSERT_TRUE(logic().dayStore().flush());
    start();
    EXPECT_EQ(ownTickets(), (std::vector<std::string>{"K0001", "K0002", "T0001", "T0002"}));
    const std::string again = sell("T4", "Q0003", 5);
    EXPECT_EQ(command(p + "trade " + again + " 1 0002").substr(0, 8), "OK K0003");
    EXPECT_EQ(take("T2", again, 1, "T4", nullptr, clientTicket()), dealt);
    EXPECT_EQ(ownTickets(),
              (std::vector<std::string>{"K0001", "K0002", "K0003", "T0001", "T0002", "T0003"}));
}

INSTANTIATE_TEST_SUITE_P(Desks, QuotaLimitsTest, ::testing::ValuesIn(kDesks), desksName);

// The dealer reads the quotas' refusals in their own words on every desk's
// deal notice: no text of the books stands for "0010" or "0045" there.
TEST(QuotaTextsTest, TheRefusalsSayTheQuotas)
{
    std::string errmsg, error;
    ASSERT_TRUE(readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg", errmsg, error));
    EXPECT_NE(errmsg.find("\n0010=超過交易額度\n"), std::string::npos);
    EXPECT_NE(errmsg.find("\n0045=交易對手額度不足\n"), std::string::npos);
    for (const Desk &d : kDesks)
        for (const char *c : {"0010", "0045"})
            EXPECT_EQ(errmsg.find("\n" + std::string(d.quotes->dealNotice) + c + "="),
                      std::string::npos)
                << d.name << " " << c;
}

} // namespace quotalimitstest
