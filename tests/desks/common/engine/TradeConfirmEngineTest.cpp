// The trade confirmation dialog's engine with the FRA profile: the password
// table, the sendings and their resends, the waits, the acknowledgement and
// the deal notice, the deletion offers and the close rule; then the twins'
// table, each case with an FRA, an IRS, a bond forward and a bond option
// column: the quantity or the unit, the close button and question, the log
// lines, the deal box, the deletion, the passwords and a deal failure's text
// (the option's deal with six unread bytes before its quantity).
#include "desks/common/engine/TradeConfirmEngine.h"
#include "DeskTestSupport.h"
#include "IrsDeskSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/bondforward/engine/ForTradeProfile.h"
#include "desks/bondoption/engine/OptTradeProfile.h"
#include "desks/fra/engine/FraTradeProfile.h"
#include "desks/irs/engine/IrsTradeProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

class TradeConfirmTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.user.Password = "pass1111";
        env.user.SeqNo = 41;
        env.fra.TradeNumber = 6;
        FrameSpec spec;
        spec.tag = 103;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        TradeConfirmEngine::Hooks hooks;
        hooks.loggedIn = [this] { return loggedIn; };
        // Form::Close: the close query, then the close.
        hooks.close = [this] {
            ++closeRequests;
            if (engine->CloseQuery()) {
                engine->FormClose();
                closed = true;
            }
        };
        engine =
            std::make_unique<TradeConfirmEngine>(FraTradeProfile::confirmProfile(), *frame, hooks);
        TradeConfirmHandOver h;
        h.owner = std::to_string(owner.Handle());
        h.side = "FB";
        h.sideLabel = big5("己方賣出");
        h.contract = " 3x6 ";
        h.rate = "1.850";
        h.dealerName = "0002";
        h.quoteTicket = "00081";
        h.maxQuantity = 5;
        h.tradeRecord = "1201" + std::string("00001001") + "090000" + "0000" + "N" + "00000" +
                        "T0000" + "00081" + "001.8500" + "001";
        engine->HandOver(h);
        engine->QuantitySetup();
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    void ok(const std::string &password = "pass1111", int qty = 2)
    {
        engine->BtnOKClick(password, qty, false);
    }
    void ticks(TickWait &t, int n)
    {
        for (int i = 0; i < n; ++i)
            t.tick();
    }
    // Every field its own value, so that a field read from the wrong place shows.
    // 1202: sequence number, trade ticket, book ticket, the quote's number.
    std::string ack(const std::string &code) const
    {
        return "1202" + frame->FormID() + "090001" + code + "00042" + "T0007" + "00517" + "Q0317";
    }
    // 1220: trade ticket, book ticket, the quote's number, counterparty,
    // quantity, deal rate (not the quote's), deal time (not MsgTime), text.
    std::string dealNotice(const std::string &code, const std::string &ticket = "T0007") const
    {
        return "1220" + frame->FormID() + "090002" + code + ticket + "00519" + "Q0318" + "0002" +
               "003" + "001.8475" + "085958" + "ABC       ";
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self, owner;
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0, 5))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<TradeConfirmEngine> engine;
    bool loggedIn = true;
    bool closed = false;
    int closeRequests = 0;
};

TEST_F(TradeConfirmTest, TheFirstPressSendsTheRequestAndTellsTheOwner)
{
    ok();
    ASSERT_EQ(main.records().size(), 1u);
    const std::string rec = main.lastRecord();
    EXPECT_EQ(rec, "1201000010010900050000N00042T000700081001.8500002");
    EXPECT_EQ(rec.size(), 49u);
    EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend),
              std::vector<std::string>{"00081T000700042"});
    EXPECT_TRUE(engine->awaiting());
    EXPECT_FALSE(engine->okEnabled());
    EXPECT_FALSE(engine->cancelEnabled());
    EXPECT_FALSE(engine->rememberEnabled());
    EXPECT_EQ(engine->status()[1], big5("狀態:申報交易中"));
    EXPECT_EQ(engine->status()[2], "T0007");
}

TEST_F(TradeConfirmTest, WrongPasswords)
{
    struct Case {
        int wrongFirst;
        bool thenRight;
        int boxes;
        const char *lastBox;
        bool closes;
        size_t sent;
    };
    const Case cases[] = {
        {3, false, 3, "請輸入正確密碼!!", false, 0},
        {4, false, 4, "密碼錯誤超過三次!將結束申報交易!", true, 0},
        {2, true, 2, "請輸入正確密碼!!", false, 1},
    };
    for (const Case &c : cases) {
        TearDown();
        main.clear();
        boxes.clear();
        closed = false;
        SetUp();
        for (int i = 0; i < c.wrongFirst; ++i)
            ok(" wrong ");
        if (c.thenRight)
            ok(" pass1111 ");
        EXPECT_EQ(boxes.count(), c.boxes) << c.wrongFirst;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.lastBox)) << c.wrongFirst;
        EXPECT_EQ(closed, c.closes) << c.wrongFirst;
        EXPECT_EQ(main.records().size(), c.sent) << c.wrongFirst;
    }
}

TEST_F(TradeConfirmTest, ResendsKeepTimeSequenceAndTicketAndStopAfterThree)
{
    ok();
    const std::string first = main.lastRecord();
    clock.set(QDateTime(QDate(2024, 5, 6), QTime(9, 0, 50)));
    for (int round = 0; round < 2; ++round) {
        ticks(engine->timer1(), 29);
        EXPECT_FALSE(engine->okEnabled());
        engine->timer1().tick();
        EXPECT_TRUE(engine->okEnabled());
        EXPECT_FALSE(engine->awaiting());
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("申報超過30秒沒有回應!!\r\n您可重新點選「確定交易」"));
        ok();
        std::string expected = first;
        expected[22] = 'Y';
        EXPECT_EQ(main.lastRecord(), expected) << round;
    }
    EXPECT_EQ(main.records().size(), 3u);
    ticks(engine->timer1(), 30);
    ok();
    EXPECT_EQ(main.records().size(), 3u);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("重復申報交易單超過三次不成功，結束申報!!"));
    EXPECT_TRUE(closed);
    // The owner heard of the sending once, and of the closing.
    EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend).size(), 1u);
    EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmDialogReply),
              std::vector<std::string>{" 3x6   00081FB"});
}

TEST_F(TradeConfirmTest, RefusalsOfferTheDeletionWithTheRightFields)
{
    struct Case {
        bool ack; // the refusal is the acknowledgement, else the deal notice
        const char *code;
        int answer;
        const char *deletion; // the fields 23-32 of the 1221, empty: none sent
    };
    const Case cases[] = {
        {true, "0021", mrYes, "00517Q0317"},
        {true, "0021", mrNo, ""},
        {false, "0010", mrYes, "00519Q0318"},
        {false, "0045", mrYes, "00519Q0318"},
        {true, "0004", mrYes, ""},
        {false, "0013", mrYes, ""},
    };
    for (const Case &c : cases) {
        TearDown();
        main.clear();
        boxes.clear();
        closed = false;
        SetUp();
        ok();
        if (!c.ack)
            engine->ProcessTcpData(ack("0000"));
        boxes.answer(c.answer);
        engine->ProcessTcpData(c.ack ? ack(c.code) : dealNotice(c.code));
        const auto recs = main.records();
        if (*c.deletion) {
            ASSERT_EQ(recs.size(), 2u) << c.code;
            EXPECT_EQ(recs[1], "1221" + frame->FormID() + "0900050000" + c.deletion) << c.code;
        } else {
            EXPECT_EQ(recs.size(), 1u) << c.code;
        }
        EXPECT_TRUE(closed) << c.code;
        EXPECT_FALSE(engine->awaiting()) << c.code;
    }
}

TEST_F(TradeConfirmTest, ADealFailureNamesItsFields)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券")};
    env.ap->ErrMsgList = {"12200013=" + big5("報價已成交完畢")};
    ok();
    engine->ProcessTcpData(ack("0000"));
    engine->ProcessTcpData(dealNotice("0013"));
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易對象：大華證券 ABC\n\r報價單號：Q0318\n\r"
                                                  "交易單號：T0007\n\r報價已成交完畢"));
    EXPECT_EQ(engine->status()[1], big5("狀態:成交失敗"));
    EXPECT_TRUE(closed);
}

// A record the main window did not take: the log says so, nothing waits and
// the press does not count, so the dealer can press again.
TEST_F(TradeConfirmTest, ARequestThatDidNotLeaveWaitsForNothing)
{
    const bool afterTimeout[] = {false, true};
    for (const bool resend : afterTimeout) {
        TearDown();
        main.clear();
        owner.received.clear();
        log.lines.clear();
        SetUp();
        if (resend) {
            ok();
            ticks(engine->timer1(), 30);
        }
        const size_t before = main.records().size();
        const std::string statusBefore = engine->status()[1];
        DeskFrame::setMainWindow([] { return WindowHandle(0); });
        ok();
        DeskFrame::setMainWindow([this] { return main.Handle(); });
        EXPECT_EQ(main.records().size(), before) << resend;
        EXPECT_FALSE(engine->awaiting()) << resend;
        EXPECT_TRUE(engine->okEnabled()) << resend;
        EXPECT_FALSE(engine->timer1().running()) << resend;
        EXPECT_EQ(engine->status()[1], statusBefore) << resend;
        EXPECT_TRUE(log.contains(big5("交易單未能送出[120100001001090005"))) << resend;
        EXPECT_EQ(log.count(1), resend ? 2 : 1) << resend; // after a time-out: its line too
        EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend).size(), resend ? 1u : 0u) << resend;
        // Pressed again, it goes: the first time as "N", after a time-out as "Y".
        ok();
        ASSERT_EQ(main.records().size(), before + 1) << resend;
        EXPECT_EQ(main.lastRecord().substr(22, 1), resend ? "Y" : "N") << resend;
        EXPECT_TRUE(engine->awaiting()) << resend;
        EXPECT_TRUE(engine->timer1().running()) << resend;
        EXPECT_EQ(engine->presses(), resend ? 2 : 1) << resend;
    }
}

TEST_F(TradeConfirmTest, ADealShowsTheBoxTellsTheMainWindowAndCloses)
{
    env.ap->BrokerList = {"0002=" + big5("大華證券")};
    ok();
    engine->ProcessTcpData(ack("0000"));
    EXPECT_EQ(engine->status()[1], big5("狀態:交易單已送達"));
    EXPECT_TRUE(engine->timer3().running());
    engine->ProcessTcpData(dealNotice("0000", "T0099")); // another trade: ignored
    EXPECT_FALSE(closed);
    engine->ProcessTcpData(dealNotice("0000"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(engine->rateText(), "1.8475");
    const auto notices = main.texts(WM_CHILDREQUEST, cmDealNotice);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(fromBig5(notices[0]), QString::fromUtf8("08:59:58 賣出  3x6  1.8475 大華證券"));
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("報價單號:Q0318\n\r\n\r交易對手:大華證券 \n\r\n\r"
                                "交易數量:003\n\r\n\r成交利率:1.8475\r\n\n\r狀態:成交"));
}

TEST_F(TradeConfirmTest, TheCloseAsksOnlyWhileATradeAwaitsItsResult)
{
    ok();
    // The user closes while the acknowledgement is awaited: asked, and No keeps it.
    boxes.answer(mrNo);
    engine->CloseRequest();
    EXPECT_FALSE(closed);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易待確認中！是否強迫關閉視窗"));
    // The deal wait ends: the dialog's own close asks nothing.
    engine->ProcessTcpData(ack("0000"));
    boxes.clear();
    ticks(engine->timer3(), 30);
    EXPECT_TRUE(closed);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("超過 30 秒成交結果未回覆\r\n請用成交查詢確認交易結果"));
}

TEST_F(TradeConfirmTest, NothingIsSentWhileNoUserIsLoggedIn)
{
    loggedIn = false;
    ok();
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(boxes.count(), 0);
    // And a dialog closes without asking then.
    loggedIn = true;
    ok();
    loggedIn = false;
    engine->CloseRequest();
    EXPECT_TRUE(closed);
}

TEST_F(TradeConfirmTest, QuantityLimits)
{
    EXPECT_TRUE(engine->quantityEnabled());
    EXPECT_EQ(engine->quantityMax(), 5);
    ok("pass1111", 6); // beyond the quote: refused, nothing sent
    EXPECT_TRUE(main.records().empty());
    TradeConfirmHandOver one = engine->quote();
    one.maxQuantity = 1;
    engine->HandOver(one);
    engine->QuantitySetup();
    EXPECT_FALSE(engine->quantityEnabled());
    ok("pass1111", 1);
    EXPECT_EQ(main.lastRecord().substr(46), "001");
}

} // namespace

// ---- the twins: FRA's form and the fixed-quantity form of IRS

// Named: in a batch of the unity build, the twins' names of other files stay apart.
namespace confirm_twins_test
{

enum TwinDesk { Fra, Irs, For, Opt };

const char *twinName(TwinDesk d)
{
    return d == Fra ? "FRA" : d == Irs ? "IRS" : d == For ? "FOR" : "OPT";
}

class TradeConfirmTwinsTest : public ::testing::Test
{
  protected:
    void start(TwinDesk d, const char *side = "FB", const char *amount = "")
    {
        stop();
        desk = d;
        main.clear();
        boxes.clear();
        log.lines.clear();
        owner.received.clear();
        closed = false;
        env.user.Password = "pass1111";
        env.user.SeqNo = 41;
        env.fra.TradeNumber = 6;
        irs.irs.TradeNumber = 6;
        env.bf.TradeNumber = 6;
        env.opt.TradeNumber = 6;
        env.ap->BrokerList = {"0002=" + big5("大華證券")};
        FrameSpec spec;
        spec.tag = profile().tag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        TradeConfirmEngine::Hooks hooks;
        hooks.loggedIn = [this] { return loggedIn; };
        hooks.close = [this] {
            if (engine->CloseQuery()) {
                engine->FormClose();
                closed = true;
            }
        };
        engine = std::make_unique<TradeConfirmEngine>(profile(), *frame, hooks);
        TradeConfirmHandOver h;
        h.owner = std::to_string(owner.Handle());
        h.side = side;
        h.sideLabel = big5("己方賣出");
        h.contract = d == Fra ? " 3x6 " : d == Irs ? big5("5 年") : "A140101";
        h.kindText = d == Opt ? big5("賣權Put") : std::string();
        h.rate = "1.850";
        h.dealerName = "0002";
        h.quoteTicket = "00081";
        h.maxQuantity = 5;
        h.amount = big5(amount);
        h.tradeRecord = profile().tradeCode + "00001001" + "090000" + "0000" + "N" + "00000" +
                        "T0000" + "00081" + "001.8500" + "001";
        engine->HandOver(h);
        // The trade window's notice after opening: FRA sets up its quantity.
        frame->ReceiveDispatchData(cmDialogReply, std::string());
    }
    void stop()
    {
        engine.reset();
        if (frame)
            frame->Unregister();
        frame.reset();
    }
    void TearDown() override { stop(); }
    const TradeConfirmProfile &profile() const
    {
        if (desk == For)
            return ForTradeProfile::confirmProfile();
        if (desk == Opt)
            return OptTradeProfile::confirmProfile();
        return desk == Fra ? FraTradeProfile::confirmProfile() : IrsTradeProfile::confirmProfile();
    }
    std::string code(int n) const
    {
        return std::to_string((desk == Fra   ? 1200
                               : desk == Irs ? 2200
                               : desk == For ? 3200
                                             : 4200) +
                              n);
    }
    std::string ack(const std::string &err) const
    {
        return code(2) + frame->FormID() + "090001" + err + "00042" + "T0007" + "00517" + "Q0317";
    }
    std::string dealNotice(const std::string &err, const std::string &party = "0002") const
    {
        // The option's deal holds six bytes no one reads before its quantity.
        return code(20) + frame->FormID() + "090002" + err + "T0007" + "00519" + "Q0318" + party +
               (desk == Opt ? "9X8Y7Z" : "") + "003" + "001.8475" + "085958" + "ABC       ";
    }
    void ticks(TickWait &t, int n)
    {
        for (int i = 0; i < n; ++i)
            t.tick();
    }

    LoggedInDealer env;
    IrsDesk irs;
    MainStandIn main;
    MessageSink self, owner;
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 0, 5))};
    TwinDesk desk = Fra;
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<TradeConfirmEngine> engine;
    bool loggedIn = true;
    bool closed = false;
};

// FRA trades the quantity chosen; IRS one unit of the quote set, whatever is
// asked. The first sending is logged by FRA only.
TEST_F(TradeConfirmTwinsTest, TheRequestCarriesTheQuantityOrOneUnit)
{
    struct Case {
        TwinDesk desk;
        const char *side, *amount;
        const char *record;
        bool logged;
    };
    const Case cases[] = {
        {Fra, "FB", "", "1201000010010900050000N00042T000700081001.8500002", true},
        {Irs, "RB", "3 億", "2201000010010900050000N00042T000700081001.8500001", false},
        {Irs, "FS", "5 億", "2201000010010900050000N00042T000700081001.8500001", false},
        {For, "W2S", "2週", "3201000010010900050000N00042T000700081001.8500001", false},
        {Opt, "PutSell", "3週", "4201000010010900050000N00042T000700081001.8500001", false},
    };
    for (const Case &c : cases) {
        start(c.desk, c.side, c.amount);
        EXPECT_EQ(fromBig5(engine->quote().amount), QString::fromUtf8(c.amount));
        engine->BtnOKClick("pass1111", 2, false);
        ASSERT_EQ(main.records().size(), 1u) << twinName(c.desk) << c.side;
        EXPECT_EQ(main.lastRecord(), c.record) << twinName(c.desk) << c.side;
        EXPECT_EQ(log.has(big5("C->S(CTrad)送出交易單"), 0), c.logged) << twinName(c.desk);
        EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend),
                  std::vector<std::string>{"00081T000700042"});
    }
}

// IRS's close button comes back with the acknowledgement time-out and closes
// without a question; FRA's stays off, and FRA asks while the trade awaits.
TEST_F(TradeConfirmTwinsTest, TheCloseButtonAndTheQuestion)
{
    struct Case {
        TwinDesk desk;
        bool closeAfterTimeout;
        bool asksWhileAwaiting;
        std::vector<const char *> resendLines;
    };
    const Case cases[] = {
        {Fra, false, true, {"再送出交易單", "C->S(CTrad)被報價方送出交易--"}},
        {Irs, true, false, {"再送出交易單"}},
        {For, true, false, {"再送出交易單"}},
        {Opt, true, false, {"再送出交易單"}},
    };
    for (const Case &c : cases) {
        start(c.desk);
        EXPECT_TRUE(engine->cancelEnabled()) << twinName(c.desk);
        engine->BtnOKClick("pass1111", 1, false);
        EXPECT_FALSE(engine->cancelEnabled()) << twinName(c.desk);
        ticks(engine->timer1(), 29);
        EXPECT_FALSE(engine->cancelEnabled()) << twinName(c.desk);
        engine->timer1().tick();
        EXPECT_EQ(engine->cancelEnabled(), c.closeAfterTimeout) << twinName(c.desk);
        log.lines.clear();
        engine->BtnOKClick("pass1111", 1, false);
        ASSERT_EQ(main.records().size(), 2u);
        EXPECT_EQ(main.lastRecord().substr(22, 1), "Y");
        ASSERT_EQ(log.lines.size(), c.resendLines.size()) << twinName(c.desk);
        for (size_t i = 0; i < c.resendLines.size(); ++i)
            EXPECT_TRUE(log.has(big5(c.resendLines[i]), 0)) << twinName(c.desk) << i;
        // A resending leaves the button as the time-out left it.
        EXPECT_EQ(engine->cancelEnabled(), c.closeAfterTimeout) << twinName(c.desk);
        // Closed while the resent trade awaits its answer.
        boxes.clear();
        boxes.answer(mrNo);
        engine->CloseRequest();
        EXPECT_EQ(boxes.count(), c.asksWhileAwaiting ? 1 : 0) << twinName(c.desk);
        EXPECT_EQ(closed, !c.asksWhileAwaiting) << twinName(c.desk);
    }
}

// The deal box of each desk; IRS's has no rate line, its lines joined by one
// LF CR, and it closes also after a logout.
TEST_F(TradeConfirmTwinsTest, TheDealBox)
{
    struct Case {
        TwinDesk desk;
        const char *party;
        bool loggedIn;
        const char *box;
        bool closes;
    };
    const Case cases[] = {
        {Fra, "0002", true,
         "報價單號:Q0318\n\r\n\r交易對手:大華證券 \n\r\n\r交易數量:003\n\r\n\r"
         "成交利率:1.8475\r\n\n\r狀態:成交",
         true},
        {Irs, "0002", true, "報價單號:Q0318\n\r交易對手:大華證券 \n\r交易數量:003\n\r狀態:成交",
         true},
        {Fra, "    ", false,
         "報價單號:Q0318\n\r\n\r交易對手:     \n\r\n\r交易數量:003\n\r\n\r"
         "成交利率:1.8475\r\n\n\r狀態:成交",
         false},
        {Irs, "    ", false, "報價單號:Q0318\n\r交易對手:     \n\r交易數量:003\n\r狀態:成交", true},
        {For, "0002", true, "報價單號:Q0318\n\r交易對手:大華證券 \n\r交易數量:003\n\r狀態:成交",
         true},
        {For, "    ", false, "報價單號:Q0318\n\r交易對手:     \n\r交易數量:003\n\r狀態:成交", true},
        {Opt, "0002", true, "報價單號:Q0318\n\r交易對手:大華證券 \n\r交易數量:003\n\r狀態:成交",
         true},
    };
    for (const Case &c : cases) {
        start(c.desk);
        engine->BtnOKClick("pass1111", 1, false);
        engine->ProcessTcpData(ack("0000"));
        loggedIn = c.loggedIn;
        engine->ProcessTcpData(dealNotice("0000", c.party));
        loggedIn = true;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << twinName(c.desk) << c.party;
        EXPECT_EQ(engine->rateText(), "1.8475") << twinName(c.desk);
        EXPECT_EQ(closed, c.closes) << twinName(c.desk) << c.party;
    }
}

// "0021" on the acknowledgement and "0045" on the deal give one deletion with
// the book ticket at 23-27; another error on the acknowledgement closes, and
// IRS logs it.
TEST_F(TradeConfirmTwinsTest, RefusalsAndTheirLogLines)
{
    struct Case {
        TwinDesk desk;
        bool onAck;
        const char *err;
        const char *deletion; // the 2221's fields at 23-32, "" none
        const char *line;     // the level-0 line after the box
    };
    const Case cases[] = {
        {Fra, true, "0021", "00517Q0317",
         "fra ProcessConfirmAck sErrorCode=0021_T21送出確認刪除報價Msg"},
        {Irs, true, "0021", "00517Q0317",
         "irs ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg"},
        {Fra, false, "0045", "00519Q0318", "fra [0010/0045]T21 送出確認刪除報價Msg"},
        {Irs, false, "0045", "00519Q0318", "irs [0010/0045]T21 送出確認刪除報價Msg"},
        {Irs, true, "0004", "", "irs ProcessConfirmAck others sErrorCode=22020004"},
        {For, true, "0021", "00517Q0317",
         "for ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg"},
        {For, false, "0045", "00519Q0318", "for [0010/0045]T21 送出確認刪除報價Msg"},
        {For, false, "0010", "00519Q0318", "for [0010/0045]T21 送出確認刪除報價Msg"},
        {For, true, "0004", "", "for ProcessConfirmAck others sErrorCode=32020004"},
        {Opt, true, "0021", "00517Q0317",
         "opt ProcessConfirmAck sErrorCode=0021_T21 送出確認刪除報價Msg"},
        // The deletion from a deal: its 28-32 and 33-37.
        {Opt, false, "0045", "00519Q0318", "opt [0010/0045]T21 送出確認刪除報價Msg"},
        {Opt, false, "0010", "00519Q0318", "opt [0010/0045]T21 送出確認刪除報價Msg"},
    };
    for (const Case &c : cases) {
        start(c.desk);
        engine->BtnOKClick("pass1111", 1, false);
        if (!c.onAck)
            engine->ProcessTcpData(ack("0000"));
        boxes.answer(mrYes);
        engine->ProcessTcpData(c.onAck ? ack(c.err) : dealNotice(c.err));
        const auto recs = main.records();
        if (*c.deletion) {
            ASSERT_EQ(recs.size(), 2u) << twinName(c.desk) << c.err;
            // Under the dialog's own key.
            EXPECT_EQ(recs[1], code(21) + frame->FormID() + "0900050000" + c.deletion)
                << twinName(c.desk) << c.err;
        } else {
            EXPECT_EQ(recs.size(), 1u) << twinName(c.desk) << c.err;
        }
        EXPECT_TRUE(log.has(big5(c.line), 0)) << twinName(c.desk) << c.err;
        EXPECT_TRUE(closed) << twinName(c.desk) << c.err;
    }
    // FRA writes no line after another error.
    start(Fra);
    engine->BtnOKClick("pass1111", 1, false);
    engine->ProcessTcpData(ack("0004"));
    EXPECT_FALSE(log.contains(big5("others sErrorCode")));
}

// The trade window's notice after opening sets up FRA's quantity; IRS's
// dialog does not take it.
TEST_F(TradeConfirmTwinsTest, OnlyFraTakesTheQuantitySetUp)
{
    start(Fra);
    EXPECT_TRUE(frame->handles(cmDialogReply));
    EXPECT_EQ(engine->quantityMax(), 5);
    start(Irs);
    EXPECT_FALSE(frame->handles(cmDialogReply));
    EXPECT_EQ(engine->quantityMax(), 1);
}

// Each desk's dialog: three wrong passwords ask again, the fourth closes.
TEST_F(TradeConfirmTwinsTest, WrongPasswords)
{
    struct Case {
        TwinDesk desk;
        int wrong;
        const char *lastBox;
        bool closes;
    };
    const Case cases[] = {
        {Irs, 3, "請輸入正確密碼!!", false},
        {For, 3, "請輸入正確密碼!!", false},
        {For, 4, "密碼錯誤超過三次!將結束申報交易!", true},
    };
    for (const Case &c : cases) {
        start(c.desk);
        for (int i = 0; i < c.wrong; ++i)
            engine->BtnOKClick("wrong", 1, false);
        EXPECT_EQ(boxes.count(), c.wrong) << twinName(c.desk) << c.wrong;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.lastBox)) << twinName(c.desk) << c.wrong;
        EXPECT_EQ(closed, c.closes) << twinName(c.desk) << c.wrong;
        EXPECT_TRUE(main.records().empty()) << twinName(c.desk);
    }
}

// A deal that comes before its acknowledgement is taken; a refused deal
// names the text after the deal time (59-68, the option's 65-74) after the
// counterparty's name, with the error text after the lines (IRS, as FRA) or
// before them (the bond desks).
TEST_F(TradeConfirmTwinsTest, ADealBeforeItsAcknowledgementAndAFailureText)
{
    env.ap->ErrMsgList = {"32200013=" + big5("報價已成交完畢"),
                          "22200013=" + big5("報價已成交完畢"),
                          "42200013=" + big5("報價已成交完畢")};
    const char *const lines = "交易對象：大華證券 ABC\n\r報價單號：Q0318\n\r交易單號：T0007\n\r";
    const struct {
        TwinDesk desk;
        std::string box;
    } cases[] = {{Irs, std::string(lines) + "報價已成交完畢"},
                 {For, "報價已成交完畢\n\r" + std::string(lines)},
                 {Opt, "報價已成交完畢\n\r" + std::string(lines)}};
    for (const auto &c : cases) {
        const TwinDesk d = c.desk;
        start(d);
        engine->BtnOKClick("pass1111", 1, false);
        engine->ProcessTcpData(dealNotice("0000"));
        EXPECT_EQ(engine->status()[1], big5("狀態:成交")) << twinName(d);
        EXPECT_TRUE(closed) << twinName(d);
        start(d);
        engine->BtnOKClick("pass1111", 1, false);
        engine->ProcessTcpData(ack("0000"));
        engine->ProcessTcpData(dealNotice("0013"));
        EXPECT_EQ(boxes.lastText(), QString::fromStdString(c.box)) << twinName(d);
        EXPECT_TRUE(closed) << twinName(d);
    }
}

// Each desk's OK does nothing while no user is logged in; its dialog then
// closes when asked.
TEST_F(TradeConfirmTwinsTest, NothingIsSentWhileNoUserIsLoggedIn)
{
    for (TwinDesk d : {Fra, Irs, For, Opt}) {
        start(d);
        loggedIn = false;
        engine->BtnOKClick("pass1111", 1, false);
        EXPECT_TRUE(main.records().empty()) << twinName(d);
        EXPECT_EQ(boxes.count(), 0) << twinName(d);
        loggedIn = true;
        engine->BtnOKClick("pass1111", 1, false);
        EXPECT_EQ(main.records().size(), 1u) << twinName(d);
        loggedIn = false;
        engine->CloseRequest();
        EXPECT_TRUE(closed) << twinName(d);
        loggedIn = true;
    }
}

} // namespace confirm_twins_test
