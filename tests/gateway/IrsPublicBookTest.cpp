// korzgw's IRS public quote book: the sample market's public quotes are the
// file the main window fetches at login (0544 / 0545); irs-public replaces a
// side, tells every logged-in user (0543) and the file follows; what it
// refuses changes nothing and sends nothing.
#include "exchange/markets/IrsPublicBook.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "control/ControlCommands.h"
#include "exchange/ExchangeLogic.h"
#include "exchange/FileFlows.h"
#include "stores/FileCatalog.h"
#include "stores/MarketBook.h"

#include <gtest/gtest.h>

using namespace korzgw;
using korztest::kTime;
using korztest::nineThirty;
using korztest::pad;

namespace
{

// The fixture wires one exchange on a fixed clock to a control console whose deliveries are
// collected in sent, with two dealers logged in before each test.
class IrsPublicBookTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each verb set the exchange offers is registered so that the console understands
        // irs-public.
        for (ControlVerbs *verbs : exchange.verbs())
            commands.addVerbs(*verbs);
        login("T1", "dealer1", "pass1111", "0001");
        // A second login lets the tests see one broadcast record per logged-in terminal.
        login("T2", "dealer2", "pass2222", "0002");
        // The tests then see only what their own commands sent.
        sent.clear();
    }
    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        // A login is expected to answer with two envelopes; a fatal assertion here returns from
        // login alone, and the test goes on.
        ASSERT_EQ(logic
                      .receive(terminal, "0201VQR     0929590000" + pad(user, 8) + pad(pw, 8) +
                                             firm + "02100")
                      .size(),
                  2u)
            << user;
    }
    // The IRS public quote file as this user downloads it, with download status "0000" expected.
    std::string publicFile(const std::string &user)
    {
        std::string bytes;
        EXPECT_EQ(std::string(exchange.catalog().download(FileCode::IrsPublicQuotes, user, bytes)),
                  "0000");
        return bytes;
    }

    // Fields initialise in declaration order, so exchange exists before logic, book and commands
    // refer to it; nineThirty fixes the time that kTime stands for in records.
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    ExchangeLogic &logic = exchange.logic();
    IrsPublicBook &book = exchange.irsPublic();
    std::vector<Envelope> sent;
    // Every batch is appended in order and reported delivered.
    ControlCommands commands{logic, [this](const std::vector<Envelope> &out) {
                                 sent.insert(sent.end(), out.begin(), out.end());
                                 return true;
                             }};
};

TEST_F(IrsPublicBookTest, TheSampleQuotesAreTheFileOfTheLogin)
{
    MarketBook sample;
    std::string error;
    ASSERT_TRUE(sample.load(korztest::kSampleDataDir + "/gateway", error)) << error;
    ASSERT_FALSE(sample.quoteFile("IRSPUB").empty());
    // The served file must equal the sample's IRSPUB quote file byte for byte.
    EXPECT_EQ(publicFile("dealer1"), sample.quoteFile("IRSPUB"));
    EXPECT_EQ(book.prices("01", "02", "03", 'S'),
              (std::vector<std::string>{"001.8500", "001.8700"}));
}

TEST_F(IrsPublicBookTest, ASideSetByHandGoesToEveryUserAndIntoTheFile)
{
    EXPECT_EQ(commands.execute("irs-public 01 02 05 B 1.5 002 0001.450"), "OK 2");
    // Each price is written as 8 bytes with four decimals: 1.5 gives 001.5000, 002 gives 002.0000
    // and 0001.450 gives 001.4500, after the count 3.
    const std::string record = "054300000000" + kTime + "0000" + "2" + "0205B01" + "3" +
                               "001.5000" + "002.0000" + "001.4500";
    // The same record goes to T1 and T2, the two logged-in terminals.
    EXPECT_EQ(sent, (std::vector<Envelope>{{"T1", record}, {"T2", record}}));
    // The 5億 set of tenor 02 had no public quotes: its lines follow 03's.
    const std::string file = publicFile("dealer2");
    // A file line is the key 01 02 05, then the buy price in the first 8 bytes, with the sell
    // column blank.
    EXPECT_NE(file.find("010205001.5000        \r\n"
                        "010205002.0000        \r\n"
                        "010205001.4500        \r\n"
                        "010503"),
              std::string::npos)
        << file;

    // Another side of a quoted tenor: the sell side's three levels beside
    // the buy side's two.
    sent.clear();
    EXPECT_EQ(commands.execute("irs-public 01 02 03 S 1.9 1.95 2"), "OK 2");
    ASSERT_EQ(sent.size(), 2u);
    // From offset 22 the record holds tenor 02, set 03, side S and the count 3.
    EXPECT_EQ(sent[0].record.substr(22, 9), "20203S013");
    // The sell column takes 1.90, 1.95 and 2.00 beside the buy side's 1.80 and 1.79, and the third
    // line's buy column is blank.
    EXPECT_NE(publicFile("dealer1").find("010203001.8000001.9000\r\n"
                                         "010203001.7900001.9500\r\n"
                                         "010203        002.0000\r\n"),
              std::string::npos);

    // No price empties the side (count 0), and its lines go.
    sent.clear();
    EXPECT_EQ(commands.execute("irs-public 01 02 05 B"), "OK 2");
    // With no price the record ends in a count of 0 and carries no prices.
    EXPECT_EQ(sent[0].record, "054300000000" + kTime + "0000" + "20205B010");
    // Once both sides of 01 02 05 are empty, no line with that key is left in the file.
    EXPECT_EQ(publicFile("dealer1").find("010205"), std::string::npos);
}

TEST_F(IrsPublicBookTest, WhatItRefusesChangesNothing)
{
    // Taken before the refusals, so the file can be compared afterwards.
    const std::string before = publicFile("dealer1");
    struct Case {
        const char *line, *answer;
    } cases[] = {
        {"irs-public 09 02 03 B 1.5", "ERR the IRS market has no rate index 09"},
        {"irs-public 1 02 03 B 1.5", "ERR the IRS market has no rate index 1"},
        {"irs-public 01 04 03 B 1.5", "ERR the IRS market has no tenor 04"},
        {"irs-public 01 2 03 B 1.5", "ERR the IRS market has no tenor 2"},
        {"irs-public 01 02 04 B 1.5", "ERR no quote set 04 (03 or 05)"},
        {"irs-public 01 02 03 X 1.5", "ERR no side X (B or S)"},
        {"irs-public 01 02 03 B 1.5 abc", "ERR the price abc is no number below 1000"},
        {"irs-public 01 02 03 B 1.2.3", "ERR the price 1.2.3 is no number below 1000"},
        {"irs-public 01 02 03 B inf", "ERR the price inf is no number below 1000"},
        {"irs-public 01 02 03 B -1.5", "ERR the price -1.5 is no number below 1000"},
        {"irs-public 01 02 03 B 1000", "ERR the price 1000 is no number below 1000"},
        {"irs-public 01 02 03 B .", "ERR the price . is no number below 1000"},
        {"irs-public 01 02 03 B 1 2 3 4 5 6 7 8 9 10", "ERR more than nine prices"},
        {"irs-public 01 02 03",
         "ERR usage: irs-public INDEX TENOR SET B|S PRICE... (at most nine)"},
    };
    for (const Case &c : cases) {
        // Each refusal is answered with its exact text and sends nothing to any terminal.
        EXPECT_EQ(commands.execute(c.line), c.answer) << c.line;
        EXPECT_TRUE(sent.empty()) << c.line;
    }
    EXPECT_EQ(publicFile("dealer1"), before);
    // Nine prices are the most a side holds.
    EXPECT_EQ(commands.execute("irs-public 01 02 03 B 9 8 7 6 5 4 3 2 1"), "OK 2");
    EXPECT_EQ(book.prices("01", "02", "03", 'B').size(), 9u);
}

TEST(IrsPublicBookLoad, AFileItCannotReadIsRefusedWithTheLine)
{
    korztest::Exchange exchange{korztest::exchangeOptions(&nineThirty)};
    IrsPublicBook &book = exchange.irsPublic();
    // Each failed load below must leave this file in place.
    const std::string kept = book.quoteFile();
    struct Case {
        std::string file, error;
    } cases[] = {
        {"010203001.8000001.8500\r\n010203001.80001.8500\r\n",
         "IRS public quote line 2 is not a key of 6 digits and two 8-byte prices"},
        {"01A203001.8000001.8500\r\n",
         "IRS public quote line 1 is not a key of 6 digits and two 8-byte prices"},
        {"010203001.8000  x.8500\r\n", "IRS public quote line 1: a price that is no number"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(book.load(c.file, error)) << c.file;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(book.quoteFile(), kept);
    }
    // A side of blanks is no price.
    std::string error;
    // A line ending in LF alone is accepted, and the book writes it back with CRLF.
    ASSERT_TRUE(book.load("010203        001.8500\n", error)) << error;
    EXPECT_EQ(book.quoteFile(), "010203        001.8500\r\n");
}

} // namespace
