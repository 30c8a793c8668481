// The FRA inquiry window's engine: the checks of the inquiry action in their
// order, 1101 and 1111 byte for byte, the reply 1110, the waits, the
// re-inquiry, the answers in the answer grid, the countdown, the trade action
// and what reaches the confirmation dialog and the main window.
#include "desks/common/engine/InquiryEngine.h"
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

// The window's FormID in the records (its key as registered).
std::string formId;

class FraInquiryTest : public ::testing::Test
{
  public:
    // SeqNo 10 and IOINumber 0 make the first inquiry's sequence "00011" and number "I0001"; each
    // later record takes the next sequence. Item 0 is a three-dealer group, item 1 holds code
    // 0001, which the checks treat as the own firm, item 2 one dealer.
    void SetUp() override
    {
        env.user.SeqNo = 10;
        env.user.BrokerName = big5("台灣第一銀行");
        env.user.UserName = big5("王大明");
        env.fra.IOINumber = 0;
        env.fra.TradeNumber = 4;
        // The group value has a stray blank after a comma; the sent record carries "000200030004",
        // so blanks around codes are dropped.
        env.fra.InquiryGroups = {
            {"****", big5("三家"), "0002, 0003,0004"},
            {"0001", big5("台灣第一銀行"), "0001"},
            {"0002", big5("大華證券"), "0002"},
        };
        // Names by dealer code, used in answer rows, the inquiry grid and the deal line.
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("永昌票券"),
                              "0004=" + big5("南山銀行")};
        // Error texts by reply code; a 1110 with code 0002 shows its text in the failure box.
        env.ap->ErrMsgList = {"0002=" + big5("資料格式錯誤"), "0006=" + big5("查無此筆交易")};
        FrameSpec spec;
        spec.tag = 103;
        spec.sendForm = SendForm::Parts;
        spec.sendMark = LogMark::SentInquiry;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        // Kept in a global so the record builders below can put the window's own key after each
        // function code.
        formId = frame->FormID();
        InquiryEngine::Hooks hooks;
        hooks.loggedIn = [] { return true; };
        // The hook returns the fixture's entry when called, so changes made to entry after SetUp
        // reach the next action.
        hooks.entry = [this] { return entry; };
        // Each dialog opening records its hand-over and returns a fresh sink's handle; the vector
        // keeps the sinks alive so messages sent to them later can be read.
        hooks.openDialog = [this](const InquiryConfirmHandOver &h) -> WindowHandle {
            handOvers.push_back(h);
            dialogs.push_back(std::make_unique<MessageSink>());
            return dialogs.back()->Handle();
        };
        engine = std::make_unique<InquiryEngine>(FraInquiryProfile(), *frame, hooks);
        pick(2);
        // The inquiry asks 7.5, its quotes offer 12.5: an amount taken from the
        // wrong one shows.
        entry.amountText = "7.5";
        entry.amount = 7.5;
        contract("1", "4");
        entry.indexName = "Taibor";
        // Cleared after construction so each test starts with no records, boxes or dialogs.
        main.clear();
        boxes.clear();
        handOvers.clear();
        dialogs.clear();
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    // Item -1 stands for no target: empty text and value. Otherwise the text is the code, three
    // blanks and the name.
    void pick(int item)
    {
        const auto &g = env.fra.InquiryGroups;
        entry.targetIndex = item;
        entry.targetText =
            item < 0 ? std::string() : g[size_t(item)].Code + "   " + g[size_t(item)].Name;
        entry.targetValue = item < 0 ? std::string() : g[size_t(item)].Value;
    }
    void contract(const std::string &a, const std::string &b)
    {
        const FraContractForm f = FraContract(a, b);
        entry.contractText = f.text;
        entry.contractCode = f.code;
        entry.contractValid = f.valid;
    }
    // The inquiry sent and accepted.
    void accepted()
    {
        engine->InquiryAction();
        // The reply echoes sequence "00011" and the engine's own inquiry number with code 0000;
        // any mismatch leaves the inquiry unaccepted and stops the test at the ASSERT.
        engine->ProcessTcpData("1110" + formId + "093000" + "0000" + "00011" + engine->InquiryNo());
        ASSERT_TRUE(engine->inquiryAccepted());
        // Cleared so later checks see only records sent after acceptance.
        main.clear();
    }
    std::string quote(const std::string &serial, const std::string &dealer,
                      const std::string &trader, const std::string &ticket, char side,
                      const std::string &rate = "001.6500", const std::string &validity = "060")
    {
        // A 1107 quote: inquiry number at offset 22, serial at 27, dealer at 32, trader padded to
        // 10 at 36, ticket at 46, side at 51, 8-byte rate at 52, validity at 60, amount "12.5" at
        // 63; tests overwrite these offsets directly.
        return "1107" + formId + "093001" + "0000" + engine->InquiryNo() + serial + dealer +
               fitBig5(trader, 10) + ticket + std::string(1, side) + rate + validity + "12.5";
    }
    std::string reject(char kind, const std::string &dealer, const std::string &trader)
    {
        // A 1104 refusal carries its kind before the inquiry number and a fixed serial "00009".
        return "1104" + formId + "093001" + "0000" + std::string(1, kind) + engine->InquiryNo() +
               "00009" + dealer + fitBig5(trader, 10);
    }
    void ticks(TickWait &t, int n)
    {
        for (int i = 0; i < n; ++i)
            t.tick();
    }
    // Rows are counted from 1 here.
    const InquiryAnswers::Row &row(int r) const { return engine->answers().cells()[size_t(r - 1)]; }
    // Seconds, ticket, state of a side of a row.
    std::string side(int r, bool buy) const
    {
        const auto &c = row(r);
        // The buy side reads columns 2, 3 and 4; the sell side mirrors them at 11, 10 and 9, so
        // both come out as seconds, ticket, state.
        return buy ? c[2] + "|" + c[3] + "|" + c[4] : c[11] + "|" + c[10] + "|" + c[9];
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<InquiryEngine> engine;
    InquiryEntry entry;
    std::vector<InquiryConfirmHandOver> handOvers;
    std::vector<std::unique_ptr<MessageSink>> dialogs;
};

TEST_F(FraInquiryTest, TheInquiryActionChecksInItsOrder)
{
    struct Case {
        const char *what;
        std::function<void(FraInquiryTest &)> set;
        const char *box; // nullptr: sent
    };
    // Ordered cases: the own firm is refused even with amount 0, so it is checked first; amounts 0
    // and 100 fall outside, 99.9 passes; months must start above 0, end after the start and fit
    // two digits, so 97 to 100 fails while 96 to 99 goes out.
    const std::vector<Case> cases = {
        {"own firm before any other check",
         [](FraInquiryTest &t) {
             t.pick(1);
             t.entry.amount = 0;
         },
         "不可對自己所在交易商詢價！"},
        {"no target", [](FraInquiryTest &t) { t.pick(-1); }, "未選取報價播送對象,請選取播送對象！"},
        {"amount 0", [](FraInquiryTest &t) { t.entry.amount = 0; }, "交易金額需大於0，小於100億！"},
        {"amount 100", [](FraInquiryTest &t) { t.entry.amount = 100; },
         "交易金額需大於0，小於100億！"},
        {"amount 99.9", [](FraInquiryTest &t) { t.entry.amount = 99.9; }, nullptr},
        {"amount 5", [](FraInquiryTest &) {}, nullptr},
        {"start month 0", [](FraInquiryTest &t) { t.contract("0", "3"); },
         "契約形式錯誤，需大於0且後大於前！"},
        {"end month not after", [](FraInquiryTest &t) { t.contract("4", "4"); },
         "契約形式錯誤，需大於0且後大於前！"},
        {"three-digit end month", [](FraInquiryTest &t) { t.contract("97", "100"); },
         "契約形式錯誤，需大於0且後大於前！"},
        {"start month 96", [](FraInquiryTest &t) { t.contract("96", "99"); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt per case so a sent inquiry does not leave the next case waiting.
        TearDown();
        SetUp();
        c.set(*this);
        // Cleared after the case's setting so only the action's boxes count.
        boxes.clear();
        engine->InquiryAction();
        if (c.box) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
            EXPECT_TRUE(main.records().empty());
            EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
        } else {
            EXPECT_EQ(boxes.count(), 0);
            EXPECT_EQ(main.records().size(), 1u);
            EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::NewSent);
        }
    }
}

TEST_F(FraInquiryTest, TheNewInquiryRecordByteForByte)
{
    struct Case {
        int item;
        double amount;
        std::string start, end;
        std::string body; // after the FormID
    };
    // After the time, "0000N", sequence 00011 and I0001 come both months in two digits, the amount
    // in four characters (5 becomes "05.0"), "01", the dealer count in three digits and four bytes
    // per code; item 0 expands to three codes.
    const std::vector<Case> cases = {
        {2, 5, "1", "4",
         "093000" + std::string("0000N00011I0001") + "0104" + "05.0" + "01" + "001" + "0002"},
        {0, 12.5, "3", "6",
         "093000" + std::string("0000N00011I0001") + "0306" + "12.5" + "01" + "003" +
             "000200030004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        TearDown();
        SetUp();
        pick(c.item);
        entry.amount = c.amount;
        contract(c.start, c.end);
        engine->InquiryAction();
        EXPECT_EQ(main.records(), std::vector<std::string>{"1101" + formId + c.body});
        // The contract text joins the months with X, so 1 and 4 show "1X4".
        EXPECT_EQ(engine->contract(), c.start + "X" + c.end);
    }
    // The inquiry grid shows the target's name after its code and blanks.
    TearDown();
    SetUp();
    engine->InquiryAction();
    EXPECT_EQ(engine->targetName(), big5("大華證券"));
    // The grid keeps the entry's amount text, "7.5", as typed.
    EXPECT_EQ(engine->amountText(), "7.5");
}

TEST_F(FraInquiryTest, WhatTheWindowRefusesToSend)
{
    // A group larger than the record's room.
    std::string big;
    // Fifty-two codes, one more than the 51 the record holds; the whole group is refused with a
    // box, not cut short.
    for (int i = 0; i < 52; ++i)
        big += (i ? "," : "") + std::string("0") + std::to_string(100 + i);
    env.fra.InquiryGroups[0].Value = big;
    pick(0);
    engine->InquiryAction();
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("詢價對象超過 51 家交易商，請選取較小的詢價群組！"));
    // An unknown rate index: nothing sent and nothing to wait for.
    pick(2);
    entry.indexName = "Nowhere";
    engine->InquiryAction();
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(log.has(big5("找不到利率指標對應編號，指標名稱: Nowhere FI01不送出"), 1));
    EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
    EXPECT_FALSE(engine->inquiryWait().running());
    EXPECT_TRUE(engine->inputsEnabled());
    EXPECT_EQ(engine->info(), big5("新增詢價失敗！"));
}

TEST_F(FraInquiryTest, ARecordThatDidNotLeaveIsSaidAndNothingWaits)
{
    struct Case {
        const char *what;
        bool accepted; // an accepted inquiry first, then its deletion
        const char *logged;
        const char *info;
        bool live;
    };
    const std::vector<Case> cases = {
        {"new inquiry", false, "詢價：新增詢價單未能送出[", "新增詢價失敗！", false},
        {"deletion", true, "詢價：刪除詢價單未能送出[", "刪除詢價失敗！", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.accepted)
            accepted();
        // Cleared after acceptance so the level-1 count sees only the failed send.
        log.lines.clear();
        // No main window takes the record.
        DeskFrame::setMainWindow({});
        if (c.accepted)
            engine->DeleteAction();
        else
            engine->InquiryAction();
        DeskFrame::setMainWindow([this] { return main.Handle(); });
        EXPECT_TRUE(log.contains(big5(c.logged)));
        EXPECT_EQ(log.count(1), 1);
        EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
        EXPECT_FALSE(engine->inquiryWait().running());
        EXPECT_FALSE(engine->deleteWait().running());
        EXPECT_TRUE(engine->inputsEnabled());
        EXPECT_EQ(engine->info(), big5(c.info));
        // A failed deletion leaves the accepted inquiry live; a failed new inquiry leaves none.
        EXPECT_EQ(engine->inquiryLive(), c.live);
        // The window takes the next action at once.
        engine->DeleteAction();
        EXPECT_EQ(main.records().size(), c.accepted ? 1u : 0u);
    }
}

TEST_F(FraInquiryTest, TheReplyToTheNewInquiry)
{
    struct Case {
        const char *what;
        std::string code, number;
        bool accepted;
        std::string info;
        bool rowKept;
        int boxes;
    };
    // A reply naming another number is no acceptance but still ends the wait; only success keeps
    // the grid row.
    const std::vector<Case> cases = {
        {"success", "0000", "I0001", true, big5("新增詢價單：I0001 成功！"), true, 0},
        {"failure", "0002", "I0001", false, big5("新增詢價失敗！"), false, 1},
        {"another number", "0000", "I0009", false, big5("新增詢價失敗！"), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        engine->InquiryAction();
        engine->ProcessTcpData("1110" + formId + "093001" + c.code + "00011" + c.number);
        EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
        EXPECT_EQ(engine->inquiryAccepted(), c.accepted);
        EXPECT_EQ(engine->info(), c.info);
        EXPECT_EQ(!engine->targetName().empty(), c.rowKept);
        EXPECT_EQ(boxes.count(), c.boxes);
        EXPECT_TRUE(engine->inputsEnabled());
        EXPECT_FALSE(engine->inquiryWait().running());
        if (c.boxes) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("新增詢價單錯誤！\r\n資料格式錯誤"));
        }
    }
    // A 1110 while no wait runs is ignored.
    TearDown();
    SetUp();
    // With no wait running a matching 1110 is dropped, so nothing is accepted.
    engine->ProcessTcpData("1110" + formId + "093001" + "0000" + "00011" + "I0001");
    EXPECT_FALSE(engine->inquiryAccepted());
}

TEST_F(FraInquiryTest, TheWaitGivesUpOnThe31stTickAndLeavesTheWindowUsable)
{
    engine->InquiryAction();
    // Thirty ticks leave the info at 29 seconds and no box; the thirty-first tick gives up.
    ticks(engine->inquiryWait(), 30);
    EXPECT_EQ(engine->info(), big5("新增詢價單： 29秒..."));
    EXPECT_EQ(boxes.count(), 0);
    engine->inquiryWait().tick();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("新增詢價單超出時間！"));
    EXPECT_FALSE(engine->inquiryWait().running());
    EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
    // After the time-out the inquiry still counts as live, so the next inquiry first asks to
    // delete it.
    EXPECT_TRUE(engine->inquiryLive());
    EXPECT_TRUE(engine->inputsEnabled());
    // A late reply is ignored; the next inquiry offers to delete the old one.
    engine->ProcessTcpData("1110" + formId + "093031" + "0000" + "00011" + "I0001");
    EXPECT_FALSE(engine->inquiryAccepted());
    main.clear();
    // The scripted box answers Yes to the re-inquiry question.
    boxes.answer(mrYes);
    engine->InquiryAction();
    ASSERT_EQ(main.records().size(), 1u);
    // The deletion 1111 carries the next sequence 00012 and the old number I0001.
    EXPECT_EQ(main.lastRecord(), "1111" + formId + "093000" + "0000N00012I0001");
    // The deletion's wait ends alike.
    ticks(engine->deleteWait(), 31);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("刪除詢價單超出時間！刪除失敗！"));
    EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::Idle);
}

TEST_F(FraInquiryTest, ReinquiryDeletesFirstThenSendsTheCurrentEntries)
{
    accepted();
    contract("3", "6");
    boxes.answer(mrYes);
    // Yes sends the deletion first; the new inquiry waits for the deletion's reply, flagged by
    // reinquireAfterDelete.
    engine->InquiryAction();
    EXPECT_EQ(boxes.shown().at(0).request.text,
              QString::fromUtf8("若重新執行詢價,將會抽回原有詢價單,確定執行詢價嗎？"));
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"1111" + formId + "093000" + "0000N00012I0001"});
    EXPECT_TRUE(engine->reinquireAfterDelete());
    // The deletion reply (sequence 00012) triggers the new 1101 with sequence 00013, number I0002,
    // the current 3X6 contract and the 7.5 amount as "07.5".
    engine->ProcessTcpData("1110" + formId + "093002" + "0000" + "00012" + "I0001");
    ASSERT_EQ(main.records().size(), 2u);
    EXPECT_EQ(main.records()[1], "1101" + formId + "093000" + "0000N00013I0002" + "0306" + "07.5" +
                                     "01" + "001" + "0002");
    EXPECT_EQ(engine->requestState(), InquiryEngine::RequestState::NewSent);
    // Its acceptance clears the re-inquiry flag.
    engine->ProcessTcpData("1110" + formId + "093003" + "0000" + "00013" + "I0002");
    EXPECT_FALSE(engine->reinquireAfterDelete());
    EXPECT_TRUE(engine->inquiryAccepted());
}

TEST_F(FraInquiryTest, AnswerRowsArePlacedByTheirKind)
{
    accepted();
    struct Step {
        std::string record;
        std::vector<std::string> names; // column 0 of each row, top first
    };
    // Rows by kind: a quote adds a row for its dealer, another dealer's quote goes below, a
    // refusal (1104) goes on top, and a withdrawal (1109) moves nothing.
    const std::vector<Step> steps = {
        {quote("00001", "0002", "Bob", "Q0001", 'B'), {big5("大華證券")}},
        {quote("00002", "0003", "Carl", "Q0001", 'S'), {big5("大華證券"), big5("永昌票券")}},
        {reject('1', "0004", "Dan"), {big5("南山銀行"), big5("大華證券"), big5("永昌票券")}},
        {"1109" + formId + "093005" + "0000" + "I0001" + "00002" + "Q0001",
         {big5("南山銀行"), big5("大華證券"), big5("永昌票券")}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.record);
        engine->ProcessTcpData(s.record);
        std::vector<std::string> names;
        for (const auto &r : engine->answers().cells())
            names.push_back(r[0]);
        EXPECT_EQ(names, s.names);
    }
    // The refusing dealer's row shows "-" for its ticket and the refusal state.
    EXPECT_EQ(side(1, true), "0|-|" + big5("拒收"));
    EXPECT_EQ(side(2, true), "0|Q0001|" + big5("已報價"));
    EXPECT_EQ(side(2, false), "0|-|" + big5("尚未報價"));
    // The amount is the quote's, and rate "001.6500" is shown as 1.650.
    EXPECT_EQ(row(2)[5] + "|" + row(2)[6], "12.5|1.650");
    // The withdrawal marks that dealer's sell side cancelled and keeps its ticket.
    EXPECT_EQ(side(3, false), "0|Q0001|" + big5("取消報價"));
    EXPECT_EQ(row(3)[7], "-");
    // A quote for another inquiry number changes nothing.
    const auto before = engine->answers().cells();
    std::string other = quote("00003", "0004", "Eve", "Q0002", 'B');
    // Offset 22 is the inquiry number; changing it makes the quote another inquiry's, logged at
    // level 1 and skipped.
    other.replace(22, 5, "I0009");
    engine->ProcessTcpData(other);
    EXPECT_EQ(engine->answers().cells(), before);
    EXPECT_TRUE(log.has(big5("詢價：收到非詢價單的報價 略過") + other, 1));
}

TEST_F(FraInquiryTest, AQuoteCountsToItsValidityAndTellsItsDialog)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'B', "123.4567"));
    EXPECT_EQ(row(1)[6], "123.4567");
    // Column 3 is the buy ticket of row 1; the hand-over carries the quote's amount, dealer code
    // joined to trader, and the window's key as owner.
    ASSERT_TRUE(engine->answers().TryTradeOnQuote(3, 1));
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_TRUE(handOvers[0].buyQuote);
    EXPECT_EQ(handOvers[0].rate, "123.4567");
    EXPECT_EQ(handOvers[0].amount, "12.5"); // the quote's, not the inquiry's 7.5
    EXPECT_EQ(handOvers[0].traderText, "0002Bob");
    EXPECT_EQ(handOvers[0].ownerKey, frame->Key());
    // Once open, a second trade action on it opens nothing.
    EXPECT_FALSE(engine->answers().TryTradeOnQuote(4, 1));
    // Validity "060": after 60 ticks the counter shows 60 and the quote stands; the 61st expires
    // it and sends the open dialog "TimeOut", the trader padded to 10 and the ticket.
    ticks(engine->answers().countdown(), 60);
    EXPECT_EQ(side(1, true), "60|Q0001|" + big5("已報價"));
    EXPECT_TRUE(dialogs[0]->received.empty());
    engine->answers().countdown().tick();
    EXPECT_EQ(side(1, true), "60|Q0001|" + big5("報價逾時"));
    EXPECT_EQ(dialogs[0]->texts(WM_DISPATCHDATA, cmInquiryConfirm),
              std::vector<std::string>{"TimeOutBob       Q0001"});
    // Nothing counts any more: the countdown stops.
    engine->answers().countdown().tick();
    EXPECT_FALSE(engine->answers().countdown().running());
    // The release key is serial plus ticket; the expired quote then opens nothing.
    engine->answers().ReleaseQuoteDialog("00001Q0001");
    EXPECT_FALSE(engine->answers().TryTradeOnQuote(3, 1));
}

TEST_F(FraInquiryTest, ANewTicketOnASideEndsTheEarlierQuote)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'B'));
    // Same serial and side, a new ticket Q0002 and rate: the earlier quote becomes Withdrawn.
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0002", 'B', "001.6400"));
    const TInquiryQuote *old = engine->answers().FindQuote("00001", "Q0001");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->state, TInquiryQuote::Withdrawn);
    ticks(engine->answers().countdown(), 3);
    // The earlier quote neither counts nor writes over the newer one.
    EXPECT_EQ(old->Counter, 0);
    EXPECT_EQ(side(1, true), "3|Q0002|" + big5("已報價"));
    EXPECT_EQ(row(1)[6], "1.640");
    ASSERT_TRUE(engine->answers().TryTradeOnQuote(2, 1));
    EXPECT_EQ(handOvers.back().quoteTicket, "Q0002");
}

TEST_F(FraInquiryTest, TradeResultsReachTheQuoteAndItsDialog)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'S', "001.7000"));
    // Column 9 is the sell side's state cell; trading on a sell quote hands over buyQuote false.
    ASSERT_TRUE(engine->answers().TryTradeOnQuote(9, 1));
    EXPECT_FALSE(handOvers[0].buyQuote);
    MessageSink &dialog = *dialogs[0];
    // The dialog sent its trade with its own ticket.
    engine->answers().ResetTradeTicket("1116" + formId + "093010" + "0000N00020T0009" + "00001" +
                                       "Q0001" + "001.7000");
    // A refused acknowledgement reaches the dialog in the deal notice's layout.
    engine->ProcessTcpData("1117" + formId + "093011" + "0016" + "00020" + "T0009");
    // The refused acknowledgement is rewritten as a 1220 notice: zero key, the acknowledgement's
    // time at both ends, its code and ticket, serial, quote ticket, dealer 0002, quantity 001 and
    // the trade's rate.
    EXPECT_EQ(dialog.texts(WM_DISPATCHDATA, cmDialogReply),
              std::vector<std::string>{"1220" + std::string("00000000") + "093011" + "0016" +
                                       "T0009" + "00001" + "Q0001" + "0002" + "001" + "001.7000" +
                                       "093011"});
    // Cleared so the cases below see only their own messages.
    dialog.received.clear();
    struct Case {
        std::string code;
        std::string state;
        bool tradable;
    };
    // Deal failure 0009 returns the quote to quoted and tradable; 0002 marks the deal failed and
    // blocks trading. Each clears the quote's dialog handle.
    const std::vector<Case> cases = {
        {"0009", big5("已報價"), true},
        {"0002", big5("成交失敗"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        engine->answers().ResetTradeTicket("1116" + formId + "093010" + "0000N00021T0010" +
                                           "00001" + "Q0001" + "001.7000");
        engine->ProcessTcpData("1220" + formId + "093012" + c.code + "T0010" + "00001" + "Q0001" +
                               "0002" + "001" + "001.7000" + "093059");
        EXPECT_EQ(row(1)[9], c.state);
        const TInquiryQuote *q = engine->answers().FindQuote("00001", "Q0001");
        EXPECT_EQ(q->DialogHandle, WindowHandle(0));
        EXPECT_EQ(engine->answers().TryTradeOnQuote(9, 1), c.tradable);
        // The reopened dialog is released so the next case can open one again.
        if (c.tradable)
            engine->answers().ReleaseQuoteDialog("00001Q0001");
    }
}

TEST_F(FraInquiryTest, ADealGoesToTheMainWindowAndTheDialog)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'B', "001.6500"));
    ASSERT_TRUE(engine->answers().TryTradeOnQuote(2, 1));
    engine->answers().ResetTradeTicket("1116" + formId + "093010" + "0000N00020T0009" + "00001" +
                                       "Q0001" + "001.6500");
    engine->ProcessTcpData("1117" + formId + "093011" + "0000" + "00020" + "T0009");
    EXPECT_EQ(engine->info(), big5("收到交易單確認[T0009]"));
    // The last field, 101530, is the deal time shown in the main window's line.
    const std::string deal = "1220" + formId + "093012" + "0000" + "T0009" + "00001" + "Q0001" +
                             "0002" + "001" + "001.6500" + "101530";
    engine->ProcessTcpData(deal);
    // The deal line: that time, the desk, the side taken against a buy quote, the contract, the
    // rate in four decimals and the dealer's name.
    EXPECT_EQ(main.texts(WM_CHILDREQUEST, cmDealNotice),
              std::vector<std::string>{big5("10：15：30 Fra 賣出 1X4 1.6500 大華證券")});
    EXPECT_EQ(side(1, true), "0|Q0001|" + big5("成交"));
    EXPECT_EQ(dialogs[0]->texts(WM_DISPATCHDATA, cmDialogReply), std::vector<std::string>{deal});
    // The link stays until the dialog reports its close.
    EXPECT_TRUE(engine->answers().IsTradeConfirming());
    engine->answers().ReleaseQuoteDialog("00001Q0001");
    EXPECT_FALSE(engine->answers().IsTradeConfirming());
}

TEST_F(FraInquiryTest, AnOpenDialogHoldsTheWindow)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'B'));
    ASSERT_TRUE(engine->answers().TryTradeOnQuote(2, 1));
    // With a dialog open, inquiry, deletion and close are each refused by a box in that order, and
    // nothing goes out.
    engine->InquiryAction();
    engine->DeleteAction();
    EXPECT_FALSE(engine->CloseQuery());
    std::vector<QString> texts;
    for (const auto &s : boxes.shown())
        texts.push_back(s.request.text);
    EXPECT_EQ(texts, (std::vector<QString>{QString::fromUtf8("交易確認中無法詢價！"),
                                           QString::fromUtf8("交易確認中無法刪除詢價！"),
                                           QString::fromUtf8("交易確認中無法關閉！")}));
    EXPECT_TRUE(main.records().empty());
    // Without it, closing asks and deletes the accepted inquiry.
    engine->answers().ReleaseQuoteDialog("00001Q0001");
    boxes.answer(mrYes);
    // After the release, closing asks, and on Yes sends a 1111 deletion of the accepted inquiry
    // before allowing the close.
    EXPECT_TRUE(engine->CloseQuery());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("關閉此視窗將會刪除此詢價單,確定關閉視窗？"));
    EXPECT_EQ(main.lastRecord().substr(0, 4), "1111");
}

TEST_F(FraInquiryTest, TheListingPrintsEveryAnswerRow)
{
    accepted();
    engine->ProcessTcpData(quote("00001", "0002", "Bob", "Q0001", 'B'));
    const auto lines = engine->PrintLines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], std::string(76, ' ') + big5("列表日期:") + "2024/05/06");
    EXPECT_EQ(lines[9], "    " + big5("大華證券") + " " + "     1X4" + " " + "    " +
                            big5("大華證券") + " " + "         Bob" + " " + "   0" + " " + "Q0001" +
                            " " + big5("  已報價") + " " + "    12.5" + " " + "   1.650" + " " +
                            "       -" + " " + "       -" + " " + big5("尚未報價") + " " +
                            "       -" + " " + "       0");
}

} // namespace
