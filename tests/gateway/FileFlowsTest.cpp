/*
 * Drives korzgw's exchange logic over the sample market, with no sockets, and checks the file
 * flows: a file request is acknowledged and answered with a file code, and the quote and
 * daily-trade queries name a file code whose bytes the catalog then serves. The fixture loads
 * GatewayData from the sample directory and builds a korztest::Exchange on it. Each test logs its
 * terminals in before sending requests. send() passes every record in and every answer out through
 * toFix and toRecord, so a field the converter cannot carry fails the test. download() fetches a
 * code as a given user and expects status "0000".
 */
#include "exchange/FileFlows.h"
#include "ArchiveReader.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "stores/MemberFiles.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace korzgw;
using korztest::kSampleDataDir;

namespace
{

// A fixed clock at 10:15:00, so the "101500" time field in every expected answer matches.
LocalTime flowsClock()
{
    LocalTime t;
    t.hour = 10;
    t.minute = 15;
    t.second = 0;
    return t;
}

using korztest::pad;

// The user and password are each padded to eight characters with pad(); the firm code is put in as
// given.
std::string flowLogin(const std::string &user, const std::string &pw, const std::string &firm)
{
    return "0201VQR     101500"
           "0000" +
           pad(user, 8) + pad(pw, 8) + firm + "02100";
}

// The sample market behind korzgw's logic, its converter and its file catalog,
// without sockets. Every record in and out goes through korzgw's converter, as
// on the wire.
class FileFlowsTest : public ::testing::Test
{
  protected:
    static GatewayData flowsData()
    {
        GatewayData data;
        std::string error;
        // A failed load is reported but does not stop the fixture, so later checks run on whatever
        // data was loaded.
        EXPECT_TRUE(data.load(kSampleDataDir + "/gateway", error)) << error;
        // A user of a firm without quotas.
        data.addUser({"solo", "solo5555", "0005", false, 'N'});
        return data;
    }
    static ExchangeOptions withSampleMarket(ExchangeOptions options)
    {
        options.sampleMarket = true;
        return options;
    }

    // A record as it leaves the client and reaches the logic, through FIX.
    std::vector<Envelope> send(const std::string &terminal, const std::string &record)
    {
        // wire() converts a whole line, while the logic takes records without their leading two
        // characters. "02" is therefore added before each conversion and cut off after it, on the
        // way in and on the way out.
        std::vector<Envelope> out = logic->receive(terminal, wire("02" + record).substr(2));
        for (Envelope &e : out)
            e.record = wire("02" + e.record).substr(2);
        return out;
    }

    // The line after korzgw's conversion to FIX and back.
    std::string wire(const std::string &line)
    {
        std::string msgType, back, error;
        std::vector<FixField> fields;
        EXPECT_TRUE(converter->toFix(line, msgType, fields, error)) << line << ": " << error;
        EXPECT_TRUE(converter->toRecord(msgType, fields, back, error)) << line << ": " << error;
        return back;
    }

    void login(const std::string &terminal, const std::string &user, const std::string &pw,
               const std::string &firm)
    {
        // Any successful login yields exactly two envelopes. A fatal assertion here returns only
        // from login(), not from the test that called it.
        ASSERT_EQ(send(terminal, flowLogin(user, pw, firm)).size(), 2u);
    }

    std::string download(const std::string &code, const std::string &user)
    {
        std::string bytes;
        EXPECT_EQ(std::string(catalog->download(code, user, bytes)), "0000") << code;
        return bytes;
    }

    // Member order matters: data must be built before exchange, which holds its address, and
    // exchange before the pointers and references taken from it.
    GatewayData data = flowsData();
    korztest::Exchange exchange{withSampleMarket(korztest::exchangeOptions(&flowsClock, &data))};
    ExchangeLogic *logic = &exchange.logic();
    const RecordConverter *converter = &exchange.converter();
    FileCatalog *catalog = &exchange.catalog();
    const BaseArchive &base = exchange.base();
    const MarketBook &book = exchange.book();
};

} // namespace

TEST_F(FileFlowsTest, FileRequestIsAcknowledgedThenTheFileIsNamedForTheUser)
{
    login("KORZT011", "dealer1", "pass1111", "0001");
    login("KORZT021", "trader3", "pass3333", "0003");
    const std::string blanks(100, ' ');
    // Each file request (0121) must get two answers on the same terminal: the 0122 acknowledgement
    // and a 0115 that carries the code, both with status "0000".
    for (const char *code : {"004", "022"}) {
        std::vector<Envelope> out = send("KORZT011", "012100000000101500"
                                                     "0000" +
                                                         std::string(code) + blanks);
        ASSERT_EQ(out.size(), 2u) << code;
        EXPECT_EQ(out[0].terminal, "KORZT011");
        EXPECT_EQ(out[0].record, "012200000000101500"
                                 "0000" +
                                     std::string(code));
        EXPECT_EQ(out[1].record, "011500000000101500"
                                 "0000" +
                                     std::string(code));
    }
    // Each user gets his own login table and his firm's quotas.
    EXPECT_EQ(download("004", "dealer1"), loginTable(data, *data.findUser("dealer1")));
    EXPECT_EQ(download("004", "trader3"), loginTable(data, *data.findUser("trader3")));
    EXPECT_NE(download("004", "dealer1"), download("004", "trader3"));
    // The firm's quota file is checked only by its first nine bytes.
    EXPECT_EQ(download("022", "trader3").substr(0, 9), "000330001");

    // A window's request keeps its FormID; an unknown code is refused.
    std::vector<Envelope> out = send("KORZT021", "012100000042101500"
                                                 "    "
                                                 "079" +
                                                     pad("20260112", 100));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "012200000042101500"
                             "0003"
                             "079");
    // A firm without quotas still lists its traders, with zeros.
    login("KORZT041", "solo", "solo5555", "0005");
    EXPECT_EQ(download("022", "solo").substr(0, 4), "0005");
    // An empty file is refused as "no data", not as an unknown code.
    catalog->put("088", "");
    // In an answer, the function code, FormID and time fill offsets 0 to 17. substr(18, 7) is
    // therefore the four-character status followed by the three-character code, here "0001" and
    // "088".
    out = send("KORZT041", "012100000000101500"
                           "0000"
                           "088" +
                               blanks);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 7), "0001088");
    // The download is acknowledged with 0116; nothing answers it.
    EXPECT_TRUE(send("KORZT011", "011600000000101500"
                                 "0000"
                                 "004")
                    .empty());
    // Nobody logged in on the terminal: the request is ignored.
    EXPECT_TRUE(send("KORZT031", "012100000000101500"
                                 "0000"
                                 "004" +
                                     blanks)
                    .empty());
}

TEST_F(FileFlowsTest, AllQuotesQueriesNameTheFileOfTheirBook)
{
    login("KORZT011", "dealer1", "pass1111", "0001");
    struct Case {
        std::string query, reply, book;
    };
    // The queries differ only in their function code and in the length of their trailing '?'
    // field. Each reply must be 25 characters: a 22-character header, then the file code at
    // offsets 22 to 24.
    const Case cases[] = {
        {"0511"
         "00000000"
         "101500"
         "0000"
         "??????",
         "0512", "FRA"},
        {"0531"
         "00000000"
         "101500"
         "0000"
         "??????",
         "0532", "IRS"},
        {"0544"
         "00000000"
         "101500"
         "0000"
         "??????",
         "0545", "IRSPUB"},
        {"0551"
         "00000000"
         "101500"
         "0000"
         "?????????",
         "0552", "FOR"},
        {"0571"
         "00000000"
         "101500"
         "0000"
         "????????????",
         "0572", "OPT"},
    };
    for (const Case &c : cases) {
        std::vector<Envelope> out = send("KORZT011", c.query);
        ASSERT_EQ(out.size(), 1u) << c.book;
        const std::string &r = out[0].record;
        EXPECT_EQ(r.substr(0, 22), c.reply + "00000000"
                                             "101500"
                                             "0000");
        ASSERT_EQ(r.size(), 25u);
        // The code named in the reply is downloaded and must equal the book's quote file for that
        // product.
        EXPECT_EQ(download(r.substr(22, 3), "dealer1"), book.quoteFile(c.book)) << c.book;
    }
    std::vector<Envelope> out = send("KORZT011", "0583"
                                                 "00000000"
                                                 "101500"
                                                 "0000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(0, 22), "0584"
                                           "00000000"
                                           "101500"
                                           "0000");
    EXPECT_EQ(download(out[0].record.substr(22, 3), "dealer1"), book.optionBonds());

    // The base data and the announcements are served under their codes.
    EXPECT_EQ(download("001", "dealer1"), base.gzip());
    EXPECT_EQ(download("003", "dealer1"), book.bulletin());
}

TEST_F(FileFlowsTest, DaysDealsGoToTheBackOfficeOnly)
{
    login("KORZT011", "backoff2", "back2222", "0002");
    login("KORZT021", "dealer1", "pass1111", "0001");
    // Each product is padded to four characters so that "0000" plus the product fills the
    // eight-character FormID. The digit '1' to '4' sent with it follows the same order, e.g. p = 2
    // sends "FOR " with '3'.
    const char *products[] = {"FRA ", "IRS ", "FOR ", "OPT "};
    const char *names[] = {"FRA", "IRS", "FOR", "OPT"};
    for (int p = 0; p < 4; ++p) {
        const std::string formID = std::string("0000") + products[p];
        const std::string digit(1, static_cast<char>('1' + p));
        std::vector<Envelope> out = send("KORZT011", "0595" + formID +
                                                         "101500"
                                                         "0000" +
                                                         digit);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].record.substr(0, 22), "0596" + formID +
                                                   "101500"
                                                   "0000");
        // The back-office user downloads the named file, which must equal the book's daily trades
        // for that product.
        EXPECT_EQ(download(out[0].record.substr(22, 3), "backoff2"), book.dailyTrades(names[p]));

        out = send("KORZT021", "0595" + formID +
                                   "101500"
                                   "0000" +
                                   digit);
        ASSERT_EQ(out.size(), 1u);
        // Offsets 12 to 21 hold the time and the status, so the dealer's refusal is the time
        // "101500" followed by status "0004".
        EXPECT_EQ(out[0].record.substr(12, 10), "1015000004") << "a dealer without the right";
    }
    // The FRA FormID is sent with digit '9', which does not match the table above; the answer must
    // carry status "0002".
    std::vector<Envelope> out = send("KORZT011", "05950000FRA 101500"
                                                 "0000"
                                                 "9");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(18, 4), "0002");
}
