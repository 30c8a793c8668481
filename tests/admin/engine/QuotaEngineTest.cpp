// The trading quota window without widgets: its query of the dealer and
// trader files with its own FormID mark, the declaration and the host's
// verdict, the reply waits, the rights, export, import, print, closing and
// the developer's test items. Records are checked byte for byte.
#include "admin/engine/QuotaEngine.h"
#include "../../desks/DeskTestSupport.h"
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "QuotaTestLines.h"
#include "ScriptedMessageBoxes.h"
#include "Watchdog.h"
#include "core/objects/TUserQuota.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QDir>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace korz;
using namespace korztest;

namespace
{

// A shorter name for big5, used for every text the engine keeps as bytes: panel info, log lines
// and page cells. Message boxes are compared as QString instead.
std::string u8b5(const char *utf8)
{
    return big5(utf8);
}

// Reads the whole file in binary so CRLF endings survive the comparison; a file that can't be
// opened yields an empty string.
std::string fileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Broker 0001's traders amy (00001) and bob (00002), plus one dealer line for broker 0002. The
// grids show these amounts in ten-thousands with one decimal: 50000 reads 5.0, and 75000 reads
// 7.5.
const std::string kAmyLine = traderLine("0001", "00001", "amy", "Amy", {50000, 20000}, {30000});
const std::string kBobLine = traderLine("0001", "00002", "bob", "Bob", {10000});
const std::string kDealer2 = dealerLine("0002", {50000}, {40000});

class QuotaWindowEngine : public ::testing::Test
{
  public:
    QuotaWindowEngine()
    {
        // A broker code maps to the name shown beside it on the dealer page.
        env.ap->BrokerList = {"0002=" + u8b5("大華證券")};
        // Error texts are keyed by a four-digit function code and a four-digit error code, such as
        // 0122 with 0002. The 9001 entry supplies the text for a result line's code 03.
        env.ap->ErrMsgList = {"01220002=" + u8b5("查詢條件錯誤"), "01220005=" + u8b5("主機忙碌中"),
                              "01150001=" + u8b5("檔案未備妥"),
                              "90010003=" + u8b5("額度低於已使用")};
        env.user.BrokerName = u8b5("大華證券");
        env.user.UserName = u8b5("管理員");
        // Points the shared quota object at the fixture's own, so a trader load can be checked in
        // userQuota.Lines.
        UserQuota = &userQuota;
        frame.Register();
    }
    ~QuotaWindowEngine() override
    {
        // The engine is destroyed first, while its frame is still registered. The shared pointer
        // is cleared last so no later test reaches this fixture's object.
        engine.reset();
        frame.Unregister();
        UserQuota = nullptr;
    }
    // Each call builds a fresh engine over the same frame, replacing the last one. The hooks only
    // record what the engine asks the view to do. The name hooks count each request in asked and
    // hand back saveName or openName.
    QuotaEngine &open(bool mayDeclare = true)
    {
        QuotaHooks h;
        h.changed = [this] { ++changes; };
        h.loaded = [this](int p) { loadedPages.push_back(p); };
        h.gotoCell = [this](int p, int c, int r) { gotos.push_back({p, c, r}); };
        h.showPage = [this](int p) { shownPages.push_back(p); };
        h.close = [this] { ++closes; };
        h.saveName = [this] {
            ++asked;
            return saveName;
        };
        h.openName = [this] {
            ++asked;
            return openName;
        };
        h.print = [this](const std::vector<std::string> &lines) { printed = lines; };
        engine = std::make_unique<QuotaEngine>(frame, h, mayDeclare);
        return *engine;
    }
    // The mark that tags the query of one file: the file code, '0' and the frame's key.
    std::string mark(const std::string &code) const { return code + "0" + frame.Key(); }
    std::string reply(const char *fun, const std::string &code, const char *error,
                      const std::string &body = std::string()) const
    {
        // The reply's time field matches the fixed clock, 10:11:12.
        return fun + mark(code) + "101112" + error + body;
    }
    std::string request(const std::string &code) const
    {
        // The request is 0121, the mark, the time, status 0000, the file code and 100 spaces. The
        // size check below gives 125 = 4 + 8 + 6 + 4 + 3 + 100, so the mark is 8 characters.
        return "0121" + mark(code) + "101112" + "0000" + code + std::string(100, ' ');
    }
    // The host's upload result 0106 to the window's notice.
    std::string uploadResult(const char *code, const char *error, const char *count) const
    {
        // Unlike the query replies this carries the FormID, not the mark, and the error count is
        // its last five characters.
        return "0106" + frame.FormID() + "101112" + error + code + "00000" + count;
    }
    // Sends the acknowledgement, then the file-ready record whose body names the file; after both,
    // the engine has asked for the download.
    void ready(const std::string &code)
    {
        engine->ProcessRecord(reply("0122", code, "0000"));
        engine->ProcessRecord(reply("0115", code, "0000", code));
    }
    void arrives(const std::string &code, const std::vector<std::string> &lines)
    {
        // The file lands in the download directory under its code before FileDone reports it.
        QueryEnvironment::write(env.ap->GetDownLoadDir() + code, crlfLines(lines));
        engine->FileDone("0000" + code + "0FileName");
    }
    // Both files queried to the end.
    QuotaEngine &queried(const std::vector<std::string> &traders = {kAmyLine, kBobLine},
                         const std::vector<std::string> &dealers = {kDealer2},
                         bool mayDeclare = true)
    {
        // The dealer file 025 must finish before the trader file 022 is even requested, so they
        // are answered in that order. The records are then cleared so each test sees only its own.
        QuotaEngine &e = open(mayDeclare);
        e.Query();
        ready("025");
        arrives("025", dealers);
        ready("022");
        arrives("022", traders);
        EXPECT_FALSE(e.busy());
        main.clear();
        return e;
    }
    std::vector<std::string> records() const { return main.records(); }

    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12))};
    LoggedInDealer env;
    MainStandIn main;
    MessageSink own;
    DeskFrame frame{QueryWindow::spec(96), own.Handle()};
    QueryFiles files;
    LogRecorder log;
    ScriptedMessageBoxes boxes;
    TUserQuota userQuota;
    std::unique_ptr<QuotaEngine> engine;
    int changes = 0, closes = 0, asked = 0;
    std::vector<int> loadedPages, shownPages;
    std::vector<std::array<int, 3>> gotos;
    std::string saveName, openName;
    std::vector<std::string> printed;
};

// True only when all five buttons are in the given state; any mix gives false.
bool allButtons(const QuotaEngine &e, bool enabled)
{
    for (QuotaButton b : {QuotaButton::Query, QuotaButton::Apply, QuotaButton::Import,
                          QuotaButton::Export, QuotaButton::Print})
        if (e.buttonEnabled(b) != enabled)
            return false;
    return true;
}

} // namespace

TEST_F(QuotaWindowEngine, TheDealerFileComesFirstThenTheTraders)
{
    QuotaEngine &e = open();
    e.Query();
    // Only the dealer file's request goes out at first.
    EXPECT_EQ(records(), std::vector<std::string>{request("025")});
    EXPECT_EQ(request("025").size(), 125u);
    EXPECT_TRUE(allButtons(e, false));
    EXPECT_TRUE(e.inFlight());

    // An answer for a file that is not the head only logs.
    e.ProcessRecord(reply("0122", "022", "0000"));
    EXPECT_TRUE(log.has(u8b5("Quota 要求下載的檔案不符合？！"), 0));
    // Both files stay queued and the exchange still waits.
    EXPECT_EQ(e.queue().size(), 2u);
    EXPECT_TRUE(e.inFlight());

    e.ProcessRecord(reply("0122", "025", "0000"));
    EXPECT_TRUE(log.has(u8b5("準備接收 券商額度檔"), 0));
    e.tmrQuery().tick();
    EXPECT_EQ(e.info(), u8b5("查詢資料中‥1 秒"));
    // The file-ready reply starts the download into the download directory under the file code,
    // with a blank type character.
    e.ProcessRecord(reply("0115", "025", "0000", "025"));
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FormID, frame.FormID());
    EXPECT_EQ(files.downloads[0].FileCode, "025");
    EXPECT_EQ(files.downloads[0].LocalPath, env.ap->GetDownLoadDir() + "025");
    EXPECT_EQ(files.downloads[0].TypeCh, ' ');
    EXPECT_TRUE(log.has(u8b5("下載檔案 025"), 0));
    // The traders' request waits for the dealer file.
    EXPECT_EQ(records().size(), 1u);

    arrives("025", {kDealer2});
    // The loaded hook reports the dealer page, and the queued trader request goes out right after.
    EXPECT_EQ(loadedPages, std::vector<int>{QuotaEngine::kDealerPage});
    // The dealer page shows the broker code with its name from BrokerList.
    EXPECT_EQ(e.page(QuotaEngine::kDealerPage).cell(0, 2), "0002 " + u8b5("大華證券"));
    EXPECT_EQ(records(), (std::vector<std::string>{request("025"), request("022")}));

    ready("022");
    arrives("022", {kBobLine, kAmyLine});
    // Bob's line came first yet sits on row 3, as in the amy-then-bob loads elsewhere: rows do not
    // follow the file's order.
    EXPECT_EQ(e.page(QuotaEngine::kTraderPage).cell(1, 3), "bob     ");
    // The shared quota list follows the window's file.
    EXPECT_EQ(userQuota.Lines, (std::vector<std::string>{kBobLine, kAmyLine}));
    // Amy's first quota, 50000, comes back as twelve digits.
    EXPECT_EQ(userQuota.GetQuota("00001", 0), "000000050000");
    EXPECT_FALSE(e.busy());
    EXPECT_FALSE(e.tmrQuery().running());
    // With both files loaded every button works again and the panel is cleared.
    EXPECT_TRUE(allButtons(e, true));
    EXPECT_EQ(e.info(), "");
}

// A busy host, a file the host did not make ready and no answer at all each
// end the exchange: the buttons work again and the query can be repeated.
TEST_F(QuotaWindowEngine, AnEndedExchangeLeavesAUsableWindow)
{
    struct Case {
        const char *what;
        std::function<void(QuotaWindowEngine &)> happen;
        const char *info;
        const char *logged;
        int boxes;
    };
    // A busy host answers 0005, a file-ready record with 0001 means the file was not made ready,
    // and silence runs the wait out.
    const Case cases[] = {
        {"a busy host",
         [](QuotaWindowEngine &t) { t.engine->ProcessRecord(t.reply("0122", "025", "0005")); },
         "主機忙碌中交易商額度檔，請稍後重新查詢", "F22 Busy中，重新查詢！FileCode=025", 0},
        {"no file made ready",
         [](QuotaWindowEngine &t) {
             t.engine->ProcessRecord(t.reply("0122", "025", "0000"));
             t.engine->ProcessRecord(t.reply("0115", "025", "0001", "025"));
         },
         "查詢額度資料錯誤！檔案未備妥交易商額度檔", "F15 狀態錯誤,請洽系統人員", 0},
        {"no answer",
         [](QuotaWindowEngine &t) {
             // 30 ticks still wait with the count shown; the 31st gives up with an error box.
             for (int i = 0; i < 30; ++i)
                 t.engine->tmrQuery().tick();
             EXPECT_EQ(t.engine->info(), u8b5("查詢資料中‥30 秒"));
             EXPECT_TRUE(t.engine->busy());
             t.engine->tmrQuery().tick();
         },
         "查詢資料逾時，請查明後再執行", nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh engine; the shared boxes and records are cleared by hand.
        QuotaEngine &e = open();
        boxes.clear();
        e.Query();
        c.happen(*this);
        EXPECT_EQ(e.info(), u8b5(c.info));
        if (c.logged) {
            EXPECT_TRUE(log.has(u8b5(c.logged), 0));
        }
        EXPECT_EQ(boxes.count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.lastText(), QString::fromUtf8("查詢額度資料錯誤！"));
            EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
        }
        EXPECT_FALSE(e.busy());
        EXPECT_FALSE(e.inFlight());
        EXPECT_TRUE(e.queue().empty());
        EXPECT_FALSE(e.tmrQuery().running());
        EXPECT_TRUE(allButtons(e, true));
        main.clear();
        // A new query asks for the dealer file again, the old queue gone.
        e.Query();
        EXPECT_EQ(records(), std::vector<std::string>{request("025")});
        main.clear();
    }
    EXPECT_EQ(closes, 0);

    // Any other refusal: its box, then the window closes.
    QuotaEngine &e = open();
    boxes.clear();
    e.Query();
    // 0002 is not one of the codes handled above, so the box joins the general error with
    // ErrMsgList's text, then the close hook runs.
    e.ProcessRecord(reply("0122", "025", "0002"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("查詢額度資料錯誤！\r\n查詢條件錯誤交易商額度檔"));
    EXPECT_EQ(closes, 1);
}

// A file whose exchange was given up does not load over the user's edits.
TEST_F(QuotaWindowEngine, AFileAfterItsTimeOutIsNotLoaded)
{
    // The dealer file is made ready, then the wait runs out before it arrives; meanwhile the user
    // edits a trader cell.
    QuotaEngine &e = queried();
    e.Query();
    ready("025");
    for (int i = 0; i < QuotaEngine::kWaitTicks; ++i)
        e.tmrQuery().tick();
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    arrives("025", {dealerLine("0002", {1})});
    // The dealer cell keeps the earlier 5.0 rather than the late file's value, and the trader
    // change stands.
    EXPECT_EQ(e.page(QuotaEngine::kDealerPage).cell(1, 2), "5.0");
    EXPECT_TRUE(e.page(QuotaEngine::kTraderPage).changed());
    // No trader request follows the late file either.
    EXPECT_TRUE(records().size() == 1u); // the query's own 0121 only
}

TEST_F(QuotaWindowEngine, RightsDecideWhoChangesAndDeclares)
{
    struct Case {
        bool mayDeclare;
        bool apply, import;
        bool cellsOpen;
    };
    // Without the right to declare, Apply and Import stay off, the quota cells stay closed and
    // Declare uploads nothing.
    for (const Case c : {Case{false, false, false, false}, Case{true, true, true, true}}) {
        SCOPED_TRACE(c.mayDeclare);
        QuotaEngine &e = queried({kAmyLine}, {kDealer2}, c.mayDeclare);
        EXPECT_TRUE(e.buttonEnabled(QuotaButton::Query));
        EXPECT_TRUE(e.buttonEnabled(QuotaButton::Export));
        EXPECT_TRUE(e.buttonEnabled(QuotaButton::Print));
        EXPECT_EQ(e.buttonEnabled(QuotaButton::Apply), c.apply);
        EXPECT_EQ(e.buttonEnabled(QuotaButton::Import), c.import);
        // Column 3 holds a trader's quota and column 1 a dealer's, with row 2 the first data row.
        for (int p : {QuotaEngine::kTraderPage, QuotaEngine::kDealerPage})
            EXPECT_EQ(e.cellEditable(p, p == QuotaEngine::kTraderPage ? 3 : 1, 2), c.cellsOpen);
        // Codes, names and remainders never open.
        EXPECT_FALSE(e.cellEditable(QuotaEngine::kTraderPage, 4, 2));
        EXPECT_FALSE(e.cellEditable(QuotaEngine::kTraderPage, 1, 2));
        e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
        e.Declare(3, 2, "7.5");
        EXPECT_EQ(files.uploads.size(), c.mayDeclare ? 1u : 0u);
        files.uploads.clear();
    }
    // While a query runs only the trader grid stays open.
    QuotaEngine &e = queried();
    e.Query();
    EXPECT_TRUE(e.cellEditable(QuotaEngine::kTraderPage, 3, 2));
    EXPECT_FALSE(e.cellEditable(QuotaEngine::kDealerPage, 1, 2));
    EXPECT_FALSE(e.buttonEnabled(QuotaButton::Apply));
}

TEST_F(QuotaWindowEngine, AChangedCellBlinksTheDeclareButtonAndHoldsThePage)
{
    QuotaEngine &e = queried();
    // The edit is kept in the page and starts the blink with the pending text.
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    EXPECT_EQ(e.info(), u8b5("額度已變更！尚未申報.."));
    EXPECT_TRUE(e.blinking());
    // The page's line keeps only the first 27 characters of Amy's line, the part before the
    // quotas, which start at offset 27 in the upload.
    EXPECT_EQ(e.page(QuotaEngine::kTraderPage).lines()[0], kAmyLine.substr(0, 27));
    // Each tick flips the Apply button's red and the text with it; two ticks bring both back.
    e.tmrApplyTimer();
    EXPECT_TRUE(e.applyRed());
    EXPECT_EQ(e.info(), u8b5("額度已變更！尚未申報！"));
    e.tmrApplyTimer();
    EXPECT_FALSE(e.applyRed());
    EXPECT_EQ(e.info(), "");

    // Leaving the page is refused with a box while its change is pending.
    EXPECT_FALSE(e.CanLeavePage());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("請先完成交易員額度修改！\r\n才能切換到券商額度頁"));
    // A query ends the blink; its load drops the change.
    e.Query();
    EXPECT_FALSE(e.blinking());
    ready("025");
    arrives("025", {kDealer2});
    ready("022");
    arrives("022", {kAmyLine});
    EXPECT_TRUE(e.CanLeavePage());

    // The dealer page blinks without the pending line and holds its own page.
    e.SetActivePage(QuotaEngine::kDealerPage);
    e.SelectCell(QuotaEngine::kDealerPage, 1, 2);
    // A dealer edit blinks too but sets no info text.
    e.AfterEdit(QuotaEngine::kDealerPage, 1, 2, "6");
    EXPECT_EQ(e.info(), "");
    EXPECT_TRUE(e.blinking());
    // The dealer page's line is just the broker code.
    EXPECT_EQ(e.page(QuotaEngine::kDealerPage).lines()[0], "0002");
    boxes.clear();
    EXPECT_FALSE(e.CanLeavePage());
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("請先完成券商額度修改！\r\n才能切換到交易員額度頁"));
}

TEST_F(QuotaWindowEngine, ADeclarationUploadsEachPagesChangeFileAndAnnouncesIt)
{
    QuotaEngine &e = queried();
    // One edit on each page, so both change files are written and uploaded.
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    e.AfterEdit(QuotaEngine::kDealerPage, 1, 2, "6");
    e.Declare(3, 2, "7.5");
    const std::string up = env.ap->GetUpLoadDir();
    ASSERT_EQ(files.uploads.size(), 2u);
    EXPECT_EQ(files.uploads[0].FileCode, "020");
    EXPECT_EQ(files.uploads[0].FormID, frame.FormID());
    EXPECT_EQ(files.uploads[0].LocalPath, up + "020");
    EXPECT_EQ(files.uploads[1].FileCode, "023");
    // The 27-character head is followed by nine 12-digit quota fields. 7.5 becomes 000000075000,
    // Amy's second quota 20000 is kept, and the rest are zero.
    EXPECT_EQ(fileBytes(up + "020"), "000100001amy     Amy       "
                                     "000000075000000000020000000000000000000000000000"
                                     "000000000000000000000000000000000000000000000000"
                                     "000000000000\r\n");
    // Broker 0002 is followed by nine fields, with 6 becoming 000000060000.
    EXPECT_EQ(fileBytes(up + "023"), "0002000000060000000000000000000000000000000000000000"
                                     "000000000000000000000000000000000000000000000000"
                                     "000000000000\r\n");
    EXPECT_TRUE(log.has(u8b5("上傳檔案 ") + up + "020", 0));
    EXPECT_FALSE(e.blinking());
    // Declaring stops the blink and starts the upload wait.
    EXPECT_TRUE(e.busy());
    EXPECT_TRUE(e.tmrUpload().running());
    e.tmrUpload().tick();
    EXPECT_EQ(e.info(), u8b5("申報額度資料中‥1 秒"));

    // FileDone's text is status 0000, file code 020, then '0FileName'; each finished upload is
    // announced with 0105.
    e.FileDone("00000200FileName");
    EXPECT_EQ(records(),
              std::vector<std::string>{"0105" + frame.FormID() + "101112" + "0000" + "020"});
    EXPECT_TRUE(log.has(u8b5("通知 Server FileCode =020"), 0));
    // Every finished upload ends the wait, the other one still running.
    EXPECT_FALSE(e.busy());
    // The second upload is announced too, making two notices.
    e.FileDone("00000230FileName");
    EXPECT_EQ(records().back(), "0105" + frame.FormID() + "101112" + "0000" + "023");
    EXPECT_EQ(records().size(), 2u);
    // The flags stay until the grids are loaded again.
    EXPECT_TRUE(e.page(QuotaEngine::kTraderPage).changed());
}

TEST_F(QuotaWindowEngine, UploadResultsFetchTheResultFileOrTheQuotasAgain)
{
    struct Case {
        const char *code, *error, *count;
        const char *next; // the file asked for
        const char *logged;
    };
    // A non-zero error count, a non-zero status, or a count that isn't all digits fetches the
    // result file: 021 for traders, 024 for dealers. Otherwise the quotas are queried again with
    // 022 or 025. A count of 0000x logs as 0 but still fetches 024.
    const Case cases[] = {
        {"020", "0000", "00003", "021", "額度變更資料錯誤！錯誤筆數=3請檢查後重新變更"},
        {"023", "0001", "00000", "024", "額度變更資料錯誤！錯誤筆數=0請檢查後重新變更"},
        {"023", "0000", "0000x", "024", "額度變更資料錯誤！錯誤筆數=0請檢查後重新變更"},
        {"020", "0000", "00000", "022", "修改成功，重新查詢額度資料"},
        {"023", "0000", "00000", "025", "修改成功，重新查詢額度資料"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + c.error + c.count);
        QuotaEngine &e = queried();
        e.ProcessRecord(uploadResult(c.code, c.error, c.count));
        EXPECT_EQ(records(), std::vector<std::string>{request(c.next)});
        EXPECT_TRUE(log.has(u8b5(c.logged), 0));
    }

    // Accepted: the traders come again, in black, the flag cleared.
    QuotaEngine &e = queried();
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    e.Declare(3, 2, "7.5");
    e.FileDone("00000200FileName");
    e.ProcessRecord(uploadResult("020", "0000", "00000"));
    ready("022");
    // The host's file now holds 75000, so the reloaded row reads 7.5 in black and the change flag
    // is gone.
    arrives("022", {traderLine("0001", "00001", "amy", "Amy", {75000})});
    EXPECT_FALSE(e.page(QuotaEngine::kTraderPage).changed());
    EXPECT_EQ(e.page(QuotaEngine::kTraderPage).cell(3, 2), "7.5");
    EXPECT_FALSE(e.page(QuotaEngine::kTraderPage).red(3, 2));
    EXPECT_FALSE(e.busy());
}

TEST_F(QuotaWindowEngine, TheDeclarationTakesTheCurrentCellAsItStands)
{
    struct Case {
        const char *what;
        const char *text;
        size_t uploads;
    };
    // Declare reads the cell's text itself: 9.0 never passed through AfterEdit yet is uploaded as
    // 90000. A text equal to the loaded 5.0 counts as no change.
    const Case cases[] = {
        {"a value the edit did not report", "9.0", 1},
        {"the loaded value", "5.0", 0},
        // The trader grid refuses an empty cell: nothing is declared.
        {"an empty cell", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QuotaEngine &e = queried();
        files.uploads.clear();
        e.Declare(3, 2, c.text);
        EXPECT_EQ(files.uploads.size(), c.uploads);
        if (c.uploads) {
            // The first quota field starts right after the 27-character head.
            EXPECT_EQ(fileBytes(files.uploads[0].LocalPath).substr(27, 12), "000000090000");
        }
    }
}

TEST_F(QuotaWindowEngine, ResultFilesAreShownAndTheCursorGoesToTheFirstError)
{
    QuotaEngine &e = queried();
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 3, "9.0");
    // An error count of 1 on the trader upload fetches result file 021.
    e.ProcessRecord(uploadResult("020", "0000", "00001"));
    ready("021");
    boxes.clear();
    // Each result line ends in a code: 00 is accepted, and 03 is looked up as 9001 with 0003 in
    // ErrMsgList.
    arrives("021", {traderLine("0001", "00001", "amy", "Amy", {75000}, {}, " 00"),
                    traderLine("0001", "00002", "bob", "Bob", {90000}, {}, " 03")});
    // One information box lists only the refused line, by the trader's name.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Information);
    EXPECT_EQ(
        boxes.lastText(),
        QString::fromUtf8("交易員額度設定錯誤資料:\r\n交易員：Bob        額度低於已使用\r\n"));
    EXPECT_EQ(shownPages, std::vector<int>{QuotaEngine::kTraderPage});
    ASSERT_EQ(gotos.size(), 1u);
    // The cursor goes to column 0 of Bob's row 3 on the trader page.
    EXPECT_EQ(gotos[0], (std::array<int, 3>{QuotaEngine::kTraderPage, 0, 3}));
    EXPECT_EQ(e.info(), u8b5("額度低於已使用"));
    // The info follows the selected row: Amy's row 2 clears it, and any column of row 3 shows
    // Bob's error.
    e.SelectCell(QuotaEngine::kTraderPage, 3, 2);
    EXPECT_EQ(e.info(), "");
    e.SelectCell(QuotaEngine::kTraderPage, 5, 3);
    EXPECT_EQ(e.info(), u8b5("額度低於已使用"));
    EXPECT_FALSE(e.busy());

    // Every dealer line accepted: the header and the ending, no cursor.
    gotos.clear();
    boxes.clear();
    // A dealer result of all 00 still shows a box, with only the header and closing text, and the
    // dealer page becomes active.
    e.ProcessRecord(uploadResult("023", "0000", "00001"));
    ready("024");
    arrives("024", {dealerLine("0002", {60000}, {}, " 00")});
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("券商交易額度設定錯誤:\r\n 請於修正資料後，"
                                                  "重新上傳申報！\r\n或使用查詢恢復原資料"));
    EXPECT_TRUE(gotos.empty());
    EXPECT_EQ(e.activePage(), QuotaEngine::kDealerPage);
}

TEST_F(QuotaWindowEngine, ExportImportAndPrintOfTheActivePage)
{
    QuotaEngine &e = queried();
    // The trader page is active, so its lines are exported, each ended with CRLF.
    saveName = env.dir.path().toStdString() + "/quota.txt";
    e.btnExportClick();
    EXPECT_EQ(fileBytes(saveName), crlfLines({kAmyLine, kBobLine}));
    EXPECT_EQ(boxes.lastText(),
              QString::fromUtf8("匯出資料已存檔 ") + QString::fromStdString(saveName));
    e.btnPrintClick();
    // Six heading lines come first, then three lines per trader; printed[6] begins Amy's block.
    ASSERT_EQ(printed.size(), 6u + 3u * 2u);
    EXPECT_EQ(printed[6], "0001 amy     ");

    // Importing the export changes nothing.
    openName = saveName;
    e.btnImportClick();
    EXPECT_FALSE(e.page(QuotaEngine::kTraderPage).changed());
    EXPECT_FALSE(e.blinking());

    // A line cut to 245 characters is skipped and logged, while the full bob line with 90000 is
    // imported.
    const std::string shortLine = kBobLine.substr(0, 245);
    QueryEnvironment::write(
        openName, crlfLines({shortLine, traderLine("0001", "00002", "bob", "Bob", {90000})}));
    e.btnImportClick();
    EXPECT_TRUE(log.has(u8b5("不正常匯入資料略過 ") + shortLine, 1));
    EXPECT_TRUE(log.has(u8b5("交易員額度設定檔匯入完成"), 0));
    EXPECT_EQ(e.page(QuotaEngine::kTraderPage).cell(3, 3), "9.0");
    // The imported quota, 9.0, shows red and starts the pending state just as an edit does.
    EXPECT_TRUE(e.page(QuotaEngine::kTraderPage).red(3, 3));
    EXPECT_EQ(e.info(), u8b5("額度已變更！尚未申報.."));
    EXPECT_TRUE(e.blinking());

    // A file to import that is no plain file (a FIFO) is refused at once,
    // named, and changes nothing.
    const std::string fifo = env.dir.path().toStdString() + "/quota.fifo";
    // A FIFO stands where the import would read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    openName = fifo;
    boxes.clear();
    e.btnImportClick();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無法讀取檔案 ") + QString::fromStdString(fifo));
    EXPECT_TRUE(log.contains(big5("無法讀取 ") + fifo + big5("：不是一般檔案")));
    EXPECT_EQ(e.page(QuotaEngine::kTraderPage).cell(3, 3), "9.0");

    // Pending changes: no export and no print.
    const int askedBefore = asked;
    boxes.clear();
    printed.clear();
    e.btnExportClick();
    e.btnPrintClick();
    EXPECT_EQ(asked, askedBefore);
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[0].request.text,
              QString::fromUtf8("請先完成額度修改申報！\r\n才能匯出資料"));
    EXPECT_EQ(boxes.shown()[1].request.text,
              QString::fromUtf8("請先完成額度修改申報！\r\n才能列印資料"));
}

TEST_F(QuotaWindowEngine, TestItemsAskBeforeTheyFeedARecord)
{
    QuotaEngine &e = queried();
    const auto &items = QuotaEngine::TestItems();
    // There are ten items; item 6 feeds an upload notice.
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(std::string(items[6].caption), "上傳 103 回應");
    // Answering No leaves the warning box as the only effect.
    boxes.answer(mrNo);
    e.RunTestItem(6);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_TRUE(records().empty());
    boxes.answer(mrYes);
    e.RunTestItem(6);
    EXPECT_EQ(records(),
              std::vector<std::string>{"0105" + frame.FormID() + "101112" + "0000" + "023"});
    // The page control's item is the view's: no box.
    e.RunTestItem(0);
    EXPECT_EQ(boxes.count(), 2);
}

// The dealer's export and the declaration's upload files are written by
// name, whatever stands there: a FIFO never holds the window, a link is
// replaced, never written through.
TEST_F(QuotaWindowEngine, TheExportAndTheUploadNeverWaitNorWriteThroughALink)
{
    // Makes a FIFO at the path.
    const auto fifo = [](const std::string &p) { return ::mkfifo(p.c_str(), 0644) == 0; };
    // Puts known text in p.real and a link to it at p.
    const auto link = [](const std::string &p) {
        QueryEnvironment::write(p + ".real", "kept\r\n");
        return ::symlink((p + ".real").c_str(), p.c_str()) == 0;
    };
    QuotaEngine &e = queried();
    saveName = env.dir.path().toStdString() + "/quota.txt";
    // Guards the writes below, since opening a FIFO for writing would block.
    korztest::Watchdog watchdog("the quota files", 20);
    for (const bool linked : {false, true}) {
        // The previous round's file is removed so each round plants its FIFO or link anew.
        std::remove(saveName.c_str());
        ASSERT_TRUE(linked ? link(saveName) : fifo(saveName));
        e.btnExportClick();
        EXPECT_EQ(fileBytes(saveName), crlfLines({kAmyLine, kBobLine})) << linked;
    }
    // The link's target keeps its text: the export replaced the link.
    EXPECT_EQ(fileBytes(saveName + ".real"), "kept\r\n");

    const std::string up = env.ap->GetUpLoadDir();
    // The upload directory may not exist yet; the FIFO and the link go there before declaring.
    QDir().mkpath(QString::fromStdString(up));
    ASSERT_TRUE(fifo(up + "020"));
    ASSERT_TRUE(link(up + "023"));
    e.AfterEdit(QuotaEngine::kTraderPage, 3, 2, "7.5");
    e.AfterEdit(QuotaEngine::kDealerPage, 1, 2, "6");
    e.Declare(3, 2, "7.5");
    ASSERT_EQ(files.uploads.size(), 2u);
    // Both change files were written in place of the FIFO and the link.
    EXPECT_EQ(fileBytes(up + "020").substr(0, 9), "000100001");
    EXPECT_EQ(fileBytes(up + "023").substr(0, 9), "000200000");
    EXPECT_EQ(fileBytes(up + "023.real"), "kept\r\n");
}
