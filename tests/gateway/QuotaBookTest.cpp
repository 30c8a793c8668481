#include "exchange/QuotaBook.h"
#include "FaultPoints.h"
#include "FileSizeLimit.h"
#include "FixedWidth.h"
#include "GatewayTestSupport.h"
#include "TestFiles.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace korzgw;

namespace
{

std::string amount(long long units)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%012lld", units);
    return buf;
}

// Nine quotas as a change file holds them.
std::string quotas(const std::vector<long long> &q)
{
    std::string out;
    for (size_t i = 0; i < 9; ++i)
        out += amount(i < q.size() ? q[i] : 0);
    return out;
}

// Nine quotas, each with what remains of it.
std::string pairs(const std::vector<long long> &q, const std::vector<long long> &left)
{
    std::string out;
    for (size_t i = 0; i < 9; ++i)
        out += amount(i < q.size() ? q[i] : 0) + amount(i < left.size() ? left[i] : 0);
    return out;
}

const std::vector<long long> kDealer1 = {500000, 200000, 200000, 300000, 300000,
                                         300000, 300000, 300000, 300000};
const std::vector<long long> kManager1 = {900000, 900000, 900000, 900000, 900000,
                                          900000, 900000, 900000, 900000};

// The sample market's quotas behind the file requests and upload notices,
// every record through korzgw's converter as on the wire. The sample deals
// have used 7 億 of dealer1's FRA quota (with firm 0002) and 3 億 of
// manager1's (with firm 0004), dealer1's five-year IRS deal 3 億 of his
// 五年期 quota (index 7, with firm 0004) and his bond forward deal 2.5 億 of
// his bond forward quota (index 1, with firm 0002).
class QuotaBookTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        store = korztest::tempDir();
        start();
    }
    void TearDown() override
    {
        exchange.reset();
        std::string cmd = "rm -rf '" + store + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    void start()
    {
        exchange.reset();
        ExchangeOptions options = korztest::exchangeOptions(&korztest::nineThirty, data.get());
        options.storeDir = store;
        exchange.reset(new korztest::Exchange(options));
        logic = &exchange->logic();
        converter = &exchange->converter();
        catalog = &exchange->catalog();
    }
    void login(const std::string &user, const std::string &password)
    {
        const std::string rec = "0201VQR     0930000000" + korztest::pad(user, 8) +
                                korztest::pad(password, 8) + "000102100";
        ASSERT_EQ(send(rec).size(), 2u) << user;
        who = user;
    }
    std::vector<std::string> send(const std::string &record)
    {
        std::vector<std::string> out;
        for (const Envelope &e : logic->receive("KORZT011", wire("02" + record).substr(2)))
            out.push_back(wire("02" + e.record).substr(2));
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
    std::string download(const std::string &code)
    {
        std::string bytes;
        catalog->download(code, who, bytes);
        return bytes;
    }
    // Uploads the change file and announces it; the 0106.
    std::string declare(const std::string &code, const std::string &bytes)
    {
        EXPECT_EQ(catalog->upload(code, who, bytes), FileStatus::Ok) << code;
        const std::vector<std::string> out = send("010502200003093000    " + code);
        return out.size() == 1 ? out[0] : std::string();
    }
    std::string result(const char *error, const std::string &code, const char *rejected) const
    {
        return "010602200003" + korztest::kTime + error + code + "00000" + rejected;
    }

    std::string store, who;
    // The users and firms in place of the sample market's (none: the sample).
    std::unique_ptr<GatewayData> data;
    std::unique_ptr<korztest::Exchange> exchange;
    ExchangeLogic *logic = nullptr;
    const RecordConverter *converter = nullptr;
    FileCatalog *catalog = nullptr;
};

const std::string kDealer1Key =
    std::string("000110001") + "dealer1 " + "\xa4\xfd\xa4\x6a\xa9\xfa    ";

} // namespace

// The four files a quota window asks for, its own mark echoed: the request
// of any of them is answered and the file made ready for the user's firm.
TEST_F(QuotaBookTest, TheWindowsFilesAreServedForTheUsersFirm)
{
    login("manager1", "boss1111");
    for (const char *code : {"025", "022"}) {
        const std::string mark = std::string(code) + "0" + "A1B2";
        const std::vector<std::string> out =
            send("0121" + mark + "0930000000" + code + std::string(100, ' '));
        ASSERT_EQ(out.size(), 2u) << code;
        EXPECT_EQ(out[0], "0122" + mark + korztest::kTime + "0000" + code);
        EXPECT_EQ(out[1], "0115" + mark + korztest::kTime + "0000" + code);
    }
    // Firm 0001's dealer quotas: every other firm, the remaining amount
    // lowered by the day's deals between the two firms.
    const std::string dealers = download("025");
    EXPECT_EQ(
        dealers,
        "0002" +
            pairs({1000000, 500000, 200000, 800000, 800000, 800000, 800000, 800000, 800000},
                  {930000, 475000, 200000, 800000, 800000, 800000, 800000, 800000, 800000}) +
            " 00\r\n" + "0003" +
            pairs({300000, 0, 0, 200000, 200000, 200000, 200000, 200000, 200000},
                  {300000, 0, 0, 200000, 200000, 200000, 200000, 200000, 200000}) +
            " 00\r\n" + "0004" +
            pairs({500000, 200000, 0, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000},
                  {470000, 200000, 0, 1000000, 1000000, 1000000, 1000000, 970000, 1000000}) +
            " 00\r\n" + "0005" +
            pairs({0, 200000, 200000, 0, 0, 0, 0, 0, 0}, {0, 200000, 200000, 0, 0, 0, 0, 0, 0}) +
            " 00\r\n");
    for (const std::string &line : {dealers.substr(0, 223)})
        EXPECT_EQ(line.size(), 223u);
    // The trader file is the main window's: dealer1's FRA remainder is 43 億.
    const std::string traders = download("022");
    std::vector<long long> left = kDealer1;
    left[0] -= 70000;
    left[1] -= 25000;
    left[7] -= 30000;
    EXPECT_NE(traders.find(kDealer1Key + pairs(kDealer1, left) + " 00\r\n"), std::string::npos);

    // "fail 0121 0005": the busy answer under the window's mark.
    logic->failNext("0121", "0005");
    const std::vector<std::string> busy = send("01210250A1B20930000000025" + std::string(100, ' '));
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_EQ(busy[0].substr(0, 22), "01220250A1B2" + korztest::kTime + "0005");
}

// A declaration judged line by line: accepted lines take effect at once;
// with a rejected line the result file holds every line with its verdict.
TEST_F(QuotaBookTest, DeclarationTable)
{
    const std::vector<long long> raised = {600000, 200000, 200000, 300000, 300000,
                                           300000, 300000, 300000, 300000};
    const std::vector<long long> belowUse = {60000,  200000, 200000, 300000, 300000,
                                             300000, 300000, 300000, 300000};
    std::string notDigits = kDealer1Key + quotas(raised);
    notDigits.replace(27, 12, "00000060000 ");
    const struct {
        const char *name;
        const char *user;
        const char *code;
        std::string bytes;
        const char *error;
        const char *rejected;
        std::string resultCode; // the result file, "" none
        std::string result;
        long long dealer1Fra; // his FRA quota afterwards
    } cases[] = {
        {"raised", "manager1", "020", kDealer1Key + quotas(raised) + "\r\n", "0000", "00000", "",
         "", 600000},
        {"below today's use", "manager1", "020", kDealer1Key + quotas(belowUse) + "\r\n", "0000",
         "00001", "021",
         kDealer1Key +
             pairs(belowUse, {0, 175000, 200000, 300000, 300000, 300000, 300000, 270000, 300000}) +
             " 03\r\n",
         500000},
        {"not twelve digits", "manager1", "020", notDigits + "\r\n", "0000", "00001", "021",
         kDealer1Key +
             pairs(kDealer1,
                   {430000, 175000, 200000, 300000, 300000, 300000, 300000, 270000, 300000}) +
             " 02\r\n",
         500000},
        {"another firm's trader and one taken", "manager1", "020",
         "000220001dealer2   xx      " + quotas(raised) + "\r\n" + kDealer1Key + quotas(raised) +
             "\r\n",
         "0000", "00001", "021",
         "000220001dealer2   xx      " + pairs(raised, raised) + " 01\r\n" + kDealer1Key +
             pairs(raised,
                   {530000, 175000, 200000, 300000, 300000, 300000, 300000, 270000, 300000}) +
             " 00\r\n",
         600000},
        {"no right", "dealer1", "020", kDealer1Key + quotas(raised) + "\r\n", "0004", "00000", "",
         "", 500000},
        {"dealer quota of an unknown firm", "manager1", "023", "9999" + quotas(raised) + "\r\n",
         "0000", "00001", "024", "9999" + pairs(raised, raised) + " 01\r\n", 500000},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        login(c.user, c.user == std::string("dealer1") ? "pass1111" : "boss1111");
        EXPECT_EQ(declare(c.code, c.bytes), result(c.error, c.code, c.rejected)) << c.name;
        if (!c.resultCode.empty()) {
            EXPECT_EQ(download(c.resultCode), c.result) << c.name;
        }
        EXPECT_EQ(logic->data().findUser("dealer1")->quotas[0], std::to_string(c.dealer1Fra))
            << c.name;
    }
}

// A trader line names a trader of the declarer's firm by the firm and his
// user number: another firm's number under the declarer's firm, or the
// declarer's trader's number under another firm, writes no one's quotas.
TEST_F(QuotaBookTest, ATraderLineNamesATraderOfTheDeclarersOwnFirm)
{
    login("manager1", "boss1111");
    std::vector<std::vector<std::string>> before;
    for (const GatewayUser &u : logic->data().users())
        before.push_back(u.quotas);
    const std::string dealer2Number = "000120001dealer2   xx      ";
    const std::string dealer1Elsewhere = "000210001dealer1   xx      ";
    const std::vector<long long> raised = {600000, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(declare("020", dealer2Number + quotas(raised) + "\r\n" + dealer1Elsewhere +
                                 quotas(raised) + "\r\n"),
              result("0000", "020", "00002"));
    EXPECT_EQ(download("021"), dealer2Number + pairs(raised, raised) + " 01\r\n" +
                                   dealer1Elsewhere + pairs(raised, raised) + " 01\r\n");
    std::vector<std::vector<std::string>> after;
    for (const GatewayUser &u : logic->data().users())
        after.push_back(u.quotas);
    EXPECT_EQ(after, before);
}

// The company manager's right or the risk officer's, either alone, lets a
// user declare quotas; without both he is refused.
TEST_F(QuotaBookTest, EitherTheManagersOrTheRiskRightDeclares)
{
    const struct {
        const char *what;
        unsigned long long rights;
        const char *error;
        long long dealer1Fra;
    } cases[] = {
        {"company manager", (1ULL << 31) | 15, "0000", 600000},
        {"risk control", (1ULL << 18) | 15, "0000", 600000},
        {"account management and deal reports", (1ULL << 19) | (1ULL << 17) | 15, "0004", 500000},
    };
    for (const auto &c : cases) {
        // A store of its own: korzgw keeps the users it started with.
        TearDown();
        store = korztest::tempDir();
        data.reset(new GatewayData);
        std::string error;
        ASSERT_TRUE(data->load(korztest::kSampleDataDir + "/gateway", error)) << error;
        data->findUser("dealer1")->userType = std::to_string(c.rights);
        start();
        login("dealer1", "pass1111");
        EXPECT_EQ(declare("020", kDealer1Key + quotas({600000}) + "\r\n"),
                  result(c.error, "020", "00000"))
            << c.what;
        EXPECT_EQ(logic->data().findUser("dealer1")->quotas[0], std::to_string(c.dealer1Fra))
            << c.what;
    }
}

// A declared quota outlives a restart, and the remaining amounts still
// follow the day's deals.
TEST_F(QuotaBookTest, DeclaredQuotasOutliveARestart)
{
    login("manager1", "boss1111");
    // His bond forward and 五年期 quotas stay above what the sample deals
    // used of them.
    ASSERT_EQ(declare("020", kDealer1Key + quotas({800000, 30000, 0, 0, 0, 0, 0, 300000}) + "\r\n"),
              result("0000", "020", "00000"));
    ASSERT_EQ(declare("023", "0003" + quotas({400000, 1}) + "\r\n"),
              result("0000", "023", "00000"));
    start();
    login("manager1", "boss1111");
    EXPECT_EQ(logic->data().findUser("dealer1")->quotas[0], "800000");
    EXPECT_EQ(logic->data().findUser("dealer1")->quotas[1], "30000");
    EXPECT_EQ(exchange->quotas().dealerQuotas("0001", "0003")[1], 1);
    EXPECT_NE(download("022").find(kDealer1Key + amount(800000) + amount(730000)),
              std::string::npos);
    EXPECT_NE(download("025").find("0003" + amount(400000) + amount(400000) + amount(1)),
              std::string::npos);
}

// Every declaration leaves its own result file, one refused as a whole too:
// the window fetches it after any refusal, and an earlier declaration's
// verdicts, or none at all, would tell the dealer something untrue.
TEST_F(QuotaBookTest, EveryDeclarationLeavesItsOwnResultFile)
{
    const std::vector<long long> raised = {600000, 200000, 200000, 300000, 300000,
                                           300000, 300000, 300000, 300000};
    const std::vector<long long> raisedLeft = {530000, 175000, 200000, 300000, 300000,
                                               300000, 300000, 270000, 300000};
    const std::string line = kDealer1Key + quotas(raised) + "\r\n";
    const struct {
        const char *name;
        const char *user;
        bool unkept; // the quotas cannot be written
        bool upload; // the change file was uploaded before the notice
        const char *error;
        std::string result;
    } cases[] = {
        {"no right", "dealer1", false, true, "0004",
         kDealer1Key + pairs(raised, raised) + " 04\r\n"},
        {"not kept", "manager1", true, true, "9002",
         kDealer1Key + pairs(raised, raisedLeft) + " 05\r\n"},
        {"no upload", "manager1", false, false, "0003", ""},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        login(c.user, c.user == std::string("dealer1") ? "pass1111" : "boss1111");
        if (c.user == std::string("manager1")) {
            // An earlier declaration with a rejected line left its verdicts.
            ASSERT_EQ(
                declare("020", "000110009" + korztest::pad("nobody", 18) + quotas(raised) + "\r\n"),
                result("0000", "020", "00001"));
        }
        if (c.unkept)
            ASSERT_TRUE(korztest::failOnceHere("store/fail/db/write", ENOSPC));
        if (c.upload) {
            EXPECT_EQ(catalog->upload("020", who, line), FileStatus::Ok) << c.name;
        }
        const std::vector<std::string> out = send("010502200003093000    020");
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0], result(c.error, "020", "00000")) << c.name;
        std::string bytes;
        EXPECT_EQ(catalog->download("021", who, bytes), FileStatus::Ok) << c.name;
        EXPECT_EQ(bytes, c.result) << c.name;
    }
}

// A declaration whose commit the disk cannot take changes nothing: refused
// (9002), korzgw's quotas as they were, and a restart does not have it
// either. One whose commit could not be synced is refused too, and the store
// is torn: what the disk holds is not known, and korzgw stops on it.
TEST_F(QuotaBookTest, ARefusedDeclarationChangesNothing)
{
    login("manager1", "boss1111");
    ASSERT_EQ(declare("023", "0003" + quotas({400000}) + "\r\n"), result("0000", "023", "00000"));
    ASSERT_TRUE(korztest::failOnceHere("store/fail/db/write", ENOSPC));
    EXPECT_EQ(declare("023", "0003" + quotas({300000}) + "\r\n"), result("9002", "023", "00000"));
    EXPECT_EQ(exchange->quotas().dealerQuotas("0001", "0003")[0], 400000);
    EXPECT_EQ(korzgw::tornStore(store), "");
    start();
    EXPECT_EQ(exchange->quotas().dealerQuotas("0001", "0003")[0], 400000);

    login("manager1", "boss1111");
    ASSERT_TRUE(korztest::failOnceHere("store/fail/db/sync", EIO));
    EXPECT_EQ(declare("023", "0003" + quotas({300000}) + "\r\n"), result("9002", "023", "00000"));
    EXPECT_EQ(exchange->quotas().dealerQuotas("0001", "0003")[0], 400000);
    const std::string torn = "the commit's sync of " + store + "/korzgw.db failed";
    EXPECT_EQ(korzgw::tornStore(store).compare(0, torn.size(), torn), 0)
        << korzgw::tornStore(store);
    // Nothing more is written there.
    EXPECT_EQ(declare("023", "0003" + quotas({200000}) + "\r\n"), result("9002", "023", "00000"));
}
