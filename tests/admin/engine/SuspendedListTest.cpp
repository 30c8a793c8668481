/*
 * Tests the broker group window's suspended-dealer list on tab 3. Opening the tab sends a 0121
 * query. Replies 0122 and 0115 then lead to a download of file 027, whose lines become the sorted
 * `selected` list. Modify, add and remove change that list, and Declare writes 026.tmp and uploads
 * it. A finished upload sends 0105, and the 0106 answer ends the change or refetches the list. The
 * fixture fixes the clock to Monday 10:11:12 and maps error 0002 of 0122 to a text, and a timer
 * gives up when the server stays silent.
 */
#include "GroupWindowSupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korz;
using namespace korztest;

namespace
{

class SuspendedList : public ::testing::Test
{
  protected:
    // Each ErrMsgList entry pairs a function code and an error code with a text: "01220002" makes
    // a 0122 refusal with error 0002 show that text as the status.
    SuspendedList() { w.env.ap->ErrMsgList = {"01220002=" + b5("查詢條件錯誤，查無資料")}; }
    // A reply is the function code, the form ID, the time field "101010", the 4-byte error code
    // and then the body. Here the body is "027", the list's file code.
    std::string reply(const char *fn, const char *error, const std::string &body) const
    {
        return std::string(fn) + w.frame.FormID() + "101010" + error + body;
    }
    // The window's query as far as the download it asks for.
    BrokerGroupEngine &queried()
    {
        BrokerGroupEngine &e = w.open();
        e.ChangeTab(3);
        e.ProcessRecord(reply("0122", "0000", "027"));
        e.ProcessRecord(reply("0115", "0000", "027"));
        return e;
    }
    // Places the list bytes where the download would put them and then reports the transfer as
    // done. The done record begins with the 4-byte status, so a status other than "0000" reports a
    // failed transfer.
    void downloaded(BrokerGroupEngine &e, const std::string &bytes, const char *status = "0000")
    {
        QueryEnvironment::write(w.env.ap->GetDownLoadDir() + "027", bytes);
        e.FileDone(std::string(status) + "0270FileName");
    }
    // Entries read like "1020 - <name>", so their first four bytes are the dealer code.
    std::vector<std::string> codes(const std::vector<std::string> &entries) const
    {
        std::vector<std::string> out;
        for (const std::string &e : entries)
            out.push_back(e.substr(0, 4));
        return out;
    }

    // A Monday: the weekday digit "1".
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12))};
    GroupWindowEnv w;
    QueryFiles files;
    LogRecorder log;
    ScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(SuspendedList, TheListIsFetchedChangedAndDeclared)
{
    BrokerGroupEngine &e = w.open();
    e.ChangeTab(3);
    const std::string formId = w.frame.FormID();
    ASSERT_EQ(w.main.records().size(), 1u);
    // The query carries the clock's 10:11:12 as "101112", then four blanks, the file code "027"
    // and 100 blanks.
    EXPECT_EQ(w.main.lastRecord(),
              "0121" + formId + "101112" + "    " + "027" + std::string(100, ' '));
    EXPECT_EQ(e.special().state(), SuspendedState::Querying);
    EXPECT_EQ(e.special().status, b5("查詢「暫停交易對象名單」組合資料中..."));
    EXPECT_EQ(e.lastActed(), 3);

    e.ProcessRecord(reply("0122", "0000", "027"));
    EXPECT_TRUE(log.has(b5("收到 Server 回覆F22"), 0));
    // The download is asked for only on 0115. It targets the download folder under the same name
    // "027", with type '1'.
    e.ProcessRecord(reply("0115", "0000", "027"));
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FormID, formId);
    EXPECT_EQ(files.downloads[0].FileCode, "027");
    EXPECT_EQ(files.downloads[0].LocalPath, w.env.ap->GetDownLoadDir() + "027");
    EXPECT_EQ(files.downloads[0].TypeCh, '1');

    // The duplicate 1020 is kept, and the list is sorted: 1050, 1020, 1020 becomes 1020, 1020,
    // 1050.
    downloaded(e, "1050\r\n1020\r\n1020\r\n");
    EXPECT_TRUE(log.has(b5("處理暫停交易對象名單"), 0));
    EXPECT_TRUE(log.has(b5("下傳 027 ok"), 0));
    EXPECT_EQ(codes(e.special().selected), (std::vector<std::string>{"1020", "1020", "1050"}));
    EXPECT_EQ(e.special().selected[0], "1020 - " + b5("券商1020"));
    EXPECT_EQ(e.special().status, b5("查詢 「暫停交易對象名單」 成功"));
    // The year is shown as 2026 − 1911 = 115, followed by the clock's date and time.
    EXPECT_EQ(e.special().changeTime, "115/03/02 10:11:12");
    EXPECT_EQ(e.special().state(), SuspendedState::Idle);

    e.special().Modify();
    EXPECT_EQ(e.special().status, b5("修改 「暫停交易對象名單」 資料中..."));
    // AddSelected indexes the list of all dealers, where 0 is 1010 and 1 is 1020. The upload then
    // holds each code once, in order: 1010, 1020, 1050.
    e.special().AddSelected({0, 1});
    e.special().Declare();
    ASSERT_EQ(files.uploads.size(), 1u);
    const std::string upload = w.env.ap->GetUpLoadDir() + "026.tmp";
    EXPECT_EQ(files.uploads[0].FormID, formId);
    EXPECT_EQ(files.uploads[0].FileCode, "026");
    EXPECT_EQ(files.uploads[0].LocalPath, upload);
    EXPECT_EQ(GroupWindowEnv::readBytes(upload), "1010\r\n1020\r\n1050\r\n");
    EXPECT_EQ(e.special().status, b5("上傳更新資料中..."));
    // The same timer that guards the query also runs while the upload is pending.
    EXPECT_TRUE(e.special().timer().running());

    // No product switch while the upload runs.
    e.ProductClick(2);
    // The product stays at 0 because a switch is refused while an upload is in progress, and only
    // a log line says so.
    EXPECT_EQ(e.activeProduct(), 0);
    EXPECT_TRUE(log.has(b5("正在上傳資料中，不可變更類別"), 0));

    w.main.clear();
    // A successful upload of 026 makes the engine send a 0105 that names file 026, with the same
    // time and blank fields as the query.
    e.FileDone("00000260FileName");
    EXPECT_TRUE(log.has(b5("上傳 026 ok"), 0));
    EXPECT_TRUE(log.has(b5("通知Server 026 ok"), 0));
    ASSERT_EQ(w.main.records().size(), 1u);
    EXPECT_EQ(w.main.lastRecord(), "0105" + formId + "101112" + "    " + "026");

    w.main.clear();
    boxes.answer(mrOk);
    // A successful 0106 asks whether to query again, with OK and Cancel buttons. The scripted OK
    // starts a new 0121 at once.
    e.ProcessRecord(reply("0106", "0000", "0260000000000"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("修改「暫停交易對象名單」成功！ 是否重新查詢 "));
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Warning);
    EXPECT_EQ(boxes.shown()[0].request.buttons, MsgButtons(mbOK | mbCancel));
    // The uploaded list is shown, then fetched again.
    ASSERT_EQ(w.main.records().size(), 1u);
    EXPECT_EQ(w.main.lastRecord().substr(0, 4), "0121");
    EXPECT_EQ(e.special().state(), SuspendedState::Querying);
}

// Answering Cancel keeps the uploaded list: 1050 plus the added index 2 (1030), sorted as 1030,
// 1050. The state goes back to idle.
TEST_F(SuspendedList, TheUploadedListIsShownWhenNoQueryFollows)
{
    BrokerGroupEngine &e = queried();
    downloaded(e, "1050\r\n");
    e.special().Modify();
    e.special().AddSelected({2});
    e.special().Declare();
    e.FileDone("00000260FileName");
    boxes.answer(mrCancel);
    e.ProcessRecord(reply("0106", "0000", "0260000000000"));
    EXPECT_EQ(codes(e.special().selected), (std::vector<std::string>{"1030", "1050"}));
    EXPECT_EQ(e.special().status, b5("修改「暫停交易對象名單」成功！"));
    EXPECT_EQ(e.special().state(), SuspendedState::Idle);
    EXPECT_FALSE(e.special().timer().running());
}

// A list file's lines: trimmed and sorted, a line that is no dealer code skipped.
TEST_F(SuspendedList, ListFileLines)
{
    // Each case gives the bytes, the expected codes and the expected number of level-1 log lines.
    // Both CRLF and bare LF lines count, and so does a last line without an ending. A line that is
    // not exactly four digits is logged once. An empty line is dropped without a log, so the third
    // case logs 3, for "102", "10200" and "1-20".
    const struct {
        const char *bytes;
        std::vector<std::string> codes;
        int badLines;
    } cases[] = {
        {"1030\r\n 1020 \r\n", {"1020", "1030"}, 0},
        {"1030\n1010", {"1010", "1030"}, 0},
        {"1030\r\n\r\n102\r\n10200\r\n1-20\r\n1040\r\n", {"1030", "1040"}, 3},
        {"", {}, 0},
    };
    for (const auto &c : cases) {
        // A recorder per case, so the count covers only that case's download.
        LogRecorder lines;
        BrokerGroupEngine &e = queried();
        downloaded(e, c.bytes);
        EXPECT_EQ(codes(e.special().selected), c.codes) << c.bytes;
        EXPECT_EQ(lines.count(1), c.badLines) << c.bytes;
        // Even an empty file counts as a successful query.
        EXPECT_EQ(e.special().status, b5("查詢 「暫停交易對象名單」 成功")) << c.bytes;
    }
}

// Each refusal and failure of the exchange: the status line, back to idle.
TEST_F(SuspendedList, RefusalsAndFailures)
{
    // Each case runs in a fresh window environment so that no state carries over. Records are
    // written as "fn|err|body" and split at fixed offsets.
    const struct {
        const char *name;
        std::vector<std::string> records; // after the query
        const char *fileDone;             // then, "" none
        const char *status;
    } cases[] = {
        {"0122 refused", {"0122|0002|027"}, "", "查詢條件錯誤，查無資料"},
        {"0115 refused", {"0122|0000|027", "0115|0003|027"}, "", "查詢失敗"},
        {"download failed",
         {"0122|0000|027", "0115|0000|027"},
         "00030270FileName",
         "檔案傳輸失敗!"},
        {"file missing",
         {"0122|0000|027", "0115|0000|027"},
         "00000270FileName",
         "查詢 「暫停交易對象名單」主機回復錯誤！ "},
    };
    for (const auto &c : cases) {
        GroupWindowEnv env;
        env.env.ap->ErrMsgList = {"01220002=" + b5("查詢條件錯誤，查無資料")};
        BrokerGroupEngine &e = env.open();
        e.ChangeTab(3);
        for (const std::string &r : c.records) {
            // "0115|0003|027" splits into "0115", "0003" and "027": offsets 0-3, 5-8 and 10 to the
            // end.
            const std::string fn = r.substr(0, 4), err = r.substr(5, 4), body = r.substr(10);
            e.ProcessRecord(fn + env.frame.FormID() + "101010" + err + body);
        }
        // An empty fileDone string means the case ends before any transfer.
        if (*c.fileDone)
            e.FileDone(c.fileDone);
        // A 0115 refusal with no ErrMsgList entry falls back to a generic "查詢失敗". A done transfer
        // with no file written gives the host-error status.
        EXPECT_EQ(e.special().status, b5(c.status)) << c.name;
        EXPECT_EQ(e.special().state(), SuspendedState::Idle) << c.name;
        EXPECT_FALSE(e.special().timer().running()) << c.name;
        EXPECT_TRUE(e.special().selected.empty()) << c.name;
    }
}

TEST_F(SuspendedList, ARefusedDeclarationShowsItsErrorCode)
{
    BrokerGroupEngine &e = queried();
    downloaded(e, "1050\r\n");
    e.special().Modify();
    e.special().AddSelected({2});
    e.special().Declare();
    e.FileDone("00000260FileName");
    // A refused 0106 shows its error code ("0011") in the status and opens no box.
    e.ProcessRecord(reply("0106", "0011", "0260000000001"));
    EXPECT_EQ(e.special().status, b5("修改「暫停交易對象名單」失敗 0011"));
    EXPECT_EQ(e.special().state(), SuspendedState::Idle);
    EXPECT_EQ(boxes.count(), 0);
    // A 0106 too short to hold its count changes nothing.
    e.special().Modify();
    // The body "026" lacks the count that follows the file code, so the record is ignored and the
    // list stays in Modifying.
    e.ProcessRecord(reply("0106", "0000", "026"));
    EXPECT_EQ(e.special().state(), SuspendedState::Modifying);
}

// "Time Out" of Connect.ini: written as "30" when missing, 30 when unusable.
TEST_F(SuspendedList, ConnectIniTimeOut)
{
    // A missing file or an empty value gives 30 and writes "30". Section and key match whatever
    // their case, so "[connect] time out=12" gives 12. A value that is not a positive whole number
    // gives 30 and one level-1 log, but the file keeps that value.
    const struct {
        const char *ini; // nullptr: no file
        int timeOut;
        const char *written; // the value afterwards
        int logged;          // level-1 lines
    } cases[] = {
        {nullptr, 30, "30", 0},
        {"[Connect]\r\nTime Out=\r\n", 30, "30", 0},
        {"[connect]\r\ntime out=12\r\n", 12, "12", 0},
        {"[Connect]\r\nTime Out=abc\r\n", 30, "abc", 1},
        {"[Connect]\r\nTime Out=0\r\n", 30, "0", 1},
        {"[Connect]\r\nTime Out=-5\r\n", 30, "-5", 1},
        {"[Connect]\r\nTime Out=2.5\r\n", 30, "2.5", 1},
    };
    for (const auto &c : cases) {
        LogRecorder lines;
        const std::string path = w.env.ap->GetSystemDataDir() + "Connect.ini";
        // The file is removed first so that each case starts from its own contents, or from none.
        QFile::remove(QString::fromStdString(path));
        if (c.ini)
            QueryEnvironment::write(path, c.ini);
        EXPECT_EQ(ReadConnectTimeOut(path), c.timeOut) << (c.ini ? c.ini : "none");
        EXPECT_EQ(IniFile(path).value("Connect", "Time Out"),
                  std::optional<std::string>(c.written));
        EXPECT_EQ(lines.count(1), c.logged) << (c.ini ? c.ini : "none");
    }
}

TEST_F(SuspendedList, AQueryWithoutAnswerGivesUpOnThe31stTick)
{
    const int timeOut = ReadConnectTimeOut(w.env.ap->GetSystemDataDir() + "Connect.ini");
    BrokerGroupEngine &e = w.open(timeOut);
    e.ChangeTab(3);
    // With the time-out read here, the timer ticks every 1050 ms.
    EXPECT_EQ(e.special().timer().interval(), 1050);
    for (int i = 0; i < 30; ++i)
        e.special().timer().tick();
    // After 30 ticks the status reads 29 seconds and the query is still waiting. The 31st tick
    // gives up with an error box and the status "TimeOut".
    EXPECT_EQ(e.special().status, b5("查詢「暫停交易對象名單」組合資料中...... 29 秒"));
    EXPECT_EQ(e.special().state(), SuspendedState::Querying);
    EXPECT_EQ(boxes.count(), 0);
    e.special().timer().tick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("Server 未在時間內回應結果！"));
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    EXPECT_EQ(e.special().status, "TimeOut");
    EXPECT_EQ(e.special().state(), SuspendedState::Idle);
    EXPECT_FALSE(e.special().timer().running());
}

TEST_F(SuspendedList, CancelFetchesTheListAgain)
{
    BrokerGroupEngine &e = queried();
    downloaded(e, "1050\r\n");
    e.special().Modify();
    e.special().AddAll();
    // AddAll puts all 8 dealers in the list.
    EXPECT_EQ(e.special().selected.size(), 8u);
    // A late answer while the list is being changed does not replace it.
    e.FileDone("00000270FileName");
    EXPECT_EQ(e.special().selected.size(), 8u);
    w.main.clear();
    // Cancel drops the edits and fetches again with a new 0121.
    e.special().Cancel();
    ASSERT_EQ(w.main.records().size(), 1u);
    EXPECT_EQ(w.main.lastRecord().substr(0, 4), "0121");
    EXPECT_TRUE(e.special().selected.empty());
}

// A change is work while declaring it would upload other dealers than the
// list it began with, in whatever order they stand.
TEST_F(SuspendedList, AChangeIsWorkWhileItWouldDeclareOtherDealers)
{
    BrokerGroupEngine &e = queried();
    downloaded(e, "1050\r\n1020\r\n");
    SuspendedListEngine &s = e.special(); // 1020, 1050
    // The list starts as 1020, 1050. RemoveSelected indexes the current list, and AddSelected
    // indexes the list of all dealers, where 1 is 1020 and 2 is 1030. Adding 1020 back gives 1050,
    // 1020, which matches the original as a set. Removing index 2 takes out the 1030 that was just
    // appended.
    const struct {
        const char *step;
        std::function<void()> run;
        bool work;
    } steps[] = {
        {"begun", [&] { s.Modify(); }, false},
        {"1020 removed", [&] { s.RemoveSelected({0}); }, true},
        {"1020 added back, now last", [&] { s.AddSelected({1}); }, false},
        {"1030 added", [&] { s.AddSelected({2}); }, true},
        {"1030 removed", [&] { s.RemoveSelected({2}); }, false},
    };
    for (const auto &st : steps) {
        st.run();
        EXPECT_EQ(s.listChanged(), st.work) << st.step;
    }
}

// The declared list is written by name, whatever stands there: a FIFO never
// holds the window, a link is replaced, never written through.
TEST_F(SuspendedList, TheUploadNeverWaitsNorWritesThroughALink)
{
    const std::string upload = w.env.ap->GetUpLoadDir() + "026.tmp";
    // Something is placed at the upload's path before Declare runs. Returning false fails the
    // round through the ASSERT_TRUE below.
    const struct {
        const char *what;
        std::function<bool()> make;
    } standing[] = {
        {"a FIFO", [&] { return ::mkfifo(upload.c_str(), 0644) == 0; }},
        {"a link to a plain file",
         [&] {
             korztest::writeFileBytes(upload + ".real", "kept\r\n");
             return ::symlink((upload + ".real").c_str(), upload.c_str()) == 0;
         }},
    };
    BrokerGroupEngine &e = queried();
    downloaded(e, "1050\r\n");
    QDir().mkpath(QString::fromStdString(w.env.ap->GetUpLoadDir()));
    for (const auto &s : standing) {
        SCOPED_TRACE(s.what);
        // Clears whatever the previous round left at the path, because mkfifo and symlink fail
        // when the name already exists.
        std::remove(upload.c_str());
        ASSERT_TRUE(s.make());
        e.special().Modify();
        e.special().AddSelected({2});
        {
            // The watchdog bounds how long Declare may take. A write that opened the FIFO and
            // waited for a reader would block here.
            korztest::Watchdog watchdog(std::string("the suspended list's upload at ") + s.what,
                                        10);
            e.special().Declare();
        }
        const std::string written = GroupWindowEnv::readBytes(upload);
        // Only the last six bytes are compared: "1050\r\n" is the final line of the declared list.
        // A shorter file is compared whole.
        EXPECT_EQ(written.substr(written.size() < 6 ? 0 : written.size() - 6), "1050\r\n");
        // The link's target must still hold "kept\r\n", which shows the link was replaced and not
        // written through.
        if (QFile::exists(QString::fromStdString(upload + ".real")))
            EXPECT_EQ(GroupWindowEnv::readBytes(upload + ".real"), "kept\r\n");
        // Declared: the list is idle again for the next one.
        e.FileDone("00000260FileName");
        boxes.answer(mrCancel);
        e.ProcessRecord(reply("0106", "0000", "0260000000000"));
        EXPECT_EQ(e.special().state(), SuspendedState::Idle);
    }
}
