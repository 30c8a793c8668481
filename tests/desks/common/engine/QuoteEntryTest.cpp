// The FRA quote window's entry: typed input to records, the checks before a
// side is sent, the stored rows, the lists and the close rule.
#include "QuoteEngineFixture.h"
#include "TestFiles.h"
#include "core/text/IniHelpers.h"
#include "desks/common/engine/QuoteStoredRows.h"

using namespace korz;
using namespace korztest;

namespace
{

// Typed input gives the new-quote record byte for byte: one row per case,
// the record of each desk built so far.
TEST_F(FraQuoteEngineTest, TypedInputGivesTheNewQuoteRecord)
{
    // Each step acts on row 1 after the row is keyed, in order; the record is checked only once
    // the last step has run.
    struct Step {
        int col;
        const char *text; // nullptr: toggle the anonymity of the column
    };
    struct Case {
        const char *name;
        const char *contract;
        const char *party;
        std::vector<Step> steps;
        const char *fra;
    } cases[] = {
        {"whole market, rate first",
         "3x6",
         "全市場",
         {{cBuyRate, "1.65"}},
         "1001000000011011120000N00001Q00010306B001001.6500Y00501000"},
        {"quantity first, then the rate",
         "1x3",
         "全市場",
         {{cSellQty, "4"}, {cSellRate, "2.1"}},
         "1001000000011011120000N00001Q00010103S004002.1000Y00501000"},
        {"a group of three dealers, named",
         "12x24",
         "三家",
         {{cBuyName, nullptr}, {cBuyRate, "0.875"}},
         "1001000000011011120000N00001Q00011224B001000.8750N00501003000100020004"},
        {"a group whose members hold A is the whole market",
         "6x9",
         "全部",
         {{cBuyRate, "1.7"}},
         "1001000000011011120000N00001Q00010609B001001.7000Y00501000"},
    };
    // freshWindow sets the counters back to zero, so every case's record starts with the same
    // leading part however many cases ran before it.
    for (const Case &c : cases) {
        freshWindow();
        keyRow(1, c.contract, c.party);
        for (const Step &s : c.steps) {
            // A toggle is not an edit, so no posted commands are run after it.
            if (s.text)
                edit(s.col, 1, s.text);
            else
                engine->entry().toggleAnonymity(s.col, 1, false);
        }
        // Exactly one record: a quantity keyed first or a toggled name sends nothing, and only the
        // rate sends, so lastRecord is that rate's record.
        ASSERT_EQ(main.records().size(), 1u) << c.name;
        EXPECT_EQ(main.lastRecord(), c.fra) << c.name;
        // Input stays off after a send until the host's reply comes back; the delete test shows it
        // on again after receive.
        EXPECT_FALSE(engine->inputEnabled()) << c.name;
    }
}

// A quantity keyed alone holds the dealer in its pair: the window moves him
// to the side's rate once, and he cannot choose another cell until the rate
// is keyed or the edit cancelled.
TEST_F(FraQuoteEngineTest, AQuantityHoldsTheDealerInItsPairUntilTheRate)
{
    keyRow(1, "1x3", "全市場");
    edit(cSellQty, 1, "4");
    // The window moves the dealer from the quantity to the rate of the same side, here the sell
    // rate.
    EXPECT_EQ(engine->currentCol(), cSellRate);
    EXPECT_TRUE(engine->entry().canSelect(cSellRate, 1)); // the window's own move
    EXPECT_FALSE(engine->entry().canSelect(cBuyRate, 1));
    // Cancelling the edit in the rate cell frees the dealer to pick any cell again.
    engine->entry().cancelEdit(cSellRate, 1);
    EXPECT_TRUE(engine->entry().canSelect(cBuyRate, 1));

    edit(cSellQty, 1, "4");
    edit(cSellRate, 1, "2.1");
    // A quantity followed by its rate completes the pair, and only then does the side go out.
    EXPECT_EQ(engine->entry().editStep(), QuoteEntry::EditStep::PairDone);
    EXPECT_EQ(main.records().size(), 1u);
}

TEST_F(FraQuoteEngineTest, RecordLengthsOfTheWholeMarketAndAGroupOfThree)
{
    keyRow(1, "3x6", "全市場");
    // Row 2 has to be appended before it can be keyed.
    engine->entry().appendRow();
    keyRow(2, "3x6", "三家");
    edit(cBuyRate, 1, "1.65");
    // The first quote is confirmed with its own sequence number, read at the same offset
    // postConfirmed uses, so the window takes input again before row 2 is quoted.
    receive(reply(main.lastRecord().substr(23, 5)));
    edit(cBuyRate, 2, "1.65");
    ASSERT_EQ(main.records().size(), 2u);
    // The whole-market record is 58 characters and the group one is 12 longer; only the group
    // record's tail from offset 55 is compared.
    EXPECT_EQ(main.records()[0].size(), 58u);
    EXPECT_EQ(main.records()[1].size(), 70u);
    EXPECT_EQ(main.records()[1].substr(55), "003000100020004");
}

// Buy not above sell: the entered rate against the other side's confirmed one.
TEST_F(FraQuoteEngineTest, BuySellBoundary)
{
    // With no confirmed rate on the other side, a buy is checked against 1000 and a sell against
    // 0. So 999.999 buy and 0.001 sell both pass, while 3.501 against a sell of 3.5 fails.
    struct Case {
        const char *name;
        int savedCol; // the other side confirmed first (-1: none)
        const char *saved;
        int col;
        const char *entered;
        bool sent;
    } cases[] = {
        {"buy equal to the sell", cSellRate, "3.5", cBuyRate, "3.500", true},
        {"buy above the sell", cSellRate, "3.5", cBuyRate, "3.501", false},
        {"buy against no sell (1000)", -1, "", cBuyRate, "999.999", true},
        {"sell equal to the buy", cBuyRate, "2", cSellRate, "2.000", true},
        {"sell below the buy", cBuyRate, "2", cSellRate, "1.999", false},
        {"sell against no buy (0)", -1, "", cSellRate, "0.001", true},
    };
    for (const Case &c : cases) {
        freshWindow();
        keyRow(1, "3x6", "全市場");
        // postConfirmed sends the other side and feeds back the host's reply, so that rate counts
        // as confirmed.
        if (c.savedCol >= 0)
            postConfirmed(1, c.savedCol, c.saved);
        // Records and boxes are cleared so that only the entered side is counted. mrOk answers the
        // refusal box if one comes up.
        main.clear();
        boxes.clear();
        boxes.answer(mrOk);
        edit(c.col, 1, c.entered);
        EXPECT_EQ(main.records().size(), c.sent ? 1u : 0u) << c.name;
        if (!c.sent) {
            ASSERT_EQ(boxes.count(), 1) << c.name;
            EXPECT_EQ(boxes.lastText(),
                      QString::fromUtf8("利率不正確,\r賣出利率須大於或等於買進利率！"))
                << c.name;
            // The side back to what the host holds.
            EXPECT_EQ(cell(c.col, 1), "") << c.name;
            EXPECT_TRUE(engine->inputEnabled()) << c.name;
        }
    }
}

TEST_F(FraQuoteEngineTest, MarketBestQuestion)
{
    // The book's best sell of 3x6 in Taibor is 1.700: a buy of 1.75 crosses it.
    env.fra.FindOrAddFraNode("0306", "01")->AddEntry(1, "000810002001.7000005");
    // Yes lets the crossing quote go. No sends nothing and empties the cell for another price.
    struct Case {
        int answer;
        bool sent;
    } cases[] = {{mrYes, true}, {mrNo, false}};
    for (const Case &c : cases) {
        freshWindow();
        keyRow(1, "3x6", "全市場");
        boxes.answer(c.answer);
        edit(cBuyRate, 1, "1.75");
        // Exactly one box comes up, and it shows both the entered rate and the book's best to
        // three decimals.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(),
                  QString::fromUtf8("提醒您:\r\n\r\n您的報價利率有異! [1.750]\r\n("
                                    "   市場最佳利率  [1.700]  )\r\n\r\n請再次確認!"
                                    "\r\n\r\nYes︰繼續將資料傳送到VQR；No︰返回修改價格"));
        EXPECT_EQ(main.records().size(), c.sent ? 1u : 0u);
        EXPECT_EQ(cell(cBuyRate, 1), c.sent ? "1.750" : "");
    }
}

TEST_F(FraQuoteEngineTest, ARateIndexWithoutCodeSendsNothing)
{
    // The indexName hook now gives a name with no code, so the quote cannot be built.
    indexName = "Nowhere";
    keyRow(1, "3x6", "全市場");
    edit(cBuyRate, 1, "1.65");
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(log.has(big5("找不到利率指標名稱對應編號，指標名稱: Nowhere FQ01不送出"), 1));
    // Unlike a refused rate, the typed rate stays in the cell, formatted to three decimals.
    EXPECT_EQ(cell(cBuyRate, 1), "1.650");
}

TEST_F(FraQuoteEngineTest, ZeroRateGivesTheConfirmedRateBack)
{
    keyRow(1, "3x6", "全市場");
    postConfirmed(1, cBuyRate, "1.6");
    main.clear();
    // A rate of 0 sends nothing: the cell gets the confirmed 1.600 back and no modification is
    // left open.
    edit(cBuyRate, 1, "0");
    EXPECT_EQ(cell(cBuyRate, 1), "1.600");
    EXPECT_TRUE(main.records().empty());
    EXPECT_FALSE(engine->modification().open());
}

TEST_F(FraQuoteEngineTest, ADuplicateRowMovesToTheRowThereAndGoes)
{
    keyRow(1, "3x6", "全市場");
    engine->entry().appendRow();
    // Row 2 is keyed with the same contract and counterparty as row 1, so it goes and the cursor
    // lands on row 1's buy quantity.
    keyRow(2, "3x6", "全市場");
    EXPECT_EQ(engine->model().rowCount(), 2);
    EXPECT_EQ(engine->currentRow(), 1);
    EXPECT_EQ(engine->currentCol(), int(cBuyQty));
}

TEST_F(FraQuoteEngineTest, DeleteButtonsByWhatTheSideHolds)
{
    keyRow(1, "3x6", "全市場");
    engine->entry().appendRow();
    keyRow(2, "6x9", "全市場");
    postConfirmed(1, cBuyRate, "1.6");
    main.clear();
    // A side with a quote: delete record with its quote number.
    engine->cellSelected(cBuyRate, 1);
    engine->entry().deleteClick();
    ASSERT_EQ(main.records().size(), 1u);
    // The delete record carries the next sequence number, 00002, which the reply below answers.
    EXPECT_EQ(main.lastRecord(), "1003000000011011120000N00002Q0001");
    EXPECT_FALSE(engine->inputEnabled());
    // Error 0009 refuses the delete; the side's ticket is cleared anyway and input comes back.
    receive(reply("00002", "0009"));
    EXPECT_TRUE(side(1, sBuy).ticket.empty()); // gone also on a refused delete
    EXPECT_TRUE(engine->inputEnabled());
    // A row without quotes and rates: the row goes.
    engine->cellSelected(cSellRate, 2);
    engine->entry().deleteClick();
    EXPECT_EQ(engine->model().rowCount(), 2);
    // Shift+Delete: everything of the window.
    main.clear();
    engine->entry().deleteAllClick();
    // Delete-all takes the next sequence number, 00003, and carries no single quote number.
    EXPECT_EQ(main.lastRecord(), "1003000000011011120000N00003Q0000");
}

TEST_F(FraQuoteEngineTest, CloseRule)
{
    struct Case {
        bool quotes, minimized, prepared, mainExiting;
        QuoteWindowEngine::CloseDecision decision;
    } cases[] = {
        {false, false, false, false, QuoteWindowEngine::CloseDecision::Close},
        {true, false, false, false, QuoteWindowEngine::CloseDecision::Minimize},
        {true, true, false, false, QuoteWindowEngine::CloseDecision::Normalize},
        {false, true, false, false, QuoteWindowEngine::CloseDecision::Normalize},
        {true, false, true, false, QuoteWindowEngine::CloseDecision::Close},
        {true, true, false, true, QuoteWindowEngine::CloseDecision::Close},
    };
    // The quote in a case is sent but never confirmed, and that already counts as the window
    // holding quotes.
    for (const Case &c : cases) {
        freshWindow();
        if (c.quotes) {
            keyRow(1, "3x6", "全市場");
            edit(cBuyRate, 1, "1.6");
        }
        // PrepareClose lets a window with quotes close instead of minimizing. A minimized window
        // is normalized unless the main window is exiting.
        if (c.prepared)
            engine->PrepareClose();
        EXPECT_EQ(engine->closeRequest(c.minimized, c.mainExiting), c.decision)
            << c.quotes << c.minimized << c.prepared << c.mainExiting;
    }
}

TEST_F(FraQuoteEngineTest, AReloadThatLosesTheCounterpartyKeepsTheRowUnsendable)
{
    keyRow(1, "3x6", "三家");
    // Erasing the first quote group and reloading leaves the row's counterparty text standing but
    // its member list empty, and one log entry is written.
    env.fra.QuoteGroups.erase(env.fra.QuoteGroups.begin());
    engine->LoadPartyBrokers();
    EXPECT_EQ(cell(cParty, 1), big5("三家"));
    EXPECT_TRUE(engine->model().row(1).members.empty());
    EXPECT_EQ(log.count(2), 1);
    boxes.answer(mrOk);
    // A row with no members is refused with a box, and nothing goes out.
    edit(cBuyRate, 1, "1.6");
    EXPECT_TRUE(main.records().empty());
    EXPECT_EQ(boxes.count(), 1);
    // A known counterparty again makes it sendable.
    edit(cParty, 1, "**** - 全市場");
    edit(cBuyRate, 1, "1.6");
    EXPECT_EQ(main.records().size(), 1u);
}

TEST_F(FraQuoteEngineTest, AValueThatDoesNotFitItsFieldIsRefusedNotCut)
{
    // A QuoteRange of 1000 makes a value too wide for its field. The quote is refused with a box
    // naming QuoteRange instead of being truncated, no ticket is kept and input comes back.
    env.fra.QuoteRange = 1000;
    keyRow(1, "3x6", "全市場");
    boxes.answer(mrOk);
    edit(cBuyRate, 1, "1.6");
    EXPECT_TRUE(main.records().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains("QuoteRange"));
    EXPECT_TRUE(engine->inputEnabled());
    EXPECT_TRUE(engine->model().tickets().empty());
}

TEST_F(FraQuoteEngineTest, ExhaustedCountersSendNothing)
{
    keyRow(1, "3x6", "全市場");
    // A quote number of 9999 leaves none to take; the box names the quote-number counter.
    env.fra.QuoteNumber = 9999;
    edit(cBuyRate, 1, "1.6");
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8("報價單號")));
    EXPECT_TRUE(engine->inputEnabled());
    env.fra.QuoteNumber = 0;
    // A message sequence number of 99999 exhausts that counter the same way. Each of the two
    // refusals is logged, hence the count of 2.
    env.user.SeqNo = 99999;
    edit(cBuyRate, 1, "1.6");
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8("訊息序號")));
    EXPECT_TRUE(engine->inputEnabled());
    EXPECT_EQ(log.count(1), 2);
}

TEST_F(FraQuoteEngineTest, StoredRowsComeBackWithoutQuotes)
{
    const std::string ini = env.groupIni();
    // RowCount claims 4 rows, but Row3 is missing and Row2 names a group that does not exist. Row4
    // has no side flags, and Visibility hides the third column, the buy name.
    writeFileBytes(ini, big5("[Fra_Last_Quotation]\r\nRowCount=4\r\nRow1=全市場,3x6,N,Y\r\n"
                             "Row2=已刪除的組,6x9,Y,Y\r\nRow4=三家,1x3\r\n"
                             "Visibility=T,T,F,T,T,T,T,T\r\nFunctionPanel=F\r\n"));
    QuoteStoredRows rows(*engine);
    rows.LoadLastQuotation(ini, profile.lastQuotationRead);
    // Only the two rows with known counterparties come back, taking rows 1 and 2 in file order.
    ASSERT_EQ(engine->model().rowCount(), 3);
    EXPECT_EQ(cell(cContract, 1), "3x6");
    EXPECT_EQ(side(1, sBuy).shown, 'N');
    EXPECT_EQ(side(1, sSell).shown, 'Y');
    EXPECT_EQ(cell(cContract, 2), "1x3");
    // A row stored without side flags gets a buy quantity of 1.
    EXPECT_EQ(cell(cBuyQty, 2), "1");
    EXPECT_FALSE(engine->columnShown(cBuyName));
    EXPECT_FALSE(engine->functionPanel());
    EXPECT_EQ(engine->currentRow(), 1);
    EXPECT_EQ(engine->currentCol(), int(cBuyQty));

    // The save renumbers the rows from 1 with no gaps, and writes both side flags as Y for the row
    // that had none.
    rows.SaveLastQuotation(ini, profile.lastQuotationWrite);
    EXPECT_EQ(ReadIniValue("Fra_Last_Quotation", "RowCount", ini), "2");
    EXPECT_EQ(ReadIniValue("Fra_Last_Quotation", "Row1", ini), big5("全市場,3x6,N,Y"));
    EXPECT_EQ(ReadIniValue("Fra_Last_Quotation", "Row2", ini), big5("三家,1x3,Y,Y"));
    EXPECT_EQ(ReadIniValue("Fra_Last_Quotation", "Visibility", ini), "T,T,F,T,T,T,T,T");
    EXPECT_EQ(ReadIniValue("Fra_Last_Quotation", "FunctionPanel", ini), "F");
}

} // namespace
