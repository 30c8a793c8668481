// The bond option inquiry answer window on the offscreen platform, keys
// typed into the real grid: nineteen columns with the strike, the option's
// kind and the way each inquiry asks to be quoted; the typing by that way
// (a volatility's point after 3 digits, a premium's 7 characters, an
// amount's point after 2 digits); the keys of the last editable cell; a
// quote in premiums by Alt+S.
#include "CutTexts.h"
#include "DeskTestSupport.h"
#include "InquiryAnswerWindowFixture.h"
#include "components/nugrid/TNuGrid.h"
#include "desks/bondoption/TfrmOptInquiryC.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// The option's columns.
enum Col {
    cTicket = 1,
    cBond = 4,
    cStrike,
    cMaturity,
    cKind,
    cMethod,
    cBuyState,
    cBuyAmount,
    cBuyQuote,
    cSellQuote,
    cSellAmount,
    cSellState,
    cCounter,
    cColumns = 19
};

class OptInquiryAnswerWindowTest : public InquiryAnswerWindowFixture<TfrmOptInquiryC>
{
  protected:
    // An inquiry's body: bond A140101, maturity 2024/05/20, strike 01.500,
    // the method and kind given, 2.5 億.
    static std::string body(const std::string &ticket, const std::string &serial,
                            const char *methodAndKind)
    {
        return serial + "0002" + "trader2   " + ticket + "A140101" + "20240520" + "01.500" +
               methodAndKind + "02.5" + "103015";
    }
    std::string list(const std::vector<std::string> &bodies)
    {
        std::string rec =
            "4115" + formID() + "093000" + "0000" + "0" + std::to_string(bodies.size());
        for (const std::string &b : bodies)
            rec += b;
        return rec;
    }
    // Row 1 asks for volatilities of a call, row 2 for premiums of a put.
    void twoInquiries()
    {
        receive(list({body("I0001", "00001", "VC"), body("I0002", "00002", "FP")}));
    }
};

TEST_F(OptInquiryAnswerWindowTest, TheOptionsColumns)
{
    EXPECT_EQ(window->Caption(), QString::fromUtf8("債券選擇權-詢價回覆"));
    EXPECT_EQ(main.records(), std::vector<std::string>{"4114" + formID() + "101112" + "0000"});
    twoInquiries();
    TNuGrid *g = window->grdInquiry;
    ASSERT_EQ(g->ColCount(), cColumns);
    const char *titles[cColumns] = {"時間",     "單號",       "證券商",   "交易員",   "債券期別",
                                    "履約利率", "契約到期日", "Call/Put", "報價方式", "狀態",
                                    "金額",     "買進",       "賣出",     "金額",     "狀態",
                                    "計時",     "報價",       "追回",     "不報價"};
    for (int c = 0; c < cColumns; ++c)
        EXPECT_EQ(shown(c, 0), QString::fromUtf8(titles[c])) << c;
    struct Cell {
        int col, row;
        const char *text;
    };
    const Cell cells[] = {
        {cBond, 1, "A140101"},  {cStrike, 1, "01.500"},     {cMaturity, 1, "2024/05/20"},
        {cKind, 1, "Call"},     {cMethod, 1, "波動度"},     {cKind, 2, "Put"},
        {cMethod, 2, "權利金"}, {cBuyState, 1, "尚未報價"}, {cSellState, 1, "尚未報價"},
        {cBuyAmount, 1, "2.5"}, {cSellAmount, 1, "2.5"},    {cBuyQuote, 1, ""},
    };
    for (const Cell &c : cells)
        EXPECT_EQ(shown(c.col, c.row), QString::fromUtf8(c.text)) << c.col << "," << c.row;
    // Only the amounts and quotes are typed.
    for (int c = 0; c < cColumns; ++c)
        EXPECT_EQ(g->Columns().Items(c).ReadOnly(), c < cBuyAmount || c > cSellAmount) << c;
    // The buttons lie over columns 16-18.
    ASSERT_NE(window->buttonsOfRow(2).noQuote, nullptr);
    const TRect r = g->CellRect(18, 2);
    EXPECT_EQ(window->buttonsOfRow(2).noQuote->geometry().topLeft(), QPoint(r.Left, r.Top));
}

TEST_F(OptInquiryAnswerWindowTest, KeysTypedByTheRowsMethod)
{
    twoInquiries();
    struct Case {
        int col, row;
        const char *keys;
        const char *text;
    };
    // Each case in another cell than the one before, whose editor it closes.
    const Case cases[] = {
        {cBuyQuote, 1, "1234", "123."},         // a volatility's point after 3 digits
        {cSellQuote, 1, "1.234", "1.23"},       // and two decimals
        {cBuyQuote, 2, "123456789", "1234567"}, // a premium: 7 characters
        {cSellQuote, 2, "12a.5.", "12.5"},      // one point, no letters
        {cBuyAmount, 1, "123", "12."},          // an amount's point after 2 digits
        {cSellAmount, 1, "1.23", "1.2"},        // and one decimal
    };
    for (const Case &c : cases) {
        window->engine().setCell(c.col, c.row, "");
        window->grdInquiry->SetCells(c.col, c.row, "");
        typeInto(c.col, c.row, c.keys);
        EXPECT_EQ(window->engine().cell(c.col, c.row), c.text) << c.col << " " << c.keys;
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OptInquiryAnswerWindowTest, KeysKeepToTheEditableCells)
{
    twoInquiries();
    TNuGrid *g = window->grdInquiry;
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    const Case cases[] = {
        {cSellAmount, Qt::Key_Right, cSellAmount}, {cSellAmount, Qt::Key_Tab, cSellAmount},
        {cSellQuote, Qt::Key_Tab, cSellAmount},    {cSellAmount, Qt::Key_End, cBuyQuote},
        {cBuyAmount, Qt::Key_End, cBuyQuote},
    };
    for (const Case &c : cases) {
        clickCell(c.from, 1);
        ASSERT_EQ(g->Col(), c.from);
        key(c.key);
        EXPECT_EQ(g->Col(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(g->Row(), 1);
    }
}

// Alt+S on a row of premiums without a quote asks for premiums; typed, both
// sides go zero-padded to 8 with their amounts.
TEST_F(OptInquiryAnswerWindowTest, AQuoteInPremiumsByAltS)
{
    twoInquiries();
    main.clear();
    clickCell(cBuyQuote, 2);
    key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請輸入報價權利金！"));
    EXPECT_TRUE(main.records().empty());
    typeInto(cBuyQuote, 2, "12345");
    typeInto(cSellQuote, 2, "23456");
    window->engine().setCell(cSellAmount, 2, "");
    window->grdInquiry->SetCells(cSellAmount, 2, "");
    typeInto(cSellAmount, 2, "3");
    key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(main.records(),
              (std::vector<std::string>{
                  "4105" + formID() + "101112" + "0000" + "N00001Q0001I000200002B0001234502.5",
                  "4105" + formID() + "101112" + "0000" + "N00002Q0002I000200002S0002345603.0"}));
    EXPECT_EQ(shown(cBuyState, 2), QString::fromUtf8("申報中"));
    EXPECT_EQ(shown(cSellState, 2), QString::fromUtf8("申報中"));
}

// A premium of seven digits stands whole in the cell's editor while typed,
// and in its cell after Enter, drawn in the bold italic of a typed quote.
TEST_F(OptInquiryAnswerWindowTest, ASevenDigitPremiumShowsWhole)
{
    twoInquiries();
    for (int col : {cBuyQuote, cSellQuote}) {
        typeInto(col, 2, "1234567");
        auto *editor = qobject_cast<QLineEdit *>(keyTarget());
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->text(), QStringLiteral("1234567"));
        EXPECT_GE(editor->width(), lineEditNeed(*editor)) << col;
        key(Qt::Key_Return);
        ASSERT_EQ(shown(col, 2), QStringLiteral("1234567"));
        EXPECT_EQ(cutCells(*window->grdInquiry).join('\n').toStdString(), "") << col;
    }
}

// Right at the end of a typed rate goes on to the sell rate, so typing on
// makes a second quote rather than a longer rate.
TEST_F(OptInquiryAnswerWindowTest, RightAfterARateMovesToTheSellRate)
{
    twoInquiries();
    rightMovesToTheSellRate(1, "1.25", "1.30");
}

} // namespace
