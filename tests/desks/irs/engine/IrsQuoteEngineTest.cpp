// The IRS quote window's own rules on the shared engine: tenor codes and the
// tenor list, the four sides of a row, the market-best check per quote set,
// the log line of the rate index while the record is built, and the set
// buttons' counters.
#include "QuoteEngineFixture.h"
#include "TestFiles.h"
#include "desks/common/engine/QuoteStoredRows.h"
#include "desks/irs/engine/IrsQuoteProfile.h"

using namespace korz;
using namespace korztest;

namespace
{

// Grid columns and sides of the IRS quote window; data rows begin at 2.
enum IrsCol {
    cTenor = 0,
    cParty,
    c3BuyName,
    c3BuyQty,
    c3BuyRate,
    c3SellRate,
    c3SellQty,
    c3SellName,
    c5BuyName,
    c5BuyQty,
    c5BuyRate,
    c5SellRate,
    c5SellQty,
    c5SellName
};
enum IrsSide { s3Buy = 0, s3Sell, s5Buy, s5Sell };
constexpr int kRow = 2;

class IrsQuoteEngineTest : public QuoteEngineFixture
{
  protected:
    void SetUp() override { open(profile); }

    IrsQuoteProfile profile;
};

TEST(IrsQuoteProfile, TenorCodes)
{
    const std::pair<const char *, const char *> cases[] = {
        {"2 年", "02"}, {"10 年", "10"}, {" 7年", "07"}, {"05", "05"}, {"1", "1"}, {"", ""},
    };
    for (const auto &[text, code] : cases)
        EXPECT_EQ(IrsQuoteProfile::TenorCode(big5(text)), code) << text;
}

// The product's 2-character tenor codes as they are, sorted, each once; the
// tenor column offers them from the longest down.
TEST_F(IrsQuoteEngineTest, TheTenorListIsTheProductsCodes)
{
    env.irs.ProductKeys = {"10", "02", " 7", "02", "05"};
    engine->LoadPartyBrokers();
    EXPECT_EQ(engine->keyList(cTenor), (std::vector<std::string>{" 7", "02", "05", "10"}));
    EXPECT_EQ(engine->pickList(cTenor), (std::vector<std::string>{"10", "05", "02", " 7"}));
    EXPECT_EQ(engine->editStyle(cTenor), QuoteWindowEngine::EditStyle::DescendingPickList);
}

// A keyed row gets "1" in its four quantity cells; the tenor and the
// counterparty stay editable only while none of the four sides has a quote.
TEST_F(IrsQuoteEngineTest, FourSidesOfARow)
{
    EXPECT_FALSE(engine->cellEditable(c3BuyRate, 1)); // the column titles
    keyRow(kRow, "05", "全市場");
    for (int c : {c3BuyQty, c3SellQty, c5BuyQty, c5SellQty})
        EXPECT_EQ(cell(c, kRow), "1") << c;
    EXPECT_EQ(engine->currentCol(), int(c3BuyQty));
    postConfirmed(kRow, c5SellRate, "1.7");
    EXPECT_FALSE(engine->cellEditable(cTenor, kRow));
    EXPECT_FALSE(engine->cellEditable(cParty, kRow));
    EXPECT_TRUE(engine->cellEditable(c3BuyRate, kRow));
}

// The first shown side column after keying a row: of 3, 4, 5, 6, 9, 10, 11,
// 12, in this order.
TEST_F(IrsQuoteEngineTest, FirstShownSideColumn)
{
    struct Case {
        std::vector<int> hidden;
        int first;
    } cases[] = {
        {{}, c3BuyQty},
        {{c3BuyQty}, c3BuyRate},
        {{c3BuyQty, c3BuyRate, c3SellRate, c3SellQty}, c5BuyQty},
        {{c3BuyQty, c3BuyRate, c3SellRate, c3SellQty, c5BuyQty, c5BuyRate}, c5SellRate},
    };
    for (const Case &c : cases) {
        freshWindow();
        for (int col : c.hidden)
            engine->setColumnShown(col, false);
        keyRow(kRow, "05", "全市場");
        EXPECT_EQ(engine->currentCol(), c.first) << c.hidden.size();
    }
}

// The market-best check looks at the book of the row's tenor in the side's
// own set: a 5億 buy above the best 5億 sell is questioned, a 3億 one is not.
TEST_F(IrsQuoteEngineTest, MarketBestInTheSidesSet)
{
    env.irs.FindOrAddIrsNode("05", "05", "", "", "01")->AddEntry(1, "000810002001.7000005");
    struct Case {
        int col;
        bool asked;
    } cases[] = {{c3BuyRate, false}, {c5BuyRate, true}};
    for (const Case &c : cases) {
        freshWindow();
        keyRow(kRow, "05", "全市場");
        boxes.answer(mrNo);
        edit(c.col, kRow, "1.75");
        EXPECT_EQ(boxes.count(), c.asked ? 1 : 0) << c.col;
        EXPECT_EQ(main.records().size(), c.asked ? 0u : 1u) << c.col;
        if (c.asked) {
            EXPECT_TRUE(boxes.lastText().contains(QString::fromUtf8("市場最佳利率  [1.700]")));
        }
    }
}

// The rate index is looked up at the check and again while the record is
// built; each failure has its own log line.
TEST_F(IrsQuoteEngineTest, ARateIndexWithoutCodeSendsNothing)
{
    struct Case {
        bool lostDuringTheQuestion;
        const char *line;
    } cases[] = {
        {false, "找不到利率指標名稱對應編號，指標名稱: Nowhere FQ01不送出"},
        {true, "找不到利率指標對應編號，指標名稱: Nowhere IQ01不送出"},
    };
    env.irs.FindOrAddIrsNode("05", "03", "", "", "01")->AddEntry(1, "000810002001.7000005");
    for (const Case &c : cases) {
        freshWindow();
        indexName = "Taibor";
        keyRow(kRow, "05", "全市場");
        if (c.lostDuringTheQuestion)
            boxes.onShow([this](const MessageBoxRequest &) { indexName = "Nowhere"; });
        else
            indexName = "Nowhere";
        boxes.answer(mrYes);
        edit(c3BuyRate, kRow, "1.75");
        boxes.onShow({});
        EXPECT_TRUE(main.records().empty()) << c.line;
        EXPECT_TRUE(log.has(big5(c.line), 1)) << c.line;
        EXPECT_TRUE(engine->inputEnabled()) << c.line;
    }
    indexName = "Taibor";
}

// Delete on a side without a quote: the row goes only when none of its four
// sides holds a quote or a rate.
TEST_F(IrsQuoteEngineTest, DeleteLooksAtAllFourSides)
{
    keyRow(kRow, "05", "全市場");
    engine->entry().appendRow();
    keyRow(kRow + 1, "10", "全市場");
    engine->model().cell(c5SellRate, kRow).text = "1.700";
    engine->cellSelected(c3BuyRate, kRow);
    engine->entry().deleteClick();
    EXPECT_EQ(engine->model().rowCount(), kRow + 2); // a 5億 rate keeps the row
    EXPECT_EQ(cell(c5SellRate, kRow), "1.700");
    engine->model().cell(c5SellRate, kRow).text.clear();
    engine->cellSelected(c3BuyRate, kRow);
    engine->entry().deleteClick();
    EXPECT_EQ(engine->model().rowCount(), kRow + 1);
    EXPECT_EQ(cell(cTenor, kRow), "10");
}

// The set buttons count their set's columns shown, as the market board's
// do: a button is down once none is shown and up once all are, and a click
// hides an up button's set or shows a down one's. A 3億 set stored hidden,
// shown by wdg1 and then hidden item by item through the menu, leaves wdg1
// down offering to show it; the 5億 set stays shown throughout.
TEST_F(IrsQuoteEngineTest, SetButtonCounters)
{
    struct Step {
        const char *what;
        int group;                // the button clicked; -1: columns through the menu
        std::vector<int> columns; // shown or hidden through the menu
        bool show;
        int counter3, tag3;
        const char *hint3;
    };
    const std::vector<int> all3 = {c3BuyName,  c3BuyQty,  c3BuyRate,
                                   c3SellRate, c3SellQty, c3SellName};
    const std::vector<Step> steps = {
        {"a layout with the 3億 set hidden", -1, {}, false, 0, 1, "顯示3億"},
        {"wdg1 shows the set", 0, {}, false, 6, 0, "隱藏3億報價"},
        {"the six 3億 items unticked", -1, all3, false, 0, 1, "顯示3億"},
        {"wdg1 shows them again", 0, {}, false, 6, 0, "隱藏3億報價"},
        {"a 3億 column hidden", -1, {c3SellQty}, false, 5, 0, "隱藏3億報價"},
        {"wdg1 hides the rest", 0, {}, false, 0, 1, "顯示3億報價"},
        {"a 3億 column ticked", -1, {c3BuyRate}, true, 1, 1, "顯示3億報價"},
        {"wdg1 shows the rest", 0, {}, false, 6, 0, "隱藏3億報價"},
    };
    const std::string ini = env.groupIni();
    writeFileBytes(ini, "[Irs_Last_QUOTATION]\r\nRowCount=0\r\n"
                        "Visibility=T,T,F,F,F,F,F,F,T,T,T,T,T,T\r\n");
    freshWindow();
    for (const Step &s : steps) {
        if (s.group >= 0)
            engine->groupClick(s.group);
        else if (!s.columns.empty())
            for (int c : s.columns)
                engine->setColumnShown(c, s.show);
        else
            QuoteStoredRows(*engine).LoadLastQuotation(ini, profile.lastQuotationRead);
        const ColumnGroupButton &b3 = engine->groupButton(0), &b5 = engine->groupButton(1);
        EXPECT_EQ(b3.counter, s.counter3) << s.what;
        EXPECT_EQ(b3.Tag, s.tag3) << s.what;
        EXPECT_EQ(b3.Down, s.tag3 == 1) << s.what;
        EXPECT_EQ(b3.hint, s.hint3) << s.what;
        EXPECT_EQ(b5.counter, 6) << s.what;
        EXPECT_EQ(b5.Tag, 0) << s.what;
        EXPECT_EQ(b5.hint, "隱藏5億") << s.what;
    }
    for (int c = c3BuyName; c <= c5SellName; ++c)
        EXPECT_TRUE(engine->columnShown(c)) << c;
}

// While a request waits the set buttons do nothing.
TEST_F(IrsQuoteEngineTest, SetButtonsWaitWithTheInput)
{
    keyRow(kRow, "05", "全市場");
    edit(c3BuyRate, kRow, "1.6");
    ASSERT_FALSE(engine->inputEnabled());
    engine->groupClick(1);
    EXPECT_TRUE(engine->columnShown(c5BuyRate));
    EXPECT_EQ(engine->groupButton(1).Tag, 0);
}

} // namespace
