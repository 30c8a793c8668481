// The deal query engine with the FRA desk's profile: the road from the trader
// list to the deals (records byte for byte), the rows in the profile's sort
// order, the totals and the limit, the user's own deals merged by deal
// number, the waits on their ticks, the replies' boxes, copy and print texts,
// the layout key and the FRA display conversions.
#include "desks/common/engine/DealQueryEngine.h"
#include "../../DeskTestSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TUserTable.h"
#include "core/session/FileRequests.h"
#include "core/text/IniHelpers.h"
#include "core/text/TextHelpers.h"
#include "desks/fra/engine/FraDealQueryProfile.h"
#include "platform/Clock.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace korz;
using korztest::MainStandIn;

namespace
{

// Pads with spaces up to n bytes, or cuts a longer string down to n.
std::string pad(const std::string &s, size_t n)
{
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

// A line of the firm's user file: code 1-4, number 21-25, ID 26-33, name 42-51.
std::string userLine(const std::string &code, const std::string &number, const std::string &id,
                     const std::string &name)
{
    // Builds a 111-byte line: a 20-byte code field, a 5-byte number, a 16-byte ID and a 10-byte
    // name.
    return pad(pad(code, 20) + number + pad(id, 16) + pad(big5(name.c_str()), 10), 111);
}

// An FRA deal line of 99 bytes. The bytes the window does not read hold
// digits too, so a field read a byte off, or from its neighbour, shows.
std::string dealLine(const std::string &ticket, const char *trader, const std::string &time,
                     const std::string &contract, char side, const std::string &rate,
                     const std::string &notional, const std::string &firm, const std::string &other,
                     const std::string &number, const std::string &index)
{
    // The 0-based offsets are: ticket 4, trader 9, date 19, time 27, contract 35, side 39, rate
    // 43, notional 51, firm 59, other ticket 73, deal number 78 and index 84. The total is 99
    // bytes, and the replace() calls below rely on these offsets.
    return "0001" + ticket + pad(big5(trader), 10) + "20261214" + time + "77" + contract + side +
           "442" + rate + notional + "7" + firm + "6465666768" + other + number + pad(index, 15);
}

// The three deals give buys of 5.00 + 2.50 and a sell of 10.00, with deal numbers 000001 to
// 000003.
const std::string kL1 = dealLine("Q0001", "王大明", "093000", "0306", 'B', "001.8500", "   5.00",
                                 "0002", "T0007", "000001", "Taibor");
const std::string kL2 = dealLine("T0002", "王大明", "101500", "0609", 'S', "001.7000", "  10.00",
                                 "0003", "Q0004", "000002", "Taibor");
const std::string kL3 = dealLine("T0003", "王大明", "111500", "0103", 'B', "001.6000", "   2.50",
                                 "0002", "Q0009", "000003", "CP90");

class Downloads : public FileTransferQueue
{
  public:
    // While it lives, the object stands in as the global transfer queue, and it restores the
    // previous queue when destroyed. Downloads are only recorded, so each test writes the file
    // itself with writeFile.
    Downloads() { old_ = setFileTransferQueue(this); }
    ~Downloads() override { setFileTransferQueue(old_); }
    void QueueDownload(const std::string &, const std::string &FileCode,
                       const std::string &LocalPath, char TypeCh) override
    {
        // Each request is recorded as "code|path|type". The engine's type byte shows up as a space
        // in the expectations.
        asked.push_back(FileCode + "|" + LocalPath + "|" + TypeCh);
    }
    void QueueUpload(const std::string &, const std::string &, const std::string &) override {}
    std::vector<std::string> asked;

  private:
    FileTransferQueue *old_ = nullptr;
};

FrameSpec querySpec()
{
    FrameSpec s;
    s.tag = 105;
    return s;
}

class DealQuery : public ::testing::Test
{
  protected:
    DealQuery()
    {
        env.user.UserName = big5("王大明");
        env.user.UserNumber = "10001";
        env.ap->Today = "20261214";
        env.ap->BrokerList = {"0002=" + big5("大華證券"), "0003=" + big5("永昌票券")};
        // The engine reads these globals, so they point at the fixture's tables until the
        // destructor sets them back to null.
        UserTable = &users;
        UserQuota = &quota;
        quota.Lines = {"000110001dealer1 " + pad(big5("王大明"), 10) + "000000500000" +
                       "000000400000"};
        // The trader-list file offers user 10001 (the user himself) and 10002, who has no quota
        // line.
        writeFile("UXX", userLine("0001", "10001", "dealer1", "王大明") + "\r\n" +
                             userLine("0001", "10002", "manager1", "林經理") + "\r\n");
        frame.Register();
        DealQueryHooks hooks;
        hooks.changed = [this] { ++changes; };
        // An empty sortAnswer stands for a dialog that was cancelled, and the sort spec is then
        // left unchanged.
        hooks.askSort = [this](std::string &spec) {
            if (sortAnswer.empty())
                return false;
            spec = sortAnswer;
            return true;
        };
        hooks.close = [this] { closed = true; };
        hooks.copy = [this](const std::string &t) { copied = t; };
        hooks.print = [this](const std::vector<std::string> &l) { printed = l; };
        DealQueryUser self{"0001", "dealer1", big5("王大明"), "10001"};
        engine = std::make_unique<DealQueryEngine>(frame, FraDealQueryProfile(), hooks, self);
    }
    ~DealQuery() override
    {
        // The engine goes first, before the frame and the globals it uses.
        engine.reset();
        frame.Unregister();
        UserTable = nullptr;
        UserQuota = nullptr;
    }
    void writeFile(const std::string &code, const std::string &bytes)
    {
        // The file goes into the download directory, which is where the engine reads file codes
        // from.
        QFile f(QString::fromStdString(env.ap->GetDownLoadDir() + code));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::string reply(const char *fn, const char *error, const std::string &body = "") const
    {
        // The reply is laid out as function code + form ID + "101010" + error code + body.
        return std::string(fn) + frame.FormID() + "101010" + error + body;
    }
    // Creation up to the first query of the user's own deals.
    void openToQuery()
    {
        engine->FormCreate();
        engine->ProcessTcpData(reply("0594", "0000", "UXX"));
        // When the trader list arrives, the engine sends the 0520 query for the user's own deals
        // on its own.
        engine->FileDone("0000UXX");
    }
    // ... and its deals from a file of these lines.
    void openWithDeals(const std::vector<std::string> &lines)
    {
        std::string file;
        for (const std::string &l : lines)
            file += l + "\r\n";
        writeFile("520", file);
        openToQuery();
        engine->ProcessTcpData(reply("0521", "0000", "520"));
        engine->FileDone("0000520");
    }
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (size_t r = 1; r < engine->shown().size(); ++r)
            out.push_back(engine->shown()[r][size_t(c)]);
        return out;
    }

    korztest::LoggedInDealer env;
    MainStandIn main;
    korztest::MessageSink own;
    DeskFrame frame{querySpec(), own.Handle()};
    TUserTable users;
    TUserQuota quota;
    Downloads downloads;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<DealQueryEngine> engine;
    int changes = 0;
    bool closed = false;
    std::string copied;
    std::vector<std::string> printed;
    std::string sortAnswer;
};

} // namespace

TEST_F(DealQuery, FromTheTraderListToTheDealsOfTheUserHimself)
{
    engine->FormCreate();
    ASSERT_EQ(main.records().size(), 1u);
    // The user file request as user maintenance sends it: its one byte "0".
    const std::string ask = main.lastRecord();
    // The 23 bytes are "0593", the 8-byte form ID, 6 bytes of time, the "0000" error field and one
    // "0".
    EXPECT_EQ(ask.size(), 23u);
    EXPECT_EQ(ask.substr(0, 12), "0593" + frame.FormID());
    EXPECT_EQ(ask.substr(18), "00000");
    EXPECT_EQ(engine->tradeDate(), "2026/12/14");
    // Querying stays disabled until the deals have arrived.
    EXPECT_FALSE(engine->queryEnabled());

    engine->ProcessTcpData(reply("0594", "0000", "UXX"));
    EXPECT_EQ(downloads.asked,
              (std::vector<std::string>{"UXX|" + env.ap->GetDownLoadDir() + "UXX| "}));
    EXPECT_EQ(engine->info(), big5("下載交易員名單‥"));
    engine->FileDone("0000UXX");
    // The user himself is chosen and his deals asked for at once.
    EXPECT_EQ(users.Lines.size(), 2u);
    // The selector lands on the item ending in 10001, the user himself.
    EXPECT_EQ(RightStr(engine->traders().Item(engine->traders().ItemIndex()), 5), "10001");
    ASSERT_EQ(main.records().size(), 2u);
    const std::string query = main.lastRecord();
    EXPECT_EQ(query.size(), 31u);
    EXPECT_EQ(query.substr(0, 12), "0520" + frame.FormID());
    // After the header come "0000", the firm code "0001" and the user number "10001": 18 + 13 = 31
    // bytes.
    EXPECT_EQ(query.substr(18), "0000000110001");
    EXPECT_TRUE(engine->displayMySelfData());
    EXPECT_FALSE(engine->queryEnabled());

    writeFile("520", kL1 + "\r\n" + kL2 + "\r\n" + kL3 + "\r\n");
    engine->ProcessTcpData(reply("0521", "0000", "520"));
    // The limit is set from the 0521 reply, before the file is read.
    EXPECT_EQ(engine->limit(), "50" + big5(" 億元"));
    EXPECT_EQ(downloads.asked.back(), "520|" + env.ap->GetDownLoadDir() + "520| ");
    engine->FileDone("0000520");

    // The initial order: 名目本金 descending compared as a number, its column first.
    const DealQueryEngine::Table &shown = engine->shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0][1], big5("名目本金"));
    EXPECT_EQ(shown[0][2], big5("成交對象"));
    EXPECT_EQ(shown[0][10], big5("成交時間"));
    // The notionals are shown with one decimal place, and the line numbers follow the sorted
    // order.
    EXPECT_EQ(column(1), (std::vector<std::string>{"10.0", "5.0", "2.5"}));
    EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3"}));
    // Firm 0003 is looked up in the broker list, contract 0609 is shown as 6x9, the rate 001.7000
    // as 1.700 and the time 101500 as 10:15:00.
    EXPECT_EQ(shown[1], (std::vector<std::string>{"1", "10.0", big5("永昌票券"), big5("王大明"),
                                                  "T0002", "Q0004", "6x9", "Taibor", big5("賣出"),
                                                  "1.700", "10:15:00", "000002"}));
    EXPECT_EQ(engine->shownAlign(1), DealAlign::Right);
    EXPECT_EQ(engine->shownAlign(2), DealAlign::Left);
    // The four totals are buys 5 + 2.5 = 7.5, sells 10.0, all deals 17.5 and net 7.5 − 10.0 =
    // −2.5. Each is right-aligned in nine characters.
    EXPECT_EQ(engine->total(0), "      7.5");
    EXPECT_EQ(engine->total(1), "     10.0");
    EXPECT_EQ(engine->total(2), "     17.5");
    EXPECT_EQ(engine->total(3), "     -2.5");
    EXPECT_EQ(engine->info(), big5("成交狀況查詢成功！"));
    EXPECT_TRUE(engine->queryEnabled());
    EXPECT_EQ(boxes.count(), 0);
}

// 名目本金 is the first key of the opening order, compared as a number: on
// opening, after "查詢", in the print and with an own deal reported later.
TEST_F(DealQuery, TheOpeningOrderRanksNotionalsAsNumbers)
{
    // Every deal is the same except for its notional and its deal number.
    const auto deal = [](const std::string &notional, const std::string &number) {
        return dealLine("T0001", "王大明", "093000", "0306", 'B', "001.8500", notional, "0002",
                        "Q0001", number, "Taibor");
    };
    const std::vector<std::string> lines{deal("   5.00", "000011"), deal(" 191.00", "000012"),
                                         deal("   1.00", "000013"), deal("  10.00", "000014"),
                                         deal("   2.00", "000015")};
    // Compared as text, "5.0" would sort above "191.0" and "10.0", so this order only holds under
    // numeric comparison.
    const std::vector<std::string> largestFirst{"191.0", "10.0", "5.0", "2.0", "1.0"};
    openWithDeals(lines);
    EXPECT_EQ(column(1), largestFirst) << "opened";

    engine->cmdQueryClick();
    engine->ProcessTcpData(reply("0521", "0000", "520"));
    engine->FileDone("0000520");
    EXPECT_EQ(column(1), largestFirst) << "查詢";

    engine->BtnPrnClick();
    // The print has 12 heading lines, five row lines and one closing line, with the notional in
    // the 15 bytes from offset 5.
    ASSERT_EQ(printed.size(), 18u);
    std::vector<std::string> printedNotionals;
    for (size_t i = 12; i < 17; ++i)
        printedNotionals.push_back(trimText(printed[i].substr(5, 15)));
    EXPECT_EQ(printedNotionals, largestFirst) << "printed";

    // First in the own-deal list, ranked by its notional on the screen.
    const std::string own = deal("  50.00", "000016");
    // The 0522 record is the 18-byte header, "0000" and a whole deal line. The new deal goes first
    // in the own-deal list but ranks second on screen.
    engine->ProcessTcpData("052200000000101500" + std::string("0000") + own);
    EXPECT_EQ(engine->ownDeals().front(), own);
    EXPECT_EQ(column(1), (std::vector<std::string>{"191.0", "50.0", "10.0", "5.0", "2.0", "1.0"}))
        << "an own deal";
}

TEST_F(DealQuery, OwnDealsReplaceTheirNumberOrComeFirst)
{
    openWithDeals({kL1, kL2});
    // This is the 0522 header that every own-deal report in this test uses.
    const std::string header = "052200000000101500"
                               "0000";
    // The same deal number: the line is replaced (now 7 億元).
    std::string changed = kL1;
    // The 7 bytes at offset 51 are the notional, and the deal number 000001 stays the same.
    changed.replace(51, 7, "   7.00");
    engine->ProcessTcpData(header + changed);
    // The replaced line keeps its place in the list.
    EXPECT_EQ(engine->ownDeals(), (std::vector<std::string>{changed, kL2}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"10.0", "7.0"}));
    // A new number: inserted first, and shown at once.
    engine->ProcessTcpData(header + kL3);
    EXPECT_EQ(engine->ownDeals().front(), kL3);
    EXPECT_EQ(engine->shown().size(), 4u);
    // Another trader's deal changes nothing.
    std::string others = kL3;
    // Changing the trader name at offset 9 and the number at 78 makes this another trader's new
    // deal, which is ignored.
    others.replace(9, 10, pad(big5("林經理"), 10));
    others.replace(78, 6, "000009");
    engine->ProcessTcpData(header + others);
    EXPECT_EQ(engine->ownDeals().size(), 3u);
    // A deal reported while the next query's file is on its way is kept
    // although the file is older than it.
    engine->cmdQueryClick();
    const std::string late = dealLine("T0005", "王大明", "120000", "0306", 'S', "001.9000",
                                      "   1.00", "0003", "Q0011", "000005", "Taibor");
    engine->ProcessTcpData(header + late);
    // After the query click the grid falls back to two rows, as it is with no deals.
    EXPECT_EQ(engine->shown().size(), 2u); // the grid waits for the file
    writeFile("520", kL1 + "\r\n" + kL2 + "\r\n");
    engine->ProcessTcpData(reply("0521", "0000", "520"));
    engine->FileDone("0000520");
    // The late deal was not in the file, yet it stays first, ahead of the file's lines.
    EXPECT_EQ(engine->ownDeals(), (std::vector<std::string>{late, kL1, kL2}));
    EXPECT_EQ(engine->shown().size(), 4u);
    // A record too short for its deal number is refused.
    korztest::LogRecorder log;
    // Cut at 60 bytes, the record ends before the deal number at offset 78, so it is logged once
    // and dropped.
    engine->ProcessTcpData(header + kL1.substr(0, 60));
    EXPECT_EQ(log.count(1), 1);
    EXPECT_EQ(engine->ownDeals().size(), 3u);
}

TEST_F(DealQuery, RepeatedLinesAreDroppedOnlyForTheUserHimself)
{
    struct Case {
        const char *name;
        int trader; // index in the trader selector
        size_t rows;
    } cases[] = {{"himself", -1, 2}, {"another trader", 2, 3}};
    for (const Case &c : cases) {
        openToQuery();
        if (c.trader >= 0)
            engine->TraderChanged(c.trader);
        writeFile("520", kL1 + "\r\n" + kL1 + "\r\n");
        engine->ProcessTcpData(reply("0521", "0000", "520"));
        engine->FileDone("0000520");
        EXPECT_EQ(engine->shown().size(), c.rows) << c.name;
    }
    // The whole company's traders: "?????" and not the user himself.
    EXPECT_EQ(main.lastRecord().substr(22), "000110002");
    engine->TraderChanged(0);
    EXPECT_EQ(main.lastRecord().substr(22), "0001?????");
    EXPECT_FALSE(engine->displayMySelfData());
}

TEST_F(DealQuery, TheWaitsEndOnTheirTicks)
{
    // The trader list: 30 ticks counted, the 31st closes the window.
    engine->FormCreate();
    // Each tick shows its count in the info line.
    for (int i = 0; i < 30; ++i)
        engine->traderListWait().tick();
    EXPECT_EQ(engine->info(), big5("查詢交易員名單中... 30"));
    EXPECT_FALSE(closed);
    // The 31st tick shows an error box, reports failure and closes the window.
    engine->traderListWait().tick();
    EXPECT_TRUE(closed);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無法取得交易員名單,查詢失敗！"));
    EXPECT_EQ(engine->info(), big5("查詢失敗！"));
}

TEST_F(DealQuery, AQueryOrItsDownloadEndsOnTheSixteenthTick)
{
    // The wait runs both before the 0521 reply and while its download is under way.
    for (bool downloading : {false, true}) {
        boxes.clear();
        openToQuery();
        if (downloading)
            engine->ProcessTcpData(reply("0521", "0000", "520"));
        for (int i = 0; i < 15; ++i)
            engine->queryWait().tick();
        EXPECT_EQ(engine->info(), big5("查詢成交狀況中...15")) << downloading;
        EXPECT_FALSE(engine->queryEnabled());
        // The 16th tick ends the wait: it shows a box and enables querying and the trader selector
        // again.
        engine->queryWait().tick();
        ASSERT_EQ(boxes.count(), 1) << downloading;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("超過查詢時間！"));
        EXPECT_EQ(engine->info(), big5("查詢失敗！"));
        EXPECT_TRUE(engine->queryEnabled());
        EXPECT_TRUE(engine->traders().Enabled());
        // A file that comes after that is no longer taken.
        writeFile("520", kL1 + "\r\n");
        engine->FileDone("0000520");
        // The late file leaves the grid at two rows.
        EXPECT_EQ(engine->shown().size(), 2u);
    }
}

TEST_F(DealQuery, AWindowClosedWhileItsBoxIsOpenStops)
{
    openToQuery();
    // The box's show callback destroys the engine. The loop stops once the engine is null, and no
    // second box appears.
    boxes.onShow([this](const MessageBoxRequest &) { engine.reset(); });
    for (int i = 0; i < 16 && engine; ++i)
        engine->queryWait().tick();
    EXPECT_FALSE(engine);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(DealQuery, RepliesThatRefuse)
{
    struct TraderList {
        const char *error, *text;
    } lists[] = {
        {"0001", "交易員名單為空檔，查詢失敗！\r\n本視窗即將關閉"},
        {"0002", "查詢交易員名單失敗【無權限】！\r\n本視窗即將關閉"},
        {"00x9", "查詢交易員名單失敗【00x9】！\r\n本視窗即將關閉"},
    };
    for (const TraderList &c : lists) {
        boxes.clear();
        closed = false;
        engine->FormCreate();
        engine->ProcessTcpData(reply("0594", c.error, "   "));
        EXPECT_TRUE(closed) << c.error;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.text));
    }

    struct DealReply {
        const char *error, *info, *box;
    } deals[] = {
        {"0001", "尚無成交資料", " 尚無成交資料！"},
        {"0002", "查詢成交資料錯誤【無權限】", " 查詢成交資料錯誤【無權限】"},
        {"0099", "查詢成交資料錯誤【0099】", " 查詢成交資料錯誤【0099】"},
    };
    for (const DealReply &c : deals) {
        boxes.clear();
        openToQuery();
        engine->ProcessTcpData(reply("0521", c.error, "   "));
        EXPECT_EQ(engine->info(), big5(c.info)) << c.error;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Information);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        EXPECT_TRUE(engine->queryEnabled());
        EXPECT_EQ(engine->shown().size(), 2u);
    }
    // No deals: each total 0.0 in nine characters.
    EXPECT_EQ(engine->total(0), "      0.0");
    // A trader without a quota line: 0.
    engine->TraderChanged(2);
    engine->ProcessTcpData(reply("0521", "0001", "   "));
    // Trader index 2 (user 10002) has no quota line, so the limit shows 0.
    EXPECT_EQ(engine->limit(), "0" + big5(" 億元"));
    // A file code that is no plain name is never downloaded.
    const size_t asked = downloads.asked.size();
    engine->cmdQueryClick();
    // "../" is not a plain name, so no download is queued, an error goes to the info line, and
    // querying is enabled again.
    engine->ProcessTcpData(reply("0521", "0000", "../"));
    EXPECT_EQ(downloads.asked.size(), asked);
    EXPECT_EQ(engine->info(), big5("查詢成交明細資料錯誤！"));
    EXPECT_TRUE(engine->queryEnabled());
}

// A firm's name is shown and printed cut to ten bytes, never inside a
// character: "A" and four characters, not half of the fifth.
TEST_F(DealQuery, AFirmsNameIsCutToTenBytesAtACharactersBoundary)
{
    env.ap->BrokerList = {"0002=" + big5("A中興綜合證券")};
    openWithDeals({kL1});
    ASSERT_EQ(engine->shown().size(), 2u);
    // In Big5, "A" is 1 byte and each character 2, so "A" plus four characters is 9 bytes. A fifth
    // character would need 11, so the name stops at 9.
    EXPECT_EQ(engine->shown()[1][2], big5("A中興綜合"));
    engine->BtnPrnClick();
    ASSERT_GE(printed.size(), 13u);
    // The row begins with "   1 ", then the notional right-aligned in 15 bytes (12 spaces + "5.0")
    // and a space, then the 9-byte name, two spaces and the next field: 5 + 16 + 11 = 32 bytes.
    EXPECT_EQ(printed[12].substr(0, 32),
              "   1 " + std::string(12, ' ') + "5.0 " + big5("A中興綜合") + "  ");
}

TEST_F(DealQuery, CopyAndPrintTexts)
{
    openWithDeals({kL1, kL2});
    engine->BtnCopyClick(DealSelection{0, 1, 11, 2});
    const std::string firm = trimText(engine->brokers().Item(engine->brokers().ItemIndex()));
    const std::string trader = trimText(engine->traders().Item(engine->traders().ItemIndex()));
    const std::string t = "\t";
    // The copy holds a block of firm, trader, totals (5.0 bought, 10.0 sold, net −5.0, 15.0 in
    // all), date and limit, then the tab-separated titles and rows in notional order.
    const std::string expected =
        big5("交易商") + t + firm + t + big5("交易員") + t + trader + "\r\n" + big5("累計買進") +
        t + "      5.0" + t + big5("億元") + t + big5("買賣超") + t + "     -5.0" + t +
        big5("億元") + t + big5("成交日期") + t + "2026/12/14\r\n" + big5("累計賣出") + t +
        "     10.0" + t + big5("億元") + "\r\n" + big5("累計成交") + t + "     15.0" + t +
        big5("億元") + t + big5("交易員限額") + t + "50" + big5(" 億元") + t + big5("億元") +
        "\r\n" +
        big5("序號\t名目本金\t成交對象\t交易員\t己方單號\t對方單號\t契約形式\t連結指標\t買賣別\t成"
             "交利率\t成交時間\t成交編號\r\n") +
        "1\t10.0\t" + big5("永昌票券\t王大明") + "\tT0002\tQ0004\t6x9\tTaibor\t" + big5("賣出") +
        "\t1.700\t10:15:00\t000002\r\n" + "2\t5.0\t" + big5("大華證券\t王大明") +
        "\tQ0001\tT0007\t3x6\tTaibor\t" + big5("買進") + "\t1.850\t09:30:00\t000001";
    EXPECT_EQ(copied, expected);

    engine->BtnPrnClick();
    // Two deals make 12 heading lines, two rows and the closing rule, so 15 lines; five deals made
    // 18 above.
    ASSERT_EQ(printed.size(), 15u);
    EXPECT_EQ(printed[0], std::string(70, ' ') + big5("遠期利率協定-成交狀況查詢"));
    EXPECT_EQ(printed[2], std::string(140, ' ') + big5("列表日期:") +
                              Clock::today().toString("yyyy/MM/dd").toStdString());
    // The line is 140 spaces, the 9-byte Big5 label "列表日期:" and the 10-byte date: 159 bytes.
    EXPECT_EQ(printed[2].size(), 159u);
    EXPECT_EQ(printed[4], std::string(162, '='));
    EXPECT_EQ(printed[5], PadRight(big5("交易商   : ") + firm, 31, ' ') + " " +
                              big5("交易員     : ") + trader.substr(0, 10));
    EXPECT_EQ(printed[6], PadRight(big5("累計買進 : ") + "      5.0" + big5("億元"), 31, ' ') +
                              " " +
                              PadRight(big5("買賣超 :  ") + "     -5.0" + big5("億元"), 27, ' ') +
                              " " + big5("成交日期 : ") + "2026/12/14");
    EXPECT_EQ(printed[8], PadRight(big5("累計成交 : ") + "     15.0" + big5("億元"), 31, ' ') +
                              " " + big5("交易員限額 : ") + "50" + big5(" 億元"));
    EXPECT_EQ(printed[9], std::string(162, '-'));
    EXPECT_EQ(printed[10], big5("序號") + " " + std::string(7, ' ') + big5("名目本金") + " " +
                               big5("成交對象") + "   " + big5("交易員") + "     " +
                               big5("己方單號") + " " + big5("對方單號") + " " + big5("契約形式") +
                               " " + big5("連結指標") + std::string(8, ' ') + big5("買賣別") + " " +
                               big5("成交利率") + " " + big5("成交時間") + " " + big5("成交編號") +
                               "  ");
    EXPECT_EQ(printed[11], std::string(162, '-'));
    EXPECT_EQ(printed[12], "   1 " + std::string(11, ' ') + "10.0 " + big5("永昌票券") + "   " +
                               big5("王大明") + "     T0002    Q0004    6x9      Taibor" +
                               std::string(10, ' ') + big5("賣出") + "      1.700 10:15:00 " +
                               "000002    ");
    EXPECT_EQ(printed[14], std::string(162, '='));

    // No deals: one row line, four blanks and "-" in every cell.
    engine->TraderChanged(2);
    engine->ProcessTcpData(reply("0521", "0001", "   "));
    engine->BtnPrnClick();
    // With no deals there is a single placeholder row, so 12 + 1 + 1 = 14 lines.
    ASSERT_EQ(printed.size(), 14u);
    // Without deals the titles and alignments are the table's own, the
    // widths the profile's.
    auto sp = [](size_t n) { return std::string(n, ' '); };
    EXPECT_EQ(printed[12], sp(4) + " -" + sp(14) + " -" + sp(9) + " -" + sp(9) + " -" + sp(7) +
                               " -" + sp(7) + " -" + sp(7) + " -" + sp(14) + " " + sp(5) + "-" +
                               " " + sp(7) + "-" + " -" + sp(7) + " -" + sp(9));
}

TEST_F(DealQuery, SortAndTheLayoutKey)
{
    openWithDeals({kL1, kL2, kL3});
    // The dialog's order: 成交編號 ascending first.
    sortAnswer = "b123456789a,000000";
    // The first character names the first key column; here "b" is 成交編號, which moves to column 1.
    // After the comma, "000000" keeps the first key ascending.
    engine->BtnSortClick();
    EXPECT_EQ(engine->sortSpec(), sortAnswer);
    EXPECT_EQ(engine->shown()[0][1], big5("成交編號"));
    EXPECT_EQ(column(1), (std::vector<std::string>{"000001", "000002", "000003"}));
    // Not while a query is out.
    engine->cmdQueryClick();
    sortAnswer = "912345678ab,100000";
    // While a query is out, the dialog's answer is not applied.
    engine->BtnSortClick();
    EXPECT_EQ(engine->sortSpec(), "b123456789a,000000");

    // A layout without PAR0: the fallback, the latest deal first at the next fill.
    const std::string file = env.ap->UserDir + "layout.ini";
    // The layout key is "file,section". A section without PAR0 gives the fallback order: 成交時間
    // first, with the leading "1" after the comma making it descending.
    engine->LoadSortSpec(file + ",Window1");
    EXPECT_EQ(engine->sortSpec(), "a123456789b,100000");
    writeFile("520", kL1 + "\r\n" + kL2 + "\r\n" + kL3 + "\r\n");
    engine->ProcessTcpData(reply("0521", "0000", "520"));
    engine->FileDone("0000520");
    EXPECT_EQ(column(1), (std::vector<std::string>{"11:15:00", "10:15:00", "09:30:00"}));
    engine->SaveSortSpec(file + ",Window1");
    EXPECT_EQ(ReadIniValue("Window1", "PAR0", file), "a123456789b,100000");
    // A stored value of "9123" is not taken, and the fallback order stays.
    WriteIniValue("Window2", "PAR0", file, "9123");
    engine->LoadSortSpec(file + ",Window2");
    EXPECT_EQ(engine->sortSpec(), "a123456789b,100000");

    // A hand-edited sort order whose first character names no column:
    // logged and taken as column 0, the line number, first key descending.
    korztest::LogRecorder log;
    // "z" names no column, so the engine logs it and uses column 0, the line number, descending:
    // 3, 2, 1.
    WriteIniValue("Window3", "PAR0", file, "z123456789b,100000");
    engine->LoadSortSpec(file + ",Window3");
    engine->ProcessTcpData(reply("0521", "0000", "520"));
    engine->FileDone("0000520");
    EXPECT_TRUE(log.has(big5("成：字碼轉換錯誤[z]"), 1));
    EXPECT_EQ(column(1), (std::vector<std::string>{"3", "2", "1"}));
}

TEST(FraDealCells, DisplayConversions)
{
    // Display codes: 0 trims; 2 maps the side letter; 6 turns a rate into a number; 7 adds
    // thousands separators to a notional; 9 converts the year (2026 − 1911 = 115); 10 formats a
    // time; 15 turns a contract into months, with a non-numeric half counting as 0. Values that do
    // not fit a code are passed through unchanged, and an unknown code gives an empty string.
    struct Case {
        int display;
        const char *raw, *shown;
    } cases[] = {
        {0, " abc ", "abc"},
        {2, "S", "賣出"},
        {2, " B", "買進"},
        {2, "X", ""},
        {6, "001.8500", "1.850"},
        {6, "1.234567", "1.23457"},
        {6, "  ", ""},
        {6, "abc", "abc"},
        {7, "   5.00", "5.0"},
        {7, "1234.5", "1,234.5"},
        {7, "0.125", "0.125"},
        {9, "20261214", "115/12/14"},
        {9, "2026", "2026"},
        {10, "093005", "09:30:05"},
        {10, "9305", "9305"},
        {11, "  ", ""},
        {11, " x ", " x "},
        {15, "0306", "3x6"},
        {15, "1224", "12x24"},
        {15, "ab06", "0x6"},
        {99, "anything", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FraDealCellText(c.display, c.raw), big5(c.shown)) << c.display << c.raw;
}
