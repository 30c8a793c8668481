// The FRA inquiry-trade confirmation's engine: the password, 1116 under the
// inquiry window's key byte for byte, the result wait, the results in the
// deal notice's form, the withdrawal and the held "TimeOut", the close rule.
#include "desks/common/engine/InquiryConfirmEngine.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

class FraInquiryConfirmTest : public ::testing::Test
{
  protected:
    // Builds a registered confirmation frame, an engine whose close hook calls back into the
    // engine's own CloseQuery and FormClose, and one handed-over buy quote; the frame must
    // register before the engine is built, hence the ASSERT.
    void SetUp() override
    {
        env.user.Password = "pass1111";
        // The sequence and trade numbers are used one past their stored value: SeqNo 19 and
        // TradeNumber 8 give the "00020" and "T0009" seen in the trade record.
        env.user.SeqNo = 19;
        env.fra.TradeNumber = 8;
        // Result texts are looked up here as "code=text"; the cases below show 0016 with its own
        // text and 0003 with the text of 0006.
        env.ap->ErrMsgList = {"0006=" + big5("查無此筆交易"), "0016=" + big5("報價已逾時")};
        FrameSpec spec;
        spec.tag = 108;
        spec.sendForm = SendForm::Parts;
        spec.sendMark = LogMark::SentInquiryConfirm;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        InquiryConfirmEngine::Hooks hooks;
        hooks.loggedIn = [] { return true; };
        // Acts as a form closing: FormClose runs and closed turns true only when CloseQuery allows
        // it, so a false closed means the engine refused or never asked to close.
        hooks.close = [this] {
            if (engine->CloseQuery()) {
                engine->FormClose();
                closed = true;
            }
        };
        engine = std::make_unique<InquiryConfirmEngine>(FraInquiryProfile(), *frame, hooks);
        InquiryConfirmHandOver h;
        h.serial = "00001";
        h.quoteTicket = "Q0001";
        // This key becomes the "00000007" key field of the trade record, so the trade goes out
        // under the inquiry window's key, not the dialog's.
        h.ownerKey = "0007";
        // The owner sink plays the inquiry window: it gets the sent record by cmConfirmSend and
        // the end report by cmDialogReply.
        h.owner = std::to_string(owner.Handle());
        h.contract = "1X4";
        h.rate = "1.6500";
        h.amount = "5";
        h.buyQuote = true;
        h.traderText = "0002Bob";
        engine->HandOver(h);
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    // The password carries a trailing blank and the trade still goes out, so the check ignores
    // surrounding blanks.
    void trade() { engine->BtnOKClick("pass1111 ", false); }
    // A 1220 result under key 00000007 with its code at offset 18 and ticket at 22; the default
    // ticket T0009 is the one trade() draws, so only a changed ticket makes it another trade's
    // result.
    std::string result(const std::string &code, const std::string &ticket = "T0009") const
    {
        return "1220" + std::string("00000007") + "093012" + code + ticket + "00001" + "Q0001" +
               "0002" + "003" + "001.6500" + "093059";
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self, owner;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 10))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<InquiryConfirmEngine> engine;
    bool closed = false;
};

TEST_F(FraInquiryConfirmTest, TheTradeGoesOutUnderTheInquiryWindowsKey)
{
    trade();
    // 51 bytes: code, key, clock time 093010, "0000", "N", sequence, ticket, serial, quote ticket,
    // then the rate "1.6500" widened to "001.6500" starting at offset 43.
    const std::string rec = "1116" + std::string("00000007") + "093010" + "0000" + "N" + "00020" +
                            "T0009" + "00001" + "Q0001" + "001.6500";
    EXPECT_EQ(rec.size(), 51u);
    EXPECT_EQ(main.records(), std::vector<std::string>{rec});
    EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmConfirmSend), std::vector<std::string>{rec});
    EXPECT_TRUE(engine->trading());
    EXPECT_FALSE(engine->okEnabled());
    EXPECT_FALSE(engine->cancelEnabled());
    EXPECT_EQ(engine->status()[0], big5("狀態:申報交易中"));
    EXPECT_EQ(engine->status()[2], big5("交易單號:T0009"));
    // A rate that is no number goes out as question marks.
    InquiryConfirmHandOver h = engine->quote();
    h.rate = "-";
    engine->HandOver(h);
    // BuildTradeRecord is called directly with its own sequence and ticket; a rate that does not
    // parse fills the 8-byte field with question marks and logs at level 1.
    EXPECT_EQ(engine->BuildTradeRecord("00021", "T0010").substr(43), "???.????");
    EXPECT_TRUE(log.has(big5("詢確：成交利率轉換錯誤[-]"), 1));
}

TEST_F(FraInquiryConfirmTest, ATradeThatDidNotLeaveIsSaidAndNothingWaits)
{
    DeskFrame::setMainWindow({});
    trade();
    DeskFrame::setMainWindow([this] { return main.Handle(); });
    EXPECT_TRUE(log.contains(big5("詢確：交易單未能送出[")));
    EXPECT_EQ(log.count(1), 1);
    EXPECT_FALSE(engine->trading());
    // The failed send leaves the result wait stopped and both buttons enabled, so the dealer can
    // press again.
    EXPECT_FALSE(engine->timer1().running());
    EXPECT_TRUE(engine->okEnabled());
    EXPECT_TRUE(engine->cancelEnabled());
    EXPECT_EQ(engine->status()[0], big5("狀態:交易單未能送出"));
    EXPECT_TRUE(owner.texts(WM_DISPATCHDATA, cmConfirmSend).empty());
    // Pressed again, it goes out.
    trade();
    EXPECT_EQ(main.records().size(), 1u);
    EXPECT_EQ(engine->status()[0], big5("狀態:申報交易中"));
}

TEST_F(FraInquiryConfirmTest, AWrongPasswordSendsNothingAndHoldsATimeOut)
{
    // The time-out arrives while the password refusal box is up and nothing was sent, so it is
    // shown at once as a second box and closes the dialog instead of being held.
    boxes.onShow([this](const MessageBoxRequest &r) {
        if (r.text == QString::fromUtf8("請輸入正確密碼!!"))
            engine->InquiryConfirm("TimeOut" + fitBig5("Bob", 10) + "Q0001");
    });
    engine->BtnOKClick("wrong", false);
    EXPECT_TRUE(main.records().empty());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[1].request.text,
              QString::fromUtf8("報價單號:Q0001\n\r交易對手:Bob\n\r狀態:報價單逾時！"));
    EXPECT_TRUE(closed);
}

TEST_F(FraInquiryConfirmTest, TheResultOfItsOwnTicketEndsTheWait)
{
    struct Case {
        const char *what;
        std::string record;
        const char *box; // nullptr: the wait goes on
    };
    const std::vector<Case> cases = {
        {"another ticket's deal", result("0000", "T0042"), nullptr},
        {"another ticket's refusal", result("0016", "T0042"), nullptr},
        {"its deal", result("0000"), "報價單號: Q0001\n\r交易數量: 003\n\r狀態:成交"},
        {"no such trade: 0003 told as 0006", result("0003"),
         "契約形式：1X4\r\n殖利率：1.6500\r\n買賣別：確定賣出\r\n交易券商：0002   \r\n"
         "報價單號：Q0001\r\n交易單號：T0009\r\n查無此筆交易"},
        {"expired", result("0016"),
         "契約形式：1X4\r\n殖利率：1.6500\r\n買賣別：確定賣出\r\n交易券商：0002   \r\n"
         "報價單號：Q0001\r\n交易單號：T0009\r\n報價已逾時"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the fixture; closed and the scripted boxes are reset by hand because
        // SetUp does not touch them.
        TearDown();
        closed = false;
        boxes.clear();
        SetUp();
        trade();
        // One tick first, so the result arrives while the wait is running.
        engine->timer1().tick();
        engine->ProcessTcpData(c.record);
        if (!c.box) {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_TRUE(engine->trading());
            EXPECT_TRUE(engine->timer1().running());
            EXPECT_FALSE(closed);
            continue;
        }
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        EXPECT_FALSE(engine->timer1().running());
        EXPECT_TRUE(closed);
        // Each ending result tells the owner the serial and quote ticket, "00001Q0001", the key
        // the inquiry window releases its dialog link by.
        EXPECT_EQ(owner.texts(WM_DISPATCHDATA, cmDialogReply).back(), "00001Q0001");
    }
}

TEST_F(FraInquiryConfirmTest, TheResultWaitRunsTo31AndGivesUpOnTheNextTick)
{
    trade();
    // Thirty-one ticks leave the counter at 31 with the dialog open; the thirty-second gives up,
    // shows the wait box and closes.
    for (int i = 0; i < 31; ++i)
        engine->timer1().tick();
    EXPECT_EQ(engine->counter(), 31);
    EXPECT_FALSE(closed);
    engine->timer1().tick();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("等待成交超出時間！"));
    EXPECT_TRUE(closed);
}

TEST_F(FraInquiryConfirmTest, AWithdrawnQuoteAndATimeOut)
{
    // A 1109 withdrawal: key, time, code, inquiry number, serial and quote ticket.
    const std::string withdrawn =
        "1109" + std::string("00000007") + "093011" + "0000" + "I0001" + "00001" + "Q0001";
    // While the trade is out: only logged; the time-out is held.
    trade();
    // While the trade is out the withdrawal is only logged at level 0 and the time-out is held: no
    // box and no close.
    engine->ProcessTcpData(withdrawn);
    engine->InquiryConfirm("TimeOut" + fitBig5("Bob", 10) + "Q0001");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(log.has(big5("S->C(CI)收到刪除報價單") + withdrawn, 0));
    // Before sending: the box, and the dialog closes.
    TearDown();
    closed = false;
    SetUp();
    // Before any trade the same withdrawal shows its box and closes the dialog.
    engine->ProcessTcpData(withdrawn);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("此筆報價單已被刪除！"));
    EXPECT_TRUE(closed);
    // Another text than "TimeOut" is ignored.
    const int shown = boxes.count();
    engine->InquiryConfirm("Other");
    EXPECT_EQ(boxes.count(), shown);
}

TEST_F(FraInquiryConfirmTest, CloseRules)
{
    // The main window's close notice closes a dialog that sent nothing.
    engine->CloseRequest();
    EXPECT_TRUE(closed);
    TearDown();
    closed = false;
    SetUp();
    trade();
    // After sending, the close request and CloseQuery each refuse with their own box, and closed
    // stays false.
    engine->CloseRequest();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易確認中,無法關閉視窗！"));
    EXPECT_FALSE(engine->CloseQuery());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("交易中無法關閉視窗！"));
    EXPECT_FALSE(closed);
}

} // namespace
