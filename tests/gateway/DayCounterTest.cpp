// korzgw's running numbers stop at the width of their field: the request
// that would need one more is refused with its own code and nothing changes,
// so that no number is given twice in a day.
#include "exchange/DayCounter.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/DayCounters.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DayStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace
{

// The four-character error code these tests expect at offset 18 of an answer record when the
// request would need a number beyond a counter's width.
const std::string kUsedUp = "0081";

TEST(DayCounterTest, CountsUpToItsWidthAndNeverBack)
{
    // A bound of 999 gives three-digit, zero-padded numbers. The first number of a day is "001".
    DayCounter c("Test", 999);
    std::string digits;
    ASSERT_TRUE(c.next(digits));
    EXPECT_EQ(digits, "001");
    // Kept and restored: it goes on after the last number given.
    DayCounter again("Test", 999);
    // A fresh counter takes the number kept by another, so its next number follows on from that
    // number. Here c.last() is 1.
    again.continueAfter(c.last());
    // A lower number does not move the counter back. After this call the next number is still 2,
    // not 1.
    again.continueAfter(0);
    ASSERT_TRUE(again.next(digits));
    EXPECT_EQ(digits, "002");
    // After 997, two numbers are left (998 and 999). So hasLeft(2) holds and hasLeft(3) does not.
    again.continueAfter(997);
    EXPECT_TRUE(again.hasLeft(2));
    EXPECT_FALSE(again.hasLeft(3));
    ASSERT_TRUE(again.next(digits));
    ASSERT_TRUE(again.next(digits));
    EXPECT_EQ(digits, "999");
    // A refused next() leaves the out-parameter as it was ("999") and leaves last() at 999. The
    // counter does not wrap around.
    EXPECT_FALSE(again.next(digits));
    EXPECT_EQ(digits, "999");
    EXPECT_EQ(again.last(), 999);
    // newDay() is the only call in these tests that starts the count again from "001".
    again.newDay();
    ASSERT_TRUE(again.next(digits));
    EXPECT_EQ(digits, "001");
}

// Loads the sample gateway data each exchange in these tests runs on. The load uses EXPECT rather
// than ASSERT, so a failed load is reported but the partly filled data is still returned.
GatewayData numberMarket()
{
    GatewayData d;
    std::string error;
    // The load reports its reason through error, which is streamed into the failure message.
    EXPECT_TRUE(d.load(korztest::kSampleDataDir + "/gateway", error)) << error;
    return d;
}

// A counter renamed goes on after the number the day kept under its former
// name, and is kept under its name from then on.
TEST(DayCountersTest, ARenamedCounterGoesOnAfterItsFormerName)
{
    const std::string folder = korztest::tempDir();
    const std::string file = folder + "/day.store";
    {
        DayStore store;
        DayCounters counters(store);
        // The counter is added to the store's counters before open(). Numbers set after open() are
        // the ones flush() writes.
        DayCounter former("FraDealNumber", 999999);
        counters.add(former);
        store.open(file, "20260305");
        former.continueAfter(20);
        ASSERT_TRUE(store.flush());
    }
    DayStore store;
    DayCounters counters(store);
    DayCounter renamed("DealNumber", 999999);
    // The second argument is the former name. The number kept under "FraDealNumber" seeds
    // "DealNumber", so 20 then gives 21.
    counters.add(renamed, "FraDealNumber");
    // Resumed shows that the store read back the day written above, under the same day string.
    ASSERT_EQ(store.open(file, "20260305"), DayStore::Start::Resumed);
    long long number = 0;
    ASSERT_TRUE(renamed.next(number));
    EXPECT_EQ(number, 21);
    // Only the new name is reported from then on. The former name does not appear beside it.
    EXPECT_EQ(counters.lastNumbers(), (std::map<std::string, long long>{{"DealNumber", 21}}));
    // Removes the temporary folder this test made.
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Starts the FRA desk with book tickets used up to 99998 and logs in two dealers. Only one book
// ticket is left.
class FraNumbersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        // The day's book tickets have come up to 99998.
        ASSERT_TRUE(fra.loadQuotes("010306"
                                   "99998"
                                   "0002"
                                   "001.6000"
                                   "005" +
                                       std::string(20, ' ') + "\r\n",
                                   error))
            << error;
        // Logs dealer1 in on terminal KORZT011 and dealer2 on KORZT021. The assertion below
        // confirms dealer1's session.
        logic.receive("KORZT011", "0201VQR     0929590000" + pad("dealer1", 8) +
                                      pad("pass1111", 8) + "000102100");
        logic.receive("KORZT021", "0201VQR     0929590000" + pad("dealer2", 8) +
                                      pad("pass2222", 8) + "000202100");
        ASSERT_EQ(logic.userOn("KORZT011"), "dealer1");
    }
    // Builds a new-quote request from dealer1. Only the sequence number and the dealer's own
    // ticket change between calls.
    static std::string newQuote(const std::string &seq, const std::string &ticket)
    {
        return "100100000001" + kTime + "0000N" + seq + ticket + "0306S005001.7000Y00001000";
    }

    // The exchange runs with its clock fixed at nine thirty.
    korztest::Exchange exchange{numberMarket(), &korztest::nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
};

TEST_F(FraNumbersTest, BookTicketsStopAt99999)
{
    auto out = logic.receive("KORZT011", newQuote("00001", "Q0001"));
    ASSERT_FALSE(to(out, "KORZT011").empty());
    // Offset 18 holds the answer code. "0000" means the quote was accepted.
    ASSERT_EQ(to(out, "KORZT011")[0].substr(18, 4), "0000");
    ASSERT_FALSE(fra.side("01", "0306", 'S').empty());
    EXPECT_EQ(fra.side("01", "0306", 'S').front().bookTicket, "99999");

    // The next would need 100000: refused, nothing in the book, nothing sent.
    out = logic.receive("KORZT011", newQuote("00002", "Q0002"));
    // A refusal yields exactly one envelope: the error answer to the sender, with nothing
    // broadcast.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "102000000001" + kTime + kUsedUp + "00002000");
    EXPECT_EQ(fra.side("01", "0306", 'S').size(), 1u);

    // The other dealers korzgw plays get none either.
    std::string ticket, error;
    out.clear();
    // Quotes from dealer "0003", which the gateway plays itself, draw on the same book-ticket
    // counter. With that counter full, both calls fail and add no envelopes.
    EXPECT_FALSE(fra.postQuote("0003", "01", "0306", 'B', 5, "001.6000", true, out, ticket, error));
    EXPECT_FALSE(fra.flood("0003", "01", 1, out, error));
    EXPECT_TRUE(out.empty());
    // The buy side keeps only the one quote it was loaded with.
    EXPECT_EQ(fra.side("01", "0306", 'B').size(), 1u);

    // Changes of a quote need no new ticket.
    out = logic.receive("KORZT011", "100200000001" + kTime + "0000N00003Q0001-01001.7000Y000");
    ASSERT_FALSE(to(out, "KORZT011").empty());
    EXPECT_EQ(to(out, "KORZT011")[0].substr(18, 4), "0000");
}

// Sells 1 from quotes of 999 until a trade is refused. That takes about eleven quotes to reach
// 9999 trades. The limit of 10000 ends the loop if no refusal ever comes.
TEST(FraTradeTicketsTest, TradeTicketsStopAt9999)
{
    korztest::Exchange exchange{numberMarket(), &korztest::nineThirty};
    QuoteMarket &fra = exchange.market(kFraDesk);
    std::string error, ticket, trade, last;
    ASSERT_TRUE(fra.loadQuotes("", error)) << error;
    std::vector<Envelope> out;
    int made = 0;
    bool refused = false;
    while (!refused && made < 10000) {
        ASSERT_TRUE(
            fra.postQuote("0002", "03", "0306", 'S', 999, "001.7000", true, out, ticket, error))
            << error;
        for (int i = 0; i < 999 && !refused && made < 10000; ++i) {
            // The envelopes are cleared before each trade, so after the loop out holds only what
            // the refused trade produced.
            out.clear();
            refused = !fra.trade(ticket, 1, "0003", out, trade, error);
            if (!refused) {
                ++made;
                last = trade;
            }
        }
    }
    // Trade tickets are "K" and four digits, so 9999 trades succeed and the 10000th is refused.
    EXPECT_EQ(made, 9999);
    EXPECT_EQ(last, "K9999");
    EXPECT_NE(error.find("used up"), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
}

// korzgw's other running numbers: each stops at its width, and the request
// that needs one more is refused without a change.
class FraRunningNumbersTest : public ::testing::Test
{
  protected:
    // Starts the FRA desk with no loaded quotes, so every counter begins at the start of its day.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(fra.loadQuotes("", error)) << error;
        logic.receive("KORZT011", "0201VQR     0929590000" + pad("dealer1", 8) +
                                      pad("pass1111", 8) + "000102100");
        logic.receive("KORZT021", "0201VQR     0929590000" + pad("dealer2", 8) +
                                      pad("pass2222", 8) + "000202100");
        ASSERT_EQ(logic.userOn("KORZT021"), "dealer2");
    }
    // Searches the counters of the book, the inquiries and the deals by name. If the name is
    // missing, it records a failure and returns the first counter so the test can go on.
    DayCounter &counter(const std::string &name)
    {
        std::vector<DayCounter *> all = fra.counters();
        for (DayCounter *c : inquiries.counters())
            all.push_back(c);
        for (DayCounter *c : fra.deals().counters())
            all.push_back(c);
        for (DayCounter *c : all)
            if (c->name() == name)
                return *c;
        ADD_FAILURE() << "no counter " << name;
        return *all.front();
    }
    // Dealer1 asks the firms for 3x6 Taibor; the answer's error code.
    std::string ask(const std::string &firms, const std::string &no)
    {
        char count[24];
        // The firm codes are four characters each, so "00020003" gives a count of "002".
        std::snprintf(count, sizeof count, "%03zu", firms.size() / 4);
        const auto out = logic.receive("KORZT011", "110100000103" + kTime + "0000N00011" + no +
                                                       "030605.001" + count + firms);
        // Returns "none" when no answer came back, otherwise the answer code at offset 18.
        return out.empty() ? "none" : out[0].record.substr(18, 4);
    }

    korztest::Exchange exchange{numberMarket(), &korztest::nineThirty};
    ExchangeLogic &logic = exchange.logic();
    QuoteMarket &fra = exchange.market(kFraDesk);
    DeskInquiries &inquiries = exchange.inquiries(kFraDesk);
};

TEST_F(FraRunningNumbersTest, InquirySerialsStopAt99999)
{
    // Leaves one serial, 99999.
    counter("FraInquirySerial").continueAfter(99998);
    // Two counterparties need two serials: all of them or none.
    EXPECT_EQ(ask("00020003", "I0001"), kUsedUp);
    EXPECT_TRUE(inquiries.inquiries().empty());
    EXPECT_EQ(ask("0002", "I0002"), "0000");
    ASSERT_FALSE(inquiries.inquiries().empty());
    EXPECT_EQ(inquiries.inquiries().back().counterparties[0].serial, "99999");
    // The single serial has now been used, so a one-firm inquiry is refused too.
    EXPECT_EQ(ask("0003", "I0003"), kUsedUp);
    std::vector<Envelope> out;
    std::string serial, error;
    // The desk's own inquiry draws on the same serials and is refused without output.
    EXPECT_FALSE(inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error));
    EXPECT_EQ(inquiries.inquiries().size(), 1u);
    EXPECT_TRUE(out.empty());
}

TEST_F(FraRunningNumbersTest, KorzgwsOwnNumbersStopAtTheirWidths)
{
    std::vector<Envelope> out;
    std::string serial, ticket, trade, error;
    // 9999 is already the last number of this four-digit counter, so nothing is left.
    counter("FraHouseInquiry").continueAfter(9999);
    EXPECT_FALSE(inquiries.houseInquiry("0003", "0002", "01", "0306", "05.0", serial, out, error));
    EXPECT_NE(error.find("used up"), std::string::npos) << error;

    // Its quote tickets on an inquiry, Q9001 to Q9999.
    ASSERT_EQ(ask("0002", "I0001"), "0000");
    ASSERT_FALSE(inquiries.inquiries().empty());
    serial = inquiries.inquiries().back().counterparties[0].serial;
    const InquiryAnswerer house = inquiries.houseAnswerer("0002");
    // After 998 the next number is 999, which appears as ticket Q9999. The quote after it is
    // refused.
    counter("FraHouseQuoteTicket").continueAfter(998);
    ASSERT_TRUE(inquiries.quote(house, serial, ticket, 'B', 16500, "05.0", out, error)) << error;
    EXPECT_EQ(ticket, "Q9999");
    std::string another;
    EXPECT_FALSE(inquiries.quote(house, serial, another, 'S', 17000, "05.0", out, error));
    EXPECT_NE(error.find("used up"), std::string::npos) << error;

    // Its trade tickets, one count for every way korzgw trades.
    ASSERT_TRUE(fra.postQuote("0003", "01", "0306", 'S', 5, "001.7000", true, out, ticket, error));
    // One trade ticket is left. The second trade is refused, so the quote of 5 keeps 4.
    counter("FraTradeTicket").continueAfter(9998);
    ASSERT_TRUE(fra.trade(ticket, 1, "0002", out, trade, error)) << error;
    EXPECT_EQ(trade, "K9999");
    EXPECT_FALSE(fra.trade(ticket, 1, "0002", out, trade, error));
    ASSERT_FALSE(fra.side("01", "0306", 'S').empty());
    EXPECT_EQ(fra.side("01", "0306", 'S').front().quantity, 4);
}

TEST_F(FraRunningNumbersTest, NoDealWithoutADealNumber)
{
    std::vector<Envelope> out;
    std::string book, error, trade;
    ASSERT_TRUE(fra.postQuote("0003", "01", "0306", 'S', 5, "001.7000", true, out, book, error));
    ASSERT_EQ(ask("0002", "I0001"), "0000");
    ASSERT_FALSE(inquiries.inquiries().empty());
    const std::string serial = inquiries.inquiries().back().counterparties[0].serial;
    std::string quote;
    ASSERT_TRUE(inquiries.quote(inquiries.houseAnswerer("0002"), serial, quote, 'S', 17000, "05.0",
                                out, error))
        << error;
    // The deal-number counter is set to its last six-digit value, so any deal needs a number it
    // cannot give.
    counter("DealNumber").continueAfter(999999);

    // Lists each answer's record type (its first four characters) and its code at offset 18, so a
    // test can check that no other envelope was sent.
    auto codes = [](const std::vector<Envelope> &got) {
        std::string s;
        for (const Envelope &e : got)
            s += e.record.substr(0, 4) + "/" + e.record.substr(18, 4) + " ";
        return s;
    };
    // On the book, on an inquiry's quote, and as another dealer.
    EXPECT_EQ(codes(logic.receive("KORZT021", "120100000007" + kTime + "0000N00042T0007" + book +
                                                  "001.7000001")),
              "1202/" + kUsedUp + " ");
    EXPECT_EQ(codes(logic.receive("KORZT011", "111600000103" + kTime + "0000N00012T0002" + serial +
                                                  quote + "001.7000")),
              "1117/" + kUsedUp + " ");
    // A direct trade as another dealer is refused as well.
    EXPECT_FALSE(fra.trade(book, 1, "0002", out, trade, error));
    ASSERT_FALSE(fra.side("01", "0306", 'S').empty());
    // The book quote keeps its full 5 and the inquiry's quote stays live, so no part of a deal was
    // made.
    EXPECT_EQ(fra.side("01", "0306", 'S').front().quantity, 5);
    EXPECT_EQ(inquiries.findQuote(serial, quote)->state, InquiryQuote::State::Live);
}

} // namespace
