// The FRA inquiry answer window's engine: rows from inquiries, typing, the
// checks and actions, the records it sends byte for byte, the replies and
// the timers.
#include "InquiryAnswerFixture.h"

#include "core/text/CommandCodes.h"
#include "core/text/HostRecord.h"

#include <cstring>
#include <functional>

using namespace korztest;
using korz::mrNo;
using korz::mrYes;
using E = korz::InquiryAnswerEngine;

// Start sends "1114" with the time "101112" and keeps inputs off until the list arrives or the
// initial timer has ticked 30 times.
TEST_F(FraInquiryAnswerTest, StartAsksForTheListAndWaitsThirtyTicksAtMost)
{
    freshStart();
    EXPECT_EQ(main.records(), std::vector<std::string>{"1114" + formID() + "101112" + "0000"});
    EXPECT_FALSE(engine->inputsEnabled());
    receive(inquiry("I0001")); // taken before the list
    EXPECT_EQ(engine->inquiries().size(), 1u);
    // After 29 ticks the inputs are still off; the 30th tick enables them, marks the list as
    // received and stops the timer.
    ticks(E::tInizITicket, 29);
    EXPECT_FALSE(engine->inputsEnabled());
    engine->tick(E::tInizITicket);
    EXPECT_TRUE(engine->inputsEnabled());
    EXPECT_TRUE(engine->listReceived());
    EXPECT_FALSE(engine->timerRunning(E::tInizITicket));
    // The list after the wait is ignored.
    receive(list({inquiryBody("I0002")}));
    EXPECT_EQ(engine->inquiries().size(), 1u);
}

TEST_F(FraInquiryAnswerTest, ListRowsInOrderRefusedFirmsAnsweredWithRefusal)
{
    freshStart();
    // Index 1 selects firm "0003", so with refusal on, only the inquiry from firm 0003 is refused
    // and the other two become rows 1 and 2 in the order they came.
    env.fra.NoInquiryList = {{"****", b5("全市場"), "A"}, {"0003", b5("永昌票券"), "0003"}};
    env.fra.NoInquiryOn = true;
    env.fra.NoInquiryIndex = 1;
    receive(list({inquiryBody("I0001", "00001", "0002"), inquiryBody("I0002", "00002", "0003"),
                  inquiryBody("I0003", "00003", "0004")}));
    ASSERT_EQ(engine->inquiries().size(), 2u);
    EXPECT_EQ(cell(E::cTicket, 1), "I0001");
    EXPECT_EQ(cell(E::cTicket, 2), "I0003");
    EXPECT_EQ(cell(E::cTime, 1), "10:30:15");
    EXPECT_EQ(cell(E::cIndex, 1), "Taibor");
    EXPECT_EQ(cell(E::cForm, 1), "3x6");
    EXPECT_EQ(cell(E::cBuyAmount, 1), "2.5");
    EXPECT_EQ(cell(E::cSellAmount, 1), "2.5");
    EXPECT_EQ(cell(E::cBuyState, 1), b5("尚未報價"));
    // The refusal goes out as a "1103" record with flag "1", the inquiry ticket and its serial.
    EXPECT_EQ(main.lastRecord(), "1103" + formID() + "101112" + "0000" + "1" + "I0002" + "00002");
    EXPECT_EQ(engine->rejectedTickets(), std::vector<std::string>{"I0002"});
    EXPECT_TRUE(engine->inputsEnabled());
    // A later deletion of the refused inquiry is only logged.
    receive(deletion("I0002", "00002"));
    EXPECT_TRUE(log.contains(b5("***拒收詢價單:") + "I0002"));
    EXPECT_EQ(engine->inquiries().size(), 2u);
}

TEST_F(FraInquiryAnswerTest, ListErrorClosesTheWindow)
{
    freshStart();
    // The box is answered OK, and the close hook is expected to run once after a list reply
    // carrying error "0099".
    boxes.answer(korz::mrOk);
    receive(list({}, "0099"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("無法取得被詢價資料！Error:")));
    EXPECT_EQ(closes, 1);
}

// Receiving the same ticket again keeps a single row but clears its quotes: the state cell and the
// buy slot are reset.
TEST_F(FraInquiryAnswerTest, AnInquiryReceivedAgainKeepsItsRowAndDropsItsQuotes)
{
    receive(inquiry("I0001"));
    quotedBuy();
    ASSERT_EQ(engine->quotes().size(), 1u);
    receive(inquiry("I0001"));
    EXPECT_EQ(engine->inquiries().size(), 1u);
    EXPECT_TRUE(engine->quotes().empty());
    EXPECT_EQ(cell(E::cForm), "3x6");
    EXPECT_EQ(cell(E::cBuyState), b5("尚未報價"));
    EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "QXXXX");
}

// The key filter returns the accepted character, 0 for a refused one, or '.' in place of a digit.
// A rate takes three integer digits, so "123" + '4' gives '.', and two decimals, so "1.25" + '7'
// is refused. An amount takes two integer digits and one decimal. Control keys 8, 9 and 13 always
// pass.
TEST_F(FraInquiryAnswerTest, KeystrokeFilterOfRatesAndAmounts)
{
    receive(inquiry("I0001"));
    struct Case {
        int col;
        const char *text;
        char key;
        char expected;
    } cases[] = {
        {E::cBuyRate, "", '1', '1'},        {E::cBuyRate, "12", '3', '3'},
        {E::cBuyRate, "123", '4', '.'},     {E::cBuyRate, "1.2", '5', '5'},
        {E::cBuyRate, "1.25", '7', 0},      {E::cBuyRate, "1.2", '.', 0},
        {E::cSellRate, "", '.', '.'},       {E::cSellRate, "1", 'a', 0},
        {E::cBuyAmount, "1", '2', '2'},     {E::cBuyAmount, "12", '3', '.'},
        {E::cBuyAmount, "2.", '5', '5'},    {E::cBuyAmount, "2.5", '1', 0},
        {E::cSellAmount, "5", 8, 8},        {E::cSellAmount, "5", 9, 9},
        {E::cSellRate, "123.4567", '1', 0}, {E::cSellRate, "123.4567", 8, 8},
        {E::cBuyRate, "1", 13, 13},
    };
    for (const Case &c : cases)
        EXPECT_EQ(engine->KeyPress(c.col, 1, c.text, std::strlen(c.text), c.key), c.expected)
            << c.col << " '" << c.text << "' + " << int(c.key);
    EXPECT_EQ(boxes.count(), 0);

    // A side that waits for its reply refuses every key.
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint());
    boxes.answer(korz::mrOk);
    EXPECT_EQ(engine->KeyPress(E::cBuyRate, 1, "1.25", 4, '1'), 0);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("申報中,不可修改！"));
}

TEST_F(FraInquiryAnswerTest, TheRateAndAmountCellsAreSelectedAndColouredAlike)
{
    receive(inquiry("I0001"));
    // Both sides sent and waiting: Action 0, blue, bold and italic.
    type(E::cBuyRate, 1, "1.25");
    type(E::cSellRate, 1, "1.35");
    // Sending both rates leaves both sides waiting. Only the rate and amount cells are selectable
    // and styled blue (0x0000FF), bold and italic; the state cells are neither.
    engine->cmdSendClick(hint());
    struct Case {
        int col;
        bool selectable, coloured;
    } cases[] = {
        {E::cBuyState, false, false}, {E::cBuyAmount, true, true},  {E::cBuyRate, true, true},
        {E::cSellRate, true, true},   {E::cSellAmount, true, true}, {E::cSellState, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(engine->SelectCell(c.col, 1), c.selectable) << c.col;
        const auto style = engine->cellStyle(c.col, 1);
        EXPECT_EQ(style.colour == 0x0000FF && style.bold && style.italic, c.coloured) << c.col;
    }
    // The sell amount stays the inquiry's: it is never edited.
    EXPECT_FALSE(E::editable(E::cSellAmount));
    EXPECT_EQ(engine->currentCol(), E::cSellAmount);
}

TEST_F(FraInquiryAnswerTest, CheckQuoteTable)
{
    receive(inquiry("I0001"));
    struct Case {
        int side;
        const char *rate;
        bool passes;
        const char *box; // UTF-8; nullptr: none
    } cases[] = {
        {0, "", false, nullptr},
        {0, "0", false, "買進報價不可為：0.0000\r\n         輸入錯誤！"},
        {1, "0", false, "賣出報價不可為：0.0000\r\n         輸入錯誤！"},
        {0, ".", false, "買進報價不可為：0.0000\r\n         輸入錯誤！"},
        {0, "20", true, nullptr},
        {0, "20.01", false, "買進報價殖利率：20.0100\r\n     過高,輸入錯誤！"},
        {1, "25", false, "賣出報價殖利率：25.0000\r\n     過高,輸入錯誤！"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        type(c.side == 0 ? E::cBuyRate : E::cSellRate, 1, c.rate);
        EXPECT_EQ(engine->CheckQuote(c.side, 1), c.passes) << c.rate;
        if (c.box) {
            ASSERT_EQ(boxes.count(), 1) << c.rate;
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        } else
            EXPECT_EQ(boxes.count(), 0) << c.rate;
    }
}

// A new quote is "1105", FormID, time, "0000", "N", the record serial 00001, the quote ticket, the
// inquiry ticket and serial, side "B", the rate padded to 001.2500 and the amount 02.5.
TEST_F(FraInquiryAnswerTest, NewQuoteRecordByteForByte)
{
    receive(inquiry("I0001"));
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint());
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"1105" + formID() + "101112" + "0000" + "N" + "00001" +
                                       "Q0001" + "I0001" + "00001" + "B" + "001.2500" + "02.5"});
    EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "Q0001");
    EXPECT_EQ(engine->inquiryAt(1)->SellSlot, "QXXXX"); // only the typed side
    EXPECT_EQ(cell(E::cBuyState), b5("申報中"));
    EXPECT_EQ(cell(E::cSellState), b5("尚未報價"));
    EXPECT_EQ(cell(E::cCounter), "1");
    EXPECT_EQ(engine->lastRequest(), "1105");
    EXPECT_TRUE(engine->timerRunning(E::tAddNewQuote));

    // Acknowledged: the answer count runs from 1 and times out on its 60th tick.
    receive(ack("Q0001"));
    EXPECT_EQ(cell(E::cBuyState), b5("已報價"));
    EXPECT_EQ(cell(E::cBuyRate), "1.25");
    ticks(E::tOverTime, 59);
    EXPECT_EQ(cell(E::cCounter), "60");
    engine->tick(E::tOverTime);
    EXPECT_EQ(cell(E::cBuyState), b5("報價逾時"));
    engine->tick(E::tOverTime);
    EXPECT_FALSE(engine->timerRunning(E::tOverTime));
}

TEST_F(FraInquiryAnswerTest, AQuoteCarriesItsSidesAmountNotTheInquirys)
{
    receive(inquiry("I0001")); // asks 2.5
    type(E::cBuyAmount, 1, "1.5");
    type(E::cBuyRate, 1, "1.25");
    type(E::cSellRate, 1, "1.35");
    engine->cmdSendClick(hint());
    ASSERT_EQ(main.records().size(), 2u);
    // From offset 43 the record holds side, rate and amount: the buy side carries the typed 1.5,
    // and the sell side the inquiry's 2.5.
    EXPECT_EQ(main.records()[0].substr(43), "B001.250001.5");
    EXPECT_EQ(main.records()[1].substr(43), "S001.350002.5");
    EXPECT_EQ(quote(0).Amount, "1.5");
}

TEST_F(FraInquiryAnswerTest, ChangeAndWithdrawalRecordsAndTheirAcknowledgements)
{
    receive(inquiry("I0001"));
    const std::string t = quotedBuy();
    main.clear();
    // While the count shows, the row takes no quote; a scroll repaints
    // column 12 with the sell side's count (0), and a change goes.
    type(E::cBuyRate, 1, "1.3");
    engine->cmdSendClick(hint());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("該詢價單報價中,請稍後再報價！"));
    engine->RepaintAll();
    type(E::cBuyRate, 1, "1.3");
    engine->cmdSendClick(hint());
    // The change record "1118" carries the next serial 00002, the existing ticket and the new
    // rate. The withdrawal "1108" below takes serial 00003, so each record sent advances the
    // serial.
    EXPECT_EQ(main.records(), std::vector<std::string>{"1118" + formID() + "101112" + "0000" + "N" +
                                                       "00002" + t + "001.3000"});
    EXPECT_EQ(cell(E::cBuyState), b5("申報中"));
    receive(ack(t));
    EXPECT_EQ(cell(E::cBuyState), b5("已報價"));

    main.clear();
    engine->cmdCancelClick(hint());
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"1108" + formID() + "101112" + "0000" + "N" + "00003" + t});
    receive(withdrawAck(t));
    // An acknowledged withdrawal marks the slot "QCCCC" and sets the quote's State to 8.
    EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "QCCCC");
    EXPECT_EQ(cell(E::cBuyState), b5("取消報價"));
    EXPECT_EQ(quote(0).State, 8);
}

TEST_F(FraInquiryAnswerTest, ARecordThatDidNotLeaveFailsAtOnceAndNothingWaits)
{
    struct Case {
        const char *what;
        std::function<void()> before; // with the main window there
        std::function<void()> action;
        int col;           // the status cell
        const char *state; // it shows
        E::TimerId wait;   // does not run
        const char *info;  // pnlInfo starts so
    };
    const std::vector<Case> cases = {
        {"new quote", [this] { type(E::cBuyRate, 1, "1.25"); },
         [this] { engine->cmdSendClick(hint()); }, E::cBuyState, "新增失敗", E::tAddNewQuote,
         "報價單未能送出！"},
        {"change",
         [this] {
             quotedBuy();
             engine->RepaintAll();
             type(E::cBuyRate, 1, "1.3");
         },
         [this] { engine->cmdSendClick(hint()); }, E::cBuyState, "修改失敗", E::tMdyQuote,
         "報價單未能送出！"},
        {"withdrawal", [this] { quotedBuy(); }, [this] { engine->cmdCancelClick(hint()); },
         E::cBuyState, "追回失敗", E::tDelQuote, "報價單未能送出！"},
        {"no quote", [] {}, [this] { engine->cmdNoQuoteClick(hint()); }, E::cSellState, "尚未報價",
         E::tAddNewQuote, "不報價未能送出！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshStart();
        receive(list({inquiryBody("I0001")}));
        c.before();
        log.lines.clear();
        // With no main window set, the record cannot leave. One level-1 log line with "C->S(IC)"
        // is expected, the row shows its failure state, no reply timer starts, the info text
        // starts with the failure message and the buttons stay enabled.
        korz::DeskFrame::setMainWindow({});
        c.action();
        // The main window is restored before the checks, so the second call of the same action
        // must send exactly one record.
        korz::DeskFrame::setMainWindow([this] { return main.Handle(); });
        EXPECT_EQ(log.count(1), 1);
        EXPECT_TRUE(log.contains("C->S(IC)"));
        EXPECT_EQ(cell(c.col), b5(c.state));
        EXPECT_FALSE(engine->timerRunning(c.wait));
        EXPECT_EQ(engine->info().rfind(b5(c.info), 0), 0u);
        EXPECT_TRUE(engine->inquiryAt(1)->buttonsEnabled);
        // The dealer may go again at once.
        main.clear();
        c.action();
        EXPECT_EQ(main.records().size(), 1u);
    }
}

TEST_F(FraInquiryAnswerTest, WithdrawalRefusedByTheHost)
{
    receive(inquiry("I0001"));
    const std::string t = quotedBuy();
    engine->cmdCancelClick(hint());
    boxes.answer(korz::mrOk);
    // An error answer to the withdrawal fails the buy state with one box and leaves the quote's
    // Action at 2.
    receive(withdrawAck(t, "0099"));
    EXPECT_EQ(cell(E::cBuyState), b5("追回失敗"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(quote(0).Action, 2);
}

TEST_F(FraInquiryAnswerTest, AWithdrawalAnsweredAfterADealKeepsTheDeal)
{
    for (const char *answer : {"0099", "0000"}) {
        SCOPED_TRACE(answer);
        freshStart();
        receive(list({inquiryBody("I0001")}));
        const std::string t = quotedBuy();
        engine->cmdCancelClick(hint());
        EXPECT_EQ(cell(E::cBuyState), b5("申報中"));
        // The quote is dealt before the withdrawal is answered.
        receive(deal(t, "0000", "001.2600"));
        EXPECT_EQ(cell(E::cBuyState), b5("成交"));
        boxes.clear();
        // Whether the late withdrawal reply is an error or not, the dealt quote keeps State 14,
        // its slot, the dealt rate and no box.
        receive(withdrawAck(t, answer));
        EXPECT_EQ(cell(E::cBuyState), b5("成交"));
        EXPECT_EQ(quote(0).State, 14);
        EXPECT_EQ(engine->inquiryAt(1)->BuySlot, t);
        EXPECT_EQ(cell(E::cBuyRate), "1.26");
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_F(FraInquiryAnswerTest, LimitWarningAnsweredYesResendsWithANewTicket)
{
    receive(inquiry("I0001"));
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint());
    main.clear();
    boxes.answer(mrYes);
    // Error "0048" raises a box. Answered Yes, the quote is sent again with the next serial 00002
    // and a new ticket Q0002 that replaces the old one in the slot and the quote, reset to State
    // 0.
    receive(ack("Q0001", "0048"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("殖利率超過報價漲跌限制\r\n確定以利率 1.25 報價？"));
    EXPECT_EQ(main.records(),
              std::vector<std::string>{"1105" + formID() + "101112" + "0000" + "N" + "00002" +
                                       "Q0002" + "I0001" + "00001" + "B" + "001.2500" + "02.5"});
    EXPECT_EQ(engine->inquiryAt(1)->BuySlot, "Q0002");
    ASSERT_EQ(engine->quotes().size(), 1u);
    EXPECT_EQ(quote(0).QuoteTicket, "Q0002");
    EXPECT_EQ(quote(0).State, 0);

    // Declined: the quote fails.
    boxes.answer(mrNo);
    // Answered No, the same warning fails the quote: State 2.
    receive(ack("Q0002", "0048"));
    EXPECT_EQ(quote(0).State, 2);
    EXPECT_EQ(cell(E::cBuyState), b5("新增失敗"));
}

TEST_F(FraInquiryAnswerTest, ReplyTimeOutOnTheSixtyFirstTick)
{
    receive(inquiry("I0001"));
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint());
    // Sixty ticks still show the side pending; the 61st fails it.
    ticks(E::tAddNewQuote, 60);
    EXPECT_EQ(cell(E::cBuyState), b5("申報中"));
    engine->tick(E::tAddNewQuote);
    EXPECT_EQ(cell(E::cBuyState), b5("新增失敗"));
    EXPECT_EQ(quote(0).Action, 0);
    const auto style = engine->cellStyle(E::cBuyRate, 1);
    // A failed new quote keeps Action 0 and its blue style, while a failed change below turns red
    // (0xFF0000).
    EXPECT_EQ(style.colour, 0x0000FF); // still blue, bold, italic (a new quote)
    EXPECT_TRUE(style.bold && style.italic);

    // A change that is not answered fails alike, shown red.
    const std::string t = quotedBuy("1.3");
    engine->RepaintAll();
    type(E::cBuyRate, 1, "1.4");
    engine->cmdSendClick(hint());
    ticks(E::tMdyQuote, 61);
    EXPECT_EQ(cell(E::cBuyState), b5("修改失敗"));
    EXPECT_EQ(engine->cellStyle(E::cBuyRate, 1).colour, 0xFF0000);
    (void)t;

    // A withdrawal that is not answered fails on its 61st tick too.
    receive(inquiry("I0002", "00002"));
    quotedBuy("1.5", 2);
    engine->cmdCancelClick(hint(2));
    ticks(E::tDelQuote, 60);
    EXPECT_EQ(cell(E::cBuyState, 2), b5("申報中"));
    engine->tick(E::tDelQuote);
    EXPECT_EQ(cell(E::cBuyState, 2), b5("追回失敗"));
    const korz::AnswerQuote &withdrawn = quote(engine->quotes().size() - 1);
    // A withdrawal that times out leaves State 4 and Action 2, and the row's cancel button still
    // sends a fresh record.
    EXPECT_EQ(withdrawn.State, 4);
    EXPECT_EQ(withdrawn.Action, 2);
    // It may be withdrawn again.
    main.clear();
    engine->cmdCancelClick(hint(2));
    EXPECT_EQ(main.records().size(), 1u);
}

TEST_F(FraInquiryAnswerTest, ActionPreconditions)
{
    struct Case {
        const char *name;
        const char *buy, *sell; // rate cells typed before the action
        char action;            // 'S' quote, 'C' withdraw, 'N' no quote
        int answer;             // answer to the first box
        const char *box;        // UTF-8 start of the first box; nullptr: none
        int records;            // records sent
    } cases[] = {
        {"no rate", "", "", 'S', 0, "請輸入報價殖利率！", 0},
        {"zero emptied", "0", "", 'S', 0, nullptr, 0},
        {"point alone emptied", ".", "1.3", 'S', 0, nullptr, 0},
        {"sell below buy, No", "1.3", "1.2", 'S', mrNo, "提醒您:", 0},
        {"sell below buy, Yes", "1.3", "1.2", 'S', mrYes, "提醒您:", 2},
        {"equal rates", "1.3", "1.3", 'S', 0, nullptr, 2},
        {"withdraw unquoted", "", "", 'C', 0,
         "詢價單號：I0001\r\n買進報價：尚未報價！\r\n賣出報價：尚未報價！\r\n〔無法追回報價！〕",
         0},
        {"no quote", "", "", 'N', 0, nullptr, 1},
    };
    for (const Case &c : cases) {
        freshStart();
        receive(list({inquiryBody("I0001")}));
        main.clear();
        type(E::cBuyRate, 1, c.buy);
        type(E::cSellRate, 1, c.sell);
        if (c.answer)
            boxes.answer(c.answer);
        if (c.action == 'S')
            engine->cmdSendClick(hint());
        else if (c.action == 'C')
            engine->cmdCancelClick(hint());
        else
            engine->cmdNoQuoteClick(hint());
        if (c.box) {
            ASSERT_GE(boxes.count(), 1) << c.name;
            EXPECT_TRUE(boxes.shown()[0].request.text.startsWith(QString::fromUtf8(c.box)))
                << c.name << ": " << boxes.shown()[0].request.text.toStdString();
        } else
            EXPECT_EQ(boxes.count(), 0) << c.name;
        EXPECT_EQ(int(main.records().size()), c.records) << c.name;
    }
    // The zero and "." cells are emptied and the grid takes the focus.
    freshStart();
    receive(list({inquiryBody("I0001")}));
    type(E::cBuyRate, 1, ".");
    engine->cmdSendClick(hint());
    EXPECT_EQ(cell(E::cBuyRate), "");
    EXPECT_GE(focuses, 1);
}

TEST_F(FraInquiryAnswerTest, AfterNoQuoteEveryActionAnswersDeclined)
{
    receive(inquiry("I0001"));
    engine->cmdNoQuoteClick(hint());
    // No quote sends "1103" with flag "0". Both sides then show the same state with "-" rates, and
    // the row's buttons are disabled.
    EXPECT_EQ(main.lastRecord(), "1103" + formID() + "101112" + "0000" + "0" + "I0001" + "00001");
    EXPECT_EQ(cell(E::cBuyState), b5("不報價"));
    EXPECT_EQ(cell(E::cSellState), b5("不報價"));
    EXPECT_EQ(cell(E::cBuyRate), "-");
    EXPECT_EQ(cell(E::cSellRate), "-");
    EXPECT_FALSE(engine->inquiryAt(1)->buttonsEnabled);
    main.clear();
    // After that, each of the three actions raises the same box and sends nothing.
    engine->cmdSendClick(hint());
    engine->cmdCancelClick(hint());
    engine->cmdNoQuoteClick(hint());
    ASSERT_EQ(boxes.count(), 3);
    for (const auto &b : boxes.shown())
        EXPECT_EQ(b.request.text, QString::fromUtf8("已申報不報價！"));
    EXPECT_TRUE(main.records().empty());
}

TEST_F(FraInquiryAnswerTest, QuotingWhileTheCounterRunsIsRefused)
{
    receive(inquiry("I0001"));
    quotedBuy();
    main.clear();
    type(E::cSellRate, 1, "1.4");
    // While the buy side's counter runs, a quote on the other side of the same row is refused too.
    engine->cmdSendClick(hint());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("該詢價單報價中,請稍後再報價！"));
    EXPECT_TRUE(main.records().empty());
}

TEST_F(FraInquiryAnswerTest, HideRefusedWhileAQuoteCountsOrWaits)
{
    receive(inquiry("I0001"));
    receive(inquiry("I0002", "00002"));
    // Row 1: a sell quote that waits for its reply.
    type(E::cSellRate, 1, "1.4");
    engine->cmdSendClick(hint(1));
    ASSERT_TRUE(engine->SelectCell(E::cBuyRate, 1));
    // Hiding is refused while a side waits for its reply, and again, with a different box, once it
    // is acknowledged and counting. Both the inquiry and its quote are kept.
    engine->cmdDeleteClick();
    EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8("賣出報價申報中")));
    // Acknowledged: it counts.
    receive(ack(engine->inquiryAt(1)->SellSlot));
    engine->cmdDeleteClick();
    EXPECT_EQ(
        boxes.lastText(),
        QString::fromUtf8("賣出報價正在報價計秒中！\r\n不顯示此筆詢價將會收不到報價成交訊息！\r\n"
                          "不允許不顯示詢價！"));
    EXPECT_EQ(engine->inquiries().size(), 2u);
    EXPECT_EQ(engine->quotes().size(), 1u);
    // Row 2 hides: row 1 stays, the grid loses its row.
    ASSERT_TRUE(engine->SelectCell(E::cBuyRate, 2));
    main.clear();
    // Hiding row 2 drops its inquiry without sending a record, yet the grid keeps two rows.
    engine->cmdDeleteClick();
    EXPECT_EQ(engine->inquiries().size(), 1u);
    EXPECT_EQ(engine->rowCount(), 2);
    EXPECT_TRUE(main.records().empty());
}

TEST_F(FraInquiryAnswerTest, DeletionRemovesTheRowAndResetsTheLastOne)
{
    receive(inquiry("I0001"));
    receive(inquiry("I0002", "00002"));
    receive(deletion("I0001"));
    ASSERT_EQ(engine->inquiries().size(), 1u);
    EXPECT_EQ(engine->inquiryAt(1)->Ticket, "I0002");
    EXPECT_EQ(cell(E::cTicket, 1), "I0002");
    receive(deletion("I0002", "00002"));
    EXPECT_TRUE(engine->inquiries().empty());
    // Deleting the last inquiry leaves two grid rows with an empty ticket cell. A deletion for an
    // unknown ticket changes nothing.
    EXPECT_EQ(engine->rowCount(), 2);
    EXPECT_EQ(cell(E::cTicket, 1), "");
    receive(deletion("I0009")); // none: nothing
    EXPECT_EQ(engine->rowCount(), 2);
}

TEST_F(FraInquiryAnswerTest, CountEndEndsTheCountOnTheNextTick)
{
    receive(inquiry("I0001"));
    receive(inquiry("I0002", "00002"));
    const std::string t = quotedBuy();
    type(E::cBuyRate, 2, "1.5");
    engine->cmdSendClick(hint(2));
    receive(ack(engine->inquiryAt(2)->BuySlot));
    // The count-end record for the first ticket times out only that quote, and only on the next
    // overtime tick.
    receive(countEnd(t));
    engine->tick(E::tOverTime);
    EXPECT_EQ(cell(E::cBuyState, 1), b5("報價逾時"));
    EXPECT_EQ(cell(E::cBuyState, 2), b5("已報價")); // the other ticket counts on
}

TEST_F(FraInquiryAnswerTest, DealShowsTheRateAndNotifiesTheMainWindow)
{
    receive(inquiry("I0001"));
    const std::string t = quotedBuy();
    // A deal shows the dealt rate, resets the counter to "0" and sends the main window a
    // WM_CHILDREQUEST 903 line with the time, side, form, rate and broker name.
    receive(deal(t, "0000", "001.2600"));
    EXPECT_EQ(cell(E::cBuyState), b5("成交"));
    EXPECT_EQ(cell(E::cBuyRate), "1.26");
    EXPECT_EQ(cell(E::cCounter), "0");
    EXPECT_EQ(main.texts(korz::WM_CHILDREQUEST, 903),
              std::vector<std::string>{"10:16:59 " + b5("買進") + " 3x6 001.2600 " +
                                       env.fra.GetBrokerName("0002")});
    // A failed deal on another quote: "成交失敗" and the box.
    receive(inquiry("I0002", "00002"));
    type(E::cSellRate, 2, "1.5");
    engine->cmdSendClick(hint(2));
    const std::string s = engine->inquiryAt(2)->SellSlot;
    receive(ack(s));
    boxes.answer(korz::mrOk);
    // A deal reply with error "0011" marks the sell side failed and raises a box that starts with
    // the contract form and the index.
    receive(deal(s, "0011"));
    EXPECT_EQ(cell(E::cSellState, 2), b5("成交失敗"));
    EXPECT_TRUE(
        boxes.lastText().startsWith(QString::fromUtf8("契約形式：3x6\r\n利率指標代號：Taibor")));
}

TEST_F(FraInquiryAnswerTest, RepliesFoundByTicketAndActionNotByTheLastRequest)
{
    receive(inquiry("I0001"));
    receive(inquiry("I0002", "00002"));
    // A new quote on row 1 and a change on row 2: the first ack still
    // answers the new quote.
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint(1));
    const std::string first = engine->inquiryAt(1)->BuySlot;
    const std::string second = quotedBuy("1.5", 2);
    engine->RepaintAll();
    type(E::cBuyRate, 2, "1.6");
    engine->cmdSendClick(hint(2));
    // The last request is now the change's "1118", yet the acknowledgement for the first ticket
    // still finds the new quote on row 1. The later deal is found after the "1103" in the same
    // way.
    EXPECT_EQ(engine->lastRequest(), "1118");
    receive(ack(first));
    EXPECT_EQ(cell(E::cBuyState, 1), b5("已報價"));
    EXPECT_EQ(cell(E::cBuyState, 2), b5("申報中"));
    // A deal after the dealer declined another inquiry is not lost.
    receive(inquiry("I0003", "00003"));
    engine->cmdNoQuoteClick(hint(3));
    EXPECT_EQ(engine->lastRequest(), "1103");
    receive(deal(first));
    EXPECT_EQ(cell(E::cBuyState, 1), b5("成交"));
    (void)second;
}

TEST_F(FraInquiryAnswerTest, RepliesForRowsThatAreGoneAreLoggedNotBoxed)
{
    receive(inquiry("I0001"));
    type(E::cBuyRate, 1, "1.25");
    engine->cmdSendClick(hint());
    receive(deletion("I0001"));
    // Once the row is deleted, each of these three replies only writes a level-2 log line.
    for (const std::string &rec : {ack("Q0001"), withdrawAck("Q0001"), deal("Q0001")})
        receive(rec);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(log.count(2), 3);
    // Short records are logged and change nothing.
    receive("1106" + formID());
    receive("1102" + formID() + "0930150000" + "0000");
    EXPECT_EQ(log.count(1), 2);
    EXPECT_TRUE(engine->inquiries().empty());
}

TEST_F(FraInquiryAnswerTest, RefusalModeKeptInTheProductObject)
{
    env.fra.NoInquiryList = {{"****", b5("全市場"), "A"}, {"0003", b5("永昌票券"), "0003"}};
    // The refusal setting lives in env.fra and outlives the engine. Turning refusal on from index
    // -1 selects item 0.
    env.fra.NoInquiryIndex = -1;
    freshStart();
    EXPECT_EQ(engine->refusalItems(),
              (std::vector<std::string>{"**** - " + b5("全市場"), "0003 - " + b5("永昌票券")}));
    engine->cmdRejectClick();
    EXPECT_TRUE(env.fra.NoInquiryOn);
    EXPECT_EQ(engine->refusalIndex(), 0);
    EXPECT_EQ(engine->rejectCaption(), "接受詢價[&I]");
    // Choosing item 1 stores index 1, so inquiries from firm 0003 are refused with a "1103" flag
    // "1" record, while firm 0002 is still taken.
    engine->cboNoAskGrpChange(1);
    EXPECT_EQ(env.fra.NoInquiryIndex, 1);
    EXPECT_EQ(engine->refusalText(), b5("不接受[0003]詢價"));
    main.clear();
    receive(inquiry("I0001", "00001", "0003"));
    EXPECT_TRUE(engine->inquiries().empty());
    EXPECT_EQ(main.lastRecord(), "1103" + formID() + "101112" + "0000" + "1" + "I0001" + "00001");
    receive(inquiry("I0002", "00002", "0002"));
    EXPECT_EQ(engine->inquiries().size(), 1u);

    // A new window takes the setting up again; switching it off clears it.
    freshStart();
    EXPECT_TRUE(engine->refusalMode());
    EXPECT_EQ(engine->refusalIndex(), 1);
    engine->cmdRejectClick();
    EXPECT_FALSE(env.fra.NoInquiryOn);
    EXPECT_EQ(engine->refusalIndex(), -1);
    EXPECT_EQ(engine->refusalText(), b5("接受全市場詢價"));
}

TEST_F(FraInquiryAnswerTest, CloseMinimisesWhileLoggedInWithInquiries)
{
    // Closing minimises only while logged in and holding inquiries: no inquiry, or no login, lets
    // the window close.
    EXPECT_FALSE(engine->CloseMinimises());
    receive(inquiry("I0001"));
    EXPECT_TRUE(engine->CloseMinimises());
    loggedIn = false;
    EXPECT_FALSE(engine->CloseMinimises());
}

TEST_F(FraInquiryAnswerTest, UnknownCodeLoggedAtLevelZero)
{
    // An unknown code is logged at level 0 with the whole record after the prefix.
    receive("1999" + formID() + "101500" + "0000");
    EXPECT_TRUE(log.has(b5("S->C(IC)不明訊息：") + "1999" + formID() + "101500" + "0000", 0));
}

TEST_F(FraInquiryAnswerTest, WindowClosedUnderAModalBoxEndsTheHandler)
{
    // A logout frees the window while one of its boxes is open; the handler
    // that opened the box must not go on with the freed engine.
    struct Case {
        const char *name;
        std::function<void()> action;
        size_t records; // sent before the box
    };
    const std::vector<Case> cases = {
        {"sell below buy",
         [this] {
             type(E::cBuyRate, 1, "1.3");
             type(E::cSellRate, 1, "1.2");
             engine->cmdSendClick(hint());
         },
         0},
        {"limit warning, no resend",
         [this] {
             type(E::cBuyRate, 1, "1.25");
             engine->cmdSendClick(hint());
             receive(ack("Q0001", "0048"));
         },
         1},
        {"rate refused",
         [this] {
             type(E::cBuyRate, 1, "25");
             engine->cmdSendClick(hint());
         },
         0},
    };
    for (const Case &c : cases) {
        freshStart();
        receive(list({inquiryBody("I0001")}));
        main.clear();
        // The box's show hook frees the engine, so the handler that opened the box must stop:
        // exactly one box is shown and only the records sent before it are counted.
        boxes.onShow([this](const korz::MessageBoxRequest &) { engine.reset(); });
        boxes.answer(mrYes);
        c.action();
        // The show hook is cleared before the next case's freshStart, so the new engine is not
        // freed.
        boxes.onShow({});
        EXPECT_EQ(engine, nullptr) << c.name;
        EXPECT_EQ(boxes.count(), 1) << c.name;
        EXPECT_EQ(main.records().size(), c.records) << c.name;
    }
}

// The engine answers the window's record commands itself, without a view: a
// record and a dialog's reply reach it through the frame, and once it is
// freed the frame no longer has them.
TEST_F(FraInquiryAnswerTest, TheEngineTakesTheWindowsRecordsFromItsFrame)
{
    ASSERT_TRUE(frame->handles(korz::cmTCPData));
    ASSERT_TRUE(frame->handles(korz::cmDialogReply));
    frame->ReceiveDispatchData(korz::cmTCPData, inquiry("I0001"));
    frame->ReceiveDispatchData(korz::cmDialogReply, inquiry("I0002", "00002"));
    ASSERT_EQ(engine->inquiries().size(), 2u);
    EXPECT_EQ(engine->inquiries()[1].Ticket, "I0002");
    // After the engine is freed, the frame no longer handles either code, and dispatching to it
    // must have no effect.
    engine.reset();
    EXPECT_FALSE(frame->handles(korz::cmTCPData));
    EXPECT_FALSE(frame->handles(korz::cmDialogReply));
    frame->ReceiveDispatchData(korz::cmTCPData, inquiry("I0003", "00003"));
    frame->ReceiveDispatchData(korz::cmDialogReply, inquiry("I0004", "00004"));
}
