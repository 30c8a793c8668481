// The bond option calculator's engine: its requests byte for byte, the rates
// it refuses to send, the replies shown, refused and malformed, the strike
// field's rule on leaving and the reply limit.
#include "desks/bondoption/engine/OptCalculatorEngine.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/TplixAP.h"
#include "desks/common/frame/engine/QueryTimeOut.h"
#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/WindowHandles.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// Stands in as the main window. The constructor publishes its handle through
// DeskFrame::setMainWindow, and the destructor clears that hook so no later test reaches a
// destroyed receiver. It keeps the text of each request the engine sends, so `records.size()`
// counts the sends.
class CalcMain : public MessageReceiver
{
  public:
    CalcMain()
    {
        DeskFrame::setMainWindow([this] { return Handle(); });
    }
    ~CalcMain() override { DeskFrame::setMainWindow({}); }
    std::intptr_t handleMessage(const WindowMessage &m) override
    {
        // Only WM_CHILDREQUEST with wParam 240 is recorded. Every other message is dropped and
        // answered with 0.
        if (m.msg == WM_CHILDREQUEST && m.wParam == 240)
            records.push_back(m.text);
        return 0;
    }
    std::vector<std::string> records;
};

// Gives the engine a registered DeskFrame with tag 91, owned by a receiver that ignores every
// message. The frame's FormID is what header() puts after the function code.
struct CalcWindow : MessageReceiver {
    // The frame is built on this receiver's handle and registered here. The fixture declares
    // `window` before `engine`, so the frame is registered before the engine is constructed on it.
    CalcWindow() : frame(spec(), Handle()) { frame.Register(); }
    std::intptr_t handleMessage(const WindowMessage &) override { return 0; }
    static FrameSpec spec()
    {
        FrameSpec s;
        s.tag = 91;
        return s;
    }
    DeskFrame frame;
};

// Builds a program folder under a temporary directory and a TplixAP with three error texts and a
// timeout of "30", published as plixAP for the engine's lookups. The destructor sets plixAP back
// to null before `ap` is freed.
class OptCalculatorEngineTest : public ::testing::Test
{
  protected:
    OptCalculatorEngineTest()
    {
        const std::string root = dir.path().toStdString() + "/";
        // The "bin" folder must exist before the program path inside it is set.
        QDir().mkpath(QString::fromStdString(root + "bin"));
        folders.setProgramPath(root + "bin/KORZClient");
        ap = std::make_unique<TplixAP>(folders);
        // Each key joins a reply's function code and its error code. For example, a 0406 reply
        // carrying "0035" shows "錯誤:" followed by the text stored under 04060035.
        ap->ErrMsgList = {"04060035=" + big5("履約利率錯誤"), "04160036=" + big5("無法求得波動度"),
                          "04040003=" + big5("查無債券")};
        // Read back through QueryTimeOutSeconds in NoReplyWithinTheLimit, where "30" gives a 30000
        // ms timer.
        ap->TimeOut = "30";
        plixAP = ap.get();
    }
    ~OptCalculatorEngineTest() override { plixAP = nullptr; }

    // A record's head is the function code, then FormID, then "093015", the fixed clock's time as
    // hours, minutes and seconds.
    std::string header(const char *fun) const { return fun + window.frame.FormID() + "093015"; }
    // A reply of the given length over blanks with fields (position from 1).
    std::string reply(const char *fun, const char *error, size_t length,
                      const std::vector<std::pair<int, std::string>> &fields) const
    {
        // The head and error code are padded with blanks, or cut, to `length`. Each field then
        // overwrites from its 1-based position: {30,"001.5000"} starts at index 29.
        std::string rec = header(fun) + error;
        rec.resize(length, ' ');
        for (const auto &f : fields)
            rec.replace(size_t(f.first - 1), f.second.size(), f.second);
        return rec;
    }
    // A valid set of inputs with only strike 1 filled. The premium "78915" reaches the implied
    // request zero-padded to twelve digits.
    static OptCalcInputs inputs()
    {
        OptCalcInputs in;
        in.bond = "A140101";
        in.trade = "20260302";
        in.expiry = "20260601";
        in.noRisk = "1.5";
        in.rate = "2.0123";
        in.volatility = "20";
        in.strikes = {"1.9", "", ""};
        in.strikeRate = "2";
        in.premium = "78915";
        return in;
    }

    QTemporaryDir dir;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    CalcMain main;
    CalcWindow window;
    ScriptedMessageBoxes boxes;
    // Fixed at 09:30:15 so every header ends in "093015".
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    // The last argument is in seconds: NoReplyWithinTheLimit passes QueryTimeOutSeconds() here and
    // reads back the interval in milliseconds.
    OptCalculatorEngine engine{window.frame, OptCalcHooks{}, 30};
};

} // namespace

TEST_F(OptCalculatorEngineTest, RequestsByteForByte)
{
    // A blank bond sends nothing and sends the focus back to the bond field.
    EXPECT_FALSE(engine.ChooseBond("  "));
    EXPECT_EQ(engine.takeFocus(), OptCalculatorEngine::Focus::BondID);
    EXPECT_TRUE(main.records.empty());

    ASSERT_TRUE(engine.ChooseBond(" A1401 "));
    EXPECT_TRUE(engine.busy());
    ASSERT_EQ(main.records.size(), 1u);
    // " A1401 " is trimmed, then padded with blanks to seven characters.
    EXPECT_EQ(main.records[0], header("0403") + "0000" + "A1401  ");

    // The reply's eight-character rates at positions 30 and 38 go into the edits as sent. The
    // reply also clears busy.
    engine.ProcessRecord(reply("0404", "0000", 45, {{30, "001.5000"}, {38, "002.0123"}}));
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(engine.edit("edtNoRisk"), "001.5000");
    EXPECT_EQ(engine.edit("edtRate"), "002.0123");

    // Only strike 1: blanks for 2 and 3; "1.5" padded; volatility as typed.
    ASSERT_TRUE(engine.Calculate(OptCalculatorEngine::Page::Premium, inputs()));
    ASSERT_EQ(main.records.size(), 2u);
    // Rates and volatility are written eight wide ("20" becomes "020.0000") and strikes six wide
    // ("1.9" becomes "001.90"). An empty strike sends six blanks, which brings the record to 87
    // characters.
    EXPECT_EQ(main.records[1], header("0405") + "0000" + "A140101" + "20260302" + "20260601" +
                                   "001.5000" + "002.0123" + "020.0000" + "001.90" + "      " +
                                   "      ");
    EXPECT_EQ(main.records[1].size(), 87u);
    engine.ProcessRecord(reply("0406", "0000", 175, {}));

    OptCalcInputs in = inputs();
    in.volatility = "";
    in.strikes = {"", "2.1", "-5"};
    ASSERT_TRUE(engine.Calculate(OptCalculatorEngine::Page::Premium, in));
    // Offset 61 is where the volatility starts. A blank volatility goes out as "000.0000", and the
    // empty first strike as blanks.
    EXPECT_EQ(main.records[2].substr(61), "000.0000      002.100-5.00");
    engine.ProcessRecord(reply("0406", "0000", 175, {}));

    in = inputs();
    ASSERT_TRUE(engine.Calculate(OptCalculatorEngine::Page::Implied, in));
    // The implied request swaps the volatility and strikes for the strike rate ("2" becomes
    // "002.00"), "C" or "P", and the twelve-digit premium.
    EXPECT_EQ(main.records[3], header("0415") + "0000" + "A140101" + "20260302" + "20260601" +
                                   "001.5000" + "002.0123" + "002.00" + "C" + "000000078915");
    engine.ProcessRecord(reply("0416", "0000", 104, {}));
    in.call = false;
    ASSERT_TRUE(engine.Calculate(OptCalculatorEngine::Page::Implied, in));
    // Offset 67 is the call/put flag; `call` false writes "P".
    EXPECT_EQ(main.records[4].substr(67, 1), "P");
    EXPECT_EQ(boxes.count(), 0);
}

// A rate FormatDecimal cannot write in eight characters would reach the host
// as another rate: a box names the field and nothing goes out.
TEST_F(OptCalculatorEngineTest, RatesThatDoNotFitAreRefused)
{
    // Each case spoils one field. A single box must name that field, nothing may be sent, and the
    // engine must not be left busy.
    const struct {
        const char *noRisk, *rate, *volatility, *field;
    } cases[] = {{"1234.567", "2", "20", "無風險利率"},
                 {"1.5", "-0.5", "20", "債券殖利率"},
                 {"1.5", "2", "1.23456", "波動度"},
                 {"1.5", "2", "abc", "波動度"}};
    for (const auto &c : cases) {
        OptCalcInputs in = inputs();
        in.noRisk = c.noRisk;
        in.rate = c.rate;
        in.volatility = c.volatility;
        boxes.clear();
        EXPECT_FALSE(engine.Calculate(OptCalculatorEngine::Page::Premium, in)) << c.field;
        EXPECT_TRUE(main.records.empty()) << c.field;
        EXPECT_FALSE(engine.busy()) << c.field;
        ASSERT_EQ(boxes.count(), 1) << c.field;
        EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8(c.field))) << c.field;
    }
    // The implied page sends no volatility, so a bad one stops nothing there.
    OptCalcInputs in = inputs();
    in.volatility = "abc";
    // Only the premium page sends a volatility, so only there is it checked.
    EXPECT_TRUE(engine.Calculate(OptCalculatorEngine::Page::Implied, in));
}

// In a premium reply, the dates at 70 and 78 are shown as yyyy/mm/dd. Three 30-character slots
// start at 86, 116 and 146, each holding a strike of six characters, then a call of twelve and a
// put of twelve. In slot one, "000000136787" shows as "136,787". The blank slot at 116 leaves row
// 2 empty.
TEST_F(OptCalculatorEngineTest, PremiumsShownAndTheExpiryColour)
{
    const struct {
        const char *error;
        bool red;
    } cases[] = {{"0001", true}, {"0000", false}};
    for (const auto &c : cases) {
        engine.Calculate(OptCalculatorEngine::Page::Premium, inputs());
        engine.ProcessRecord(reply("0406", c.error, 175,
                                   {{70, "20260303"},
                                    {78, "20260602"},
                                    {86, "  1.90000000136787000000037156"},
                                    {146, "002.10000000040632000000140263"}}));
        EXPECT_FALSE(engine.busy());
        EXPECT_EQ(engine.expiryRed(), c.red) << c.error;
        EXPECT_EQ(engine.text("lblDate1"), "2026/03/03");
        EXPECT_EQ(engine.text("lblDate2"), "2026/06/02");
        EXPECT_EQ(engine.edit("edtStrike1"), "1.9");
        EXPECT_EQ(engine.text("lblC1"), "136,787");
        EXPECT_EQ(engine.text("lblP1"), "37,156");
        // A blank strike leaves its row empty.
        EXPECT_EQ(engine.edit("edtStrike2"), "");
        EXPECT_EQ(engine.text("lblC2"), "");
        EXPECT_EQ(engine.text("lblP2"), "");
        EXPECT_EQ(engine.edit("edtStrike3"), "2.1");
        EXPECT_EQ(engine.text("lblC3"), "40,632");
        EXPECT_EQ(engine.text("lblP3"), "140,263");
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OptCalculatorEngineTest, RefusalsShowDashesAndSendTheFocus)
{
    // A first good reply fills the dates, so the refusal that follows is seen to clear them.
    engine.Calculate(OptCalculatorEngine::Page::Premium, inputs());
    engine.ProcessRecord(reply("0406", "0000", 175, {{70, "20260303"}, {78, "20260602"}}));
    engine.Calculate(OptCalculatorEngine::Page::Premium, inputs());
    engine.ProcessRecord(reply("0406", "0035", 175, {}));
    EXPECT_FALSE(engine.busy());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("錯誤:履約利率錯誤"));
    // A refused premium sends the focus to the volatility and puts "--" in all six premium labels.
    EXPECT_EQ(engine.takeFocus(), OptCalculatorEngine::Focus::Volatility);
    for (const char *l : {"lblC1", "lblC2", "lblC3", "lblP1", "lblP2", "lblP3"})
        EXPECT_EQ(engine.text(l), "--") << l;
    EXPECT_EQ(engine.text("lblDate1"), "");

    engine.Calculate(OptCalculatorEngine::Page::Implied, inputs());
    engine.ProcessRecord(reply("0416", "0036", 104, {}));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("錯誤:無法求得波動度"));
    // A refused implied volatility sends the focus to the strike rate instead.
    EXPECT_EQ(engine.takeFocus(), OptCalculatorEngine::Focus::StrikeRate);
    EXPECT_EQ(engine.text("ImpliedVolatilityLabel"), "--");

    engine.ChooseBond("Z999999");
    engine.ProcessRecord(reply("0404", "0003", 45, {}));
    EXPECT_FALSE(engine.busy());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("錯誤:查無債券"));
    // A refused bond lookup empties the rate it would have filled.
    EXPECT_EQ(engine.edit("edtNoRisk"), "");
}

TEST_F(OptCalculatorEngineTest, ImpliedVolatilityAndFieldsThatAreNoNumber)
{
    const struct {
        const char *field, *shown;
    } cases[] = {{"020.0000", "20"}, {"019.9871", "19.9871"}, {"000.5000", "0.5"}};
    for (const auto &c : cases) {
        engine.Calculate(OptCalculatorEngine::Page::Implied, inputs());
        engine.ProcessRecord(
            reply("0416", "0000", 104, {{81, c.field}, {89, "20260303"}, {97, "20260602"}}));
        EXPECT_EQ(engine.text("ImpliedVolatilityLabel"), c.shown) << c.field;
        EXPECT_EQ(engine.text("lblDate2"), "2026/06/02");
    }
    // Created here so that only the three fields that are no number below are counted: the
    // volatility, the date and the first call premium.
    LogRecorder log;
    engine.Calculate(OptCalculatorEngine::Page::Implied, inputs());
    engine.ProcessRecord(
        reply("0416", "0000", 104, {{81, "02x.0000"}, {89, "2026033X"}, {97, "20260602"}}));
    EXPECT_EQ(engine.text("ImpliedVolatilityLabel"), "--");
    EXPECT_EQ(engine.text("lblDate1"), "--");
    engine.Calculate(OptCalculatorEngine::Page::Premium, inputs());
    engine.ProcessRecord(
        reply("0406", "0000", 175,
              {{70, "20260303"}, {78, "20260602"}, {86, "001.90ABCDEFGHIJKL000000037156"}}));
    EXPECT_EQ(engine.text("lblC1"), "--");
    // A bad call figure spoils only its own label; the put in the same slot is still shown.
    EXPECT_EQ(engine.text("lblP1"), "37,156");
    EXPECT_EQ(log.count(1), 3);
    EXPECT_EQ(boxes.count(), 0);
}

// OptStrikeExit tells whether the focus may leave the strike field. It takes -99.99 to 999.99 with
// at most two decimals, and it takes blank text. Accepted numbers are rewritten with two decimals
// ("1.5" becomes "1.50"). Blank and refused text stays as typed.
TEST_F(OptCalculatorEngineTest, StrikeFieldOnLeaving)
{
    const struct {
        const char *typed;
        bool leaves;
        const char *after;
    } cases[] = {
        {"999.99", true, "999.99"}, {"1000", false, "1000"}, {"-99.99", true, "-99.99"},
        {"-100", false, "-100"},    {"", true, ""},          {"  ", true, "  "},
        {"1.5", true, "1.50"},      {"abc", false, "abc"},   {"999.995", false, "999.995"}};
    for (const auto &c : cases) {
        std::string text = c.typed;
        EXPECT_EQ(OptStrikeExit(text), c.leaves) << c.typed;
        EXPECT_EQ(text, c.after) << c.typed;
    }
}

TEST_F(OptCalculatorEngineTest, NoReplyWithinTheLimit)
{
    const struct {
        const char *setting;
        int ms;
    } cases[] = {{"30", 30000}, {"abc", 30000}, {"5", 5000}};
    for (const auto &c : cases) {
        ap->TimeOut = c.setting;
        OptCalculatorEngine e{window.frame, OptCalcHooks{}, QueryTimeOutSeconds()};
        EXPECT_EQ(e.timer().interval(), c.ms) << c.setting;
    }
    engine.ChooseBond("A140101");
    ASSERT_TRUE(engine.busy());
    // tick() fires the timer at once. It ends busy and raises the "no reply" box.
    engine.timer().tick();
    EXPECT_FALSE(engine.busy());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券選擇權計算器視窗訊息︰\r\r中心端主機未在時間"
                                                  "內回應，\r請檢查網路連線或重新查詢！"));
    // A late reply is still applied.
    engine.ProcessRecord(reply("0404", "0000", 45, {{30, "001.5000"}, {38, "002.0123"}}));
    EXPECT_EQ(engine.edit("edtRate"), "002.0123");
}

// Every reply, taken or refused, ends the reply limit: no "no reply" box
// follows it when the limit would have passed.
TEST_F(OptCalculatorEngineTest, AReplyStopsTheLimit)
{
    // Each request starts the timer, and its reply, even a refused one, must stop it.
    const struct {
        const char *what;
        std::function<void()> ask;
        std::string reply;
    } cases[] = {
        {"0404", [this] { engine.ChooseBond("A140101"); },
         reply("0404", "0000", 45, {{30, "001.5000"}, {38, "002.0123"}})},
        {"0404 refused", [this] { engine.ChooseBond("Z999999"); }, reply("0404", "0003", 45, {})},
        {"0406", [this] { engine.Calculate(OptCalculatorEngine::Page::Premium, inputs()); },
         reply("0406", "0000", 175, {{70, "20260303"}, {78, "20260602"}})},
        {"0406 refused", [this] { engine.Calculate(OptCalculatorEngine::Page::Premium, inputs()); },
         reply("0406", "0035", 175, {})},
        {"0416", [this] { engine.Calculate(OptCalculatorEngine::Page::Implied, inputs()); },
         reply("0416", "0000", 104, {{81, "020.0000"}, {89, "20260303"}, {97, "20260602"}})},
        {"0416 refused", [this] { engine.Calculate(OptCalculatorEngine::Page::Implied, inputs()); },
         reply("0416", "0036", 104, {})}};
    for (const auto &c : cases) {
        c.ask();
        ASSERT_TRUE(engine.timer().running()) << c.what;
        engine.ProcessRecord(c.reply);
        EXPECT_FALSE(engine.timer().running()) << c.what;
        // Boxes are cleared after the reply so that refusal boxes don't count; only a box raised
        // by the tick would.
        boxes.clear();
        engine.timer().tick();
        EXPECT_EQ(boxes.count(), 0) << c.what;
    }
}
