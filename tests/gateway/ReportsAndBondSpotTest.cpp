// korzgw's reports and bond spot market: 0591 -> 0592 by weekday, the list
// "099" and the report files served by the download's weekday type, 0586 ->
// 0587 and the snapshot file, and "bond-spot" with its 0588 to every
// logged-in user and its refusals.
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "exchange/BondSpotMarket.h"
#include "exchange/Reports.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayText.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace korzgw;

namespace
{

// Fails the calling test, with the converter's own error, when the UTF-8 text has no Big5 form.
std::string toBig5Text(const std::string &utf8)
{
    std::string out, error;
    EXPECT_TRUE(toBig5(utf8, out, error)) << error;
    return out;
}

// A "099" line: code, title (30), name (15).
std::string reportLine(const std::string &code, const std::string &title, const std::string &name)
{
    // Only the title is converted, since the file names are plain ASCII; both parts are then cut
    // or padded to their widths, so every line is 3 + 30 + 15 bytes plus CRLF.
    return code + fitBig5(toBig5Text(title), 30) + fitBig5(name, 15) + "\r\n";
}

// Each test gets a fresh exchange whose clock reads nineThirty, with manager1 on KORZT011 and
// dealer1 on KORZT021 already logged in for firm 0001.
class ReportsAndBondSpotTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        exchange.reset(new korztest::Exchange(korztest::exchangeOptions(&korztest::nineThirty)));
        logIn("KORZT011", "manager1", "boss1111", "0001");
        logIn("KORZT021", "dealer1", "pass1111", "0001");
    }
    void logIn(const std::string &terminal, const std::string &user, const std::string &password,
               const std::string &firm)
    {
        // A successful login answers with exactly two records; any other count stops the test,
        // naming the user.
        ASSERT_EQ(send(terminal, "0201VQR     0930000000" + korztest::pad(user, 8) +
                                     korztest::pad(password, 8) + firm + "02100")
                      .size(),
                  2u)
            << user;
    }
    // Through korzgw's converter both ways, as on the wire.
    std::vector<std::string> send(const std::string &terminal, const std::string &record)
    {
        // The record is turned into FIX fields and back before the logic sees it, so the logic
        // gets only what survives the wire conversion, not the literal text.
        std::string msgType, back, error;
        std::vector<FixField> fields;
        const RecordConverter &converter = exchange->converter();
        EXPECT_TRUE(converter.toFix("02" + record, msgType, fields, error)) << record << error;
        EXPECT_TRUE(converter.toRecord(msgType, fields, back, error)) << record << error;
        std::vector<std::string> out;
        // The "02" prefix the converter needs is stripped again, and every reply must itself
        // convert to FIX, or the test fails on that reply.
        for (const Envelope &e : exchange->logic().receive(terminal, back.substr(2))) {
            EXPECT_TRUE(exchange->converter().toFix("02" + e.record, msgType, fields, error))
                << e.record << ": " << error;
            out.push_back(e.record);
        }
        return out;
    }
    // Downloads default to backoff2, the one user here with the report right; the returned string
    // is the status code.
    std::string download(const std::string &code, char type, std::string &bytes,
                         const char *user = "backoff2")
    {
        return exchange->catalog().download(code, user, bytes, type);
    }
    std::string bondSpot(const std::string &line, std::vector<Envelope> &sent)
    {
        std::istringstream args(line);
        // The sender callback keeps the envelopes the command sends and reports them all delivered
        // by returning true.
        return exchange->bondSpot().run("bond-spot", args, [&](const std::vector<Envelope> &out) {
            sent = out;
            return true;
        });
    }

    std::unique_ptr<korztest::Exchange> exchange;
};

} // namespace

// The reports go to users with the report right (backoff2); dealer1 and
// manager1 have none.
TEST_F(ReportsAndBondSpotTest, TheReportListAndFilesOfAWeekday)
{
    // backoff2 logs in under firm 0002, so the report right does not depend on the firm of the
    // first two users.
    logIn("KORZT031", "backoff2", "back2222", "0002");
    const struct {
        const char *terminal;
        std::string weekday;
        const char *error;
    } requests[] = {{"KORZT031", "3", "0000"}, {"KORZT031", "1", "0000"}, {"KORZT031", "0", "0001"},
                    {"KORZT031", "6", "0001"}, {"KORZT031", "7", "0002"}, {"KORZT031", " ", "0002"},
                    {"KORZT021", "3", "0004"}, {"KORZT011", "3", "0004"}};
    // Weekdays 1 and 3 are served, 0 and 6 answer 0001, 7 and a blank answer 0002, and users
    // without the report right answer 0004 whatever the day.
    for (const auto &r : requests) {
        const std::vector<std::string> out =
            send(r.terminal, "059100000098093000" + std::string("0000") + r.weekday);
        ASSERT_EQ(out.size(), 1u) << r.terminal << r.weekday;
        // The reply keeps the request's eight digits after its code, then the clock's time and the
        // status.
        EXPECT_EQ(out[0], "059200000098" + korztest::kTime + r.error) << r.terminal << r.weekday;
    }

    // The line with a blank code is still listed; only type 3 adds report 104 after these three.
    const std::string common = reportLine("101", "每日交易彙總表", "KORZ101.txt") +
                               reportLine("   ", "每日交割明細表(停止提供)", "KORZ102.txt") +
                               reportLine("103", "每日成交明細表", "KORZ103.txt");
    const struct {
        const char *code;
        char type;
        const char *status;
        std::string bytes;
    } files[] = {
        {"099", '3', "0000", common + reportLine("104", "報價統計表", "KORZ104.txt")},
        {"099", '2', "0000", common},
        {"099", '0', "0001", ""},
        {"099", ' ', "0003", ""},
        {"104", '3', "0000", "date,product,quotes,firms\n20240508,FRA,48,6\n20240508,IRS,21,4\n"},
        {"104", '2', "0003", ""},
        {"101", '9', "0003", ""},
    };
    // A refused download must leave the bytes empty, so a failure never returns part of a file.
    for (const auto &f : files) {
        std::string bytes;
        EXPECT_EQ(download(f.code, f.type, bytes), f.status) << f.code << " " << f.type;
        EXPECT_EQ(bytes, f.bytes) << f.code << " " << f.type;
    }
    for (const char *user : {"dealer1", "manager1"})
        for (const char *code : {"099", "101", "104"}) {
            std::string bytes;
            EXPECT_EQ(download(code, '3', bytes, user), "0004") << user << " " << code;
            EXPECT_EQ(bytes, "") << user << " " << code;
        }
}

TEST_F(ReportsAndBondSpotTest, SnapshotAndTheBondSpotCommand)
{
    // The reply to 0586 carries the code "586", under which the snapshot file is then downloaded.
    const std::vector<std::string> out = send("KORZT021", "058600000082093000"
                                                          "0000");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "058700000082" + korztest::kTime + "0000" + "586");
    std::string bytes;
    EXPECT_EQ(download("586", ' ', bytes), "0000");
    // Each line is the 7-character bond, three yields as 8 characters with four decimals (1.525
    // gives 001.5250) and a 9-digit amount; a bond with no deals is all zeros.
    EXPECT_EQ(bytes, "A140101001.5250001.4980001.5100000150000\r\n"
                     "A140102001.6120001.5900001.6000000080000\r\n"
                     "A140103001.7000001.6850001.6900000025000\r\n"
                     "A140104000.0000000.0000000.0000000000000\r\n");

    std::vector<Envelope> sent;
    // "OK 2" counts the envelopes sent, one 0588 per logged-in user, here manager1 and dealer1 on
    // different terminals.
    EXPECT_EQ(bondSpot("A140104 1.53 1.49 1.52 160000", sent), "OK 2");
    ASSERT_EQ(sent.size(), 2u);
    const std::string update =
        "058800000000" + korztest::kTime + "0000" + "A140104" + "001.5300001.4900001.5200000160000";
    EXPECT_EQ(sent[0].record, update);
    EXPECT_EQ(sent[1].record, update);
    EXPECT_NE(sent[0].terminal, sent[1].terminal);
    // The LATEST argument, 1.52, is the yield read back.
    double yield = 0;
    ASSERT_TRUE(exchange->bondSpot().latestYield("A140104", yield));
    EXPECT_DOUBLE_EQ(yield, 1.52);
    // The same values are written into the next snapshot download.
    EXPECT_EQ(download("586", ' ', bytes), "0000");
    EXPECT_NE(bytes.find("A140104001.5300001.4900001.5200000160000\r\n"), std::string::npos);

    const struct {
        const char *line, *answer;
    } refused[] = {
        {"A149999 1 1 1 1", "ERR the bond A149999 is not on the market"},
        {"A140101 1.5 x 1 1", "ERR the low yield x is no number from 0 to below 1000"},
        {"A140101 1.5 1 -1 1", "ERR the latest yield -1 is no number from 0 to below 1000"},
        {"A140101 1000 1 1 1", "ERR the high yield 1000 is no number from 0 to below 1000"},
        {"A140101 1 999.99995 1 1", "ERR the low yield 999.99995 does not fit its 8 characters"},
        {"A140101 1 1 999.99999 1", "ERR the latest yield 999.99999 does not fit its 8 characters"},
        {"A140101 1 1 1 1.5", "ERR the amount 1.5 is no whole number of at most nine digits"},
        {"A140101 1 1 1", "ERR usage: bond-spot BOND HIGH LOW LATEST AMOUNT"},
        {"A140101 1 1 1 1 1", "ERR usage: bond-spot BOND HIGH LOW LATEST AMOUNT"},
    };
    for (const auto &r : refused) {
        sent.clear();
        EXPECT_EQ(bondSpot(r.line, sent), r.answer) << r.line;
        EXPECT_TRUE(sent.empty()) << r.line;
    }
    // A140101 keeps its snapshot yield 1.51, so no refused command changed the market or sent
    // anything.
    ASSERT_TRUE(exchange->bondSpot().latestYield("A140101", yield));
    EXPECT_DOUBLE_EQ(yield, 1.51);
}
