// The market board family: every case runs on each desk's board, with one
// expected column per desk (FRA: a row per contract, one group of prices;
// IRS: a row per tenor, the 3億 and 5億 quote sets in columns 3-8 and 9-14).
// The bond forward board (a row per bond, no rate index, four term groups
// from column 2 on) and the bond option board (a row per bond, term and
// strike rate, a call and a put group from column 4 on) have their own
// fixtures below.
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/products/TOpt.h"
#include "core/text/IniHelpers.h"
#include "desks/bondforward/engine/ForMarketProfile.h"
#include "desks/bondoption/engine/OptMarketProfile.h"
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

// ---- the bond forward row ------------------------------------------------------------------

// A board line: bond, term, latest, high, low, previous close, volume.
std::string forLine(const std::string &bond, const std::string &term,
                    const std::string &latest = "001.6500", const std::string &volume = "000001250")
{
    std::string b = bond;
    b.resize(7, ' ');
    return b + term + latest + "001.7000" + "001.6000" + "001.6000" + volume;
}

class MarketBoardFamilyFor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FrameSpec spec;
        spec.tag = 306;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        env.bf.UnitValue = 5000; // 0.5 億 a deal
        MarketBoardEngine::Hooks hooks;
        hooks.gridShown = [] { return false; };
        engine = std::make_unique<MarketBoardEngine>(*frame, ForMarketProfile(), hooks);
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    const MarketBoardProfile &profile() const { return ForMarketProfile(); }
    std::string reply(const std::string &code, const std::string &error,
                      const std::string &file) const
    {
        return code + frame->FormID() + "093001" + error + file;
    }
    std::string broadcast(const std::string &bond, const std::string &term,
                          const std::string &latest = "001.6600",
                          const std::string &volume = "000000400") const
    {
        std::string b = bond;
        b.resize(7, ' ');
        return "0556" + std::string(8, '0') + "093000" + "0000" + "123456" + b + term + latest +
               "001.9000" + "001.5000" + "001.6400" + volume;
    }
    void board(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        DeskDownloads::write("555", bytes);
        engine->ProcessTcpData(reply("0555", "0000", "555"));
        engine->FileDone("0000555");
    }
    void detail(const std::string &line)
    {
        engine->ProcessTcpData(reply("0558", "0000", "558"));
        DeskDownloads::write("558", line + "\r\n");
        engine->FileDone("0000558");
    }
    Row cells(int row) const { return engine->rows()[size_t(row)]; }
    // The bond of each data row.
    std::vector<std::string> bonds() const
    {
        std::vector<std::string> out;
        for (int r = MarketBoardEngine::kFirstDataRow; r < engine->rowCount(); ++r)
            out.push_back(cells(r)[1]);
        return out;
    }
    // The six cells of a row's term group (1 to 4).
    Row group(int row, int term) const
    {
        const Row r = cells(row);
        return Row(r.begin() + 2 + 6 * (term - 1), r.begin() + 8 + 6 * (term - 1));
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
};

TEST_F(MarketBoardFamilyFor, TheQueriesOfTheBoardAndOfADetail)
{
    engine->btnAllClick();
    EXPECT_EQ(main.lastRecord(), "0554" + frame->FormID() + "093000" + "0000" + "??");
    EXPECT_EQ(engine->caption(), "債券遠期交易-成交行情 【顯示全部】");
    // The sample's seven-character bond fills its field; a shorter one is
    // padded to 7.
    board({forLine("A140101", "02"), forLine("A1001", "02")});
    // A term's button or a double click in its columns: the bond padded to
    // 7, "0" and the term's digit; the caption with the one digit.
    const struct {
        const char *what;
        std::function<void()> act;
        std::string body, caption;
    } cases[] = {
        {"1週明細", [&] { engine->btnDetailClick(0, 2); }, "A14010101", "A140101  契約期限︰1週"},
        {"4週明細", [&] { engine->btnDetailClick(3, 2); }, "A14010104", "A140101  契約期限︰4週"},
        {"a double click in 3週", [&] { engine->AllGridDblClick(14, 2); }, "A14010103",
         "A140101  契約期限︰3週"},
        {"a short bond's 2週明細", [&] { engine->btnDetailClick(1, 3); }, "A1001  02",
         "A1001  契約期限︰2週"},
    };
    for (const auto &c : cases) {
        engine->btnAllClick();
        engine->ProcessTcpData(reply("0555", "0002", ""));
        main.clear();
        c.act();
        ASSERT_EQ(main.records().size(), 1u) << c.what;
        EXPECT_EQ(main.lastRecord(), "0557" + frame->FormID() + "093000" + "0000" + c.body)
            << c.what;
        EXPECT_EQ(engine->detail().caption, big5(c.caption.c_str())) << c.what;
    }
    EXPECT_EQ(profile().look.detailWidths.get(), (std::vector<int>{60, 70, 120, 120, 120}));
}

TEST_F(MarketBoardFamilyFor, LinesDescendingAndIdenticalOnesOnce)
{
    engine->btnAllClick();
    const std::string a1 = forLine("A1001", "01"), a2 = forLine("A1001", "02", "001.7000"),
                      b2 = forLine("B2002", "02", "001.8000"), b4 = forLine("B2002", "04");
    const std::vector<std::string> file = {a1, b2, a2, b2, a1, b4};
    EXPECT_EQ(MarketBoardEngine::SortQuoteData(profile(), file, 0),
              (std::vector<std::string>{b4, b2, a2, a1}));
    board(file);
    EXPECT_EQ(bonds(), (std::vector<std::string>{"B2002", "A1001"}));
    // 最近, 變動(bp) against the previous close, 最高, 最低, 累計成交 in 億, 前日收盤.
    EXPECT_EQ(group(2, 2), (Row{"1.8000", "20.00", "1.7000", "1.6000", "12.5", "1.6000"}));
    EXPECT_EQ(group(2, 4), (Row{"1.6500", "5.00", "1.7000", "1.6000", "12.5", "1.6000"}));
    EXPECT_EQ(group(2, 1), Row(6));
    EXPECT_EQ(group(3, 1), (Row{"1.6500", "5.00", "1.7000", "1.6000", "12.5", "1.6000"}));
    EXPECT_EQ(group(3, 2), (Row{"1.7000", "10.00", "1.7000", "1.6000", "12.5", "1.6000"}));
    // Row 0: each term's title over its first column.
    EXPECT_EQ(cells(0)[2], big5("1週"));
    EXPECT_EQ(cells(0)[20], big5("4週"));
}

TEST_F(MarketBoardFamilyFor, UnreadableValuesAndUnknownTerms)
{
    engine->btnAllClick();
    board({forLine("C3003", "01", "001.6x00"), forLine("B2002", "05"), forLine("A1001", "01"),
           forLine("A1001", "02", "000.0000")});
    // A latest yield that is no number shows "-" and the rest of the file is
    // shown; a term outside one to four weeks is skipped, both logged.
    EXPECT_EQ(bonds(), (std::vector<std::string>{"C3003", "A1001"}));
    EXPECT_EQ(group(2, 1), (Row{"-", "-", "1.7000", "1.6000", "12.5", "1.6000"}));
    EXPECT_TRUE(
        log.has(big5("行情資料無對應欄位群組，不輸出: [") + forLine("B2002", "05") + "]", 1));
    EXPECT_EQ(log.count(1), 2);
    // A latest yield of 0: "-" in 最近 and 變動(bp).
    EXPECT_EQ(group(3, 2), (Row{"-", "-", "1.7000", "1.6000", "12.5", "1.6000"}));
    // A broadcast of an unknown term changes nothing.
    const auto before = engine->rows();
    engine->ProcessTcpData(broadcast("A1001", "07"));
    EXPECT_EQ(engine->rows(), before);
}

TEST_F(MarketBoardFamilyFor, BroadcastsAddRowsAtTheBottomAlsoInTheFavouritesView)
{
    engine->btnAllClick();
    board({forLine("B2002", "01"), forLine("A1001", "01")});
    engine->ToggleFavourite(3); // A1001
    engine->btnCustomClick();
    ASSERT_EQ(bonds(), std::vector<std::string>{"A1001"});
    engine->ProcessTcpData(broadcast("Z9009", "03"));
    EXPECT_EQ(bonds(), (std::vector<std::string>{"A1001", "Z9009"}));
    EXPECT_EQ(group(3, 3), (Row{"1.6600", "2.00", "1.9000", "1.5000", "4.0", "1.6400"}));
    // Un-favouring the last row of the view leaves it, plain.
    engine->ToggleFavourite(2);
    EXPECT_EQ(bonds(), std::vector<std::string>{"Z9009"});
    EXPECT_EQ(engine->caption(), "債券遠期交易-成交行情 【顯示全部】");
}

TEST_F(MarketBoardFamilyFor, TheDetailAndTheBroadcastsWhileItIsOnView)
{
    engine->btnAllClick();
    board({forLine("A140101", "02")});
    engine->btnDetailClick(1, 2);
    EXPECT_EQ(engine->detail().caption, big5("A140101  契約期限︰2週"));
    // The day before: high, low, (unread), close, average, volume; today:
    // latest 1 億, 3 億 in all; three deals.
    detail(forLine("A140101", "02", "001.7000").substr(0, 9) + "001.7000" + "001.6000" +
           "99999999" + "001.6400" + "001.6500" + "000002500" + "000000100" + "000000300" + "003" +
           "0915" + "001.6600" + "000000100" + "1002" + "001.6300" + "000000200" + "1130" +
           "001.6400" + "000000100");
    ASSERT_TRUE(engine->detailShown());
    const MarketBoardDetail &d = engine->detail();
    EXPECT_EQ(d.caption, big5("A140101  契約期限︰02週"));
    EXPECT_EQ((Row{d.high, d.low, d.avg, d.open, d.close, d.preVol, d.lastVol, d.sumVol}),
              (Row{"1.7000", "1.6000", "1.6500", "1.6500", "1.6400", "25.0", "1.0", "3.0"}));
    // A deal at the close shows no change.
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[0], (Row{"1", "09:15", "1.6600", "2.00", "1.0"}));
    EXPECT_EQ(d.rows[1], (Row{"2", "10:02", "1.6300", "-1.00", "2.0"}));
    EXPECT_EQ(d.rows[2], (Row{"3", "11:30", "1.6400", "-", "1.0"}));

    // A deal of the shown bond and term: the board (not on view) changes and
    // the detail's volumes grow by the unit; another term's changes the board only.
    engine->ProcessTcpData(broadcast("A140101", "02", "001.6600", "000000400"));
    EXPECT_EQ(group(2, 2), (Row{"1.6600", "2.00", "1.9000", "1.5000", "4.0", "1.6400"}));
    EXPECT_EQ(engine->detail().sumVol, "4.0");
    EXPECT_EQ(engine->detail().lastVol, "1.5");
    engine->ProcessTcpData(broadcast("A140101", "03", "001.6700", "000000900"));
    EXPECT_EQ(group(2, 3)[0], "1.6700");
    EXPECT_EQ(engine->detail().sumVol, "4.0");
}

TEST_F(MarketBoardFamilyFor, TheOneWeekItemsAndTheirButton)
{
    engine->FormCreate();
    std::vector<int> tags;
    for (int item = 0; item < 6; ++item) {
        engine->PopupMenuItemClick(item);
        tags.push_back(engine->groupTag(0));
    }
    EXPECT_EQ(tags, (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(engine->groupHint(0), "顯示1週");
    for (int c = 2; c <= 7; ++c)
        EXPECT_FALSE(engine->IsColumnVisible(c)) << c;
    EXPECT_TRUE(engine->IsColumnVisible(8));
    // wdg01 down: a click shows the six again.
    engine->wdgclick(0);
    for (int c = 2; c <= 7; ++c)
        EXPECT_TRUE(engine->IsColumnVisible(c)) << c;
    EXPECT_EQ(engine->groupHint(0), "隱藏1週");
    EXPECT_EQ(engine->groupHint(3), "隱藏4週");
}

TEST_F(MarketBoardFamilyFor, TheSearch)
{
    engine->btnAllClick();
    board({forLine("C3003", "01"), forLine("B2002", "01"), forLine("A1001", "01")});
    const struct {
        const char *what;
        std::string text;
        int row;
        const char *box; // "" none
    } cases[] = {
        {"a bond's part", "B20", 3, ""},
        {"trimmed", " A1 ", 4, ""},
        {"the first row", "C3003", 2, ""},
        {"a title row", big5("債券"), 1, ""},
        {"case-sensitive", "a1001", -1, "債券代號a1001 找不到！"},
        {"not listed", "X9", -1, "債券代號X9 找不到！"},
        {"empty", "  ", -1, ""},
    };
    for (const auto &c : cases) {
        boxes.clear();
        EXPECT_EQ(engine->Search(c.text), c.row) << c.what;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box)) << c.what;
    }
    // Not in the detail.
    engine->btnDetailClick(0, 2);
    engine->ProcessTcpData(reply("0558", "0002", ""));
    ASSERT_TRUE(engine->detailShown());
    boxes.clear();
    EXPECT_EQ(engine->Search("X9"), -1);
    EXPECT_EQ(boxes.count(), 0);
}

// ---- the bond option row ---------------------------------------------------------------------

// A board line: bond, term, strike index, call or put, latest, high, low,
// previous close, volume.
std::string optLine(const std::string &bond, const std::string &term, const std::string &index,
                    const std::string &type, const std::string &latest = "012.5000",
                    const std::string &volume = "000001250")
{
    std::string b = bond;
    b.resize(7, ' ');
    return b + term + index + type + latest + "013.0000" + "012.0000" + "012.2500" + volume;
}

class MarketBoardFamilyOpt : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FrameSpec spec;
        spec.tag = 406;
        frame = std::make_unique<DeskFrame>(spec, self.Handle());
        ASSERT_TRUE(frame->Register());
        env.opt.UnitValue = 10000; // 1 億 a deal
        // A140101's strikes 1.50, 1.75 and 2.00.
        env.opt.TradeBonds["A140101"] = TOptBond{"A140101", true, {"1.50", "1.75", "2.00"}};
        OptObj = &env.opt;
        MarketBoardEngine::Hooks hooks;
        hooks.gridShown = [] { return false; };
        engine = std::make_unique<MarketBoardEngine>(*frame, OptMarketProfile(), hooks);
    }
    void TearDown() override
    {
        engine.reset();
        frame->Unregister();
    }
    std::string reply(const std::string &code, const std::string &error,
                      const std::string &file) const
    {
        return code + frame->FormID() + "093001" + error + file;
    }
    std::string broadcast(const std::string &bond, const std::string &term,
                          const std::string &index, const std::string &type,
                          const std::string &latest = "012.6000",
                          const std::string &volume = "000000400") const
    {
        std::string b = bond;
        b.resize(7, ' ');
        return "0576" + std::string(8, '0') + "093000" + "0000" + "123456" + b + term + index +
               type + latest + "013.5000" + "012.1000" + "012.4000" + volume;
    }
    void board(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        DeskDownloads::write("575", bytes);
        engine->ProcessTcpData(reply("0575", "0000", "575"));
        engine->FileDone("0000575");
    }
    void detail(const std::string &line)
    {
        engine->ProcessTcpData(reply("0578", "0000", "578"));
        DeskDownloads::write("578", line + "\r\n");
        engine->FileDone("0000578");
    }
    Row cells(int row) const { return engine->rows()[size_t(row)]; }
    // Bond, term and strike rate of each data row.
    std::vector<std::string> series() const
    {
        std::vector<std::string> out;
        for (int r = MarketBoardEngine::kFirstDataRow; r < engine->rowCount(); ++r)
            out.push_back(cells(r)[1] + " " + cells(r)[2] + " " + cells(r)[3]);
        return out;
    }
    // The six cells of a row's call (0) or put (1) group.
    Row group(int row, int side) const
    {
        const Row r = cells(row);
        return Row(r.begin() + 4 + 6 * side, r.begin() + 10 + 6 * side);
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
};

TEST_F(MarketBoardFamilyOpt, TheQueriesOfTheBoardAndOfADetail)
{
    engine->btnAllClick();
    EXPECT_EQ(main.lastRecord(), "0574" + frame->FormID() + "093000" + "0000" + "????????????????");
    EXPECT_EQ(engine->caption(), "債券選擇權-成交行情 【顯示全部】");
    board({optLine("A140101", "01", "02", "C"), optLine("A140101", " 1", "03", "P")});
    // "Call明細" / "Put明細": the bond padded to 7, the term and the strike
    // index padded with "0", the type; the caption names the index.
    const struct {
        const char *what;
        std::function<void()> act;
        std::string body, caption; // body "": nothing is sent
    } cases[] = {
        {"Call明細", [&] { engine->btnDetailClick(0, 2); }, "A1401010102C", "A140101∥01∥02∥Call"},
        {"Put明細", [&] { engine->btnDetailClick(1, 3); }, "A1401010103P", "A140101∥1∥03∥Put"},
        {"a double click on a price", [&] { engine->AllGridDblClick(4, 2); }, "", ""},
        {"a double click on the strike", [&] { engine->AllGridDblClick(3, 2); }, "", ""},
    };
    for (const auto &c : cases) {
        engine->btnAllClick();
        engine->ProcessTcpData(reply("0575", "0002", ""));
        main.clear();
        c.act();
        if (c.body.empty()) {
            EXPECT_TRUE(main.records().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(main.records().size(), 1u) << c.what;
        EXPECT_EQ(main.lastRecord(), "0577" + frame->FormID() + "093000" + "0000" + c.body)
            << c.what;
        EXPECT_EQ(main.lastRecord().size(), 34u) << c.what;
        EXPECT_EQ(engine->detail().caption, big5(c.caption.c_str())) << c.what;
    }
}

TEST_F(MarketBoardFamilyOpt, ASeriesCallAndPutMeetInOneRowInEitherOrder)
{
    engine->btnAllClick();
    board({optLine("A140101", "01", "02", "P", "000.0000"), optLine("A140101", "02", "01", "C"),
           optLine("A140101", "01", "02", "C", "012.5000"), optLine("A140101", "02", "01", "P"),
           optLine("A140101", "01", "03", "X")});
    // In the file's order; the strike shows as its rate.
    EXPECT_EQ(series(), (std::vector<std::string>{"A140101 01 1.75", "A140101 02 1.50"}));
    // 最近, 變動(%) the plain difference, 最高, 最低, 累計成交 in 億, 前日收盤
    // (hidden). A put of latest 0 shows "-" in the put's change only.
    EXPECT_EQ(group(2, 0), (Row{"12.50", "0.25", "13.00", "12.00", "12.5", "12.25"}));
    EXPECT_EQ(group(2, 1), (Row{"-", "-", "13.00", "12.00", "12.5", "12.25"}));
    EXPECT_EQ(group(3, 0), group(3, 1));
    // A line and a broadcast of a type neither "C" nor "P": skipped, logged.
    EXPECT_TRUE(log.has(
        big5("行情資料無對應欄位群組，不輸出: [") + optLine("A140101", "01", "03", "X") + "]", 1));
    const auto before = engine->rows();
    engine->ProcessTcpData(broadcast("A140101", "01", "02", "X"));
    EXPECT_EQ(engine->rows(), before);
    EXPECT_EQ(log.count(1), 2);
    // A broadcast of the series' put fills the put group of its row.
    engine->ProcessTcpData(broadcast("A140101", "01", "02", "P"));
    EXPECT_EQ(group(2, 1), (Row{"12.60", "0.20", "13.50", "12.10", "4.0", "12.40"}));
    EXPECT_EQ(group(2, 0)[0], "12.50");
}

TEST_F(MarketBoardFamilyOpt, FavouriteKeysAndTheFilter)
{
    engine->btnAllClick();
    // A strike index the bond's list lacks leaves the strike empty.
    board({optLine("A140101", "02", "09", "C"), optLine("A140101", " 1", "02", "C"),
           optLine("A140101", "03", "09", "P"), optLine("A140101", "04", "03", "C")});
    EXPECT_EQ(series(), (std::vector<std::string>{"A140101 02 ", "A140101 1 1.75", "A140101 03 ",
                                                  "A140101 04 2.00"}));
    // The key: bond to 7, the term blank-padded to 2, the strike index.
    engine->ToggleFavourite(3);
    EXPECT_EQ(engine->favourites(), std::vector<std::string>{"A140101 102"});
    EXPECT_TRUE(engine->favouriteMarked(3));
    // The detail query pads the term with "0".
    main.clear();
    engine->btnDetailClick(0, 3);
    EXPECT_EQ(main.lastRecord().substr(22), "A1401010102C");
    engine->ProcessTcpData(reply("0578", "0002", ""));
    engine->btnAllClick();
    engine->ProcessTcpData(reply("0575", "0002", ""));
    // The filter keeps the favourite and the rows without a strike but the
    // first, which it empties.
    engine->btnCustomClick();
    EXPECT_EQ(series(), (std::vector<std::string>{"  ", "A140101 1 1.75", "A140101 03 "}));
    // Double clicks in the marker and the bond toggle.
    engine->AllGridDblClick(1, 3);
    EXPECT_TRUE(engine->favourites().empty());
}

TEST_F(MarketBoardFamilyOpt, ThePreviousClosesStayHiddenWhenChecked)
{
    engine->FormCreate();
    for (int item : {5, 11}) {
        engine->PopupMenuItemClick(item); // unchecked
        engine->PopupMenuItemClick(item); // checked again
        const int col = item + 4;
        EXPECT_TRUE(engine->IsColumnVisible(col)) << col;
        EXPECT_EQ(engine->ColumnWidth(col), -1) << col;
    }
    EXPECT_EQ(engine->ColumnWidth(4), 45);
    EXPECT_EQ(engine->groupHint(0), "隱藏CALL");
    engine->wdgclick(1);
    EXPECT_EQ(engine->groupHint(1), "顯示PUT");
    EXPECT_FALSE(engine->IsColumnVisible(10));
    EXPECT_TRUE(engine->IsColumnVisible(3));
}

TEST_F(MarketBoardFamilyOpt, TheDetailFollowsTheBroadcastsOfItsSeries)
{
    engine->btnAllClick();
    board({optLine("A140101", "02", "02", "C")});
    engine->btnDetailClick(0, 2);
    EXPECT_EQ(engine->detail().caption, big5("A140101∥02∥02∥Call"));
    // The day before: high, low, (unread), close, average, volume; today:
    // latest 1 億, 3 億 in all; two deals.
    detail(optLine("A140101", "02", "02", "C").substr(0, 12) + "013.0000" + "012.0000" +
           "99999999" + "012.2500" + "012.5000" + "000002500" + "000000100" + "000000300" + "002" +
           "0915" + "012.5000" + "000000100" + "1002" + "012.2500" + "000000200");
    ASSERT_TRUE(engine->detailShown());
    const MarketBoardDetail &d = engine->detail();
    EXPECT_EQ(d.caption, big5("A140101∥02∥1.75∥CALL"));
    EXPECT_EQ((Row{d.high, d.low, d.avg, d.open, d.close, d.preVol, d.lastVol, d.sumVol}),
              (Row{"13.00", "12.00", "12.50", "12.50", "12.25", "25.0", "1.0", "3.0"}));
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0], (Row{"1", "09:15", "12.50", "0.25", "1.0"}));
    EXPECT_EQ(d.rows[1], (Row{"2", "10:02", "12.25", "-", "2.0"}));
    EXPECT_EQ(OptMarketProfile().look.detailTitles.get()[3], "變動(%)");

    // A deal of the series raises 最近成交 by the unit; the put's or another
    // strike's does not touch the detail.
    const struct {
        std::string rec;
        const char *lastVol, *sumVol;
    } cases[] = {
        {broadcast("A140101", "02", "02", "P", "012.6000", "000000900"), "1.0", "3.0"},
        {broadcast("A140101", "02", "01", "C", "012.6000", "000000900"), "1.0", "3.0"},
        {broadcast("A140101", "02", "02", "C", "012.6000", "000000400"), "2.0", "4.0"},
    };
    for (const auto &c : cases) {
        engine->ProcessTcpData(c.rec);
        EXPECT_EQ(engine->detail().lastVol, c.lastVol) << c.rec;
        EXPECT_EQ(engine->detail().sumVol, c.sumVol) << c.rec;
    }
}

TEST_F(MarketBoardFamilyOpt, TheSearchsOwnMessage)
{
    engine->btnAllClick();
    board({optLine("B150202", "01", "01", "C"), optLine("A140101", "01", "01", "C")});
    EXPECT_EQ(engine->Search(" A14 "), 3);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(engine->Search("X9"), -1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8(" 找不到您所要查詢的資料:X9"));
}

} // namespace market_board_family
