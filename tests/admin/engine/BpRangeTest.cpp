/*
 * Checks the quote-range admin screen at two levels: the free functions that build the 0409 query
 * and 0407 set records and parse the 0410 list, and BpRangeEngine driven through a DeskFrame with
 * scripted message boxes, a recording main window and a fixed clock. The fixture wires the three
 * product objects into the global pointers before an engine opens and clears them after the engine
 * is gone. Engine tests call open() first, which sends the query, then feed host replies through
 * receive() and inspect fields, timers, boxes, log lines and the group ini.
 */
#include "../../desks/DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BpRangeEngine.h"
#include "core/products/TFor.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"
#include "core/profile/ProfileMark.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace korz;
using namespace korztest;

namespace
{

// A 0410 of count n (as written) and the entries that follow it.
std::string rangeList(const std::string &count, const std::vector<std::string> &entries,
                      const std::string &error = "0000")
{
    // Same layout as reply(): function code, eight-character form id, reply time, four-character
    // error, then the count exactly as given, so both "002" and "2  " can be fed; entries are
    // appended unchecked so a short or overlong body can be built.
    std::string rec = "041000000001093016" + error + count;
    for (const std::string &e : entries)
        rec += e;
    return rec;
}

} // namespace

TEST(BpRangeRecords, QueryAndSetRecordsByteForByte)
{
    // The query record is function code, form id, the clock's time and a zero error, with no body.
    EXPECT_EQ(RangeQueryRecord("00000007", "093015"), "0409000000070930150000");
    // An entry is the firm padded to four characters followed by each range as a three-digit
    // zero-padded number, e.g. firm "12" with 1..4 gives "12  001002003004"; a firm longer than
    // four characters or any range outside 0..999 yields "".
    const struct {
        const char *firm;
        std::array<int, kRangeProducts> ranges;
        const char *entry; // "" refused
    } cases[] = {
        {"0001", {5, 0, 999, 20}, "0001005000999020"},
        {"12", {1, 2, 3, 4}, "12  001002003004"},
        {"00011", {1, 2, 3, 4}, ""},
        {"0001", {-1, 0, 0, 0}, ""},
        {"0001", {0, 1000, 0, 0}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RangeEntry(c.firm, c.ranges), c.entry) << c.firm;
    // A set record is the query header with function 0407 and the entry appended.
    EXPECT_EQ(RangeSetRecord("00000007", "093015", "0001005000999020"), "0407000000070930150000"
                                                                        "0001005000999020");
    // A refused entry makes no record at all, so a bad entry cannot reach the host.
    EXPECT_EQ(RangeSetRecord("00000007", "093015", ""), "");
}

TEST(BpRangeRecords, CompanyFieldsAsRanges)
{
    // A field is accepted only as unsigned digits up to 999; empty or a single blank reads as 0,
    // while a sign, a letter or 1000 fails.
    const struct {
        const char *field;
        bool ok;
        int value;
    } cases[] = {{"", true, 0},      {"0", true, 0},   {"5", true, 5},     {"012", true, 12},
                 {"999", true, 999}, {"-1", false, 0}, {"1000", false, 0}, {"1a", false, 0},
                 {" ", true, 0},     {"+5", false, 0}};
    for (const auto &c : cases) {
        // Seeded with -7 so an accepted field must overwrite it to match.
        int v = -7;
        EXPECT_EQ(RangeFieldNumber(c.field, v), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.field;
        }
    }
}

TEST(BpRangeRecords, ListEntriesNeverPastTheRecord)
{
    const std::string a = "0001005010015020", b = "0002000000000000";
    // A count above the entries present, or a trailing partial entry, keeps the whole entries and
    // logs once; a count that is not a number, or a 21-character header with no room for the
    // count, yields nothing without logging; entries beyond the count are dropped silently.
    const struct {
        const char *name;
        std::string rec;
        std::vector<std::string> entries;
        int logged;
    } cases[] = {
        {"none", rangeList("000", {}), {}, 0},
        {"two", rangeList("002", {a, b}), {a, b}, 0},
        {"count left-aligned", rangeList("2  ", {a, b}), {a, b}, 0},
        {"fewer than the count", rangeList("005", {a, b}), {a, b}, 1},
        {"half an entry", rangeList("002", {a, b.substr(0, 9)}), {a}, 1},
        {"count no number", rangeList("x2 ", {a}), {}, 0},
        {"no count", "041000000001093016000", {}, 0},
        {"more than the count", rangeList("001", {a, b}), {a}, 0},
    };
    for (const auto &c : cases) {
        // Made per case so the log count covers this case alone.
        LogRecorder log;
        EXPECT_EQ(RangeListEntries(c.rec), c.entries) << c.name;
        EXPECT_EQ(log.count(1), c.logged) << c.name;
    }
}

namespace
{

class BpRangeEngineTest : public ::testing::Test
{
  protected:
    // Personal ranges come from each product's QuoteRange in the order FRA, IRS, FOR (bf), OPT,
    // which gives "20", "0", "7", "150"; the broker list names firms and the error list supplies
    // host error texts keyed by function plus error code.
    BpRangeEngineTest()
    {
        env.ap->BrokerList = {"0001=" + big5("台灣第一銀行"), "0002=" + big5("大華證券"),
                              "0003=" + big5("永昌票券")};
        env.ap->ErrMsgList = {"04100099=" + big5("查無報價範圍"), "04080012=" + big5("無權設定")};
        env.fra.QuoteRange = 20;
        irs.QuoteRange = 0;
        bf.QuoteRange = 7;
        opt.QuoteRange = 150;
        IrsObj = &irs;
        ForObj = &bf;
        OptObj = &opt;
        frame.Register();
        // Reset so a test can see whether saving personal ranges raised it.
        ProfileChanged = false;
    }
    ~BpRangeEngineTest() override
    {
        // The engine is released first, while the frame and product pointers it was built with are
        // still in place.
        engine.reset();
        frame.Unregister();
        IrsObj = nullptr;
        ForObj = nullptr;
        OptObj = nullptr;
    }
    static FrameSpec spec()
    {
        FrameSpec s;
        s.tag = 84;
        return s;
    }
    // Replaces any earlier engine so a table test can reopen per case; the hooks count change and
    // close notifications. Open sends the 0409 query and starts the query timer.
    BpRangeEngine &open(bool manager)
    {
        BpRangeSelf self;
        self.manager = manager;
        self.userName = big5("王經理");
        BpRangeHooks hooks;
        hooks.changed = [this] { ++changes; };
        hooks.close = [this] { ++closes; };
        engine.reset();
        engine = std::make_unique<BpRangeEngine>(frame, hooks, self);
        engine->Open();
        return *engine;
    }
    std::string reply(const char *fun, const std::string &error, const std::string &body = "")
    {
        // Stamped 093016, one second after the fixed clock, carrying this frame's form id.
        return fun + frame.FormID() + "093016" + error + body;
    }
    void receive(const std::string &rec) { frame.ReceiveDispatchData(cmTCPData, rec); }
    std::optional<std::string> iniValue(const char *key) const
    {
        return IniFile(env.groupIni()).value("COMMON", key);
    }

    // Fixed so every outgoing record carries 093015.
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    LoggedInDealer env;
    TIrs irs;
    TFor bf;
    TOpt opt;
    MainStandIn main;
    MessageSink own;
    DeskFrame frame{spec(), own.Handle()};
    ScriptedMessageBoxes boxes;
    std::unique_ptr<BpRangeEngine> engine;
    int changes = 0;
    int closes = 0;
};

// Firm 0001 with ranges 5, 10, 15, 20; firm 0002 with all zero.
const std::string kFirst = "0001005010015020";
const std::string kSecond = "0002000000000000";

} // namespace

TEST_F(BpRangeEngineTest, OpensWithThePersonalRangesAndQueries)
{
    BpRangeEngine &e = open(true);
    EXPECT_EQ(e.personal(), (RangeTexts{"20", "0", "7", "150"}));
    // Company fields stay zero and nothing is marked changed until a list arrives.
    EXPECT_EQ(e.company(), (RangeTexts{"0", "0", "0", "0"}));
    for (int p = 0; p < kRangeProducts; ++p) {
        EXPECT_FALSE(e.personalChanged(p));
        EXPECT_FALSE(e.companyChanged(p));
    }
    EXPECT_EQ(main.records(), std::vector<std::string>{"0409" + frame.FormID() + "0930150000"});
    EXPECT_TRUE(e.queryTimer().running());
    // The frame subscribes to TCP data alone.
    EXPECT_EQ(frame.commandCodes(), std::vector<int>{cmTCPData});
}

TEST_F(BpRangeEngineTest, TheListTable)
{
    struct Case {
        const char *name;
        std::string rec;
        std::vector<std::string> firms; // Big5
        bool firmEnabled;
        RangeTexts company; // of the first firm
        QString box;        // empty: none
        int logged;
    };
    // Firms are sorted by code whatever the list order; a firm missing from the broker list shows
    // its code twice; a letter in the first firm's range shows -1, opens a box and closes the
    // window; an error code is looked up as "0410"+code and, when unlisted, the raw key is shown.
    // Every case stops the query timer.
    const Case cases[] = {
        {"no entry", rangeList("000", {}), {}, false, {"0", "0", "0", "0"}, "", 0},
        {"sorted by firm",
         rangeList("002", {kSecond, kFirst}),
         {"0001 " + big5("台灣第一銀行"), "0002 " + big5("大華證券")},
         true,
         {"5", "10", "15", "20"},
         "",
         0},
        {"a firm the dealer list lacks",
         rangeList("001", {"0009001002003004"}),
         {"0009 0009"},
         true,
         {"1", "2", "3", "4"},
         "",
         0},
        {"fewer entries than the count",
         rangeList("003", {kFirst}),
         {"0001 " + big5("台灣第一銀行")},
         true,
         {"5", "10", "15", "20"},
         "",
         1},
        {"a letter in the first firm's FRA range",
         rangeList("002", {"00010a5010015020", kSecond}),
         {"0001 " + big5("台灣第一銀行"), "0002 " + big5("大華證券")},
         true,
         {"-1", "10", "15", "20"},
         QString::fromUtf8("報價範圍錯誤！請查明後再重新開啟"),
         0},
        {"an error",
         rangeList("000", {}, "0099"),
         {},
         false,
         {"0", "0", "0", "0"},
         QString::fromUtf8("查詢報價範圍錯誤！\r\n查無報價範圍"),
         0},
        {"an error with the header alone",
         reply("0410", "0012"),
         {},
         false,
         {"0", "0", "0", "0"},
         QString::fromUtf8("查詢報價範圍錯誤！\r\n04100012"),
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        closes = 0;
        LogRecorder log;
        // Reopened per case so boxes, closes and the log start empty.
        BpRangeEngine &e = open(true);
        receive(c.rec);
        EXPECT_EQ(e.firmItems(), c.firms);
        EXPECT_EQ(e.firmEnabled(), c.firmEnabled);
        // The shown firm is the first item, or empty when there are none.
        EXPECT_EQ(e.firmText(), c.firms.empty() ? std::string() : c.firms.front());
        EXPECT_EQ(e.company(), c.company);
        EXPECT_FALSE(e.queryTimer().running());
        EXPECT_EQ(boxes.count(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.lastText(), c.box);
        }
        // In this table a box always comes with exactly one close.
        EXPECT_EQ(closes, c.box.isEmpty() ? 0 : 1);
        EXPECT_EQ(log.count(1), c.logged);
    }
}

TEST_F(BpRangeEngineTest, ALaterFirmsLetterShowsMinusOneAndIsNeverSent)
{
    BpRangeEngine &e = open(true);
    // The bad entry belongs to the second firm, so the list loads with no box and no close.
    receive(rangeList("002", {kFirst, "0002x00000000001"}));
    EXPECT_EQ(closes, 0);
    e.ChooseFirm("0002 " + big5("大華證券"));
    // The letter in the FRA range shows as -1.
    EXPECT_EQ(e.company(), (RangeTexts{"-1", "0", "0", "1"}));
    // Typing a firm's code chooses it too; another text leaves the fields.
    e.ChooseFirm("0001");
    EXPECT_EQ(e.company(), (RangeTexts{"5", "10", "15", "20"}));
    e.ChooseFirm("00");
    EXPECT_EQ(e.company(), (RangeTexts{"5", "10", "15", "20"}));

    e.ChooseFirm("0002 " + big5("大華證券"));
    main.clear();
    // Enter with -1 in the FRA field sends nothing, starts no set timer and names the product and
    // its 0..999 limit in the box.
    e.EnterCompany(1);
    EXPECT_TRUE(main.records().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("公司報價範圍錯誤！遠期利率[FRA]須為0到999的整數，不予送出"));
    EXPECT_FALSE(e.setTimer().running());
    // Closing with the -1 typed over keeps the window open; the main window
    // closing everything closes it without a box.
    e.EditCompany(3, "2");
    // Field 0 still holds -1 after field 3 is edited, so closing refuses and shows a second box.
    EXPECT_FALSE(e.FormClose(false));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(main.records().empty());
    LogRecorder log;
    // A forced close returns true without a box or a record, and writes one log line.
    EXPECT_TRUE(e.FormClose(true));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(log.count(1), 1);
}

TEST_F(BpRangeEngineTest, SetRecordFromTheCompanyFields)
{
    BpRangeEngine &e = open(true);
    receive(rangeList("002", {kFirst, kSecond}));
    main.clear();
    e.EditCompany(0, "12");
    e.EditCompany(1, ""); // emptied: three zeros
    EXPECT_TRUE(e.companyChanged(0));
    EXPECT_TRUE(e.companyChanged(1));
    EXPECT_FALSE(e.companyChanged(2));
    // The set record uses all four fields of the chosen firm: "12" becomes 012, "" becomes 000,
    // and the untouched 015 and 020 come from the list.
    e.EnterCompany(0);
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.records()[0],
              "0407" + frame.FormID() + "0930150000" + "0001" + "012" + "000" + "015" + "020");
    EXPECT_EQ(e.pending(), "0001012000015020");
    EXPECT_EQ(e.status(), big5("送出設定公司報價範圍.."));
    EXPECT_TRUE(e.companyChanged(0)); // until the host accepts it

    // Leaving a changed field sends again, an unchanged one does not.
    e.LeaveCompany(2);
    EXPECT_EQ(main.records().size(), 1u);
    e.LeaveCompany(1);
    EXPECT_EQ(main.records().size(), 2u);

    // The set reply: the pending entry replaces the firm's, the marks go.
    receive(reply("0408", "0000"));
    EXPECT_FALSE(e.setTimer().running());
    EXPECT_EQ(e.status(), big5("修改公司報價範圍成功"));
    // The pending entry replaced firm 0001's entry in place; firm 0002's is untouched.
    EXPECT_EQ(e.rangeList(), (std::vector<std::string>{"0001012000015020", kSecond}));
    for (int p = 0; p < kRangeProducts; ++p)
        EXPECT_FALSE(e.companyChanged(p));
    EXPECT_EQ(boxes.count(), 0);

    // A refusal keeps the list and the fields.
    e.ChooseFirm("0002");
    e.EditCompany(3, "9");
    e.EnterCompany(3);
    receive(reply("0408", "0012"));
    // The error text comes from the error list under "0408"+"0012".
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("設定報價範圍錯誤！\r\n無權設定"));
    EXPECT_EQ(e.status(), "");
    EXPECT_EQ(e.rangeList()[1], kSecond);
    EXPECT_EQ(e.company()[3], "9");
    EXPECT_TRUE(e.companyChanged(3));

    // Closing with that change sends it once more.
    main.clear();
    // Close succeeds after sending the still-marked field once more.
    EXPECT_TRUE(e.FormClose(false));
    EXPECT_EQ(main.records(), std::vector<std::string>{"0407" + frame.FormID() + "0930150000" +
                                                       "0002000000000009"});
}

TEST_F(BpRangeEngineTest, WithoutTheManagerRightNothingIsSent)
{
    BpRangeEngine &e = open(false);
    // Company fields are read-only both before and after the list arrives.
    EXPECT_TRUE(e.companyReadOnly());
    receive(rangeList("001", {kFirst}));
    EXPECT_TRUE(e.companyReadOnly());
    main.clear();
    e.EditCompany(0, "9");
    // The edit is ignored, so the list value 5 remains.
    EXPECT_EQ(e.company()[0], "5");
    EXPECT_FALSE(e.companyChanged(0));
    e.EnterCompany(0);
    e.LeaveCompany(0);
    // The set button reports nothing sent; close succeeds without records or boxes.
    EXPECT_FALSE(e.btSetClick());
    EXPECT_TRUE(e.FormClose(false));
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BpRangeEngineTest, ReplyWaitsGiveUpOnTheirTicks)
{
    BpRangeEngine &e = open(true);
    // The status counts the ticks; after 30 the query timer is still running and the 31st gives
    // up.
    for (int t = 1; t <= 30; ++t)
        e.queryTimer().tick();
    EXPECT_TRUE(e.queryTimer().running());
    EXPECT_EQ(e.status(), big5("查詢資料中...30"));
    e.queryTimer().tick();
    EXPECT_FALSE(e.queryTimer().running());
    EXPECT_EQ(e.status(), big5("查詢資料逾時未獲回應，請稍候重新查詢"));

    // The set timer gives up on its 30th tick, one earlier than the query timer.
    e.btSetClick();
    for (int t = 1; t <= 29; ++t)
        e.setTimer().tick();
    EXPECT_EQ(e.status(), big5("送出設定公司報價範圍..29"));
    EXPECT_TRUE(e.setTimer().running());
    e.setTimer().tick();
    EXPECT_FALSE(e.setTimer().running());
    EXPECT_EQ(e.status(), big5("設定資料送出逾時未獲回應，請稍候重新設定"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BpRangeEngineTest, OtherRecordsShowInTheStatusLine)
{
    BpRangeEngine &e = open(true);
    // An unknown function code shows the whole record after the status prefix.
    const std::string other = reply("0412", "0000", "0001");
    receive(other);
    EXPECT_EQ(e.status(), big5("收到不明訊息->") + other);
    LogRecorder log;
    // A record too short for a header is logged and leaves the status as it was.
    receive("0410000"); // shorter than a header: logged, nothing else
    EXPECT_EQ(e.status(), big5("收到不明訊息->") + other);
    EXPECT_EQ(log.count(1), 1);
    receive(reply("0410", "0000")); // success without its count
    EXPECT_EQ(log.count(1), 2);
    // A success without its count is logged and not taken as the answer, so the query wait goes
    // on.
    EXPECT_TRUE(e.queryTimer().running());
}

TEST_F(BpRangeEngineTest, PersonalRangesIntoTheProductsAndGroupIni)
{
    BpRangeEngine &e = open(true);
    e.EditPersonal(0, "3");
    e.EditPersonal(1, "");
    e.EditPersonal(3, "012");
    EXPECT_TRUE(e.personalChanged(0));
    EXPECT_FALSE(e.personalChanged(2));
    // Enter in one personal field applies all four: the empty IRS field becomes 0 in the product
    // but is written as "" to the ini, and "012" becomes 12 in the product while the ini keeps the
    // text as typed.
    e.EnterPersonal(0);
    EXPECT_EQ(env.fra.QuoteRange, 3);
    EXPECT_EQ(irs.QuoteRange, 0); // empty: 0 now (the next login reads 1)
    EXPECT_EQ(bf.QuoteRange, 7);
    EXPECT_EQ(opt.QuoteRange, 12);
    const struct {
        const char *key, *value;
    } written[] = {
        {"FraBpRange", "3"}, {"IrsBpRange", ""}, {"ForBpRange", "7"}, {"OptBpRange", "012"}};
    for (const auto &w : written)
        EXPECT_EQ(iniValue(w.key), std::optional<std::string>(w.value)) << w.key;
    for (int p = 0; p < kRangeProducts; ++p)
        EXPECT_FALSE(e.personalChanged(p));
    EXPECT_TRUE(ProfileChanged);
    // Personal ranges stay local; the only record is the query from open().
    EXPECT_TRUE(main.records().size() == 1u); // the query alone: nothing goes to the host
}

TEST_F(BpRangeEngineTest, LeavingAnUnchangedPersonalFieldWritesAllFour)
{
    BpRangeEngine &e = open(true);
    ASSERT_FALSE(iniValue("FraBpRange"));
    // Leaving even an unchanged personal field writes all four keys from the current texts.
    e.LeavePersonal(2);
    EXPECT_EQ(iniValue("FraBpRange"), std::optional<std::string>("20"));
    EXPECT_EQ(iniValue("IrsBpRange"), std::optional<std::string>("0"));
    EXPECT_EQ(iniValue("ForBpRange"), std::optional<std::string>("7"));
    EXPECT_EQ(iniValue("OptBpRange"), std::optional<std::string>("150"));
    EXPECT_TRUE(ProfileChanged);
}

TEST_F(BpRangeEngineTest, ClosingSavesAndSendsWhatChanged)
{
    BpRangeEngine &e = open(true);
    receive(rangeList("001", {kFirst}));
    main.clear();
    // With nothing changed no key is written and no record sent.
    EXPECT_TRUE(e.FormClose(false)); // nothing changed: nothing written or sent
    EXPECT_FALSE(iniValue("FraBpRange"));
    EXPECT_TRUE(main.records().empty());

    e.EditPersonal(2, "9");
    e.EditCompany(2, "30");
    EXPECT_TRUE(e.FormClose(false));
    EXPECT_EQ(iniValue("ForBpRange"), std::optional<std::string>("9"));
    EXPECT_EQ(bf.QuoteRange, 9);
    // Close saves the personal FOR range and sends firm 0001's entry with its FOR range 030 and
    // the other three from the list.
    EXPECT_EQ(main.records(), std::vector<std::string>{"0407" + frame.FormID() + "0930150000" +
                                                       "0001005010030020"});
    // The list is empty after close since the set reply never arrived to apply the pending entry.
    EXPECT_TRUE(e.rangeList().empty());
}

TEST_F(BpRangeEngineTest, TheTestRecords)
{
    BpRangeEngine &e = open(true);
    receive(BpRangeEngine::TestListRecord());
    // The built-in list has five firms absent from the broker list, each shown as its code twice.
    ASSERT_EQ(e.firmItems().size(), 5u);
    EXPECT_EQ(e.firmItems()[0], "3031 3031");
    EXPECT_EQ(e.company(), (RangeTexts{"100", "100", "500", "100"}));
    EXPECT_EQ(boxes.count(), 0);
    e.ChooseFirm("3033 3033");
    // The built-in set reply is a 0408 success ending with the chosen firm's code.
    EXPECT_EQ(e.TestSetRecord(), "0408userdefi0930150000"
                                 "3033");
    e.EditCompany(0, "7");
    e.btSetClick();
    // Receiving it applies the pending entry, so the third firm's FRA range becomes 007.
    receive(e.TestSetRecord());
    EXPECT_EQ(e.status(), big5("修改公司報價範圍成功"));
    EXPECT_EQ(e.rangeList()[2], "3033007100300100");
}
