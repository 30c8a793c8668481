// The new quotes each desk's register function enters for the quote load
// generator, byte for byte: the record of the desk's own quote window with
// the load run's row keys, side and counterparties.
#include "desks/common/frame/engine/NewQuoteBuilders.h"
#include "DeskTestSupport.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// Each test starts and ends with a registry holding only the builders that the four desks'
// register functions enter, so builders from other tests cannot change the results.
class NewQuoteBuildersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Clearing before registering keeps builders entered by earlier tests from carrying into
        // this one.
        clearNewQuoteBuilders();
        registerFraWindows();
        registerIrsWindows();
        registerBondForwardWindows();
        registerBondOptionWindows();
    }
    // Cleared again so this fixture's builders do not outlive it into other tests.
    void TearDown() override { clearNewQuoteBuilders(); }

    LoggedInDealer env;
    // The clock held at 11:12:00 is where the "111200" in every expected record comes from.
    ScopedClock clock{QDateTime(QDate(2026, 12, 15), QTime(11, 12, 0))};
};

// A case names a desk digit, the order's fields and the expected result. A built record is
// compared whole, and a refused order by the name of the field it refused.
TEST_F(NewQuoteBuildersTest, EachDeskBuildsItsRecordsOfARun)
{
    struct Case {
        const char *name;
        int digit;
        const char *instrument, *price;
        // k becomes the order's term and s its strike. Only the option cases set s above 1, and s
        // 4 or an unknown bond yields NoStrike.
        int k, s;
        std::vector<std::string> members;
        NewQuoteResult result;
        const char *tail; // the record after the ticket, or the refused field
    } cases[] = {
        // clang-format off
        {"FRA 1x4 as its contract code, the first rate index", 1, "1x4", "1.65", 1, 1, {},
         NewQuoteResult::Built, "0104B001001.6500Y00001000"},
        {"FRA contract code unchanged, a sell on k 2", 1, "0104", "1.65", 2, 1, {},
         NewQuoteResult::Built, "0104S001001.6500Y00001000"},
        {"FRA 12x24 on k 3 buys", 1, "12x24", "2", 3, 1, {}, NewQuoteResult::Built,
         "1224B001002.0000Y00001000"},
        {"IRS buys in 03", 2, "03", "1.8", 1, 1, {}, NewQuoteResult::Built,
         "03B03001001.8000Y00001000"},
        {"IRS sells in 05", 2, "05", "1.8", 4, 1, {}, NewQuoteResult::Built,
         "05S05001001.8000Y00001000"},
        {"bond forward tenor k to the whole market", 3, "A140101", "1.2", 3, 1, {},
         NewQuoteResult::Built, "A14010103B001001.2000Y000000"},
        {"bond forward to three members", 3, "A140102", "1.25", 2, 1, {"0001", "0002", "0004"},
         NewQuoteResult::Built, "A14010202S001001.2500Y000003000100020004"},
        {"bond forward to a group holding A", 3, "A140101", "1.2", 4, 1, {"A"},
         NewQuoteResult::Built, "A14010104S001001.2000Y000000"},
        {"option call bought at the first strike", 4, "A140101", "19", 1, 1, {},
         NewQuoteResult::Built, "A14010101001.40CB001019.0000Y000000"},
        {"option put sold at the third strike", 4, "A140101", "19", 2, 3, {"0002"},
         NewQuoteResult::Built, "A14010102001.60PS001019.0000Y0000010002"},
        {"option bond without a fourth strike", 4, "A140101", "19", 1, 4, {},
         NewQuoteResult::NoStrike, ""},
        {"option strike 0 is none", 4, "B07061", "19", 1, 1, {}, NewQuoteResult::NoStrike, ""},
        {"option B07061's second strike", 4, "B07061", "19", 3, 2, {}, NewQuoteResult::Built,
         "B07061 03003.10CB001019.0000Y000000"},
        {"unknown option bond", 4, "Z999999", "19", 1, 1, {}, NewQuoteResult::NoStrike, ""},
        {"price no number", 1, "1x4", "abc", 1, 1, {}, NewQuoteResult::Refused, "Rate"},
        {"price wider than its field", 3, "A140101", "1000", 1, 1, {}, NewQuoteResult::Refused,
         "Rate"},
        {"bond wider than its field", 3, "A1401011", "1.2", 1, 1, {}, NewQuoteResult::Refused,
         "BondID"},
        {"contract without x wider than its field", 1, "01045", "1.6", 1, 1, {}, NewQuoteResult::Refused,
         "FraContract"},
        {"member code wider than its field", 3, "A140101", "1.2", 1, 1, {"00012"},
         NewQuoteResult::Refused, "ContraBroker"},
        // clang-format on
    };
    for (const Case &c : cases) {
        // The digit picks the builder. A null builder ends the test here, before build is called
        // through it.
        const NewQuoteBuilder *b = newQuoteBuilder(c.digit);
        ASSERT_NE(b, nullptr) << c.name;
        NewQuoteOrder order;
        order.instrument = c.instrument;
        order.price = c.price;
        order.term = c.k;
        order.strike = c.s;
        order.members = c.members;
        // Sequence, ticket and key are the same for every case, so each built record carries
        // "N00007Q0003" and the key "0042" as "00000042".
        order.sequence = "00007";
        order.ticket = "Q0003";
        order.key = "0042";
        std::string record, refused;
        EXPECT_EQ(b->build(order, record, refused), c.result) << c.name << " " << refused;
        if (c.result == NewQuoteResult::Built) {
            // For the first FRA case this is
            // "1"+"001"+"00000042"+"111200"+"0000"+"N00007Q0003"+"0104B001001.6500Y00001000". Only
            // the leading digit and the tail differ between desks.
            EXPECT_EQ(record, std::to_string(c.digit) + "001" + "00000042" + "111200" + "0000" +
                                  "N00007Q0003" + c.tail)
                << c.name;
        } else if (c.result == NewQuoteResult::Refused) {
            // Here the refused string holds the field's name, for example "Rate" for the price
            // "abc" or "BondID" for the eight-character bond.
            EXPECT_EQ(refused, c.tail) << c.name;
        }
    }
}

// Checks each desk's strike count and group flag, and that digits outside the registered ones have
// no builder.
TEST_F(NewQuoteBuildersTest, OnlyTheBondRunsQuoteToGroupsAndOnlyOptionsRunThroughStrikes)
{
    const struct {
        int digit, strikes;
        bool toGroups;
    } expected[] = {{1, 1, false}, {2, 1, false}, {3, 1, true}, {4, 10, true}};
    for (const auto &e : expected) {
        const NewQuoteBuilder *b = newQuoteBuilder(e.digit);
        ASSERT_NE(b, nullptr) << e.digit;
        EXPECT_EQ(b->strikes, e.strikes) << e.digit;
        EXPECT_EQ(b->toGroups, e.toGroups) << e.digit;
    }
    // Digits 0 and 5, just outside the registered 1 to 4, return null.
    EXPECT_EQ(newQuoteBuilder(0), nullptr);
    EXPECT_EQ(newQuoteBuilder(5), nullptr);
}

} // namespace
