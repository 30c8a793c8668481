// The report window's engine: the list request and its replies, the report
// list with its downloads and row states, the weekday folder emptied safely,
// the time-out, and the two spreadsheet commands.
#include "admin/engine/ReportsEngine.h"
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "core/text/CommandCodes.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

// A list line: code (3), title (30), name (15).
std::string reportListLine(const std::string &code, const char *title, const std::string &name)
{
    // Builds one fixed-width list line. The title is measured in Big5 bytes and padded to 30, and
    // the name is padded to 15, so the name starts at byte 33. "交易彙總表" is 10 Big5 bytes and gets
    // 20 spaces, the same 20 that show up in the blank-code box text.
    std::string t = big5(title);
    t.resize(30, ' ');
    std::string n = name;
    n.resize(15, ' ');
    return code + t + n;
}

// Stands in for starting the spreadsheet program and the folder viewer. Each hook records the path
// it was given and keeps the failure callback, so a test can report the opener's exit code later.
class ReportsEngineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ReportsEngine::Hooks hooks;
        // Returns `starts`, so a test can make the program fail to start at all.
        hooks.openSpreadsheet = [this](const std::string &path, std::function<void(int)> failed) {
            opened.push_back(path);
            openerFailed = std::move(failed);
            return starts;
        };
        hooks.openFolder = [this](const std::string &folder, std::function<void(int)> failed) {
            folders.push_back(folder);
            openerFailed = std::move(failed);
            return true;
        };
        engine = std::make_unique<ReportsEngine>(window.frame, hooks);
    }
    std::string reports() const { return env.ap->GetReportsDir(); }
    // A reply to the list request: "0592", the form ID, the time field and the 4-byte error code.
    std::string reply(const std::string &error) const
    {
        return "0592" + window.frame.FormID() + "093001" + error;
    }
    // The list arrives in the weekday's folder as "099".
    void list(const std::vector<std::string> &lines)
    {
        std::string bytes;
        for (const std::string &l : lines)
            bytes += l + "\r\n";
        // The list is read from the weekday's folder, so it must be written there before FileDone
        // names "099". The done record is the status "0000" followed by the file code.
        QueryEnvironment::write(engine->ReportFolder() + "099", bytes);
        engine->FileDone("0000099");
    }
    void arrive(const std::string &code, const std::string &name)
    {
        QueryEnvironment::write(engine->ReportFolder() + name, "data");
        // Writes the file under the local name that the download would use, then reports that
        // row's code as done with status "0000".
        engine->FileDone("0000" + code);
    }
    // One state text per row, in list order.
    std::vector<std::string> states() const
    {
        std::vector<std::string> out;
        for (const ReportRow &r : engine->rows())
            out.push_back(ReportsEngine::stateText(r.state));
        return out;
    }

    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    QueryWindow window{98};
    ScriptedMessageBoxes boxes;
    LogRecorder log;
    // A Wednesday.
    ScopedClock clock{QDateTime(QDate(2024, 5, 8), QTime(9, 30, 0))};
    std::unique_ptr<ReportsEngine> engine;
    std::vector<std::string> opened, folders;
    // How the last opener that started would tell its failure.
    std::function<void(int)> openerFailed;
    // Cleared to make the next spreadsheet start fail at once.
    bool starts = true;
};

TEST_F(ReportsEngineTest, TheListIsDownloadedAndEachListedFileAfterIt)
{
    engine->FormCreate();
    EXPECT_EQ(engine->weekday(), 3);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(reports() + "3")).isDir());
    ASSERT_EQ(main.records.size(), 1u);
    // The request is "0591", the form ID, the clock's 09:30:00 as "093000", "0000" and the weekday
    // digit. 8 May 2024 is a Wednesday, so that digit is 3.
    EXPECT_EQ(main.records[0], "0591" + window.frame.FormID() + "093000" + "0000" + "3");
    EXPECT_FALSE(engine->controlsEnabled());
    EXPECT_EQ(engine->info(), QString::fromUtf8("今日報表查詢中...."));

    // An accepted reply asks for the list file "099", into that folder with type '3', and stops
    // the timer.
    engine->ProcessTcpData(reply("0000"));
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FileCode, "099");
    EXPECT_EQ(files.downloads[0].LocalPath, reports() + "3/099");
    EXPECT_EQ(files.downloads[0].TypeCh, '3');
    EXPECT_FALSE(engine->timer().running());

    // Codes "101", blank and "103": three rows, two downloads, the blank one
    // reported once both are asked for (a box's wait delivers transfers).
    size_t askedAtBox = 0;
    // Records how many downloads had been asked for when the box appeared. A value of 3 means both
    // coded rows were requested before the blank-code box.
    boxes.onShow([&](const MessageBoxRequest &) { askedAtBox = files.downloads.size(); });
    // Rows are numbered 1 to 3 in list order. Each downloaded name has its ".txt" replaced by
    // ".data" locally.
    list({reportListLine("101", "交易彙總表", "KORZ101.txt"),
          reportListLine("   ", "無代碼報表", "KORZ102.txt"),
          reportListLine("103", "成交明細表", "KORZ103.txt")});
    ASSERT_EQ(engine->rows().size(), 3u);
    EXPECT_EQ(engine->rows()[0].no, "1");
    EXPECT_EQ(engine->rows()[0].title, big5("交易彙總表"));
    EXPECT_EQ(engine->rows()[1].code, "");
    EXPECT_EQ(engine->rows()[2].no, "3");
    ASSERT_EQ(files.downloads.size(), 3u);
    const struct {
        std::string code, path;
    } expected[] = {{"101", reports() + "3/KORZ101.data"}, {"103", reports() + "3/KORZ103.data"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(files.downloads[i + 1].FileCode, expected[i].code);
        EXPECT_EQ(files.downloads[i + 1].LocalPath, expected[i].path);
        EXPECT_EQ(files.downloads[i + 1].TypeCh, '3');
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("下載檔案有誤:該檔[無代碼報表") +
                                    QString(20, QLatin1Char(' ')) +
                                    QString::fromUtf8("]無代碼,無法下載"));
    EXPECT_EQ(askedAtBox, 3u);
    // The blank-code row fails at once. The coded rows wait for their transfers.
    EXPECT_EQ(states(), (std::vector<std::string>{"未完成", "失敗", "未完成"}));
    EXPECT_FALSE(engine->controlsEnabled());

    // Enabled only once both have ended, one done and one failed.
    arrive("101", "KORZ101.data");
    EXPECT_FALSE(engine->controlsEnabled());
    // Status "0002" for code 103 fails that row and logs the code and status at level 1. With no
    // row still unfinished, the controls come back on.
    engine->FileDone("0002103");
    EXPECT_TRUE(log.has(big5("下載檔案103錯誤[0002]"), 1));
    EXPECT_EQ(states(), (std::vector<std::string>{"完成", "失敗", "失敗"}));
    EXPECT_TRUE(engine->controlsEnabled());
    EXPECT_EQ(engine->info(), QString::fromUtf8("開啟後，請執行「製作」使用Excel巨集進行轉檔！"));
}

TEST_F(ReportsEngineTest, ANameThatIsNotPlainFailsItsRow)
{
    // Asks for weekday 2, so the folder is "2" and the downloads go there.
    engine->btnQueryClick(2);
    engine->ProcessTcpData(reply("0000"));
    // The last line ends in its title: listed without a name.
    list({reportListLine("101", "a", "../KORZ101.txt"), reportListLine("102", "b", "x/KORZ102.txt"),
          reportListLine("103", "c", "KORZ103.txt"), "104" + big5("短行")});
    // Only the plain name is downloaded.
    ASSERT_EQ(files.downloads.size(), 2u);
    EXPECT_EQ(files.downloads[1].LocalPath, reports() + "2/KORZ103.data");
    EXPECT_EQ(states(), (std::vector<std::string>{"失敗", "失敗", "未完成", "失敗"}));
    EXPECT_EQ(engine->rows()[3].no, "4");
    EXPECT_EQ(engine->rows()[3].title, big5("短行"));
    EXPECT_EQ(engine->rows()[3].code, "104");
    EXPECT_EQ(log.count(1), 3);
    arrive("103", "KORZ103.data");
    EXPECT_TRUE(engine->controlsEnabled());
}

TEST_F(ReportsEngineTest, ADownloadEmptiesOnlyTheRegularFilesOfItsOwnWeekday)
{
    const auto path = [this](const std::string &p) {
        return QString::fromStdString(reports() + p);
    };
    // Sets up folder 4 with a regular file, a subfolder holding a file, and a link to a file
    // outside. Folder 5 and the reports folder itself each get a file of their own.
    QDir().mkpath(path("4/keep"));
    QDir().mkpath(path("5"));
    QueryEnvironment::write(reports() + "4/old.data", "x");
    QueryEnvironment::write(reports() + "4/keep/inner.data", "x");
    QueryEnvironment::write(reports() + "5/other.data", "x");
    QueryEnvironment::write(reports() + "outside.data", "x");
    ASSERT_EQ(::symlink((reports() + "outside.data").c_str(), (reports() + "4/link").c_str()), 0);

    // Asking for weekday 4 removes only the regular file directly in folder 4. The subfolder, the
    // link, the link's target and the other folders are left alone.
    engine->btnQueryClick(4);
    EXPECT_FALSE(QFileInfo::exists(path("4/old.data")));
    EXPECT_TRUE(QFileInfo(path("4/keep/inner.data")).isFile());
    EXPECT_TRUE(QFileInfo(path("4/link")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("outside.data")).isFile());
    EXPECT_TRUE(QFileInfo(path("5/other.data")).isFile());
    // The request's tail after its fixed prefix is the weekday digit, here "4".
    EXPECT_EQ(main.records.back().substr(22), "4");
}

TEST_F(ReportsEngineTest, RefusalsAndTheTimeOut)
{
    // Gives error 0003 of 0592 a text, which the box shows after "錯誤:".
    env.ap->ErrMsgList.push_back("05920003=" + big5("報表查詢失敗"));
    const struct {
        const char *what;
        std::function<void(ReportsEngine &)> act;
        MsgKind kind;
        const char *box, *info;
    } cases[] = {
        {"no reports", [&](ReportsEngine &e) { e.ProcessTcpData(reply("0001")); }, MsgKind::Warning,
         "尚無報表檔案", "尚無報表檔案"},
        {"another code", [&](ReportsEngine &e) { e.ProcessTcpData(reply("0003")); }, MsgKind::Error,
         "錯誤:報表查詢失敗", "報表查詢失敗"},
        {"list not yet there",
         [&](ReportsEngine &e) {
             // The reply is accepted, but the list transfer ends with status 0001, which means
             // there is no file yet.
             e.ProcessTcpData(reply("0000"));
             e.FileDone("0001099");
         },
         MsgKind::Error, "目前尚未有檔案，請稍後再執行！", "目前尚未有檔案，請稍後再執行！"},
        {"31 ticks",
         [](ReportsEngine &e) {
             // After 30 ticks the info line counts 30 and the controls are still off. The 31st
             // tick times out.
             for (int i = 0; i < 30; ++i)
                 e.timer().tick();
             EXPECT_EQ(e.info(), QString::fromUtf8("今日報表查詢中,請稍候....30"));
             EXPECT_FALSE(e.controlsEnabled());
             e.timer().tick();
         },
         MsgKind::Error, "訊息傳送VQR未獲任何回應(TimeOut)！",
         "訊息傳送VQR未獲任何回應(TimeOut)！"},
    };
    // Each case starts its own query, and the boxes are cleared first, so the count covers that
    // case alone. Every case ends with the controls on and the timer stopped.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        engine->btnQueryClick(3);
        c.act(*engine);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown()[0].request.kind, c.kind);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.box));
        EXPECT_EQ(engine->info(), QString::fromUtf8(c.info));
        EXPECT_TRUE(engine->controlsEnabled());
        EXPECT_FALSE(engine->timer().running());
    }
}

TEST_F(ReportsEngineTest, MakeAndOpenStartTheSpreadsheetProgram)
{
    engine->btnQueryClick(3);
    engine->ProcessTcpData(reply("0000"));
    // Row 0 has code 101 and row 1 has a blank code.
    list({reportListLine("101", "a", "KORZ101.txt"), reportListLine("   ", "b", "KORZ102.txt")});
    boxes.clear();
    const std::string generator = env.ap->GetExeDir() + "KORZGen.xls";

    // "製作": only on a row with a code; without the generator workbook its failure.
    engine->btnOpenClick(-1);
    // Row 1 has no code, and -1 and 5 lie outside the two rows, so none of these open anything or
    // show a box.
    engine->btnOpenClick(1);
    engine->btnOpenClick(5);
    EXPECT_EQ(boxes.count(), 0);
    // The generator workbook "KORZGen.xls" in the program folder does not exist yet, so the box
    // reports ErrorCode=2.
    engine->btnOpenClick(0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("以Excel開啟檔案[") +
                                    QString::fromStdString(generator) +
                                    QString::fromUtf8("]失敗(ErrorCode=2)."));
    QueryEnvironment::write(generator, "xls");
    engine->btnOpenClick(0);
    EXPECT_EQ(opened, std::vector<std::string>{generator});
    EXPECT_EQ(boxes.count(), 1);
    // The opener started, then ended without opening it (xdg-open's 3).
    {
        LogRecorder log;
        ASSERT_TRUE(openerFailed);
        // The program started but exited with 3. That gives the ErrorCode=31 box and a log line
        // holding the spreadsheet command and the exit code.
        openerFailed(3);
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("以Excel開啟檔案[") +
                                        QString::fromStdString(generator) +
                                        QString::fromUtf8("]失敗(ErrorCode=31)."));
        EXPECT_TRUE(log.contains(" " + SpreadsheetCommand() + big5(" 結束碼 3")))
            << log.lines.size();
    }
    // A program that cannot start gives the same ErrorCode=31 box right away.
    starts = false;
    engine->btnOpenClick(0);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("以Excel開啟檔案[") +
                                    QString::fromStdString(generator) +
                                    QString::fromUtf8("]失敗(ErrorCode=31)."));
    starts = true;

    // "開啟": the dated workbook in w, then in w + 1, then any "KORZ*.xls", then none.
    const std::string dated = "KORZ20240508.xls";
    const struct {
        const char *what;
        std::vector<std::string> files;
        std::string opened;
    } cases[] = {
        {"dated in w", {"3/KORZ20240507.xls", "3/" + dated, "4/" + dated}, "3/" + dated},
        {"dated in w + 1", {"3/KORZ20240507.xls", "4/" + dated}, "4/" + dated},
        {"another in w", {"3/KORZ20240507.xls"}, "3/KORZ20240507.xls"},
        {"none", {"3/other.xls"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Folders 3 and 4 are rebuilt empty for each case, so only that case's files are found.
        for (const char *d : {"3", "4"})
            QDir(QString::fromStdString(reports() + d)).removeRecursively();
        QDir().mkpath(QString::fromStdString(reports() + "3"));
        QDir().mkpath(QString::fromStdString(reports() + "4"));
        for (const std::string &f : c.files)
            QueryEnvironment::write(reports() + f, "xls");
        opened.clear();
        boxes.clear();
        // Only the "none" case gets the box: answering yes opens the weekday's folder "3/" in
        // place of a workbook.
        if (c.opened.empty())
            boxes.answer(mrYes);
        engine->btnExcelClick();
        if (!c.opened.empty()) {
            EXPECT_EQ(opened, std::vector<std::string>{reports() + c.opened});
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(
                "請先執行「製作」功能，利用Excel巨集進行轉檔，再利用Excel查詢報表！")));
            EXPECT_EQ(folders, std::vector<std::string>{reports() + "3/"});
        }
    }
    // The folder's opener ended without showing it.
    boxes.clear();
    // The last hook to run was the folder opener, so this callback reports its exit code. The box
    // names the folder and the xdg-open exit code 3.
    openerFailed(3);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("無法開啟資料夾[") +
                                    QString::fromStdString(reports() + "3/") +
                                    QString::fromUtf8("]：xdg-open 結束碼 3"));
}

} // namespace
