#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BrokerQueryEngine.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A 0412 of 327 bytes with the given fields (position from 1, text) over blanks.
std::string firmReply(const std::vector<std::pair<int, std::string>> &fields,
                      const std::string &errorCode = "0000")
{
    // The header is the record code, the form id "00000001", the time "120000" and the four-byte
    // error code, 22 bytes, so fields start at position 23 with the dealer id; each field
    // overwrites its own bytes, keeping the length at 327.
    std::string rec = "041200000001120000" + errorCode;
    rec.resize(327, ' ');
    for (const auto &f : fields)
        rec.replace(size_t(f.first - 1), f.second.size(), f.second);
    return rec;
}

// A product block: may trade, contracted, business entity, limit (12), range (3).
std::string block(const char *flags, const char *limit, const char *range)
{
    // A block is 3 + 12 + 3 = 18 bytes; the four blocks at 256, 274, 292 and 310 end exactly at
    // byte 327.
    return std::string(flags) + limit + range;
}

std::string sampleReply()
{
    return firmReply({{23, "0002"},
                      {34, big5("大華證券")},
                      {50, "Dah Hwa Securities"},
                      {70, "22345678"},
                      {80, big5("台北市信義區松仁路100號")},
                      {140, "2"},
                      {141, "02 23456789"},
                      {152, big5("陳美玲")},
                      {162, "   27205678"},
                      {173, "12"},
                      {179, big5("台北市信義區")},
                      {239, "2006040400000000A"},
                      {256, block("YYY", "000000056789", "   ")},
                      {274, block("NYN", "000000000005", "010")},
                      {292, block("YNN", "000000001500", "005")},
                      {310, block("NNY", "   12x      ", "abc")}});
}

} // namespace

TEST(BrokerQuery, DealerItemsAndCodesFromTheComboText)
{
    // Each "code=name" becomes "code - name", every '=' turning into " - ".
    EXPECT_EQ(BrokerItems({"0001=" + big5("台灣第一銀行"), "0002=A=B"}),
              (std::vector<std::string>{"0001 - " + big5("台灣第一銀行"), "0002 - A - B"}));
    const struct {
        const char *text, *code;
    } cases[] = {{"0001 - First", "0001"}, {" 0002  - x - y", "0002"}, {"0003", ""}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(BrokerCodeOf(c.text), c.code) << c.text;
    // The request is "0411", form id, time, "0000" and the four-byte code; an empty code is sent
    // as four blanks, and a five-byte code yields no record and logs one level-1 entry.
    EXPECT_EQ(BrokerRequestRecord("00000007", "093015", "0001"), "04110000000709301500000001");
    EXPECT_EQ(BrokerRequestRecord("00000007", "093015", ""), "0411000000070930150000    ");
    LogRecorder log;
    EXPECT_EQ(BrokerRequestRecord("00000007", "093015", "00012"), "");
    EXPECT_EQ(log.count(1), 1);
}

TEST(BrokerQuery, LimitsInTheirShortestDecimalForm)
{
    const struct {
        const char *field, *text;
        bool ok;
    } cases[] = {{"000000056789", "5678.9", true},
                 {"000000050000", "5000", true},
                 {"000000000005", "0.5", true},
                 {"000000000000", "0", true},
                 {"999999999999", "99999999999.9", true},
                 {"            ", "", false},
                 {"00000001x000", "", false},
                 {"-00000000010", "", false}};
    for (const auto &c : cases) {
        std::string out;
        EXPECT_EQ(BrokerLimitText(c.field, out), c.ok) << c.field;
        if (c.ok) {
            EXPECT_EQ(out, c.text) << c.field;
        }
    }
}

TEST(BrokerQuery, ReplyLabels)
{
    LogRecorder log;
    BrokerView v;
    std::string error;
    ASSERT_TRUE(FillBrokerView(sampleReply(), v, error)) << error;
    // Position 239 holds start date, end date and status: 20060404 reads as ROC year 95 (2006 −
    // 1911), end date 00000000 shows " --- ", status A reads as normal business. In these cases a
    // limit shows only for a contracted product and a range only where it may trade, a blank range
    // as 20%.
    const struct {
        const char *label;
        std::string text;
    } cases[] = {
        {"xlBrokerID", "0002"},
        {"xlName", big5("大華證券")},
        {"xlEName", "Dah Hwa Securities"},
        {"xlTaxID", "22345678"},
        {"xlAddr", big5("台北市信義區松仁路100號")},
        {"xlBusinessType", big5("經紀")},
        {"xlTel", "02-23456789"},
        {"xlContactPerson", big5("陳美玲")},
        {"xlCPTel", "27205678"}, // no area code: the number alone
        {"xlCPext", "12"},
        {"xlCAddr", big5("台北市信義區")},
        {"xlStartDate", big5("民國95年04月04日")},
        {"xlEndDate", " --- "},
        {"xlStatus", big5("正常營業中")},
        // FRA: contracted, may trade, entity, large limit, blank range
        {"xlFraT", "Yes"},
        {"xlFraCL", "5678.9" + big5("億元")},
        {"xlFraY", "Yes"},
        {"xlFraBp", "20%"},
        {"xlFraBEntity", "Yes"},
        // IRS: contracted only
        {"xlIRST", "Yes"},
        {"xlIRSCL1", "0.5" + big5("億元")},
        {"xlIrsY", "No"},
        {"xlIrsBP", ""},
        {"xlIrsBEntity", "No"},
        // bond forward: may trade only, the limit not shown
        {"xlForT", "No"},
        {"xlFORcl", ""},
        {"xlForY", "Yes"},
        {"xlForBp", "5%"},
        // bond option: neither; a broken limit of a product not contracted is not read
        {"xlOPTT", "No"},
        {"xlOPTcl", ""},
        {"xlOptY", "No"},
        {"xlOptBEntity", "Yes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v.labels[c.label], c.text) << c.label;
    EXPECT_TRUE(v.advanced);
    // The first box of each product follows its contracted flag and the one ending in 2 its
    // may-trade flag: FRA YYY sets both, IRS NYN only grpIRS, bond forward YNN only grpFor2.
    const std::map<std::string, bool> boxes = {
        {"grpFRA", true},  {"grpIRS", true},   {"grpFor", false}, {"grpOPT", false},
        {"grpFra2", true}, {"grpIRS2", false}, {"grpFor2", true}, {"grpOPT2", false}};
    EXPECT_EQ(v.boxes, boxes);
    // The broken limit of the uncontracted bond option is never read, so nothing is logged.
    EXPECT_EQ(log.count(1), 0);
}

TEST(BrokerQuery, ReplyVariants)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> fields;
        const char *label;
        std::string text;
    };
    // Each variant sets one field of an otherwise blank reply; an unknown business type or status
    // leaves its label empty, and a contracted limit that is not a number shows nothing without
    // failing the reply. 2026 reads as year 115.
    const Case cases[] = {
        {"proprietary", {{140, "1"}}, "xlBusinessType", big5("自營")},
        {"other business type", {{140, "9"}}, "xlBusinessType", ""},
        {"suspended", {{239, "1999030120261130S"}}, "xlStatus", big5("暫停營業")},
        {"closing date", {{239, "1999030120261130S"}}, "xlEndDate", big5("民國115年11月30日")},
        {"other status", {{239, "19990301000000002"}}, "xlStatus", ""},
        {"contracted, limit not a number",
         {{256, block("NY ", "abc         ", "   ")}},
         "xlFraCL",
         ""},
    };
    for (const Case &c : cases) {
        LogRecorder log;
        BrokerView v;
        std::string error;
        EXPECT_TRUE(FillBrokerView(firmReply(c.fields), v, error)) << c.name;
        EXPECT_EQ(v.labels[c.label], c.text) << c.name;
    }
}

TEST(BrokerQuery, BlankOpeningYearHidesTheAdvancedGroupAndBadDatesStopIt)
{
    BrokerView v;
    std::string error;
    // A blank opening year empties xlStartDate and hides the advanced group, yet the reply is
    // accepted.
    EXPECT_TRUE(FillBrokerView(firmReply({{23, "0003"}, {239, "    0715"}}), v, error));
    EXPECT_FALSE(v.advanced);
    EXPECT_EQ(v.labels["xlStartDate"], "");

    BrokerView bad;
    // An end date with letters fails the fill and error names it; labels filled before stay, the
    // end date stays empty.
    EXPECT_FALSE(FillBrokerView(firmReply({{239, "2006040420xx0101A"}}), bad, error));
    EXPECT_TRUE(bad.advanced);
    // What was filled before the failure stays.
    EXPECT_EQ(bad.labels["xlStartDate"], big5("民國95年04月04日"));
    EXPECT_EQ(bad.labels["xlStatus"], big5("正常營業中"));
    EXPECT_EQ(bad.labels["xlEndDate"], "");
    EXPECT_NE(error.find("20xx0101"), std::string::npos);
}

class BrokerQueryEngineTest : public ::testing::Test
{
  protected:
    QueryEnvironment env;
    QueryMain main;
    QueryWindow window{93};
    ScriptedMessageBoxes boxes;
    int changes = 0;
    // Members initialize in declaration order, so window and changes exist before engine takes
    // window.frame and the hook; 30 is the timeout in seconds.
    BrokerQueryEngine engine{window.frame, BrokerQueryHooks{[this] { ++changes; }}, 30};
};

TEST_F(BrokerQueryEngineTest, QueryThenReply)
{
    ScopedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15)));
    // Blank text has no dealer code, so nothing is sent.
    engine.Query("   ");
    EXPECT_TRUE(main.records.empty());
    engine.Query("0002 - " + big5("大華證券"));
    ASSERT_EQ(main.records.size(), 1u);
    EXPECT_EQ(main.records[0], "0411" + window.frame.FormID() + "0930150000" + "0002");
    EXPECT_FALSE(engine.inputsEnabled());
    EXPECT_TRUE(engine.timer().running());
    // The 30-second limit runs as a 30000 ms interval.
    EXPECT_EQ(engine.timer().interval(), 30000);

    // A record of another code is ignored while waiting.
    engine.ProcessRecord("0413" + std::string(30, ' ')); // not ours
    EXPECT_FALSE(engine.inputsEnabled());
    LogRecorder log;
    // A 0412 shorter than 327 bytes is logged and dropped; the engine keeps waiting.
    engine.ProcessRecord(sampleReply().substr(0, 300)); // too short: logged, nothing changes
    EXPECT_EQ(log.count(1), 1);
    EXPECT_FALSE(engine.inputsEnabled());
    engine.ProcessRecord(sampleReply());
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_FALSE(engine.timer().running());
    EXPECT_EQ(engine.view().labels["xlBrokerID"], "0002");
    EXPECT_EQ(boxes.count(), 0);

    // The next query clears the labels; a refusal shows the error code's text.
    engine.Query("0009 - x");
    EXPECT_EQ(engine.view().labels["xlBrokerID"], "");
    // A refusal needs only the 22-byte header; error code 0003 shows 查無資料 and the labels stay
    // cleared.
    engine.ProcessRecord("0412" + window.frame.FormID() + "093016" + "0003");
    EXPECT_TRUE(engine.inputsEnabled());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("錯誤:查無資料"));
    EXPECT_EQ(engine.view().labels["xlBrokerID"], "");
}

TEST_F(BrokerQueryEngineTest, NoReplyWithinTheLimit)
{
    engine.Query("0001 - First");
    // A timer tick stands for the limit running out: inputs come back, the timer stops and one box
    // is shown, without resending.
    engine.timer().tick();
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_FALSE(engine.timer().running());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("證券商資料查詢視窗訊息︰\r\r中心端主機未在時間內"
                                                  "回應，\r請檢查網路連線或重新查詢！"));
    EXPECT_EQ(main.records.size(), 1u); // not repeated
}

TEST(QueryTexts, TimeOutSetting)
{
    QueryEnvironment env;
    const struct {
        const char *setting;
        int seconds;
    } cases[] = {{"", 30}, {"45", 45}, {" 10 ", 10}, {"abc", 30}, {"0", 30}, {"-5", 30}};
    for (const auto &c : cases) {
        env.ap->TimeOut = c.setting;
        EXPECT_EQ(QueryTimeOutSeconds(), c.seconds) << c.setting;
    }
    std::string out;
    // The year minus 1911 gives the ROC year, so 1911 becomes year 0; seven bytes or an inner
    // blank fail.
    EXPECT_TRUE(RocDateText("19110101", out));
    EXPECT_EQ(out, big5("民國0年01月01日"));
    EXPECT_FALSE(RocDateText("2006040", out));
    EXPECT_FALSE(RocDateText("2006 404", out));
}
