// Requests that name what the day's FRA market does not have: contracts and
// rate indexes outside the base data korzgw hands out, rates outside the
// product's range, firms that do not exist. Each gets its reply record with
// a refusal code of the error-message table, and nothing changes or goes to
// anyone else. The sample market of data/gateway is the market.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "TestFiles.h"
#include "exchange/DayCounter.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/ResendMemory.h"
#include "exchange/markets/DeskInquiries.h"
#include "exchange/markets/DeskInquiryAnswers.h"
#include "exchange/markets/FraDesk.h"
#include "exchange/markets/IrsDesk.h"
#include "exchange/markets/QuoteMarket.h"
#include "stores/DeskMarket.h"
#include "stores/MarketBook.h"

#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::pad;
using korztest::to;

namespace
{

// Refusal codes of the error-message table.
const std::string kBadFormat = "0002";
// A contract or rate index the day's market lacks; for a quote, contracts 0000, 9999 and 0603 all
// get this code, while an inquiry on 0603 or 0000 gets kBadFormat and only 0199 gets this one.
const std::string kNotInTheMarket = "0082";
// The tests treat 000.0000 and 999.9999 as outside the product's range and accept 999.9990, so the
// upper bound lies between those last two.
const std::string kOutOfRange = "0083";
// Quotes only; an inquiry naming the same unknown counterparty is refused with "0014" instead.
const std::string kNoFirm = "0084";

// Every test shares one built sample exchange, the FRA desk's quote market, inquiries and answers,
// and two logged-in dealers on firms 0001 and 0002.
class FraHostileRequestsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here stops SetUp, and gtest then skips the test body, so the null
        // pointers below are never dereferenced.
        ASSERT_TRUE(exchange.build(error)) << error;
        logic = &exchange.logic();
        fra = &exchange.market(kFraDesk);
        inquiries = &exchange.inquiries(kFraDesk);
        answers = &exchange.answers(kFraDesk);
        login("KORZT011", "dealer1", "pass1111", "0001");
        login("KORZT021", "dealer2", "pass2222", "0002");
    }
    // Checks the terminal is free before and holds the user after, so no later refusal can come
    // from a terminal that failed to log in.
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        ASSERT_EQ(logic->userOn(terminal), "");
        logic->receive(terminal,
                       "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) + firm + "02100");
        ASSERT_EQ(logic->userOn(terminal), user);
    }
    // Dealer1's quote window (key 00000001).
    static std::string newQuote(const std::string &ticket, const std::string &contract,
                                const std::string &rate, const std::string &index,
                                const std::string &parties = "")
    {
        char count[24];
        // The count is the number of 4-character firm codes in parties, as three digits:
        // "00029999" gives "002", an empty string "000".
        std::snprintf(count, sizeof count, "%03zu", parties.size() / 4);
        // Only ticket, contract, rate, index and parties vary, so each case differs from an
        // accepted quote in a single field.
        return "100100000001" + kTime + "0000N00001" + ticket + contract + "B005" + rate + "Y000" +
               index + count + parties;
    }
    // What a book holds, to see that a refusal changed nothing.
    std::string books() const
    {
        std::string all;
        for (const char *index : {"01", "02", "03", "99", "ZZ"})
            for (const char *contract : {"0000", "9999", "0603", "0306", "0609"})
                all += fra->describe(index, contract) + ";";
        return all;
    }

    // The sample market, as korzgw starts on it.
    ExchangeAssembly exchange{korztest::exchangeOptions(&korztest::nineThirty)};
    ExchangeLogic *logic = nullptr;
    QuoteMarket *fra = nullptr;
    DeskInquiries *inquiries = nullptr;
    DeskInquiryAnswers *answers = nullptr;
};

TEST_F(FraHostileRequestsTest, AQuoteOnWhatTheMarketDoesNotHaveIsRefusedAndNotBroadcast)
{
    struct Case {
        const char *what;
        std::string record;
        std::string code;
    } cases[] = {
        {"contract 0000", newQuote("Q0001", "0000", "001.6500", "01"), kNotInTheMarket},
        {"contract 9999", newQuote("Q0001", "9999", "001.6500", "01"), kNotInTheMarket},
        {"contract 0603", newQuote("Q0001", "0603", "001.6500", "01"), kNotInTheMarket},
        {"rate index 99", newQuote("Q0001", "0306", "001.6500", "99"), kNotInTheMarket},
        {"rate index ZZ", newQuote("Q0001", "0306", "001.6500", "ZZ"), kNotInTheMarket},
        {"rate 000.0000", newQuote("Q0001", "0306", "000.0000", "01"), kOutOfRange},
        {"rate 999.9999", newQuote("Q0001", "0306", "999.9999", "01"), kOutOfRange},
        {"quote number Q0000", newQuote("Q0000", "0306", "001.6500", "01"), kBadFormat},
        {"a counterparty no firm has", newQuote("Q0001", "0306", "001.6500", "01", "00029999"),
         kNoFirm},
    };
    // Taken once: every case is refused, so the books must still equal it after each one.
    const std::string before = books();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic->receive("KORZT011", c.record);
        ASSERT_EQ(out.size(), 1u);
        // The quote reply carries the case's code at offset 18 and echoes the request's sequence
        // 00001.
        EXPECT_EQ(out[0].record, "102000000001" + kTime + c.code + "00001000");
        EXPECT_EQ(books(), before);
    }
    // What the market has is quoted, up to 999.999.
    const auto out = logic->receive("KORZT011", newQuote("Q0001", "0306", "999.9990", "01"));
    ASSERT_FALSE(to(out, "KORZT011").empty());
    EXPECT_EQ(to(out, "KORZT011")[0].substr(18, 4), "0000");
    // Dealer2 gets exactly one record for the accepted quote, the broadcast that no refused case
    // produced.
    EXPECT_EQ(to(out, "KORZT021").size(), 1u);
}

TEST_F(FraHostileRequestsTest, ChangesAndTradesOutsideTheRateRangeAreRefused)
{
    logic->receive("KORZT011", newQuote("Q0001", "0306", "001.9000", "01"));
    ASSERT_EQ(fra->side("01", "0306", 'B').front().ticket, "Q0001");
    // The book ticket, not the owner's Q0001, is what dealer2's trade names.
    const std::string book = fra->side("01", "0306", 'B').front().bookTicket;
    const std::string before = books();
    for (const std::string rate : {"000.0000", "999.9999"}) {
        SCOPED_TRACE(rate);
        // A separate sequence per rate lets each refusal be matched to its own request through the
        // echo.
        const std::string seq = rate == "000.0000" ? "00042" : "00043";
        // The owner's change.
        auto out = logic->receive("KORZT011", "100200000001" + kTime + "0000N" + seq + "Q0001000" +
                                                  rate + "Y000");
        ASSERT_EQ(out.size(), 1u);
        // The change's refusal echoes the sequence and "005" after the code.
        EXPECT_EQ(out[0].record, "102000000001" + kTime + kOutOfRange + seq + "005");
        // Dealer2's trade.
        out = logic->receive("KORZT021", "120100000007" + kTime + "0000N" + seq + "T0007" + book +
                                             rate + "001");
        ASSERT_EQ(out.size(), 1u);
        // Only the record code and the refusal field are compared, since the rest of the trade
        // reply is not fixed by this test.
        EXPECT_EQ(out[0].record.substr(0, 4) + out[0].record.substr(18, 4), "1202" + kOutOfRange);
        EXPECT_EQ(books(), before);
    }
}

TEST_F(FraHostileRequestsTest, InquiriesOnWhatTheMarketDoesNotHaveAreRefusedAndSentToNobody)
{
    auto inquiry = [](const std::string &contract, const std::string &index,
                      const std::string &codes, const std::string &no = "I0001") {
        // Counts four-character firm codes as newQuote does.
        char count[24];
        std::snprintf(count, sizeof count, "%03zu", codes.size() / 4);
        return "110100000103" + kTime + "0000N00011" + no + contract + "05.0" + index + count +
               codes;
    };
    struct Case {
        const char *what;
        std::string record;
        std::string code;
    } cases[] = {
        // No contract form at all.
        {"contract 0603", inquiry("0603", "01", "0002"), kBadFormat},
        {"contract 0000", inquiry("0000", "01", "0002"), kBadFormat},
        {"contract 0199", inquiry("0199", "01", "0002"), kNotInTheMarket},
        {"rate index 99", inquiry("0104", "99", "0002"), kNotInTheMarket},
        {"rate index ZZ", inquiry("0104", "ZZ", "0002"), kNotInTheMarket},
        {"inquiry number I0000", inquiry("0104", "01", "0002", "I0000"), kBadFormat},
        {"a counterparty no firm has", inquiry("0104", "01", "00029999"), "0014"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = logic->receive("KORZT011", c.record);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record,
                  "111000000103" + kTime + c.code + "00011" + c.record.substr(28, 5));
        // The inquiry list stays empty after every case, so nothing was recorded or forwarded to
        // firm 0002.
        EXPECT_TRUE(inquiries->inquiries().empty());
    }
}

TEST_F(FraHostileRequestsTest, InquiryQuotesAndTradesOutsideTheRateRangeAreRefused)
{
    auto out = logic->receive("KORZT011", "110100000103" + kTime + "0000N00011I00010104" + "05.0" +
                                              "01" + "0010002");
    ASSERT_EQ(to(out, "KORZT021").size(), 1u);
    // Answers and trades must name the inquiry by this serial, taken from dealer2's copy at offset
    // 22.
    const std::string serial = to(out, "KORZT021")[0].substr(22, 5);
    auto answer = [&](const std::string &ticket, const std::string &rate) {
        return "110500000104" + kTime + "0000N00001" + ticket + "I0001" + serial + "B" + rate +
               "05.0";
    };
    for (const char *rate : {"000.0000", "999.9999"}) {
        SCOPED_TRACE(rate);
        out = logic->receive("KORZT021", answer("Q0001", rate));
        ASSERT_EQ(out.size(), 1u);
        // Answers at either out-of-range rate are refused with reply code 1106 and sent to no one
        // else.
        EXPECT_EQ(out[0].record.substr(0, 4) + out[0].record.substr(18, 4), "1106" + kOutOfRange);
    }
    out = logic->receive("KORZT021", answer("Q0000", "001.6500"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 4), kBadFormat);
    // None of the refused answers left a quote Q0001 under the serial.
    EXPECT_EQ(inquiries->findQuote(serial, "Q0001"), nullptr);

    // A live quote, and a trade on it at a rate outside the range.
    out = logic->receive("KORZT021", answer("Q0001", "001.6500"));
    ASSERT_EQ(to(out, "KORZT011").size(), 1u);
    out = logic->receive("KORZT011", "111600000103" + kTime + "0000N00012T0002" + serial + "Q0001" +
                                         "000.0000");
    ASSERT_EQ(out.size(), 1u);
    // The trade at 000.0000 gets reply 1117 with the range code, and the quote it named stays
    // Live.
    EXPECT_EQ(out[0].record.substr(0, 4) + out[0].record.substr(18, 4), "1117" + kOutOfRange);
    EXPECT_EQ(inquiries->findQuote(serial, "Q0001")->state, InquiryQuote::State::Live);
}

TEST_F(FraHostileRequestsTest, TheControlCommandsKeepToTheMarketToo)
{
    // The control commands call the desks directly without a terminal; a refusal shows as false
    // with nothing added to out.
    std::vector<Envelope> out;
    std::string ticket, error;
    EXPECT_FALSE(
        fra->postQuote("0002", "01", "0000", 'S', 5, "001.7000", true, out, ticket, error));
    EXPECT_FALSE(
        fra->postQuote("0002", "99", "0306", 'S', 5, "001.7000", true, out, ticket, error));
    EXPECT_FALSE(
        fra->postQuote("0002", "01", "0306", 'S', 5, "000.0000", true, out, ticket, error));
    EXPECT_TRUE(out.empty());
    std::string serial;
    EXPECT_FALSE(inquiries->houseInquiry("0002", "0001", "99", "0306", "05.0", serial, out, error));
    EXPECT_FALSE(inquiries->houseInquiry("0002", "0001", "01", "0199", "05.0", serial, out, error));
    EXPECT_TRUE(out.empty());
    // The same call on a contract, index and rate the market has succeeds, so each refusal above
    // came from the one field that differs.
    EXPECT_TRUE(fra->postQuote("0002", "01", "0306", 'S', 5, "001.7000", true, out, ticket, error))
        << error;
}

// A refusal the client cannot name shows as bare digits: each of korzgw's
// own codes has its text in the error-message table it hands out.
TEST(FraRefusalTextsTest, EveryRefusalCodeHasItsText)
{
    // The error-message table read from the sample data's gateway/base/errmsg.
    const std::string table =
        korztest::readFileBytes(korztest::kSampleDataDir + "/gateway/base/errmsg");
    for (const char *code : {korzgw::kNumbersUsedUp, korzgw::kNotInMarket, korzgw::kRateOutOfRange,
                             korzgw::kNoSuchFirm, korzgw::kForgotten, korzgw::kNotTheFirst})
        EXPECT_NE(table.find(std::string("\n") + code + "="), std::string::npos) << code;
}

} // namespace
