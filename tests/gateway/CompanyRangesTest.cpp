/*
 * Tests firm company ranges against a sample exchange with a store on disk: setting them with
 * 0407, listing them with 0409/0410, keeping them across a restart, the 0048 quote-range rule, and
 * the announce control verb. The fixture logs in manager1 and dealer1 on each start. It passes
 * every incoming record through the converter and back, and checks that each reply converts to
 * FIX, so only what survives the wire reaches korzgw. set() reduces a 0407 exchange to the
 * four-character code of its 0408 answer.
 */
#include "exchange/CompanyRanges.h"
#include "GatewayTestSupport.h"
#include "LongestMessage.h"
#include "exchange/Announcements.h"
#include "stores/FileCatalog.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace korzgw;

namespace
{

// The sample exchange with a store: manager1 (company manager of firm 0001)
// and dealer1 (0001, no manager's right) logged in, every record going
// through korzgw's converter as on the wire.
class CompanyRangesTest : public ::testing::Test
{
  protected:
    // Each test gets a fresh temporary store directory, and start() opens the exchange on it.
    void SetUp() override
    {
        store = korztest::tempDir();
        start();
    }
    void TearDown() override
    {
        // The exchange is dropped before its directory is deleted, so the store is not removed
        // while the exchange still holds it.
        exchange.reset();
        std::string cmd = "rm -rf '" + store + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    void start()
    {
        // The reset comes first so that a second start() on the same store closes the old exchange
        // before the new one opens it; this is the restart in TheRangesOutliveARestart.
        exchange.reset();
        ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty);
        options.storeDir = store;
        exchange.reset(new korztest::Exchange(options));
        for (const auto &login :
             {std::make_pair("KORZT011", "manager1"), std::make_pair("KORZT021", "dealer1")}) {
            // The password is picked by the user name's first letter: manager1 gets boss1111 and
            // dealer1 gets pass1111. Each logon must give exactly two records.
            const std::string password = login.second[0] == 'm' ? "boss1111" : "pass1111";
            ASSERT_EQ(send(login.first, "0201VQR     0930000000" + korztest::pad(login.second, 8) +
                                            korztest::pad(password, 8) + "000102100")
                          .size(),
                      2u);
        }
    }
    // The record is prefixed with "02" for the converter, rebuilt by wire(), and has the two
    // characters stripped again before receive() sees it.
    std::vector<std::string> send(const std::string &terminal, const std::string &record)
    {
        std::vector<std::string> out;
        for (const Envelope &e :
             exchange->logic().receive(terminal, wire("02" + record).substr(2))) {
            // korzgw's converter makes the FIX message of what it sends; the
            // library makes the record of it again.
            std::string msgType, error;
            std::vector<FixField> fields;
            EXPECT_TRUE(exchange->converter().toFix("02" + e.record, msgType, fields, error))
                << e.record << ": " << error;
            out.push_back(e.record);
        }
        return out;
    }
    std::string wire(const std::string &line)
    {
        // Both conversion failures are reported through EXPECT, but the possibly empty rebuilt
        // record is still returned, so the test goes on.
        std::string msgType, back, error;
        std::vector<FixField> fields;
        const RecordConverter &converter = exchange->converter();
        EXPECT_TRUE(converter.toFix(line, msgType, fields, error)) << line << ": " << error;
        EXPECT_TRUE(converter.toRecord(msgType, fields, back, error)) << line << ": " << error;
        return back;
    }
    // A 0407 and korzgw's error code of its 0408.
    std::string set(const std::string &terminal, const std::string &body)
    {
        // The header is 0407, 00000084, the time 093000 and 0000, followed by the body.
        const std::vector<std::string> out = send(terminal, "040700000084093000"
                                                            "0000" +
                                                                body);
        EXPECT_EQ(out.size(), 1u) << body;
        // A valid answer is 22 characters long and begins with 040800000084, and its error code
        // follows the 6-character time. For example, "040800000084" + "093000" + "0000" gives
        // "0000". Anything else returns a "no 0408" text, so the failure shows the record.
        if (out.size() != 1 || out[0].size() != 22 || out[0].compare(0, 12, "040800000084") != 0)
            return "no 0408: " + (out.empty() ? std::string() : out[0]);
        return out[0].substr(18);
    }

    std::string store;
    std::unique_ptr<korztest::Exchange> exchange;
};

} // namespace

TEST_F(CompanyRangesTest, TheListNamesEveryFirmInCodeOrder)
{
    // Body: firm 0001, then four three-digit ranges 005, 003, 010, 020. Here the first two are the
    // FRA and IRS ranges read back in the later tests.
    EXPECT_EQ(set("KORZT011", "0001005003010020"), "0000");
    const std::vector<std::string> out = send("KORZT021", "040900000084093000"
                                                          "0000");
    ASSERT_EQ(out.size(), 1u);
    // The reply carries a three-digit firm count (005), then 16 characters per firm in code order;
    // firms never set show twelve zeros.
    EXPECT_EQ(out[0], "041000000084" + korztest::kTime + "0000" + "005" + "0001005003010020" +
                          "0002000000000000" + "0003000000000000" + "0004000000000000" +
                          "0005000000000000");
}

// With more firms than one 0410 can carry to the client, it lists the
// first ones in code order, as many as the library's frame holds; the rest
// are logged.
TEST(CompanyRangeListTest, MoreFirmsThanFitGiveTheFirstOnesThatTheClientCanRead)
{
    GatewayData data;
    // Firms are added from 0060 down to 0001, so the code order in the answer cannot come from
    // insertion order.
    for (int f = 60; f >= 1; --f) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", f);
        data.addFirm(code);
    }
    data.addUser({"alice", "pw1", "0001", false, 'N', "15"});
    data.addTerminal({"T1", "T1F"});
    korztest::addSampleMarkets(data);
    std::vector<std::string> logged;
    ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty, &data);
    options.log = [&](const std::string &l) { logged.push_back(l); };
    korztest::Exchange exchange(options);
    exchange.logic().receive("T1", "0201VQR     0930000000alice   pw1     000102100");
    // Clearing the log drops the logon's lines, so only the 0410's line is compared below.
    logged.clear();
    const auto out = korztest::to(exchange.logic().receive("T1", "040900000084093000"
                                                                 "0000"),
                                  "T1");
    ASSERT_EQ(out.size(), 1u);
    // The count sits at characters 22–24 and the entries start at 25, so a list of n firms is 25 +
    // 16n characters long.
    const size_t n = static_cast<size_t>(std::atoi(out[0].substr(22, 3).c_str()));
    ASSERT_EQ(out[0].size(), 25 + 16 * n);
    ASSERT_LT(n, 60u);
    for (size_t i = 0; i < n; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%04zu", i + 1);
        EXPECT_EQ(out[0].substr(25 + 16 * i, 16), std::string(code) + "000000000000") << i;
    }
    EXPECT_LE(korztest::longestMessage(exchange.converter(), out[0]), korztest::kLibraryReads);
    // One firm more would not fit.
    char count[8];
    std::snprintf(count, sizeof count, "%03zu", n + 1);
    std::string more = out[0];
    more.replace(22, 3, count);
    more += "0099000000000000";
    EXPECT_GT(korztest::longestMessage(exchange.converter(), more), korztest::kLibraryReads);
    // Exactly one log line, naming the user, the count kept and the 60 firms.
    EXPECT_EQ(logged, (std::vector<std::string>{"0410 to alice: only the first " +
                                                std::to_string(n) + " of 60 firms fit"}));
}

TEST_F(CompanyRangesTest, OnlyAManagerSetsHisOwnFirmsThreeDigitRanges)
{
    const struct {
        const char *name;
        const char *terminal;
        std::string body;
        const char *errorCode;
    } cases[] = {
        {"the manager's own firm", "KORZT011", "0001005000999001", "0000"},
        {"another firm", "KORZT011", "0002005000999001", RangeError::OtherFirm},
        {"no manager's right", "KORZT021", "0001001001001001", RangeError::NotManager},
        {"a range of two digits", "KORZT011", "00015  000999001", RangeError::BadRange},
        {"the window's -1", "KORZT011", "0001-01000999001", RangeError::BadRange},
        {"a short record", "KORZT011", "0001005", RangeError::BadRange},
    };
    // Every case goes through the manager's or dealer's terminal in turn; the refused ones must
    // return their RangeError code.
    for (const auto &c : cases)
        EXPECT_EQ(set(c.terminal, c.body), c.errorCode) << c.name;
    // Only the accepted one changed anything.
    const CompanyRanges &r = exchange->ranges();
    // Only the first case's body (005 000 999 001) is stored; firm 0002, refused as another firm,
    // stays all zero.
    EXPECT_EQ(r.ranges("0001"), (FirmRanges{5, 0, 999, 1}));
    EXPECT_EQ(r.ranges("0002"), (FirmRanges{0, 0, 0, 0}));
}

TEST_F(CompanyRangesTest, TheRangesOutliveARestart)
{
    // FRA 7 and IRS 0 are written, then a new exchange opens on the same store and must read both
    // back.
    EXPECT_EQ(set("KORZT011", "0001007000000000"), "0000");
    start();
    EXPECT_EQ(exchange->ranges().range("0001", "FRA"), 7);
    EXPECT_EQ(exchange->ranges().range("0001", "IRS"), 0);
}

// The 0048 rule of a new quote or change: the limit from the record's range
// field and the firm's company range, and whether a quote this far from the
// best opposite quote (or the last deal) is answered 0048. Firm 0001 has
// FRA 5 and IRS 3, firm 0002 no company limit.
TEST_F(CompanyRangesTest, TheQuoteRangeRuleTable)
{
    // Firm 0001 gets FRA 5 and IRS 3, with zeros for the other two ranges.
    EXPECT_EQ(set("KORZT011", "0001005003000000"), "0000");
    const struct {
        const char *name;
        const char *product, *firm, *field;
        bool refusedBefore;
        int distance; // basis points
        int limit;
        bool refused; // 0048
    } cases[] = {
        {"no company limit, personal 10, within", "FRA", "0002", "010", false, 8, 10, false},
        {"no company limit, personal 10, beyond", "FRA", "0002", "010", false, 12, 10, true},
        {"no company limit, 000: no check", "FRA", "0002", "000", false, 50, 0, false},
        {"company 5 under personal 10", "FRA", "0001", "010", false, 8, 5, true},
        {"company 5, personal 3", "FRA", "0001", "003", false, 4, 3, true},
        {"company 5, 000 sent first", "FRA", "0001", "000", false, 8, 5, true},
        {"company 5, 000 after 0048", "FRA", "0001", "000", true, 8, 0, false},
        {"company 5, a range that is no number", "FRA", "0001", "1x0", true, 8, 5, true},
        {"the other firm unaffected", "FRA", "0002", "010", false, 8, 10, false},
        {"IRS company 3 under personal 10", "IRS", "0001", "010", false, 4, 3, true},
        {"IRS company 3, within", "IRS", "0001", "010", false, 3, 3, false},
        {"IRS 000 after 0048", "IRS", "0001", "000", true, 40, 0, false},
        {"IRS the other firm", "IRS", "0002", "020", false, 10, 20, false},
    };
    for (const auto &c : cases) {
        const int company = exchange->ranges().range(c.firm, c.product);
        // The limit comes from the record's range field, the firm's company range, and whether the
        // same quote was refused with 0048 before. For example, field 010 with company 5 gives 5,
        // and a distance of 8 is refused. Field 000 sent after a 0048 gives 0, which means no
        // check at all.
        const int limit = QuoteRangeLimit(c.field, company, c.refusedBefore);
        EXPECT_EQ(limit, c.limit) << c.name;
        // A quote is refused only when there is a positive limit and the distance exceeds it; a
        // distance equal to the limit (IRS 3, 3) passes.
        EXPECT_EQ(limit > 0 && c.distance > limit, c.refused) << c.name;
    }
}

TEST_F(CompanyRangesTest, AnnounceAddsLinesAndTellsEveryone)
{
    ControlVerbs *verbs = nullptr;
    // The last verb set that owns announce is kept; a null entry is skipped.
    for (ControlVerbs *v : exchange->verbs())
        if (v && v->owns("announce"))
            verbs = v;
    ASSERT_NE(verbs, nullptr);
    std::vector<Envelope> sent;
    // Collects every envelope the verb would send and reports delivery as done.
    const ControlVerbs::Deliver deliver = [&](const std::vector<Envelope> &out) {
        sent.insert(sent.end(), out.begin(), out.end());
        return true;
    };
    const auto run = [&](const std::string &line) {
        std::istringstream in(line);
        return verbs->run("announce", in, deliver);
    };
    std::string before;
    // Catalog file 003 as dealer1 sees it before, so the new lines can be checked as an append.
    ASSERT_EQ(exchange->catalog().download("003", "dealer1", before), FileStatus::Ok);

    const struct {
        const char *args, *answer;
    } refused[] = {
        {"12 01 FRA 20260302 x", "ERR the serial 12 is not four digits"},
        {"0009 1 FRA 20260302 x", "ERR the category 1 is not two digits"},
        {"0009 01 BND 20260302 x", "ERR the product BND is none of FRA, IRS, FOR, OPT and -"},
        {"0009 01 FRA 2026 x", "ERR the date 2026 is not yyyymmdd"},
        {"0009 01 FRA 20260302", "ERR an announcement has 1 to 99 lines"},
        {"0001 01 FRA 20260302 x", "ERR the serial 0001 is announced already"},
        {"0009 01", "ERR usage: announce SERIAL CATEGORY PRODUCT DATE TEXT..."},
    };
    for (const auto &c : refused)
        EXPECT_EQ(run(c.args), c.answer) << c.args;
    // No refused command may send anything to the clients.
    EXPECT_TRUE(sent.empty());

    // The text's two words become two lines, hence "OK 2".
    EXPECT_EQ(run("0009 99 - 20260302 系統維護 下午五時起"), "OK 2");
    std::string after;
    ASSERT_EQ(exchange->catalog().download("003", "dealer1", after), FileStatus::Ok);
    // Expected first line: serial 0009 with line number 01, category 99, product "-" stored as
    // three spaces, the date, eight spaces, 0000, then the first word's bytes as the file stores
    // them.
    std::string line1 = "000901"
                        "99"
                        "   "
                        "20260302"
                        "        "
                        "0000" +
                        std::string("\xa8\x74\xb2\xce\xba\xfb\xc5\x40");
    // The old content stays intact as the prefix; each new line ends in CRLF, and the second line
    // starts with 0009 and 02.
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size(), line1.size()), line1);
    EXPECT_EQ(after.substr(before.size() + line1.size(), 2), "\r\n");
    EXPECT_EQ(after.compare(before.size() + line1.size() + 2, 6, "000902"), 0);
    // The verb sent two records, and both must be 0597.
    ASSERT_EQ(sent.size(), 2u);
    for (const Envelope &e : sent)
        EXPECT_EQ(e.record.substr(0, 4), "0597");
}
