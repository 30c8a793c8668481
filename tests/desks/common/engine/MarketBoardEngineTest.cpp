// The FRA market board on the shared board engine: its queries, the two
// index orders, the board from the market file and the broadcasts, the
// detail, the waits, the favourites and the settings in Group.ini.
#include "desks/common/engine/MarketBoardEngine.h"
#include "DeskDownloads.h"
#include "DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "core/profile/ProfileMark.h"
#include "core/text/IniHelpers.h"
#include "desks/fra/engine/FraMarketProfile.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// A market-file line: index, start and end month, latest, high, low, close, volume.
std::string line(const std::string &index, const std::string &start, const std::string &end,
                 const std::string &latest = "001.6500", const std::string &high = "001.7000",
                 const std::string &low = "001.6000", const std::string &close = "001.6000",
                 const std::string &volume = "000001250")
{
    return index + start + end + latest + high + low + close + volume;
}

// 0516 with its prices.
std::string broadcast(const std::string &index, const std::string &start, const std::string &end,
                      const std::string &latest, const std::string &close,
                      const std::string &volume = "000000300")
{
    return "051600000000093000" + std::string("0000") + "      " + start + end + latest +
           "001.9000" + "001.5000" + close + volume + index;
}

class FraMarketBoard : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.rates.Add("03", "CP90");
        FrameSpec spec;
        spec.tag = 106;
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
        hooks.saveGrid = [this](const std::string &path, bool detail) {
            saved.push_back((detail ? "D " : "A ") + path);
            return saves;
        };
        hooks.openSpreadsheet = [this](const std::string &path, std::function<void(int)> failed) {
            opened.push_back(path);
            openerFailed = std::move(failed);
            return spreadsheetStarts;
        };
        hooks.fileInUse = [this](const std::string &) { return inUse; };
        engine = std::make_unique<MarketBoardEngine>(*frame, FraMarketProfile(), hooks);
    }
    std::string reply(const std::string &code, const std::string &error,
                      const std::string &file) const
    {
        return code + frame->FormID() + "093001" + error + file;
    }
    // The board's file arrives: reply, download, file done.
    void board(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        DeskDownloads::write("515", bytes);
        engine->ProcessTcpData(reply("0515", "0000", "515"));
        engine->FileDone("0000515");
    }
    std::vector<std::string> cells(int row) const { return engine->rows()[size_t(row)]; }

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
    std::vector<std::string> saved, opened;
    // How the last opener that started would tell its failure.
    std::function<void(int)> openerFailed;
    bool spreadsheetStarts = true;
    bool inUse = false;
    bool saves = true; // the grid's write succeeds
};

TEST_F(FraMarketBoard, QueriesAreTheBoardsRecords)
{
    engine->FormCreate();
    EXPECT_EQ(engine->caption(), "遠期利率協定-成交行情 【顯示全部】");
    ASSERT_EQ(main.records().size(), 1u);
    EXPECT_EQ(main.lastRecord(), "0514" + frame->FormID() + "093000" + "0000");
    EXPECT_EQ(main.lastRecord().size(), 22u);
    EXPECT_FALSE(engine->buttonsEnabled());
    EXPECT_TRUE(engine->wait().running());

    board({line("01", "01", "04")});
    EXPECT_TRUE(engine->buttonsEnabled());
    EXPECT_EQ(cells(2)[2], " 1x 4");
    // The detail of start month 1, end month 4 of index code 01.
    engine->btnChangeClick(2);
    EXPECT_EQ(main.lastRecord(), "0517" + frame->FormID() + "093000" + "0000" + "010401");
    EXPECT_EQ(main.lastRecord().size(), 28u);
    EXPECT_EQ(engine->detail().caption, big5("[ Taibor ] 契約形式︰ 1x 4"));

    // An index name without a code sends nothing and leaves the buttons usable.
    env.rates.Clear();
    env.rates.Add("02", "Taibir02");
    main.clear();
    engine->SendMarketQuery(MarketBoardEngine::Query::Detail, " 1x 4", "Taibor");
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(log.has(big5("找不到利率指標對應編號，指標名稱: Taibor C17不送出"), 1));
    EXPECT_TRUE(engine->buttonsEnabled());
}

TEST_F(FraMarketBoard, CrossAndTopDownOrder)
{
    // Groups A (01), B (02), C (03) in order of first appearance, each by its months.
    const std::vector<std::string> file = {
        line("02", "03", "06"), line("01", "06", "09"), line("01", "01", "04"),
        line("03", "01", "04"), line("02", "01", "04"), line("03", "12", "24"),
        line("01", "03", "06"), line("03", "06", "09"), line("01", "06", "09", "001.9900")};
    const std::string A1 = file[2], A2 = file[6], A3 = file[1], B1 = file[4], B2 = file[0],
                      C1 = file[3], C2 = file[7], C3 = file[5];
    const struct {
        int order;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {B1, A1, C1, B2, A2, C2, A3, C3}},
        {1, {B1, B2, A1, A2, A3, C1, C2, C3}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarketBoardEngine::SortQuoteData(FraMarketProfile(), file, c.order), c.expected)
            << c.order;
    EXPECT_TRUE(MarketBoardEngine::SortQuoteData(FraMarketProfile(), {}, 0).empty());

    // The radio group asks again; the board shows the new order.
    engine->RadioGroup1Click(1);
    EXPECT_EQ(engine->indexOrder(), 1);
    board(file);
    std::vector<std::string> shown;
    for (int r = 2; r < engine->rowCount(); ++r)
        shown.push_back(cells(r)[1] + cells(r)[2]);
    EXPECT_EQ(shown, (std::vector<std::string>{"Taibir02 1x 4", "Taibir02 3x 6", "Taibor 1x 4",
                                               "Taibor 3x 6", "Taibor 6x 9", "CP90 1x 4",
                                               "CP90 6x 9", "CP9012x24"}));
}

TEST_F(FraMarketBoard, BoardLinesAndBroadcasts)
{
    engine->btnAllClick();
    const std::string blank(8, ' ');
    board({line("01", "03", "06"),
           line("01", "06", "09", "000.0000", blank, blank, "001.5000", "000000000"),
           line("09", "01", "04")});
    ASSERT_EQ(engine->rowCount(), 5);
    EXPECT_EQ(cells(0), std::vector<std::string>(9));
    EXPECT_EQ(cells(2), (std::vector<std::string>{"", "Taibor", " 3x 6", "1.650", "5.00", "1.700",
                                                  "1.600", "12.5", "1.600"}));
    // An index code without a name (cross order: the second group's first line).
    EXPECT_EQ(cells(3)[1], "--");
    EXPECT_TRUE(log.has(big5("找不到利率指標對應名稱: [ 09 ] row: [ 3 ]"), 1));
    // A latest rate of 0 shows "-" as change; empty and zero fields show "-".
    EXPECT_EQ(cells(4),
              (std::vector<std::string>{"", "Taibor", " 6x 9", "-", "-", "-", "-", "-", "1.500"}));
    EXPECT_EQ(fits, std::vector<bool>{true});

    const struct {
        const char *what;
        std::string rec;
        int row;
        std::vector<std::string> cells;
    } cases[] = {
        {"a shown contract",
         broadcast("01", "03", "06", "001.8000", "001.6000"),
         2,
         {"", "Taibor", " 3x 6", "1.800", "20.00", "1.900", "1.500", "3.0", "1.600"}},
        {"latest 0, no zero test",
         broadcast("01", "06", "09", "000.0000", "001.5000"),
         4,
         {"", "Taibor", " 6x 9", "-", "-150.00", "1.900", "1.500", "3.0", "1.500"}},
        {"a new contract at the end",
         broadcast("02", "12", "24", "001.7000", "001.7000"),
         5,
         {"", "Taibir02", "12x24", "1.700", "-", "1.900", "1.500", "3.0", "1.700"}},
    };
    for (const auto &c : cases) {
        engine->ProcessTcpData(c.rec);
        ASSERT_GT(engine->rowCount(), c.row) << c.what;
        EXPECT_EQ(cells(c.row), c.cells) << c.what;
    }
    // A record too short for its fields changes nothing.
    const int rows = engine->rowCount();
    engine->ProcessTcpData(broadcast("01", "03", "06", "001.8000", "001.6000").substr(0, 60));
    EXPECT_EQ(engine->rowCount(), rows);
    EXPECT_TRUE(log.contains(big5("行情資料錯誤")));

    // On an empty board the broadcast goes below the blank row.
    board({});
    ASSERT_EQ(engine->rowCount(), 3);
    engine->ProcessTcpData(broadcast("01", "03", "06", "001.8000", "001.6000"));
    ASSERT_EQ(engine->rowCount(), 4);
    EXPECT_EQ(cells(2)[2], "");
    EXPECT_EQ(cells(3)[2], " 3x 6");
}

TEST_F(FraMarketBoard, NoChangeWhereTheDayBeforeHadNoClose)
{
    // A change against no close would be the whole rate in basis points.
    engine->btnAllClick();
    board({line("01", "03", "06", "001.6500", "001.7000", "001.6000", "000.0000"),
           line("01", "06", "09", "001.6500", "001.7000", "001.6000", std::string(8, ' '))});
    EXPECT_EQ(cells(2)[4], "-");
    EXPECT_EQ(cells(3)[4], "-");
    EXPECT_EQ(cells(2)[3], "1.650");
    const struct {
        const char *what;
        std::string close;
        const char *change;
    } cases[] = {
        {"no close", "000.0000", "-"},
        {"a blank close", std::string(8, ' '), "-"},
        {"a close", "001.6000", "20.00"},
    };
    for (const auto &c : cases) {
        engine->ProcessTcpData(broadcast("01", "03", "06", "001.8000", c.close));
        EXPECT_EQ(cells(2)[4], c.change) << c.what;
        EXPECT_EQ(cells(2)[3], "1.800") << c.what;
    }
}

TEST_F(FraMarketBoard, AWaitEndsOnlyOnItsOwnReplyOrFile)
{
    engine->btnAllClick();
    // A broadcast while the board is asked for does not end the wait.
    engine->ProcessTcpData(broadcast("01", "03", "06", "001.8000", "001.6000"));
    EXPECT_FALSE(engine->buttonsEnabled());
    engine->ProcessTcpData(reply("0515", "0000", "515"));
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FormID, frame->FormID());
    EXPECT_EQ(files.downloads[0].FileCode, "515");
    EXPECT_EQ(files.downloads[0].LocalPath, env.ap->GetDownLoadDir() + "515");
    EXPECT_EQ(files.downloads[0].TypeCh, ' ');
    EXPECT_FALSE(engine->buttonsEnabled());
    // Another board's file is not this board's.
    engine->FileDone("0000518");
    EXPECT_FALSE(engine->buttonsEnabled());
    DeskDownloads::write("515", line("01", "03", "06") + "\r\n");
    engine->FileDone("0000515");
    EXPECT_TRUE(engine->buttonsEnabled());
    EXPECT_FALSE(engine->wait().running());
    EXPECT_EQ(boxes.count(), 0);

    // The detail is asked for; the board's file, announced late, is still read
    // as the board (by its code), not as the detail.
    engine->btnChangeClick(2);
    engine->ProcessTcpData(reply("0515", "0000", "515"));
    DeskDownloads::write("515", line("01", "03", "06") + "\r\n" + line("01", "06", "09") + "\r\n");
    engine->FileDone("0000515");
    EXPECT_EQ(engine->rowCount(), 4);
    EXPECT_FALSE(engine->buttonsEnabled());

    const struct {
        const char *what;
        std::function<void()> act;
        MsgKind kind;
        const char *text;
    } cases[] = {
        {"no data", [&] { engine->ProcessTcpData(reply("0518", "0002", "")); },
         MsgKind::Information, "遠期利率協定-成交行情\r\r尚無資料!"},
        {"refused", [&] { engine->ProcessTcpData(reply("0518", "0004", "")); }, MsgKind::Error,
         "遠期利率協定-成交行情錯誤\r\r原因:0518 0004"},
        {"failed transfer",
         [&] {
             engine->ProcessTcpData(reply("0518", "0000", "518"));
             engine->FileDone("0003518");
         },
         MsgKind::Error, "遠期利率協定-成交行情：下載檔案錯誤[0003]"},
        {"a file code that would name another path",
         [&] {
             const size_t asked = files.downloads.size();
             engine->ProcessTcpData(reply("0518", "0000", "a/b"));
             EXPECT_EQ(files.downloads.size(), asked);
         },
         MsgKind::Error, "遠期利率協定-成交行情：下載檔案錯誤[0003]"},
        {"time-out", [&] { engine->wait().tick(); }, MsgKind::Error,
         "成交行情視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！"},
    };
    env.ap->ErrMsgList = {"0004=0518 0004"};
    for (const auto &c : cases) {
        boxes.clear();
        engine->SendMarketQuery(MarketBoardEngine::Query::Detail, " 3x 6", "Taibor");
        ASSERT_FALSE(engine->buttonsEnabled()) << c.what;
        c.act();
        EXPECT_TRUE(engine->buttonsEnabled()) << c.what;
        EXPECT_FALSE(engine->wait().running()) << c.what;
        ASSERT_EQ(boxes.count(), 1) << c.what;
        EXPECT_EQ(boxes.shown()[0].request.kind, c.kind) << c.what;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST_F(FraMarketBoard, DetailFileAndItsBroadcasts)
{
    engine->btnAllClick();
    board({line("01", "03", "06")});
    engine->btnChangeClick(2);
    engine->ProcessTcpData(reply("0518", "0000", "518"));
    // Previous day 1.70 / 1.60, close 1.64, average 1.65, 25 億; today last 1 億
    // and 3 億 in all; two deals.
    const std::string detail = "010306" + std::string("001.7000001.6000") + "        " +
                               "001.6400001.6500" + "000002500" + "000000100" + "000000300" +
                               "002" + "0931001.6600000000200" + "1002000.0000000000100";
    DeskDownloads::write("518", detail + "\r\nignored\r\n");
    engine->FileDone("0000518");
    EXPECT_TRUE(engine->detailShown());
    EXPECT_STREQ(engine->changeCaption(), "瀏覽");
    const MarketBoardEngine::Detail &d = engine->detail();
    EXPECT_EQ(d.caption, big5("[ Taibor ] 契約形式︰ 3x 6"));
    EXPECT_EQ((std::vector<std::string>{d.lastVol, d.sumVol, d.high, d.low, d.avg, d.preVol, d.open,
                                        d.close}),
              (std::vector<std::string>{"1.0", "3.0", "1.700", "1.600", "1.650", "25.0", "1.650",
                                        "1.640"}));
    EXPECT_EQ(d.rows, (std::vector<MarketBoardEngine::Row>{{"1", "09:31", "1.660", "2.00", "2.0"},
                                                           {"2", "10:02", "0.000", "-", "1.0"}}));

    // A deal of this contract: the sum from the broadcast, the latest one unit more.
    engine->ProcessTcpData(broadcast("01", "03", "06", "001.6600", "001.6400", "000000400"));
    EXPECT_EQ(engine->detail().sumVol, "4.0");
    EXPECT_EQ(engine->detail().lastVol, "2.0");
    // Another contract's does not touch the detail.
    engine->ProcessTcpData(broadcast("01", "06", "09", "001.6600", "001.6400", "000000900"));
    EXPECT_EQ(engine->detail().sumVol, "4.0");

    // No deals and no volume the day before.
    const std::string empty = "010306" + std::string(16, '0') + "        " + "001.6400001.6500" +
                              "000000000" + "000000000" + "000000000" + "000";
    DeskDownloads::write("518", empty);
    engine->FileDone("0000518");
    EXPECT_TRUE(engine->detail().rows.empty());
    EXPECT_EQ(engine->detail().high, "-");
    EXPECT_EQ(engine->detail().preVol, "-");
    EXPECT_EQ(engine->detail().close, "1.640");
    // "瀏覽" goes back to the whole board.
    engine->btnChangeClick(2);
    EXPECT_FALSE(engine->detailShown());
    EXPECT_EQ(main.lastRecord().substr(0, 4), "0514");
}

TEST_F(FraMarketBoard, FavouritesAndTheirView)
{
    engine->btnAllClick();
    board({line("01", "03", "06"), line("01", "06", "09"), line("02", "01", "04")});
    // Cross order: Taibor 3x6, Taibir02 1x4, Taibor 6x9.
    engine->AllGridDblClick(0, 4);
    engine->AllGridDblClick(2, 3);
    EXPECT_EQ(engine->favourites(), (std::vector<std::string>{"Taibir02_1x 4", "Taibor_6x 9"}));
    EXPECT_TRUE(engine->favouriteMarked(4));
    EXPECT_FALSE(engine->favouriteMarked(2));

    main.clear();
    engine->btnCustomClick(); // the rows shown are filtered, no query
    EXPECT_TRUE(main.records().empty());
    EXPECT_TRUE(engine->favouritesView());
    ASSERT_EQ(engine->rowCount(), 4);
    EXPECT_EQ(cells(2)[2], " 1x 4");
    EXPECT_EQ(cells(3)[2], " 6x 9");
    // Un-favouring in the view removes the row, but never the last one.
    engine->ToggleFavourite(2);
    ASSERT_EQ(engine->rowCount(), 3);
    engine->ToggleFavourite(2);
    ASSERT_EQ(engine->rowCount(), 3);
    EXPECT_EQ(cells(2)[2], " 6x 9");
    EXPECT_FALSE(engine->favouriteMarked(2));
    EXPECT_TRUE(engine->favourites().empty());
    // A full board file in the view is filtered: no favourite leaves a blank row.
    board({line("01", "03", "06")});
    EXPECT_EQ(engine->rowCount(), 3);
    EXPECT_EQ(cells(2), std::vector<std::string>(9));
}

TEST_F(FraMarketBoard, SettingsRoundTrip)
{
    engine->btnAllClick();
    board({line("01", "03", "06"), line("02", "01", "04")});
    engine->ToggleFavourite(3);
    engine->PopupMenuItemClick(0); // "最近"
    engine->PopupMenuItemClick(4); // "累計成交"
    EXPECT_EQ(engine->ColumnWidth(3), -1);
    EXPECT_EQ(engine->ColumnWidth(4), 60);
    EXPECT_EQ(fits, (std::vector<bool>{true, false, false}));
    ProfileChanged = false;
    engine->FormDestroy();
    EXPECT_TRUE(ProfileChanged);
    const std::string ini = env.groupIni();
    EXPECT_EQ(ReadIniValue("Fra_Market", "Market_Visibility", ini), "T,T,T,F,T,T,T,F,T");
    EXPECT_EQ(ReadIniValue("Fra_Market", "Market_Favorites", ini), "Taibir02_1x 4");

    const struct {
        const char *stored;
        std::vector<int> hidden;
    } cases[] = {
        {"T,T,T,F,T,T,T,F,T", {3, 7}},
        {"T,T,T,T,T,T,T,T", {}},    // 15 characters: from before the ninth column
        {"T,T,T,T,t,T", {4}},       // lower case hides; missing flags show
        {"F,F,F,T,T,T,T,T,F", {8}}, // the fixed columns always show
    };
    for (const auto &c : cases) {
        WriteAppIni(env.ap->UserDir, "Group.ini", "Fra_Market", "Market_Visibility", c.stored);
        make();
        main.clear();
        engine->FormCreate();
        std::vector<int> hidden;
        for (int col = 0; col < 9; ++col)
            if (!engine->IsColumnVisible(col))
                hidden.push_back(col);
        EXPECT_EQ(hidden, c.hidden) << c.stored;
        // With a favourite the board opens on the favourites, keeping the form's caption.
        EXPECT_EQ(engine->favourites(), std::vector<std::string>{"Taibir02_1x 4"});
        EXPECT_TRUE(engine->favouritesView());
        EXPECT_EQ(engine->caption(), "");
        EXPECT_EQ(main.lastRecord().substr(0, 4), "0514");
    }
}

TEST_F(FraMarketBoard, SavingChecksTheNameThatIsWritten)
{
    engine->btnAllClick();
    board({line("01", "03", "06")});
    const std::string base = env.ap->GetExportsDir() + "board";
    QDir().mkpath(QString::fromStdString(env.ap->GetExportsDir()));
    engine->Save("");
    EXPECT_TRUE(saved.empty());

    // A file of the chosen name without ".csv" is not asked about.
    const auto write = [](const std::string &path) { std::ofstream(path) << "old"; };
    write(base);
    engine->Save(base);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(saved, std::vector<std::string>{"A " + base + ".csv"});
    EXPECT_EQ(opened, std::vector<std::string>{base + ".csv"});
    // The program started, then ended without opening it: the same box.
    ASSERT_TRUE(openerFailed);
    openerFailed(3);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("Excel開啟檔案[") + QString::fromStdString(base) +
                                    QString::fromUtf8(".csv]失敗，請檢查Excel執行環境！"));
    boxes.clear();

    // The ".csv" file exists: the question names it; No stops.
    write(base + ".csv");
    boxes.answer(mrNo);
    engine->Save(base);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("請問是否覆蓋該檔【") +
                                    QString::fromStdString(base) + QString::fromUtf8(".csv】？"));
    EXPECT_EQ(boxes.shown()[0].request.buttons, unsigned(mbYes | mbNo | mbCancel));
    EXPECT_EQ(saved.size(), 1u);
    // Held by another program: the message and nothing more.
    inUse = true;
    boxes.clear();
    engine->Save(base + ".csv");
    EXPECT_EQ(boxes.lastText(), QString::fromStdString(base) +
                                    QString::fromUtf8(".csv檔案開啟中,請關閉後再執行程式!"));
    EXPECT_EQ(saved.size(), 1u);
    // Yes, and the grid's write fails: the old file is whole, and nothing
    // is opened as if it were the new one.
    inUse = false;
    saves = false;
    boxes.clear();
    boxes.answer(mrYes);
    engine->Save(base + ".csv");
    EXPECT_EQ(saved.size(), 2u);
    EXPECT_EQ(readFileBytes(base + ".csv"), "old");
    EXPECT_EQ(opened.size(), 1u);
    // Yes: replaced; a spreadsheet program that does not start is told.
    saves = true;
    spreadsheetStarts = false;
    boxes.clear();
    boxes.answer(mrYes);
    engine->Save(base + ".txt");
    EXPECT_EQ(saved.back(), "A " + base + ".csv");
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("Excel開啟檔案[") + QString::fromStdString(base) +
                                    QString::fromUtf8(".csv]失敗，請檢查Excel執行環境！"));
}

} // namespace
