// The quote load generator's runs, driven on the test's thread: the loops
// over Test.ini's lists, the records and their numbers, the groups of the
// bond runs, the stops ("結束", a logout, the last number of the day) and the
// interval the window takes.
#include "admin/engine/QuoteLoadEngine.h"
#include "QuoteLoadFixture.h"
#include "admin/engine/QuoteLoadHub.h"
#include "admin/engine/TSendQuote1.h"

#include <cstdio>

using namespace korz;
using namespace korztest;

namespace
{

// Wires the engine's ports to the test, so records are captured instead of sent and the wait
// between records becomes a hook.
class QuoteLoadEngineTest : public QuoteLoadFixture
{
  protected:
    void SetUp() override
    {
        QuoteLoadFixture::SetUp();
        QuoteLoadPorts ports;
        // Each record is kept in order and reported as sent.
        ports.send = [this](const std::string &rec) {
            sent.push_back(rec);
            return true;
        };
        // The key appears zero-padded to eight digits at record positions 5 to 12, as 00000042.
        ports.key = [] { return std::string("0042"); };
        // Read on each call, so a test can log out in the middle of a run.
        ports.loggedIn = [this] { return loggedIn; };
        engine = std::make_unique<QuoteLoadEngine>(std::move(ports));
        // Replaces the wait between records: it records the interval and passes onPause the number
        // of pauses so far. That lets a test end the run, log out or read the status between
        // records.
        engine->hub()->setPause([this](int ms) {
            pauses.push_back(ms);
            if (onPause)
                onPause(int(pauses.size()));
        });
    }
    void TearDown() override
    {
        // The engine is destroyed before the fixture environment it was built against.
        engine.reset();
        QuoteLoadFixture::TearDown();
    }
    // A run of the product as "開始" starts it, here on the test's thread.
    void run(int product, int ms = 100)
    {
        // Execute runs the whole loop before returning. The generation passed is the product's
        // current one, as a start would give it.
        TSendQuote1(engine->hub(), product, ms, engine->hub()->generation(product)).Execute();
    }
    // The record's bytes from 1-based position pos.
    static std::string at(const std::string &rec, int pos, int width)
    {
        return rec.substr(size_t(pos - 1), size_t(width));
    }
    std::string status(int product) const
    {
        // The engine keeps the status in Big5; it is compared here as UTF-8.
        return fromBig5(engine->statusText(product)).toStdString();
    }

    std::unique_ptr<QuoteLoadEngine> engine;
    std::vector<std::string> sent;
    std::vector<int> pauses;
    // Empty by default; set before run to act at a chosen pause.
    std::function<void(int)> onPause;
    // What the loggedIn port answers.
    bool loggedIn = true;
};

TEST_F(QuoteLoadEngineTest, ThreeContractsThreeRatesTwoGroupsSendTwentyFourInOrder)
{
    // Each contract pairs with the price at the same place in its list. The spaces around " 3x6 "
    // are trimmed, and 1x4 becomes 0104 in the record.
    testIni({"FraBondSelected|Bond| 1x4, 3x6 ,6x9", "FraPriceSelected|Price|1.1,1.2,1.3",
             "GroupSelected|Group|三家,全市場"});
    run(1);
    // 24 = 3 contracts × 2 groups × 4 records alternating B and S.
    ASSERT_EQ(sent.size(), 24u) << boxes.lastText().toStdString();
    const char *contracts[] = {"0104", "0306", "0609"};
    const char *rates[] = {"001.1000", "001.2000", "001.3000"};
    for (size_t n = 0; n < sent.size(); ++n) {
        const std::string &rec = sent[n];
        // Each contract spans 8 records, so n / 8 picks the contract and n % 4 the side. For n = 8
        // that gives 0306, 001.2000, side B, sequence 00009 and ticket Q0009.
        const size_t i = n / 8, k = n % 4;
        char seq[8], ticket[8];
        std::snprintf(seq, sizeof seq, "%05zu", n + 1);
        std::snprintf(ticket, sizeof ticket, "Q%04zu", n + 1);
        EXPECT_EQ(rec, std::string("1001") + "00000042" + "111200" + "0000N" + seq + ticket +
                           contracts[i] + (k % 2 == 0 ? "B" : "S") + "001" + rates[i] + "Y" +
                           "000" + "01" + "000")
            << n;
    }
    // One pause of the given 100 ms follows each record.
    EXPECT_EQ(pauses, std::vector<int>(24, 100));
    EXPECT_EQ(fromBig5(engine->countText(1)).toStdString(), "24");
    EXPECT_EQ(status(1), "測試結束共[24]筆");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(QuoteLoadEngineTest, SummariesNameInstrumentPriceGroupAndSide)
{
    testIni({"IrsBondSelected|Bond|03", "IrsPriceSelected|Price|1.8", "GroupSelected|Group|三家"});
    std::vector<std::string> summaries;
    // Read at each pause, after that record is sent: a running count, then instrument, price,
    // group and side. The group shown here is the market-wide one, not the group listed in
    // Test.ini.
    onPause = [&](int) { summaries.push_back(status(2)); };
    run(2);
    EXPECT_EQ(summaries, (std::vector<std::string>{"[1] 03,1.8,全市場,B", "[2] 03,1.8,全市場,S",
                                                   "[3] 03,1.8,全市場,B", "[4] 03,1.8,全市場,S"}));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(at(sent[0], 34, 5), "03B03");
    EXPECT_EQ(at(sent[1], 34, 5), "03S05");
}

TEST_F(QuoteLoadEngineTest, AnOptionBondOfThreeStrikesSendsTwelvePerGroupAndLogsOnce)
{
    // The bond has three strikes, so each group sends 4 records × 3 strikes = 12, and two groups
    // give 24.
    testIni({"OptBondSelected|Bond|A140101", "OptPriceSelected|Price|19",
             "GroupSelected|Group|全市場,三家"});
    run(4);
    ASSERT_EQ(sent.size(), 24u);
    const char *strikes[] = {"001.40", "001.50", "001.60"};
    for (size_t n = 0; n < 12; ++n) {
        // k counts the four sets of three strikes and s picks the strike. For n = 4, k is 1 and s
        // is 1: strike 001.50 with P and S.
        const size_t k = n / 3, s = n % 3;
        EXPECT_EQ(at(sent[n], 34, 17),
                  std::string("A1401010") + char('1' + k) + strikes[s] + (k % 2 == 0 ? "CB" : "PS"))
            << n;
    }
    // The second group's field opens with its member count, 003.
    EXPECT_EQ(at(sent[12], 66, 3), "003");
    int logged = 0;
    for (const auto &l : log.lines)
        logged += l.first.find("GetStrikeRate Error") != std::string::npos;
    // The strike lookup error for index 4 is logged once over the whole run, not once per group.
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(log.has("GetStrikeRate Error BondId=A140101 K-Index =4", 0));
    EXPECT_EQ(status(4), "測試結束共[24]筆");
}

TEST_F(QuoteLoadEngineTest, UnequalListsSendNothingAndSayWhich)
{
    const struct {
        int product;
        const char *bonds, *prices, *message;
    } cases[] = {
        {1, "FraBondSelected|Bond|1x4,3x6", "FraPriceSelected|Price|1.1",
         "Test.ini中Bond數量不等於Price數量,請重新修改後再執行!"},
        {2, "IrsBondSelected|Bond|03", "IrsPriceSelected|Price|",
         "Test.ini中IrsBond數量不等於Price數量,請重新修改後再執行!"},
        {3, "ForBondSelected|Bond|A140101", "ForPriceSelected|Price|1.2,1.3",
         "Test.ini中ForBond數量不等於Price數量,請重新修改後再執行!"},
        {4, "OptBondSelected|Bond|", "OptPriceSelected|Price|19",
         "Test.ini中OptBond數量不等於Price數量,請重新修改後再執行!"},
    };
    // When the lists differ in length, nothing is sent, one box names the product's lists, and the
    // status returns to its default text.
    for (const auto &c : cases) {
        testIni({c.bonds, c.prices, "GroupSelected|Group|全市場"});
        boxes.clear();
        run(c.product);
        EXPECT_TRUE(sent.empty()) << c.product;
        ASSERT_EQ(boxes.count(), 1) << c.product;
        EXPECT_EQ(boxes.lastText().toStdString(), c.message);
        EXPECT_EQ(status(c.product), "申報訊息") << c.product;
    }
}

// A run with nothing to send, its file missing or its lists empty, names the
// file it read and sends nothing, instead of ending at once at 0.
TEST_F(QuoteLoadEngineTest, AMissingOrEmptyTestIniNamesTheFile)
{
    const std::string path = env.dir.path().toStdString() + "/Test.ini";
    const std::string empty = "測試設定檔 " + path +
                              " 中沒有此商品的測試資料（[ForBondSelected] Bond, [ForPriceSelected] "
                              "Price, [GroupSelected] Group），請修改後再執行!";
    const struct {
        const char *what;
        bool file;
        std::vector<const char *> lines;
        std::string message;
    } cases[] = {
        {"no file", false, {}, "找不到測試設定檔 " + path + "，無法執行報價測試！"},
        {"no file of its own",
         true,
         {"FraBondSelected|Bond|3x6", "FraPriceSelected|Price|1.68", "GroupSelected|Group|全市場"},
         empty},
        {"no group", true, {"ForBondSelected|Bond|A140101", "ForPriceSelected|Price|1.2"}, empty},
        {"empty lists",
         true,
         {"ForBondSelected|Bond| ", "ForPriceSelected|Price|", "GroupSelected|Group|全市場"},
         empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Removed each round, so the missing-file case finds no file and every other case starts
        // from its own lines only.
        std::remove(path.c_str());
        if (c.file)
            testIni(c.lines);
        boxes.clear();
        run(3);
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText().toStdString(), c.message);
        EXPECT_EQ(status(3), "申報訊息");
    }
}

TEST_F(QuoteLoadEngineTest, BondRunsQuoteToTheGroupsTheirProductKnows)
{
    // An extra group whose first field is ****. The option run quotes to it as count 001 with code
    // 0003, while the forward run falls back to 000.
    env.opt.QuoteGroups.push_back({"****", big5("期權組"), "0003"});
    const struct {
        const char *group;
        const char *forCount, *optCount; // the count and codes behind it
        const char *shown;
    } cases[] = {
        {"三家", "003000100020004", "003000100020004", "三家"},
        {"全部", "000", "000", "全市場"},
        {"全市場", "000", "000", "全市場"},
        {"大華證券", "000", "000", "全市場"},
        {"沒有這組", "000", "000", "全市場"},
        {"期權組", "000", "0010003", nullptr},
    };
    // A group name the product does not know falls back to the market-wide count 000, and the
    // summary then shows the market-wide name. The summary for the option-only group is not
    // checked.
    for (const auto &c : cases) {
        testIni({"ForBondSelected|Bond|A140101", "ForPriceSelected|Price|1.2",
                 "OptBondSelected|Bond|A140101", "OptPriceSelected|Price|19",
                 (std::string("GroupSelected|Group|") + c.group).c_str()});
        std::vector<std::string> summaries;
        onPause = [&](int n) {
            if (n == 1)
                summaries.push_back(status(3));
        };
        sent.clear();
        pauses.clear();
        run(3);
        ASSERT_EQ(sent.size(), 4u) << c.group;
        // The group field is the record's tail: from offset 58 for product 3 and from offset 65
        // for product 4.
        EXPECT_EQ(sent[0].substr(58), c.forCount) << c.group;
        if (c.shown) {
            EXPECT_EQ(summaries.at(0), std::string("[1] A140101,1.2,") + c.shown + ",B");
        }
        sent.clear();
        run(4);
        ASSERT_EQ(sent.size(), 12u) << c.group;
        EXPECT_EQ(sent[0].substr(65), c.optCount) << c.group;
    }
}

TEST_F(QuoteLoadEngineTest, TheLastNumberOfTheDayStopsTheRunWithItsBox)
{
    testIni(
        {"FraBondSelected|Bond|1x4", "FraPriceSelected|Price|1.1", "GroupSelected|Group|全市場"});
    const struct {
        const char *name;
        int seqNo, quoteNo;
        const char *lastSeq, *lastTicket;
    } cases[] = {
        {"sequence number 99999 given", 99998, 0, "99999", "Q0001"},
        {"quote number 9999 given", 0, 9998, "00001", "Q9999"},
    };
    for (const auto &c : cases) {
        // The counters hold the last number used, so 99998 makes the next sequence 99999 and 9998
        // makes the next ticket Q9999. Reaching either last number sends that one record, shows an
        // error box and ends the run at 1.
        env.user.SeqNo = c.seqNo;
        env.fra.QuoteNumber = c.quoteNo;
        sent.clear();
        boxes.clear();
        run(1);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(at(sent[0], 24, 10), std::string(c.lastSeq) + c.lastTicket) << c.name;
        EXPECT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(boxes.shown().at(0).request.kind, MsgKind::Error) << c.name;
        EXPECT_EQ(status(1), "測試結束共[1]筆") << c.name;
    }
}

TEST_F(QuoteLoadEngineTest, EndStopsBeforeTheNextRecordAndStartBeginsAgain)
{
    testIni({"FraBondSelected|Bond|1x4,3x6", "FraPriceSelected|Price|1.1,1.2",
             "GroupSelected|Group|全市場"});
    // End is called during the third pause, so the run stops before a fourth record is built.
    onPause = [this](int n) {
        if (n == 3)
            engine->End(1);
    };
    run(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(status(1), "測試結束共[3]筆");
    sent.clear();
    onPause = nullptr;
    // A new run starts again from the first contract and side and sends all 8 records, while the
    // numbers continue from 4.
    run(1);
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(at(sent[0], 34, 5), "0104B");
    EXPECT_EQ(at(sent[0], 24, 10), "00004Q0004");
}

TEST_F(QuoteLoadEngineTest, ALogoutStopsTheRuns)
{
    testIni(
        {"FraBondSelected|Bond|1x4", "FraPriceSelected|Price|1.1", "GroupSelected|Group|全市場"});
    TUserData next;
    const struct {
        const char *name;
        std::function<void()> logout;
    } cases[] = {
        {"logged out", [this] { loggedIn = false; }},
        {"another user logged in meanwhile", [&next] { UserData = &next; }},
    };
    for (const auto &c : cases) {
        loggedIn = true;
        UserData = &env.user;
        sent.clear();
        pauses.clear();
        onPause = [&](int n) {
            if (n == 1)
                c.logout();
        };
        run(1);
        EXPECT_EQ(sent.size(), 1u) << c.name;
    }
    // Restored because next is destroyed when the test ends.
    UserData = &env.user;
}

TEST_F(QuoteLoadEngineTest, TheIntervalIsWholeMillisecondsAboveZero)
{
    // The text is in seconds: 0.05 gives 50 ms and 1 gives 1000 ms. 0.0005 would be half a
    // millisecond and, like zero, negatives, letters and empty text, is refused with an error box.
    const struct {
        const char *text;
        int ms; // 0: refused
    } cases[] = {{"0", 0}, {"-1", 0},    {"0.0005", 0}, {"abc", 0},
                 {"", 0},  {"0.05", 50}, {"0.1", 100},  {"1", 1000}};
    for (const auto &c : cases) {
        boxes.clear();
        // Every confirmation is answered No, so no run starts and no worker is left.
        boxes.answer(mrNo);
        EXPECT_FALSE(engine->Start(1, c.text)) << c.text;
        ASSERT_EQ(boxes.count(), 1) << c.text;
        if (c.ms == 0) {
            EXPECT_EQ(boxes.shown().at(0).request.kind, MsgKind::Error) << c.text;
        } else {
            EXPECT_EQ(boxes.shown().at(0).request.kind, MsgKind::Confirmation) << c.text;
            EXPECT_TRUE(boxes.lastText().contains(QString::number(c.ms))) << c.text;
        }
    }
    EXPECT_EQ(engine->hub()->workers(), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(QuoteLoadEngineTest, AProductWithoutABuilderStartsNothing)
{
    // With the builders cleared, product 3 cannot start: an error box is shown and no worker runs.
    clearNewQuoteBuilders();
    EXPECT_FALSE(engine->Start(3, "1"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown().at(0).request.kind, MsgKind::Error);
    EXPECT_EQ(engine->hub()->workers(), 0);
}

TEST_F(QuoteLoadEngineTest, ARecordThatDoesNotFitStopsTheRunWithoutTakingANumber)
{
    // The second bond ID is one character longer. After the first bond's four records, its record
    // does not fit, so the run stops with a box naming BondID.
    testIni({"ForBondSelected|Bond|A140101,A1401011", "ForPriceSelected|Price|1.2,1.3",
             "GroupSelected|Group|全市場"});
    run(3);
    ASSERT_EQ(sent.size(), 4u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("BondID")));
    // The refused record took neither a sequence number nor a quote number, so both stay at 4.
    EXPECT_EQ(env.user.SeqNo, 4);
    EXPECT_EQ(env.bf.QuoteNumber, 4);
}

} // namespace
