// The FRA quote window's records and replies: modify, the 0048 resend, the
// reply wait, late and unreadable replies, deals and the all-quotes notice.
#include "QuoteEngineFixture.h"
#include "core/text/CommandCodes.h"

using namespace korz;
using namespace korztest;

namespace
{

// Each case posts a confirmed buy quote, edits one cell, and checks the single modify record. The
// record is 48 bytes: a fixed 23-byte head, then sequence 00002, the ticket, a signed quantity
// change, the rate and the range. The quantity field carries the difference from the saved
// quantity: 3 − 5 gives "-02", 4 − 1 gives "003", and a rate-only edit gives "000".
TEST_F(FraQuoteEngineTest, QuantityChangeOfAModify)
{
    struct Case {
        const char *name;
        const char *savedQty;
        int col;
        const char *text;
        const char *fra; // the modify record from the sequence number on
    } cases[] = {
        {"lower 5 to 3", "005", cBuyQty, "3", "00002Q0001-02001.6000Y005"},
        {"raise 1 to 4", "001", cBuyQty, "4", "00002Q0001003001.6000Y005"},
        {"only the rate", "005", cBuyRate, "1.61", "00002Q0001000001.6100Y005"},
    };
    for (const Case &c : cases) {
        // A fresh window per case restarts the sequence, so every case's modify is 00002 after the
        // post's 00001.
        freshWindow();
        keyRow(1, "3x6", "全市場");
        postConfirmed(1, cBuyRate, "1.6", c.savedQty);
        ASSERT_EQ(side(1, sBuy).ticket, "Q0001") << c.name;
        // Drops the post's records so that the count and lastRecord see the modify alone.
        main.clear();
        edit(c.col, 1, c.text);
        ASSERT_EQ(main.records().size(), 1u) << c.name;
        const std::string rec = main.lastRecord();
        EXPECT_EQ(rec.size(), 48u) << c.name;
        EXPECT_EQ(rec.substr(0, 23), "1002" + formID() + "1011120000N") << c.name;
        EXPECT_EQ(rec.substr(23), c.fra) << c.name;
    }
}

TEST_F(FraQuoteEngineTest, ConfirmedQuoteTakesTheHostsQuantity)
{
    keyRow(1, "3x6", "全市場");
    edit(cBuyQty, 1, "5");
    edit(cBuyRate, 1, "1.6");
    // Italic marks the rate as sent but unconfirmed; the confirming reply clears it.
    EXPECT_TRUE(engine->model().cell(cBuyRate, 1).italic);
    receive(reply("00001", "0000", "005"));
    EXPECT_EQ(side(1, sBuy).ticket, "Q0001");
    EXPECT_EQ(side(1, sBuy).savedRate, "1.600");
    // The host's "005" is kept without its leading zeros, while the rate is kept to three
    // decimals.
    EXPECT_EQ(side(1, sBuy).savedQty, "5");
    EXPECT_FALSE(engine->model().cell(cBuyRate, 1).italic);
    EXPECT_TRUE(engine->inputEnabled());
    EXPECT_FALSE(engine->requests().pending());
}

// 0048: Yes sends the request again with a new sequence number and "000" as
// the quote range; No gives the side its confirmed values back.
TEST_F(FraQuoteEngineTest, Reply0048AnsweredYesResendsNoCancels)
{
    struct Case {
        int answer;
        // Yes sends the first request and its resend, so two records; No leaves only the first.
        size_t records;
    } cases[] = {{mrYes, 2}, {mrNo, 1}};
    for (const Case &c : cases) {
        freshWindow();
        keyRow(1, "3x6", "全市場");
        // The answer is scripted before the edit, since the question box opens inside the receive
        // of the 0048 reply.
        boxes.answer(c.answer);
        edit(cBuyRate, 1, "1.6");
        receive(reply("00001", "0048"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.caption, QString::fromUtf8("報價訊息"));
        EXPECT_TRUE(boxes.lastText().endsWith(QString::fromUtf8("\r確定以 1.600 申報 ?")));
        ASSERT_EQ(main.records().size(), c.records);
        if (c.answer == mrYes) {
            const std::string first = main.records()[0], again = main.records()[1];
            // Only the sequence (bytes 23–27) and the quote range (bytes 50–52) differ from the
            // first record; the other bytes are compared equal.
            EXPECT_EQ(again.substr(23, 5), "00002");
            EXPECT_EQ(again.substr(50, 3), "000");
            EXPECT_EQ(again.substr(0, 23), first.substr(0, 23));
            EXPECT_EQ(again.substr(28, 22), first.substr(28, 22));
            EXPECT_EQ(again.substr(53), first.substr(53));
            // Both sequence numbers map to Q0001, so a reply to either one finds the same quote.
            EXPECT_EQ(engine->requests().FindTicket("00001"), "Q0001");
            EXPECT_EQ(engine->requests().FindTicket("00002"), "Q0001");
            // The resend starts a new wait, so input stays off until 00002 is answered.
            EXPECT_FALSE(engine->inputEnabled());
            receive(reply("00002"));
            EXPECT_EQ(side(1, sBuy).ticket, "Q0001");
        } else {
            // No restores the confirmed values. For a new quote these are an empty rate and the
            // default quantity 1, with no ticket.
            EXPECT_EQ(cell(cBuyRate, 1), "");
            EXPECT_EQ(cell(cBuyQty, 1), "1");
            EXPECT_TRUE(engine->model().tickets().empty());
        }
        EXPECT_TRUE(c.answer == mrYes ? engine->inputEnabled() : engine->inputEnabled());
    }
}

TEST_F(FraQuoteEngineTest, AFailedNewQuoteShowsTheErrorAndGoesBack)
{
    // The reason text comes from the ErrMsgList entry whose key ends in the reply's error code
    // 0009.
    env.ap->ErrMsgList = {"10200009=" + big5("價格超出範圍")};
    keyRow(1, "3x6", "全市場");
    boxes.answer(mrOk);
    edit(cBuyRate, 1, "1.6");
    receive(reply("00001", "0009"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("報價訊息,\r 新增報價失敗,原因:價格超出範圍!"));
    EXPECT_EQ(cell(cBuyRate, 1), "");
    EXPECT_TRUE(engine->model().tickets().empty());
    // The failed side keeps the error code as its status even though its rate is cleared.
    EXPECT_EQ(side(1, sBuy).status, "0009");
}

TEST_F(FraQuoteEngineTest, ADealOnPartOfAQuoteLeavesTheRest)
{
    struct Case {
        const char *dealt;
        const char *left; // "" when the quote is gone
    } cases[] = {{"002", "3"}, {"005", ""}};
    for (const Case &c : cases) {
        freshWindow();
        keyRow(1, "3x6", "全市場");
        postConfirmed(1, cSellRate, "1.7", "005");
        receive(deal("Q0001", c.dealt, "001.7000"));
        EXPECT_EQ(side(1, sSell).savedQty, c.left);
        // With nothing left, the quantity cell goes back to the default 1 and the ticket is
        // cleared. With 3 left, it shows 3 and keeps Q0001.
        EXPECT_EQ(cell(cSellQty, 1), *c.left ? c.left : "1");
        EXPECT_EQ(side(1, sSell).ticket, *c.left ? "Q0001" : "");
        const auto notices = main.texts(WM_CHILDREQUEST, cmDealNotice);
        ASSERT_EQ(notices.size(), 1u);
        // The expected notice is the same in both cases, whatever quantity was dealt.
        EXPECT_EQ(notices[0], big5("10：16：00 確定賣出 3x6 1.7000 0002"));
    }
}

TEST_F(FraQuoteEngineTest, ADealOnARemovedQuoteNamesItsSide)
{
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6", "002");
    // The first deal takes all 2 and removes the quote. The second deal on the same ticket must
    // still produce a notice naming the buy side.
    receive(deal("Q0001", "002", "001.6000"));
    EXPECT_TRUE(engine->model().tickets().empty());
    receive(deal("Q0001", "001", "001.6000"));
    const auto notices = main.texts(WM_CHILDREQUEST, cmDealNotice);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], big5("10：16：00 確定買進 3x6 1.6000 0002"));
}

TEST_F(FraQuoteEngineTest, AllQuotesNoticeOfThisDeskOnly)
{
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6");
    // Only the trailing digit changes across these 0590 records; 2, 3 and 4 leave this desk's
    // quote in place.
    for (const char *digit : {"2", "3", "4"}) {
        receive("0590" + std::string(8, ' ') + "101700" + "0000" + digit);
        EXPECT_EQ(side(1, sBuy).ticket, "Q0001") << digit;
        EXPECT_EQ(cell(cBuyRate, 1), "1.600") << digit;
    }
    // The digit 1 clears the quote: ticket and rate go, while the row and its default quantity
    // remain.
    receive("0590" + std::string(8, ' ') + "101700" + "00001");
    EXPECT_EQ(side(1, sBuy).ticket, "");
    EXPECT_EQ(cell(cBuyRate, 1), "");
    EXPECT_EQ(cell(cContract, 1), "3x6"); // the rows stay
    EXPECT_EQ(cell(cBuyQty, 1), "1");
}

TEST_F(FraQuoteEngineTest, ALateReplyDuringAnotherWaitIsAppliedToItsOwnQuote)
{
    keyRow(1, "3x6", "全市場");
    edit(cBuyRate, 1, "1.6"); // 00001 Q0001
    // tick stands for the reply wait running out: input returns even though 00001 was never
    // answered.
    engine->requests().replyWait().tick();
    EXPECT_TRUE(engine->inputEnabled());
    edit(cSellRate, 1, "1.7"); // 00002 Q0002, waits
    // The second quote is now the pending one; 00001 is no longer awaited.
    ASSERT_EQ(engine->requests().pendingSeq(), "00002");
    // The late reply is applied to the buy side by its own sequence, yet the wait for 00002 keeps
    // running and input stays off.
    receive(reply("00001")); // the late answer to the first quote
    EXPECT_EQ(side(1, sBuy).ticket, "Q0001");
    EXPECT_EQ(side(1, sBuy).savedRate, "1.600");
    EXPECT_TRUE(engine->requests().pending());
    EXPECT_TRUE(engine->requests().replyWait().running());
    EXPECT_FALSE(engine->inputEnabled());
    receive(reply("00002"));
    EXPECT_EQ(side(1, sSell).ticket, "Q0002");
    EXPECT_FALSE(engine->requests().pending());
    EXPECT_TRUE(engine->inputEnabled());
}

TEST_F(FraQuoteEngineTest, ATimeOutKeepsThePendingLookWithTheNoAnswerHint)
{
    keyRow(1, "3x6", "全市場");
    edit(cBuyRate, 1, "1.6");
    // A deal notice or another desk's 0590 does not stop the wait.
    receive(deal("Q0009", "001", "001.6000"));
    receive("0590" + std::string(8, ' ') + "101700" + "00002");
    // After both records arrive the wait is still running, so neither counts as the awaited reply.
    EXPECT_TRUE(engine->requests().replyWait().running());
    // Once the wait runs out, input returns, but both cells keep the italic look and take the
    // no-answer hint.
    engine->requests().replyWait().tick();
    EXPECT_TRUE(engine->inputEnabled());
    EXPECT_FALSE(engine->requests().pending());
    const QuoteCell &rate = engine->model().cell(cBuyRate, 1);
    EXPECT_TRUE(rate.italic);
    EXPECT_EQ(rate.hint, big5("伺服器遲未回應, 請重新查詢"));
    EXPECT_EQ(engine->model().cell(cBuyQty, 1).hint, rate.hint);
    // A late reply clears it.
    receive(reply("00001"));
    EXPECT_FALSE(engine->model().cell(cBuyRate, 1).italic);
    EXPECT_EQ(engine->model().cell(cBuyRate, 1).hint, "");
    EXPECT_EQ(side(1, sBuy).ticket, "Q0001");
}

TEST_F(FraQuoteEngineTest, AnUnreadableReplyEndsTheWait)
{
    // Each record is 1020, an 8-character field, the time, a 4-character error code, a 5-character
    // reference and a quantity. The cases break the reference, break the error code, or cut the
    // record short.
    const std::pair<const char *, std::string> cases[] = {
        {"reference no number",
         "1020" + std::string("00000001") + "101500" + "0000" + "0000x" + "001"},
        {"error code no number",
         "1020" + std::string("00000001") + "101500" + "00a0" + "00001" + "001"},
        {"too short", "1020" + std::string("00000001") + "101500" + "0000" + "00"},
    };
    for (const auto &[name, rec] : cases) {
        freshWindow();
        keyRow(1, "3x6", "全市場");
        edit(cBuyRate, 1, "1.6");
        // Input is off while the request waits, so its return proves the unreadable reply ended
        // the wait.
        ASSERT_FALSE(engine->inputEnabled()) << name;
        receive(rec);
        EXPECT_TRUE(engine->inputEnabled()) << name;
        EXPECT_FALSE(engine->requests().pending()) << name;
        EXPECT_FALSE(engine->requests().replyWait().running()) << name;
        // Each unreadable reply must leave at least one entry counted by log.count(1).
        EXPECT_GE(log.count(1), 1) << name;
    }
}

TEST_F(FraQuoteEngineTest, DealsWhileAQuoteIsModified)
{
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6", "005");
    // The dealer starts changing the quantity; 2 are dealt meanwhile.
    engine->cellSelected(cBuyQty, 1);
    // beforeEdit opens the modification, and from then on deals on the quote are counted in Dealt.
    engine->entry().beforeEdit(cBuyQty, 1);
    receive(deal("Q0001", "002", "001.6000"));
    EXPECT_EQ(engine->modification().Dealt, 2);
    main.clear();
    engine->entry().afterEdit(cBuyQty, 1, "4");
    // The modify is sent from posted work, so that work runs before the records are counted.
    runPosted();
    // 4 typed over a quote of which 3 are left: 2 are asked for, 1 less.
    ASSERT_EQ(main.records().size(), 1u);
    // Bytes 33–35 are the signed quantity field seen as "-02" and "003" in
    // QuantityChangeOfAModify.
    EXPECT_EQ(main.lastRecord().substr(33, 3), "-01");
    // A quote dealt out during the edit is gone with a warning.
    freshWindow();
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6", "002");
    engine->cellSelected(cBuyRate, 1);
    engine->entry().beforeEdit(cBuyRate, 1);
    // This deal takes all 2 while the rate is being edited.
    receive(deal("Q0001", "002", "001.6000"));
    boxes.answer(mrOk);
    // afterEdit then shows the warning instead of sending a modify.
    engine->entry().afterEdit(cBuyRate, 1, "1.62");
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("報價訊息,\r報價單修改期間已成交完畢！"));
    EXPECT_TRUE(engine->model().tickets().empty());
    EXPECT_TRUE(main.records().size() == 1u); // only the first quote went
}

TEST_F(FraQuoteEngineTest, DeleteAllReplyClearsEveryQuoteWhateverItsCode)
{
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6");
    postConfirmed(1, cSellRate, "1.7");
    engine->entry().deleteAllClick();
    // The reply carries the delete-all record's own sequence from bytes 23–27 and the non-zero
    // code 0003, yet both quotes must be cleared.
    receive(reply(main.lastRecord().substr(23, 5), "0003"));
    EXPECT_TRUE(engine->model().tickets().empty());
    EXPECT_EQ(cell(cBuyRate, 1), "");
    EXPECT_EQ(cell(cSellRate, 1), "");
    EXPECT_TRUE(engine->inputEnabled());
}

TEST_F(FraQuoteEngineTest, TheWaitFlashesTheCaption)
{
    std::vector<bool> flashes;
    // Each call of the flash hook is recorded in order.
    engine->hooks().flash = [&](bool on) { flashes.push_back(on); };
    keyRow(1, "3x6", "全市場");
    edit(cBuyRate, 1, "1.6");
    engine->requests().waitingTimer().trigger();
    engine->requests().waitingTimer().trigger();
    receive(reply("00001"));
    // The two timer triggers flash on and then off, and the end of the wait sends a final off. A
    // trigger after the reply reports false because the wait has ended.
    EXPECT_EQ(flashes, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(engine->requests().waitingTimer().trigger());
}

} // namespace

// The market-best question or the 0048 question is open when a 0590 clears
// every quote; Yes then sends nothing (a rate of 000.0000 least of all) and
// the side stays as the notice left it.
TEST_F(FraQuoteEngineTest, AnAllQuotesNoticeDuringAQuestionLeavesNothingToSend)
{
    struct Case {
        const char *name;
        bool modify;       // the side holds a confirmed quote being changed
        bool reply0048;    // the question is 0048's, else the market-best one
        size_t sentBefore; // records sent when the question opens
    };
    const Case cases[] = {
        {"market best, new quote", false, false, 0},
        {"market best, change", true, false, 1},
        {"0048, new quote", false, true, 1},
        {"0048, change", true, true, 2},
    };
    // The digit 1 is the notice that clears this desk's quotes, as in
    // AllQuotesNoticeOfThisDeskOnly.
    const std::string notice = "0590" + std::string(8, ' ') + "101700" + "00001";
    for (const Case &c : cases) {
        freshWindow();
        // The book's best sell is 1.700: a buy of 1.75 is questioned.
        env.fra.FindOrAddFraNode("0306", "01")->AddEntry(1, "000810002001.7000005");
        keyRow(1, "3x6", "全市場");
        if (c.modify)
            postConfirmed(1, cBuyRate, "1.6", "002");
        bool noticed = false;
        // The notice is received once, from inside the first box shown, so it lands while the
        // question is open.
        boxes.onShow([&](const MessageBoxRequest &) {
            if (!noticed) {
                noticed = true;
                receive(notice);
            }
        });
        boxes.answer(mrYes);
        // 1.75 opens the market-best question before anything is sent. 1.65 is asked nothing up
        // front, and only the 0048 reply opens a question.
        edit(cBuyRate, 1, c.reply0048 ? "1.65" : "1.75");
        if (c.reply0048)
            receive(reply(main.lastRecord().substr(23, 5), "0048", "002"));
        // Clearing the hook keeps later boxes from receiving the notice again.
        boxes.onShow({});
        EXPECT_TRUE(noticed) << c.name;
        // Yes after the notice adds no record: the count stays at what was sent before the
        // question opened.
        EXPECT_EQ(main.records().size(), c.sentBefore) << c.name;
        EXPECT_EQ(cell(cBuyRate, 1), "") << c.name;
        EXPECT_EQ(cell(cBuyQty, 1), "1") << c.name;
        EXPECT_EQ(side(1, sBuy).ticket, "") << c.name;
        EXPECT_EQ(side(1, sBuy).savedRate, "") << c.name;
        EXPECT_EQ(side(1, sBuy).savedQty, "") << c.name;
        // Neither a modification nor a request is left open, so the side is free for new input.
        EXPECT_FALSE(engine->modification().open()) << c.name;
        EXPECT_FALSE(engine->requests().pending()) << c.name;
        EXPECT_TRUE(engine->inputEnabled()) << c.name;
    }
}
