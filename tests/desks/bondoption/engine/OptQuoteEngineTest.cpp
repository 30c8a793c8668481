// The bond option quote window's engine: the bond that owns its row, the
// four keys of a row, the lists of the row's bond, the stored strike by its
// place in the bond's list, and the first quote column with the call hidden.
#include "QuoteEngineFixture.h"
#include "TestFiles.h"
#include "core/text/IniHelpers.h"
#include "desks/bondoption/engine/OptQuoteProfile.h"
#include "desks/common/engine/QuoteStoredRows.h"

using namespace korz;
using namespace korztest;

namespace
{

// Named: the unity build holds the FRA window's column names too.
enum OptCol { oBond = 0, oStrike, oWeek, oParty, oCallBuyQty = 5, oCallBuyVol, oPutBuyQty = 11 };

class OptQuoteEngineTest : public QuoteEngineFixture
{
  protected:
    void SetUp() override
    {
        desk = &profile;
        moreKeys = {"1.50", "01週"};
        freshWindow();
    }
    // A row keyed to a series (UTF-8).
    void series(int row, const char *bond, const char *strike, const char *week, const char *party)
    {
        edit(oBond, row, bond);
        edit(oStrike, row, strike);
        edit(oWeek, row, week);
        edit(oParty, row, (std::string("**** - ") + party).c_str());
    }
    std::vector<std::string> list(int col, int row) const { return engine->pickList(col, row); }

    OptQuoteProfile profile;
};

using Texts = std::vector<std::string>;

// The lists when they drop down: the bonds descending, the strikes of the
// row's own bond (a strike of 0 left out), the terms with "週".
TEST_F(OptQuoteEngineTest, EachRowsListsAreItsBonds)
{
    edit(oBond, firstRow(), "A140102");
    engine->entry().appendRow();
    edit(oBond, firstRow() + 1, "B07061");
    EXPECT_EQ(list(oBond, firstRow()), (Texts{"B07061", "A140102", "A140101"}));
    EXPECT_EQ(list(oStrike, firstRow()), (Texts{"2.00", "2.25"}));
    EXPECT_EQ(list(oStrike, firstRow() + 1), (Texts{"3.10"}));
    EXPECT_EQ(list(oWeek, firstRow()),
              (Texts{big5("01週"), big5("02週"), big5("03週"), big5("04週")}));
    // A strike list that 0585 changed is the list the next drop shows.
    env.opt.UpdateTradeBond("0585" + std::string(8, ' ') + "1017000000" + "A140102" + "Y" + "03" +
                            "002.00002.25002.50");
    EXPECT_EQ(list(oStrike, firstRow()), (Texts{"2.00", "2.25", "2.50"}));
    EXPECT_EQ(list(oStrike, firstRow() + 1), (Texts{"3.10"}));
}

// Strike, week and counterparty wait for a bond; a bond typed again empties
// the row's keys and quote cells, and the row leaves the key index.
TEST_F(OptQuoteEngineTest, ANewBondEmptiesTheRow)
{
    for (int col : {int(oStrike), int(oWeek), int(oParty)})
        EXPECT_FALSE(engine->cellEditable(col, firstRow())) << col;
    EXPECT_TRUE(engine->cellEditable(oBond, firstRow()));
    series(firstRow(), "A140101", "1.50", "01週", "三家");
    ASSERT_TRUE(engine->model().keyed(firstRow()));
    const std::string oldKey = engine->model().rowKey(firstRow());
    EXPECT_EQ(oldKey, "A140101" + big5("01週") + "1.50" + big5("三家"));
    // Volatilities typed, not sent.
    engine->model().cell(oCallBuyVol, firstRow()).text = "18.50";
    engine->model().cell(13, firstRow()).text = "20.00";
    edit(oBond, firstRow(), "A140102");
    for (int col : {int(oStrike), int(oWeek), int(oParty)})
        EXPECT_EQ(cell(col, firstRow()), "") << col;
    for (int col = 4; col < 16; ++col) {
        if (desk->roleOf(col) != QuoteRole::Anonymity) {
            EXPECT_EQ(cell(col, firstRow()), "") << col;
        }
    }
    EXPECT_TRUE(engine->model().row(firstRow()).members.empty());
    EXPECT_EQ(engine->model().rowOfKey(oldKey), -1);
    EXPECT_EQ(engine->currentCol(), oStrike);
    EXPECT_TRUE(main.records().empty());
}

// An incomplete row's editor goes to its first empty key cell in grid order.
TEST_F(OptQuoteEngineTest, TheEditorGoesToTheFirstEmptyKeyCell)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, const char *>> typed;
        int next;
    } cases[] = {
        {"the bond", {{oBond, "A140101"}}, oStrike},
        {"bond and week", {{oBond, "A140101"}, {oWeek, "02週"}}, oStrike},
        {"bond and counterparty", {{oBond, "A140101"}, {oParty, "**** - 三家"}}, oStrike},
        {"bond, strike and counterparty",
         {{oBond, "A140101"}, {oStrike, "1.60"}, {oParty, "**** - 三家"}},
         oWeek},
        {"bond, strike and week", {{oBond, "A140101"}, {oStrike, "1.60"}, {oWeek, "03週"}}, oParty},
    };
    for (const Case &c : cases) {
        freshWindow();
        for (const auto &[col, text] : c.typed)
            edit(col, firstRow(), text);
        EXPECT_EQ(engine->currentCol(), c.next) << c.name;
    }
}

// A row typed with the four keys of another row goes and the other is
// current; one key different makes another row.
TEST_F(OptQuoteEngineTest, TheSameFourKeysAsAnotherRow)
{
    struct Case {
        const char *name;
        const char *strike, *week, *party;
        bool dropped;
    } cases[] = {
        {"all four the same", "1.50", "01週", "三家", true},
        {"another strike", "1.60", "01週", "三家", false},
        {"another week", "1.50", "02週", "三家", false},
        {"another counterparty", "1.50", "01週", "全市場", false},
    };
    for (const Case &c : cases) {
        freshWindow();
        series(firstRow(), "A140101", "1.50", "01週", "三家");
        engine->entry().appendRow();
        series(firstRow() + 1, "A140101", c.strike, c.week, c.party);
        EXPECT_EQ(engine->model().rowCount(), firstRow() + (c.dropped ? 1 : 2)) << c.name;
        EXPECT_EQ(engine->currentRow(), firstRow() + (c.dropped ? 0 : 1)) << c.name;
        EXPECT_EQ(engine->currentCol(), oCallBuyQty) << c.name;
    }
}

// With the call hidden the first quote column is the put buy quantity.
TEST_F(OptQuoteEngineTest, WithTheCallHiddenTheFirstQuoteColumnIsThePutBuyQuantity)
{
    engine->groupClick(0);
    ASSERT_FALSE(engine->columnShown(oCallBuyQty));
    EXPECT_EQ(engine->groupButton(0).hint, "顯示CALL報價");
    series(firstRow(), "A140101", "1.50", "01週", "三家");
    EXPECT_EQ(engine->currentCol(), oPutBuyQty);
}

// A stored row takes its strike at its stored place in the bond's list now;
// a place the list no longer has leaves the strike empty (a log line names
// it) and the row waits for a strike before it can be quoted.
TEST_F(OptQuoteEngineTest, TheStoredStrikeByItsPlace)
{
    struct Case {
        const char *row;
        const char *strike;
        bool complete;
    } cases[] = {
        {"全市場,A140101,1,01,N,Y,Y,N", "1.40", true},
        {"全市場,A140101,01,03,N,Y,Y,N", "1.60", true},
        {"全市場,A140102,04,03,N,Y,Y,N", "", false},
    };
    for (const Case &c : cases) {
        freshWindow();
        log.lines.clear();
        const std::string ini = env.groupIni();
        const std::string section =
            std::string("[Opt_Last_Quotation]\r\nRowCount=1\r\nRow2=") + c.row + "\r\n";
        writeFileBytes(ini, big5(section.c_str()));
        QuoteStoredRows(*engine).LoadLastQuotation(ini, desk->lastQuotationRead);
        ASSERT_EQ(engine->model().rowCount(), firstRow() + 1) << c.row;
        EXPECT_EQ(cell(oStrike, firstRow()), c.strike) << c.row;
        EXPECT_EQ(engine->model().keyed(firstRow()), c.complete) << c.row;
        EXPECT_EQ(engine->cellEditable(oCallBuyVol, firstRow()), c.complete) << c.row;
        EXPECT_EQ(engine->model().side(firstRow(), 0).shown, 'N') << c.row;
        bool logged = false;
        for (const auto &line : log.lines)
            logged = logged || line.first.find("GetStrikeRate Error") != std::string::npos;
        EXPECT_EQ(logged, !c.complete) << c.row;
        // Only a complete row is written back.
        writeFileBytes(ini, "");
        QuoteStoredRows(*engine).SaveLastQuotation(ini, desk->lastQuotationWrite);
        EXPECT_EQ(ReadIniValue("Opt_Last_QUOTATION", "RowCount", ini), c.complete ? "1" : "0")
            << c.row;
    }
}

// The unit label: the unit in ten-thousandths of 億.
TEST_F(OptQuoteEngineTest, TheUnitLabel)
{
    EXPECT_EQ(profile.unitText(), " 單位︰1億元");
    env.opt.UnitValue = 30000;
    EXPECT_EQ(profile.unitText(), " 單位︰3億元");
}

} // namespace
