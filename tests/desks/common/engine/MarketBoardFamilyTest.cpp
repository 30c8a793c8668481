// The market board family: every case runs on each desk's board, with one
// expected column per desk (FRA: a row per contract, one group of prices;
// IRS: a row per tenor, the 3億 and 5億 quote sets in columns 3-8 and 9-14).
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/IniHelpers.h"
#include "desks/common/engine/MarketBoardEngine.h"
#include "desks/fra/engine/FraMarketProfile.h"
#include "desks/irs/engine/IrsMarketProfile.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace korz;
using namespace korztest;

// Named: the test files are compiled in batches, where the desks' names of
// another file's unnamed namespace would meet these.
namespace market_board_family
{

using Row = MarketBoardEngine::Row;

// A desk's board: its profile and how its lines name a key k (FRA: the
// contract of start month k and end month k + 3; IRS: the tenor k) and a
// quote set s (IRS only).
struct Desk {
    const char *name;
    int column; // of the expected values
    const MarketBoardProfile &(*profile)();
    std::string (*key)(int k, int set);
    int tag; // the menu table's
};

std::string two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string fraKey(int k, int)
{
    return two(k) + two(k + 3);
}

std::string irsKey(int k, int set)
{
    return two(k) + two(set);
}

const Desk kFra{"FRA", 0, &FraMarketProfile, &fraKey, 106};
const Desk kIrs{"IRS", 1, &IrsMarketProfile, &irsKey, 206};

// One expected value per desk.
template <class T> struct PerDesk {
    T fra, irs;
    const T &of(const Desk &d) const { return d.column == 0 ? fra : irs; }
};

const std::string kPrices = "001.6500001.7000001.6000001.6000000001250";

class MarketBoardFamily : public ::testing::TestWithParam<const Desk *>
{
  protected:
    void SetUp() override
    {
        FrameSpec spec;
        spec.tag = desk().tag;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        make();
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    void make()
    {
        MarketBoardEngine::Hooks hooks;
        hooks.fitWindow = [this](bool first) { fits.push_back(first); };
        engine = std::make_unique<MarketBoardEngine>(*frame, desk().profile(), hooks);
    }
    const Desk &desk() const { return *GetParam(); }
    const MarketBoardProfile &profile() const { return desk().profile(); }
    // A market-file line and a detail-file line start alike: index, key, set.
    std::string line(const std::string &index, int k, int set,
                     const std::string &prices = kPrices) const
    {
        return index + desk().key(k, set) + prices;
    }
    std::string broadcast(const std::string &index, int k, int set,
                          const std::string &volume = "000000400") const
    {
        return profile().broadcastCode + "00000000" + "093000" + "0000" + "      " +
               desk().key(k, set) + "001.6600" + "001.9000" + "001.5000" + "001.6400" + volume +
               index;
    }
    std::string reply(const std::string &code, const std::string &error,
                      const std::string &file) const
    {
        return code + frame->FormID() + "093001" + error + file;
    }
    void board(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        DeskDownloads::write("515", bytes);
        engine->ProcessTcpData(reply(profile().replyCode, "0000", "515"));
        engine->FileDone("0000515");
    }
    std::vector<std::string> cells(int row) const { return engine->rows()[size_t(row)]; }
    // The key column's text of each data row.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (int r = MarketBoardEngine::kFirstDataRow; r < engine->rowCount(); ++r)
            out.push_back(cells(r)[1] + " " + cells(r)[2]);
        return out;
    }

    LoggedInDealer env;
    MainStandIn main;
    MessageSink self;
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    DeskDownloads files;
    ScopedClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0))};
    std::unique_ptr<DeskFrame> frame;
    std::unique_ptr<MarketBoardEngine> engine;
    std::vector<bool> fits;
};

TEST_P(MarketBoardFamily, QueriesAndDetailRequestsOfEachGroup)
{
    engine->FormCreate();
    const PerDesk<std::string> caption{"遠期利率協定-成交行情 【顯示全部】",
                                       "利率交換-成交行情 【顯示全部】"};
    EXPECT_EQ(engine->caption(), caption.of(desk()));
    EXPECT_EQ(main.lastRecord(), profile().queryCode + frame->FormID() + "093000" + "0000");
    board({line("01", 5, 3)});

    // A row of key 5 of index code 01: the detail of a group by its button or
    // by a double click on one of the group's columns.
    const struct {
        const char *what;
        std::function<void()> act;
        PerDesk<std::string> body; // empty: nothing is sent
        PerDesk<std::string> caption;
    } cases[] = {
        {"the first group's button",
         [&] { engine->btnDetailClick(0, 2); },
         {"050801", "050301"},
         {"[ Taibor ] 契約形式︰ 5x 8", "[ Taibor ] 05年  3億"}},
        {"the second group's button",
         [&] { engine->btnDetailClick(1, 2); },
         {"", "050501"},
         {"", "[ Taibor ] 05年  5億"}},
        {"a double click on the first price column",
         [&] { engine->AllGridDblClick(3, 2); },
         {"050801", "050301"},
         {"[ Taibor ] 契約形式︰ 5x 8", "[ Taibor ] 05年  3億"}},
        {"a double click on the last price column",
         [&] { engine->AllGridDblClick(int(profile().columns.size()) - 1, 2); },
         {"050801", "050501"},
         {"[ Taibor ] 契約形式︰ 5x 8", "[ Taibor ] 05年  5億"}},
    };
    for (const auto &c : cases) {
        main.clear();
        engine->btnAllClick(); // back to the board
        engine->ProcessTcpData(reply(profile().replyCode, "0002", ""));
        boxes.clear();
        main.clear();
        c.act();
        if (c.body.of(desk()).empty()) {
            EXPECT_TRUE(main.records().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(main.records().size(), 1u) << c.what;
        EXPECT_EQ(main.lastRecord(),
                  profile().detailCode + frame->FormID() + "093000" + "0000" + c.body.of(desk()))
            << c.what;
        EXPECT_EQ(main.lastRecord().size(), 28u) << c.what;
        EXPECT_EQ(engine->detail().caption, big5(c.caption.of(desk()).c_str())) << c.what;
        EXPECT_FALSE(engine->buttonsEnabled()) << c.what;
    }

    // An index name without a code sends nothing and leaves the buttons usable.
    env.rates.Clear();
    env.rates.Add("02", "Taibir02");
    main.clear();
    engine->btnDetailClick(0, 2);
    EXPECT_TRUE(main.records().empty());
    const PerDesk<std::string> noCode{"找不到利率指標對應編號，指標名稱: Taibor C17不送出",
                                      "找不到利率指標對應編號，指標名稱: Taibor C37不送出"};
    EXPECT_TRUE(log.has(big5(noCode.of(desk()).c_str()), 1));
    EXPECT_TRUE(engine->buttonsEnabled());
}

TEST_P(MarketBoardFamily, LinesFillTheColumnsOfTheirGroup)
{
    engine->btnAllClick();
    board({line("01", 5, 3), line("01", 5, 5, "001.7000001.8000001.6500001.6800000000500"),
           line("02", 2, 3)});
    const Row a = {"1.650", "5.00", "1.700", "1.600", "12.5", "1.600"};
    const Row b = {"1.700", "2.00", "1.800", "1.650", "5.0", "1.680"};
    const auto row = [](const std::string &name, const std::string &key, const Row &prices,
                        const Row &more) {
        Row r = {"", name, key};
        r.insert(r.end(), prices.begin(), prices.end());
        r.insert(r.end(), more.begin(), more.end());
        return r;
    };
    // FRA: the second line names the same contract and is dropped; IRS: the
    // 5億 line of the tenor fills the row's 9-14.
    const PerDesk<std::vector<Row>> expected{
        {row("Taibor", " 5x 8", a, {}), row("Taibir02", " 2x 5", a, {})},
        {row("Taibor", "05", a, b), row("Taibir02", "02", a, Row(6))},
    };
    ASSERT_EQ(engine->rowCount(), 4);
    EXPECT_EQ(cells(2), expected.of(desk())[0]);
    EXPECT_EQ(cells(3), expected.of(desk())[1]);
    // Row 0 holds the groups' titles over their first columns.
    const PerDesk<Row> titles{
        Row(9), {"", "", "", big5("3億"), "", "", "", "", "", big5("5億"), "", "", "", "", ""}};
    EXPECT_EQ(cells(0), titles.of(desk()));

    // A broadcast writes its group's columns and leaves the other group's.
    engine->ProcessTcpData(broadcast("01", 5, 5));
    const Row c = {"1.660", "2.00", "1.900", "1.500", "4.0", "1.640"};
    const PerDesk<Row> after{row("Taibor", " 5x 8", c, {}), row("Taibor", "05", a, c)};
    EXPECT_EQ(cells(2), after.of(desk()));
}

TEST_P(MarketBoardFamily, CrossOrderTakesTheDesksLinesPerPass)
{
    // Rate indexes A (01) and B (02), keys 2 and 5, both quote sets.
    std::map<std::string, std::string> named;
    const auto l = [&](const char *name, const std::string &index, int k, int set) {
        named.emplace(line(index, k, set), name); // FRA: the same line keeps its first name
        return line(index, k, set);
    };
    const std::vector<std::string> file = {l("A5(5)", "01", 5, 5), l("B2(3)", "02", 2, 3),
                                           l("A2(5)", "01", 2, 5), l("B5(5)", "02", 5, 5),
                                           l("A5(3)", "01", 5, 3), l("B2(5)", "02", 2, 5),
                                           l("A2(3)", "01", 2, 3), l("B5(3)", "02", 5, 3)};
    // FRA knows no quote set: a line of a key already in its group is dropped.
    const struct {
        int order;
        PerDesk<std::vector<std::string>> expected;
    } cases[] = {
        {0,
         {{"A2(5)", "B2(3)", "A5(5)", "B5(5)"},
          {"A2(3)", "A2(5)", "B2(3)", "B2(5)", "A5(3)", "A5(5)", "B5(3)", "B5(5)"}}},
        {1,
         {{"A2(5)", "A5(5)", "B2(3)", "B5(5)"},
          {"A2(3)", "A2(5)", "A5(3)", "A5(5)", "B2(3)", "B2(5)", "B5(3)", "B5(5)"}}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> shown;
        for (const std::string &s : MarketBoardEngine::SortQuoteData(profile(), file, c.order))
            shown.push_back(named[s]);
        EXPECT_EQ(shown, c.expected.of(desk())) << c.order;
    }
}

TEST_P(MarketBoardFamily, AnUnnamedRateIndexInTheFile)
{
    engine->btnAllClick();
    engine->RadioGroup1Click(1); // top-down: the unnamed index's line comes third
    fits.clear();
    board({line("01", 2, 3), line("01", 5, 3), line("09", 2, 3)});
    const PerDesk<std::vector<std::string>> rows{
        {"Taibor  2x 5", "Taibor  5x 8", "--  2x 5"},
        {"Taibor 02", "Taibor 05"},
    };
    EXPECT_EQ(keys(), rows.of(desk()));
    // FRA shows it with "--"; IRS ends the load there, with neither the
    // favourites filter nor the window's sizing.
    const PerDesk<std::vector<std::string>> lines{
        {"找不到利率指標對應名稱: [ 09 ] row: [ 4 ]"},
        {"找不到利率指標對應名稱，連結指標代號: [ 09 ] 契約年期: [ 02 ] 不輸出行情資料",
         ": [ 名目本金03 ] 今日成交最高利率: [ 001.7000 ] 今日成交最低利率: [ 001.6000 ] "
         "前一日最後收盤利率: [ 001.6000 ] 累計成交金額億元: [ 000001250"}};
    for (const std::string &text : lines.of(desk()))
        EXPECT_TRUE(log.has(big5(text.c_str()), 1)) << text;
    const PerDesk<std::vector<bool>> sized{{true}, {}};
    EXPECT_EQ(fits, sized.of(desk()));
    EXPECT_EQ(engine->firstSizingPending(), desk().column == 1);
}

TEST_P(MarketBoardFamily, ALineOfAThirdQuoteSet)
{
    engine->btnAllClick();
    board({line("01", 2, 4)});
    engine->ProcessTcpData(broadcast("01", 5, 4));
    // FRA reads no quote set; IRS has no columns for it: both are skipped.
    const PerDesk<std::vector<std::string>> rows{{"Taibor  2x 5", "Taibor  5x 8"}, {" "}};
    EXPECT_EQ(keys(), rows.of(desk()));
    EXPECT_EQ(log.has(big5("行情資料無對應欄位群組，不輸出: [") + line("01", 2, 4) + "]", 1),
              desk().column == 1);
    EXPECT_EQ(log.has(big5("行情資料無對應欄位群組，不輸出: [") + broadcast("01", 5, 4) + "]", 1),
              desk().column == 1);
}

TEST_P(MarketBoardFamily, ABroadcastOfTheShownDetailRaisesItsLatestVolume)
{
    engine->btnAllClick();
    board({line("01", 5, 3)});
    const int group = int(profile().groups.size()) - 1; // IRS: 5億
    engine->btnDetailClick(group, 2);
    engine->ProcessTcpData(reply(profile().detailReplyCode, "0000", "518"));
    // Latest 1 億, 3 億 today, no deals.
    DeskDownloads::write("518", line("01", 5, 5, "001.7000001.6000        001.6400001.6500") +
                                    "000002500" + "000000100" + "000000300" + "000\r\n");
    engine->FileDone("0000518");
    ASSERT_TRUE(engine->detailShown());
    const PerDesk<std::string> caption{"[ Taibor ] 契約形式︰ 5x 8", "[ Taibor ] 05年  05億"};
    EXPECT_EQ(engine->detail().caption, big5(caption.of(desk()).c_str()));

    const struct {
        const char *what;
        std::string rec;
        PerDesk<std::string> sum, last;
    } cases[] = {
        {"a deal of the shown row and set", broadcast("01", 5, 5), {"4.0", "4.0"}, {"2.0", "6.0"}},
        {"a deal of the row's other set (FRA: the same contract)",
         broadcast("01", 5, 3, "000000900"),
         {"9.0", "4.0"},
         {"3.0", "6.0"}},
        {"a deal of another row",
         broadcast("01", 2, 5, "000000700"),
         {"9.0", "4.0"},
         {"3.0", "6.0"}},
    };
    for (const auto &c : cases) {
        engine->ProcessTcpData(c.rec);
        EXPECT_EQ(engine->detail().sumVol, c.sum.of(desk())) << c.what;
        EXPECT_EQ(engine->detail().lastVol, c.last.of(desk())) << c.what;
    }
}

TEST_P(MarketBoardFamily, BroadcastsWhileAFileIsOnItsWayComeAfterIt)
{
    // The board: a deal of a row the file holds and one of a row it lacks,
    // both made after the file. Each broadcast is its row's whole state.
    engine->btnAllClick();
    engine->ProcessTcpData(broadcast("01", 5, 5, "000000500"));
    engine->ProcessTcpData(reply(profile().replyCode, "0000", "515"));
    engine->ProcessTcpData(broadcast("01", 2, 3, "000000700"));
    EXPECT_EQ(keys(), std::vector<std::string>{" "}) << "nothing before the file";
    DeskDownloads::write("515", line("01", 5, 5) + "\r\n");
    engine->FileDone("0000515");
    const PerDesk<std::vector<std::string>> rows{{"Taibor  5x 8", "Taibor  2x 5"},
                                                 {"Taibor 05", "Taibor 02"}};
    ASSERT_EQ(keys(), rows.of(desk()));
    // The first row's last group (IRS: 5億), the second row's first (IRS: 3億).
    const Row first = cells(2), second = cells(3);
    EXPECT_EQ(Row(first.end() - 6, first.end()),
              (Row{"1.660", "2.00", "1.900", "1.500", "5.0", "1.640"}));
    EXPECT_EQ(Row(second.begin() + 3, second.begin() + 9),
              (Row{"1.660", "2.00", "1.900", "1.500", "7.0", "1.640"}));

    // The detail of the first row (IRS: 5億), its file with 3 億 in all: a
    // broadcast of 3 億 brings the file's own last deal, one of 4 億 a later one.
    const int group = int(profile().groups.size()) - 1;
    engine->btnDetailClick(group, 2);
    engine->ProcessTcpData(reply(profile().detailReplyCode, "0000", "518"));
    engine->ProcessTcpData(broadcast("01", 5, 5, "000000300"));
    engine->ProcessTcpData(broadcast("01", 5, 5, "000000400"));
    DeskDownloads::write("518", line("01", 5, 5, "001.7000001.6000        001.6400001.6500") +
                                    "000002500" + "000000100" + "000000300" + "000\r\n");
    engine->FileDone("0000518");
    ASSERT_TRUE(engine->detailShown());
    EXPECT_EQ(engine->detail().sumVol, "4.0");
    const PerDesk<std::string> oneUnitMore{"2.0", "6.0"};
    EXPECT_EQ(engine->detail().lastVol, oneUnitMore.of(desk()));
}

// A file that will not come ends the wait of the broadcasts with its own.
TEST_P(MarketBoardFamily, BroadcastsWaitNoLongerThanAFileThatWillNotCome)
{
    const struct {
        const char *what;
        std::function<void()> end;
    } cases[] = {
        {"no data", [&] { engine->ProcessTcpData(reply(profile().replyCode, "0002", "")); }},
        {"an unsafe file code",
         [&] { engine->ProcessTcpData(reply(profile().replyCode, "0000", "../")); }},
        {"a failed transfer",
         [&] {
             engine->ProcessTcpData(reply(profile().replyCode, "0000", "515"));
             engine->FileDone("0003515");
         }},
        {"no reply in time", [&] { engine->wait().tick(); }},
    };
    int k = 2;
    for (const auto &c : cases) {
        engine->btnAllClick();
        engine->ProcessTcpData(broadcast("01", ++k, 3));
        const size_t before = keys().size();
        c.end();
        EXPECT_EQ(keys().size(), before + 1) << c.what;
    }
}

TEST_P(MarketBoardFamily, GroupButtonsAndTheirCounters)
{
    engine->FormCreate(); // the settings show every column: counters at six
    ASSERT_EQ(engine->groupCounter(0), 6);
    const PerDesk<std::string> name{"", "3億"};
    // The group's button hides its six columns, a second click shows them.
    engine->wdgclick(0);
    for (int c = 3; c <= 8; ++c)
        EXPECT_FALSE(engine->IsColumnVisible(c)) << c;
    for (int c = 9; c < int(profile().columns.size()); ++c)
        EXPECT_TRUE(engine->IsColumnVisible(c)) << c;
    EXPECT_EQ(engine->groupTag(0), 1);
    EXPECT_EQ(engine->groupHint(0), "顯示" + name.of(desk()));
    EXPECT_EQ(engine->groupCounter(0), 0);
    engine->wdgclick(0);
    for (int c = 3; c <= 8; ++c)
        EXPECT_TRUE(engine->IsColumnVisible(c)) << c;
    EXPECT_EQ(engine->groupTag(0), 0);
    EXPECT_EQ(engine->groupHint(0), "隱藏" + name.of(desk()));

    // The first group's six menu items unticked one by one: the button goes
    // down at the sixth.
    std::vector<int> tags;
    for (int item = 0; item < 6; ++item) {
        engine->PopupMenuItemClick(item);
        tags.push_back(engine->groupTag(0));
    }
    EXPECT_EQ(tags, (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(engine->groupHint(0), "顯示" + name.of(desk()));

    // A visibility text of the board before its last column: every column shown.
    const PerDesk<std::string> legacy{"T,T,T,T,T,T,T,T", "T,T,T,T,T,T,T,F,F,F,F,F,F,F"};
    WriteAppIni(env.ap->UserDir, "Group.ini", profile().section, "Market_Visibility",
                legacy.of(desk()));
    make();
    engine->FormCreate();
    for (int c = 0; c < int(profile().columns.size()); ++c)
        EXPECT_TRUE(engine->IsColumnVisible(c)) << c;
    for (int g = 0; g < int(profile().groups.size()); ++g) {
        EXPECT_EQ(engine->groupCounter(g), 6) << g;
        EXPECT_EQ(engine->groupTag(g), 0) << g;
    }
}

TEST_P(MarketBoardFamily, TheDesksTextsSectionAndFavouriteKey)
{
    engine->btnAllClick();
    board({line("01", 5, 3)});
    engine->ToggleFavourite(2);
    const PerDesk<std::string> key{"Taibor_5x 8", "Taibor_05"};
    EXPECT_EQ(engine->favourites(), std::vector<std::string>{key.of(desk())});
    engine->btnCustomClick();
    engine->btnDetailClick(0, 2);
    engine->ProcessTcpData(reply(profile().detailReplyCode, "0002", ""));
    ASSERT_TRUE(engine->detailShown());
    engine->btnCustomClick();
    const PerDesk<std::string> custom{"遠期利率協定-成交行情 【僅顯示自選】",
                                      "利率交換-成交行情 【僅顯示自選】"};
    EXPECT_EQ(engine->caption(), custom.of(desk()));

    const PerDesk<std::string> title{"遠期利率協定-成交行情", "利率交換-成交行情"};
    const std::string t = title.of(desk());
    env.ap->ErrMsgList = {"0004=refused"};
    const struct {
        const char *what;
        std::string rec;
        std::string text;
    } boxesShown[] = {
        {"no data", reply(profile().replyCode, "0002", ""), t + "\r\r尚無資料!"},
        {"refused", reply(profile().replyCode, "0004", ""), t + "錯誤\r\r原因:refused"},
    };
    for (const auto &c : boxesShown) {
        boxes.clear();
        engine->ProcessTcpData(c.rec);
        EXPECT_EQ(boxes.lastText(), QString::fromStdString(c.text)) << c.what;
    }
    boxes.clear();
    engine->btnAllClick();
    engine->ProcessTcpData(reply(profile().replyCode, "0000", "515"));
    engine->FileDone("0003515");
    EXPECT_EQ(boxes.lastText(), QString::fromStdString(t + "：下載檔案錯誤[0003]"));

    engine->FormDestroy();
    const std::string ini = env.groupIni();
    EXPECT_EQ(ReadIniValue(profile().section, "Market_Favorites", ini), key.of(desk()));
    const PerDesk<size_t> flags{9, 15};
    EXPECT_EQ(ReadIniValue(profile().section, "Market_Visibility", ini).size(),
              flags.of(desk()) * 2 - 1);
}

INSTANTIATE_TEST_SUITE_P(Desks, MarketBoardFamily, ::testing::Values(&kFra, &kIrs),
                         [](const ::testing::TestParamInfo<const Desk *> &info) {
                             return std::string(info.param->name);
                         });

} // namespace market_board_family
