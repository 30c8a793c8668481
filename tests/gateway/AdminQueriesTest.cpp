#include "exchange/AdminQueries.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "TestFiles.h"
#include "stores/BaseArchive.h"
#include "stores/GatewayText.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace korzgw;
using korztest::kSampleDataDir;

namespace
{

LocalTime queryClock()
{
    LocalTime t;
    t.hour = 10;
    t.minute = 15;
    return t;
}

std::string big5(const std::string &utf8)
{
    std::string out, error;
    EXPECT_TRUE(toBig5(utf8, out, error)) << error;
    return out;
}

// The sample market's logic with the file flows and the administration
// queries, every record going through korzgw's converter as on the wire.
class AdminQueriesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string login = "0201VQR     1015000000" + korztest::pad("dealer1", 8) +
                                  korztest::pad("pass1111", 8) + "000102100";
        ASSERT_EQ(send(login).size(), 2u);
    }

    std::vector<Envelope> send(const std::string &record)
    {
        std::vector<Envelope> out = logic->receive("KORZT011", wire("02" + record).substr(2));
        for (Envelope &e : out)
            e.record = wire("02" + e.record).substr(2);
        return out;
    }
    std::string wire(const std::string &line)
    {
        std::string msgType, back, error;
        std::vector<FixField> fields;
        EXPECT_TRUE(converter->toFix(line, msgType, fields, error)) << line << ": " << error;
        EXPECT_TRUE(converter->toRecord(msgType, fields, back, error)) << line << ": " << error;
        return back;
    }
    // A 0121 of the file code and parameter; the answers.
    std::vector<Envelope> fileRequest(const std::string &code, const std::string &parameter)
    {
        return send("0121000000071015000000" + code + korztest::pad(parameter, 100));
    }

    korztest::Exchange exchange{korztest::exchangeOptions(&queryClock)};
    ExchangeLogic *logic = &exchange.logic();
    const RecordConverter *converter = &exchange.converter();
    FileCatalog *catalog = &exchange.catalog();
    AdminQueries *admin = &exchange.admin();
    const BaseArchive &base = exchange.base();
};

} // namespace

TEST(AdminCalendar, WeekdaysLessTheHolidaysOfTheType)
{
    const std::map<std::string, std::string> holidays = {{"20260814", "13"}, {"20260831", "3"}};
    // August 2026 starts on a Saturday.
    EXPECT_EQ(AdminQueries::weekday(2026, 8, 1), 6);
    EXPECT_EQ(AdminQueries::calendarLine(2026, 8, '1', holidays),
              "0011111001111000111110011111001");
    EXPECT_EQ(AdminQueries::calendarLine(2026, 8, '3', holidays),
              "0011111001111000111110011111000");
    // February 2012 (Wednesday, 29 days), February 2100 (Monday, 28 days): the
    // days past the month's end are "0".
    EXPECT_EQ(AdminQueries::calendarLine(2012, 2, '1', {}), "1110011111001111100111110011100");
    EXPECT_EQ(AdminQueries::calendarLine(2100, 2, '1', {}), "1111100111110011111001111100000");
    const struct {
        int y, m, d, w;
    } days[] = {{1911, 1, 1, 0}, {2000, 2, 29, 2}, {2026, 12, 15, 2}, {2100, 3, 1, 1}};
    for (const auto &c : days)
        EXPECT_EQ(AdminQueries::weekday(c.y, c.m, c.d), c.w) << c.y << "-" << c.m << "-" << c.d;
}

// The settlement days of the sample calendar: weekdays less the holidays
// that close settlement; anything that is no date is none.
TEST_F(AdminQueriesTest, SettlementDaysOfTheSampleCalendar)
{
    struct Case {
        const char *date;
        bool settles;
    };
    for (const Case &c : {Case{"20260213", true}, Case{"20260214", false}, Case{"20260216", false},
                          Case{"20260220", false}, Case{"20260223", true}, Case{"20260101", false},
                          Case{"20260102", true}, Case{"20260230", false}, Case{"2026021", false},
                          Case{"2026021x", false}, Case{"20261231", false}}) {
        EXPECT_EQ(admin->isSettlementDay(c.date), c.settles) << c.date;
    }
}

TEST_F(AdminQueriesTest, FirmQueryFromTheSampleFirms)
{
    std::vector<Envelope> out = send("0411000000071015000000"
                                     "0002");
    ASSERT_EQ(out.size(), 1u);
    const std::string &r = out[0].record;
    ASSERT_EQ(r.size(), 327u);
    EXPECT_EQ(r.substr(0, 26), "0412000000071015000000"
                               "0002");
    EXPECT_EQ(r.substr(33, 16), korztest::pad(big5("大華證券"), 16));
    EXPECT_EQ(r.substr(49, 20), "Dah Hwa Securities  ");
    EXPECT_EQ(r.substr(139, 12), "202 27201234");
    EXPECT_EQ(r.substr(238, 17), "2006040400000000A");
    // FRA: may trade, contracted, not a business entity, limit 5678.9, range 10.
    EXPECT_EQ(r.substr(255, 18), "YYN000000056789010");
    // Bond option: entity bit of "4" is IRS; option may trade (bit 0 of 15).
    EXPECT_EQ(r.substr(309, 3), "YYN");

    // A firm whose opening date is blank; an unknown firm is refused.
    EXPECT_EQ(send("0411000000071015000000"
                   "0003")[0]
                  .record.substr(238, 8),
              std::string(8, ' '));
    out = send("0411000000071015000000"
               "0099");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record.substr(0, 22), "0412000000071015000003");
}

// A firm's value that does not fit its field of the firm's record is refused
// with the row, never cut.
TEST_F(AdminQueriesTest, AFirmRowThatDoesNotFitIsRefused)
{
    const std::string header = "firm,name,ename,tel,opened,status,limits,quoteRanges\n";
    const struct {
        const char *row;
        const char *reason;
    } cases[] = {
        {"0002,大華證券股份有限公司台北,Dah Hwa,02-2720,20060404,A,1,10", "FirmName"},
        {"0002,大華,Dah Hwa,0222-2720,20060404,A,1,10", "FirmTelArea"},
        {"0002,大華,Dah Hwa,02-2720,20060404,A,1234567890123,10", "FRA limit"},
        {"00021,大華,Dah Hwa,02-2720,20060404,A,1,10", "BrokerID"},
    };
    const std::string dir = korztest::tempDir();
    for (const char *file : {"holidays.csv", "bondinfo.csv"})
        std::ofstream(dir + "/" + file)
            << korztest::readFileBytes(kSampleDataDir + "/gateway/" + file);
    for (const auto &c : cases) {
        std::ofstream(dir + "/firms.csv", std::ios::trunc) << header << c.row << "\n";
        AdminQueries queries(exchange.logic(), exchange.catalog(), exchange.flows());
        std::string error;
        EXPECT_FALSE(queries.load(dir, error)) << c.row;
        EXPECT_NE(error.find("firms.csv line 2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(AdminQueriesTest, CalendarOfTheRequestedMonthAndType)
{
    std::vector<Envelope> out = fileRequest("073", "2026023");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].record, "0122000000071015000000"
                             "073");
    EXPECT_EQ(out[1].record, "0115000000071015000000"
                             "073");
    std::string bytes;
    ASSERT_EQ(std::string(catalog->download("073", "dealer1", bytes)), "0000");
    // February 2026: the sample data's holidays close the 16th to the 20th and the 27th.
    EXPECT_EQ(bytes, "0111110011111000000000111100000\r\n");

    for (const char *bad : {"2026133", "2026022", "20x6021", ""}) {
        out = fileRequest("073", bad);
        ASSERT_EQ(out.size(), 1u) << bad;
        EXPECT_EQ(out[0].record, "0122000000071015000002"
                                 "073")
            << bad;
    }
    // Another user never asked: no file for him.
    EXPECT_EQ(std::string(catalog->download("073", "dealer2", bytes)), "0003");
}

TEST_F(AdminQueriesTest, BondFileForEveryBondOfTheOptionList)
{
    std::ifstream list(kSampleDataDir + "/gateway/base/bo_list");
    std::string line;
    int bonds = 0;
    while (std::getline(list, line)) {
        if (line.size() < 8 || line[0] != '1')
            continue; // the unit line
        const std::string id = line.substr(1, 7);
        ++bonds;
        std::vector<Envelope> out = fileRequest("035", id);
        ASSERT_EQ(out.size(), 2u) << id;
        std::string bytes;
        ASSERT_EQ(std::string(catalog->download("035", "dealer1", bytes)), "0000") << id;
        ASSERT_GT(bytes.size(), 293u + 19u) << id;
        EXPECT_EQ(bytes.substr(0, 7), id);
        const int n = std::atoi(bytes.substr(290, 3).c_str());
        EXPECT_EQ(bytes.size(), 293u + size_t(n) * 19u + 2u) << id;
        // The last payment is the principal at the maturity.
        EXPECT_EQ(bytes.substr(293 + size_t(n - 1) * 19, 9), bytes.substr(85, 8) + "P") << id;
    }
    EXPECT_EQ(bonds, 2);

    const BondInfo *b = admin->findBond("A140102");
    ASSERT_NE(b, nullptr);
    // Ten years of half-yearly interest on 250 億元 at 1.625%, then the principal.
    EXPECT_EQ(b->line.substr(290, 3), "021");
    EXPECT_EQ(b->line.substr(293, 19), "20250912I20312.5000");
    EXPECT_EQ(b->line.substr(293 + 20 * 19, 19), "20350312P2500000.00");
    EXPECT_EQ(b->line.substr(112, 7), " 1.6250");
    EXPECT_EQ(b->line.substr(119, 30), "00010"
                                       "00050" +
                                           std::string(20, ' '));
    // A zero coupon bond pays the principal only; a rate not fixed pays 0 interest.
    EXPECT_EQ(admin->findBond("A140104")->line.substr(290, 3), "001");
    EXPECT_EQ(admin->findBond("A140103")->line.substr(293, 19), "20250820I    0.0000");

    std::vector<Envelope> out = fileRequest("035", "Z999999");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].record, "0122000000071015000002"
                             "035");
    // Other codes go on to the file flows.
    EXPECT_EQ(fileRequest("004", "").size(), 2u);
}

TEST_F(AdminQueriesTest, BondTypeListInTheBaseData)
{
    bool found = false;
    for (const ArchiveMember &m : base.members())
        if (m.name == "bondtype") {
            found = true;
            EXPECT_EQ(m.bytes.substr(0, 16), "01" + big5("中央政府公債") + "\r\n");
        }
    EXPECT_TRUE(found);
}
