// The bond market display on the desks' board engine: rows keyed by bond
// alone, the snapshot's four decimals and the updates' three, amounts in 億,
// "-" for blank, zero and unreadable figures, the favourites-only view, the
// settings of Group.ini, updates only while the grid is shown, and the wait
// that only the snapshot's own reply or file ends.
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/BondMarketProfile.h"
#include "core/text/IniHelpers.h"
#include "desks/common/engine/MarketBoardEngine.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// A snapshot line: bond, high, low, latest, amount in ten-thousands.
std::string bondSnapLine(const std::string &bond, const std::string &high, const std::string &low,
                         const std::string &latest, const std::string &amount)
{
    return bond + high + low + latest + amount;
}

class BondMarketBoardTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.ap->UserDir = env.dir.path().toStdString() + "/Users/dealer1/";
        QDir().mkpath(QString::fromStdString(env.ap->UserDir));
    }
    void make()
    {
        MarketBoardEngine::Hooks hooks;
        hooks.gridShown = [this] { return shown; };
        engine = std::make_unique<MarketBoardEngine>(window.frame, BondMarketProfile(), hooks);
    }
    std::string reply(const std::string &error, const std::string &file = "") const
    {
        return "0587" + window.frame.FormID() + "093001" + error + file;
    }
    static std::string update(const std::string &line)
    {
        return "0588" + std::string("00000000") + "093002" + "0000" + line;
    }
    void snapshot(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        env.writeDownload("586", bytes);
        engine->ProcessTcpData(reply("0000", "586"));
        engine->FileDone("0000586");
    }
    std::vector<std::string> cells(int row) const { return engine->rows()[size_t(row)]; }

    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    QueryWindow window{82};
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    ScopedClock clock{QDateTime(QDate(2024, 5, 8), QTime(9, 30, 0))};
    std::unique_ptr<MarketBoardEngine> engine;
    bool shown = true;
};

TEST_F(BondMarketBoardTest, SnapshotAndUpdatesFillTheRowsOfTheirBonds)
{
    make();
    engine->FormCreate();
    ASSERT_EQ(main.records.size(), 1u);
    EXPECT_EQ(main.records[0], "0586" + window.frame.FormID() + "093000" + "0000");
    EXPECT_EQ(engine->caption(), "債券現貨交易行情揭示（成交單位︰億元） 【顯示全部】");
    snapshot({bondSnapLine("A140101", "01.51230", "01.49000", "01.50000", "000050000"),
              bondSnapLine("A140102", "01.20000", "        ", "00.00000", "000000000"),
              bondSnapLine("A140103", "ab.cdefg", "01.10000", "        ", "000012345")});
    EXPECT_EQ(
        engine->rows()[1],
        (std::vector<std::string>{big5("選"), big5("債券代號"), big5("最近利率(%)"),
                                  big5("最高利率(%)"), big5("最低利率(%)"), big5("累計成交(億)")}));
    const std::vector<std::vector<std::string>> expected = {
        {"", "A140101", "1.5000", "1.5123", "1.4900", "5.0"},
        {"", "A140102", "-", "1.2000", "-", "-"},
        {"", "A140103", "-", "-", "1.1000", "1.2"},
    };
    ASSERT_EQ(engine->rowCount(), 5);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cells(int(i) + 2), expected[i]) << i;
    EXPECT_EQ(log.count(1), 1); // the figure that is no number

    // Updates: three decimals; an unknown bond at the end.
    engine->ProcessTcpData(
        update(bondSnapLine("A140102", "01.52340", "01.20000", "01.21000", "000100000")));
    engine->ProcessTcpData(
        update(bondSnapLine("A140109", "02.00000", "02.00000", "02.00000", "000000500")));
    EXPECT_EQ(cells(3),
              (std::vector<std::string>{"", "A140102", "1.210", "1.523", "1.200", "10.0"}));
    ASSERT_EQ(engine->rowCount(), 6);
    EXPECT_EQ(cells(5),
              (std::vector<std::string>{"", "A140109", "2.000", "2.000", "2.000", "0.1"}));
    // A short update changes nothing.
    engine->ProcessTcpData(update("A1401"));
    EXPECT_EQ(engine->rowCount(), 6);

    // Not shown: not applied.
    shown = false;
    engine->ProcessTcpData(
        update(bondSnapLine("A140101", "09.00000", "09.00000", "09.00000", "000000001")));
    engine->ProcessTcpData(
        update(bondSnapLine("A140199", "09.00000", "09.00000", "09.00000", "000000001")));
    EXPECT_EQ(cells(2), expected[0]);
    EXPECT_EQ(engine->rowCount(), 6);
}

TEST_F(BondMarketBoardTest, SettingsFavouritesAndTheirView)
{
    WriteAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Visibility", "T,T,T,F,T,T");
    WriteAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Favorites", " A140102 ");
    make();
    engine->FormCreate();
    EXPECT_FALSE(engine->IsColumnVisible(3));
    EXPECT_EQ(engine->ColumnWidth(3), -1);
    EXPECT_EQ(engine->ColumnWidth(2), 80);
    // Saved favourites: the favourites-only view, which asks for the snapshot.
    EXPECT_TRUE(engine->favouritesView());
    EXPECT_EQ(engine->caption(), "債券現貨交易行情揭示（成交單位︰億元） 【僅顯示自選】");
    ASSERT_EQ(main.records.size(), 1u);
    snapshot({bondSnapLine("A140101", "01.51230", "01.49000", "01.50000", "000050000"),
              bondSnapLine("A140102", "01.20000", "01.10000", "01.15000", "000020000")});
    ASSERT_EQ(engine->rowCount(), 3);
    EXPECT_EQ(cells(2)[1], "A140102");
    EXPECT_TRUE(engine->favouriteMarked(2));

    // An update of an unknown bond is added, unmarked, also in this view.
    engine->ProcessTcpData(
        update(bondSnapLine("A140101", "01.51230", "01.49000", "01.50000", "000050000")));
    ASSERT_EQ(engine->rowCount(), 4);
    EXPECT_EQ(cells(3)[1], "A140101");
    EXPECT_FALSE(engine->favouriteMarked(3));

    // Un-favouring in the view removes its row; the last one leaves one empty row.
    engine->AllGridDblClick(1, 3); // A140101 becomes a favourite
    engine->AllGridDblClick(0, 2); // A140102 no longer
    ASSERT_EQ(engine->rowCount(), 3);
    EXPECT_EQ(cells(2)[1], "A140101");
    engine->AllGridDblClick(1, 2);
    ASSERT_EQ(engine->rowCount(), 3);
    EXPECT_EQ(cells(2), std::vector<std::string>(6));
    EXPECT_TRUE(engine->favourites().empty());
    // A price column's double click does nothing: there is no detail.
    main.records.clear();
    engine->AllGridDblClick(3, 2);
    EXPECT_TRUE(main.records.empty());

    engine->AllGridDblClick(1, 2); // the empty row: nothing
    engine->PopupMenuItemClick(1); // "最高" shown again
    engine->PopupMenuItemClick(3); // "累計成交" hidden
    engine->FormDestroy();
    EXPECT_EQ(ReadAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Visibility", ""),
              "T,T,T,T,T,F");
    EXPECT_EQ(ReadAppIni(env.ap->UserDir, "Group.ini", "Bond_Market", "Market_Favorites", "?"), "");
}

TEST_F(BondMarketBoardTest, OnlyTheSnapshotsOwnReplyOrFileEndsTheWait)
{
    make();
    engine->FormCreate();
    EXPECT_TRUE(engine->wait().running());
    EXPECT_FALSE(engine->buttonsEnabled());
    engine->ProcessTcpData(
        update(bondSnapLine("A140101", "01.51230", "01.49000", "01.50000", "000050000")));
    EXPECT_TRUE(engine->wait().running());
    EXPECT_FALSE(engine->buttonsEnabled());
    // Its reply "0002": the box, the wait over.
    engine->ProcessTcpData(reply("0002"));
    EXPECT_FALSE(engine->wait().running());
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("債券交易行情揭示\r\r尚無資料!"));

    // No reply in time.
    boxes.clear();
    engine->btnAllClick();
    engine->wait().tick();
    EXPECT_TRUE(engine->buttonsEnabled());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("債券交易行情揭示視窗訊息︰\r\r中心端主機未在時間內回應，\r"
                                "請檢查網路連線或重新查詢！"));
}

} // namespace
