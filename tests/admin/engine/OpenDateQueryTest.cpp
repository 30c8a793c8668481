/*
 * Drives OpenDateQueryEngine without widgets. Each test sets the year and month text and presses
 * query. It then feeds the host's acknowledgement (0122) and file-ready (0115) records, writes the
 * download to disk and calls FileDone. Afterwards it checks the 42 day buttons, the panels, the
 * records sent and any message boxes. The fixture fixes the clock at Monday 2 March 2026,
 * 09:30:15, and ticks the timer by hand. Year text counts from 1911: 115 queries 2026 and 0 sends
 * 1911. Button columns run Sunday to Saturday.
 */
#include "AdminQuerySupport.h"
#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "admin/engine/OpenDateQueryEngine.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace korz;
using namespace korztest;

namespace
{

// The buttons as text: the day or "." per button, "r" after a red one.
std::string picture(const DayButtons &b)
{
    // For six weeks of buttons this gives 42 entries, each week row ending in '|'. An empty
    // caption prints as '.', so a blank red Saturday reads '.r'.
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        s += b[i].caption.empty() ? "." : b[i].caption;
        s += b[i].red ? "r" : "";
        s += i % 7 == 6 ? "|" : " ";
    }
    return s;
}

// In the drawn calendars below, the first enabled button holds day 1, so this finds the month's
// weekday column. It returns -1 when nothing is enabled.
int firstEnabled(const DayButtons &b)
{
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].enabled)
            return int(i);
    return -1;
}

int lastEnabled(const DayButtons &b)
{
    // The loop counts down with i-- > 0 so the size_t index never wraps below zero; an empty list
    // returns -1 at once.
    for (size_t i = b.size(); i-- > 0;)
        if (b[i].enabled)
            return int(i);
    return -1;
}

} // namespace

class OpenDateTest : public ::testing::Test
{
  protected:
    QueryEnvironment env;
    QueryMain main;
    QueryFiles files;
    QueryWindow window{92};
    ScriptedMessageBoxes boxes;
    // Monday, 2 March 2026, 09:30.
    ScopedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15))};
    // The 30 is the tick limit the timeout case relies on: 30 ticks still wait and the 31st fails.
    OpenDateQueryEngine engine{window.frame, OpenDateHooks{}, 30};

    // A host reply is the function code, the window's FormID, a time field, a four-digit error
    // code and file code 073, the calendar file.
    std::string reply(const char *fun, const char *error) const
    {
        return std::string(fun) + window.frame.FormID() + "093016" + error + "073";
    }
    // Query a month and answer it with a file line.
    void queryAndDraw(const std::string &year, const std::string &month, const std::string &line)
    {
        // Order matters: the acknowledgement comes first, then the file-ready record that starts
        // the download. The file must be on disk before FileDone, which reads it.
        engine.setYearText(year);
        engine.setMonthText(month);
        engine.btnQueryClick();
        engine.ProcessRecord(reply("0122", "0000"));
        engine.ProcessRecord(reply("0115", "0000"));
        env.writeDownload("073", line + "\r\n");
        // FileDone's text starts with status 0000 and file code 073; a status of 0002 reports a
        // failed transfer instead.
        engine.FileDone("0000073"
                        "0FileName");
    }
};

TEST_F(OpenDateTest, MonthLengthsAndLeapYears)
{
    // 2012 is divisible by 4, 2100 is a century not divisible by 400, and 2000 is divisible by
    // 400; 1911 is the era's first year.
    const struct {
        int year, month, days;
    } cases[] = {{2012, 2, 29}, {2100, 2, 28}, {2000, 2, 29},  {2026, 2, 28},
                 {2026, 1, 31}, {2026, 4, 30}, {2026, 12, 31}, {1911, 2, 28}};
    for (const auto &c : cases)
        EXPECT_EQ(engine.DaysOfMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    // The parameter is a four-digit year, a two-digit month, one type digit and 13 spaces, 20
    // characters in all: type index 0 sends 1 and index 1 sends 3.
    EXPECT_EQ(OpenDateQueryEngine::CalendarParameter(1911, 1, 0), "191101"
                                                                  "1" +
                                                                      std::string(13, ' '));
    EXPECT_EQ(OpenDateQueryEngine::CalendarParameter(2026, 11, 1), "202611"
                                                                   "3" +
                                                                       std::string(13, ' '));
}

TEST_F(OpenDateTest, StartsOnTheCurrentMonthWithAnEmptyCalendar)
{
    // The month shows without a leading zero and the year as 2026 - 1911 = 115.
    EXPECT_EQ(engine.yearText(), "115");
    EXPECT_EQ(engine.monthText(), "3");
    // Before any query no button has a caption or is enabled, yet the Sunday and Saturday columns
    // already draw red.
    const std::string empty = ".r . . . . . .r|";
    std::string all;
    for (int w = 0; w < 6; ++w)
        all += empty;
    EXPECT_EQ(picture(engine.buttons()), all);
    EXPECT_EQ(firstEnabled(engine.buttons()), -1);
}

TEST_F(OpenDateTest, InputErrorsSendNothing)
{
    // The cases are an empty year, an empty month, month 0, month 13 and a year with a letter.
    // Each echoes the raw texts in the error panel and leaves the inputs usable.
    const struct {
        const char *year, *month;
    } cases[] = {{"", "3"}, {"115", ""}, {"115", "0"}, {"115", "13"}, {"1x", "3"}};
    for (const auto &c : cases) {
        engine.setYearText(c.year);
        engine.setMonthText(c.month);
        engine.btnQueryClick();
        EXPECT_EQ(engine.pnlInfomation(),
                  big5("營業日期： 民國") + c.year + big5("  年") + c.month + big5("  月輸入錯誤!"))
            << c.year << "/" << c.month;
        EXPECT_TRUE(engine.inputsEnabled());
    }
    // This is checked after all five cases: not one record went to the host.
    EXPECT_TRUE(main.records.empty());
}

TEST_F(OpenDateTest, RequestDownloadAndAcknowledgement)
{
    LogRecorder log;
    engine.setYearText("0");
    engine.setMonthText("1");
    engine.setTypeIndex(1);
    engine.btnQueryClick();
    ASSERT_EQ(main.records.size(), 1u);
    // The 0121 request carries the FormID, the clock's 093015, four blank error characters and
    // file code 073. It ends with the parameter for 1911/01 with type digit 3, padded with spaces
    // to 7 + 93 = 100 characters.
    EXPECT_EQ(main.records[0], "0121" + window.frame.FormID() + "093015" + "    " + "073" +
                                   "1911013" + std::string(93, ' '));
    EXPECT_FALSE(engine.inputsEnabled());
    EXPECT_EQ(engine.panDate(), big5("查詢民國 0  年 1  月之電腦議價交割營業日期表"));
    EXPECT_EQ(engine.pnlInfomation(), big5("電腦議價交割營業日 :  民國 0  年 1  月資料查詢中..."));
    // Each tick appends the seconds waited to the panel text.
    engine.TimerTimer();
    EXPECT_EQ(engine.pnlInfomation(),
              big5("電腦議價交割營業日 :  民國 0  年 1  月資料查詢中...1 秒"));

    engine.ProcessRecord(reply("0122", "0000"));
    EXPECT_EQ(engine.counter(), 1); // the acknowledgement leaves the count
    engine.ProcessRecord(reply("0115", "0000"));
    // Only the file-ready record resets the count, so the download gets a full wait of its own.
    EXPECT_EQ(engine.counter(), 0);
    ASSERT_EQ(files.downloads.size(), 1u);
    EXPECT_EQ(files.downloads[0].FormID, window.frame.FormID());
    EXPECT_EQ(files.downloads[0].FileCode, "073");
    EXPECT_EQ(files.downloads[0].LocalPath, env.ap->GetDownLoadDir() + "073");
    EXPECT_EQ(files.downloads[0].TypeCh, '1'); // Monday
    EXPECT_TRUE(log.contains(big5("Msg Chennl : ")));

    // The line has one character per day, 31 of them whatever the month, where '1' marks an open
    // day.
    env.writeDownload("073", std::string(31, '1') + "\r\n");
    engine.FileDone("0000073"
                    "0FileName");
    ASSERT_EQ(main.records.size(), 2u);
    // After drawing, the engine confirms the file with 0116, status 0000 and the file code.
    EXPECT_EQ(main.records[1], "0116" + window.frame.FormID() +
                                   "093015"
                                   "0000"
                                   "073");
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_FALSE(engine.timer().running());
    EXPECT_EQ(engine.panDate(), big5("民國 0  年 1  月之電腦議價交割營業日期表"));
    EXPECT_EQ(engine.pnlInfomation(), big5("電腦議價交割營業日 :  民國 0  年 1  月資料查詢成功"));
    // 1 January 1911 was a Sunday.
    EXPECT_EQ(firstEnabled(engine.buttons()), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(OpenDateTest, CalendarsDrawnOnTheirWeekdays)
{
    // August 2026 starts on a Saturday; weekends closed, the 14th a holiday.
    std::string line = "0011111001111100111110011111001";
    // Index 13 is the 14th; '0' marks a closed day, which draws red.
    line[13] = '0';
    queryAndDraw("115", "8", line);
    const DayButtons &b = engine.buttons();
    // With the 1st on Saturday's button 6, day d sits on button 5 + d, which puts the 31st on 36.
    EXPECT_EQ(firstEnabled(b), 6);
    EXPECT_EQ(b[6].caption, "1");
    EXPECT_EQ(b[36].caption, "31");
    EXPECT_EQ(lastEnabled(b), 36);
    EXPECT_TRUE(b[6].red);  // Saturday the 1st
    EXPECT_FALSE(b[9].red); // Tuesday the 4th
    EXPECT_TRUE(b[19].red); // Friday the 14th
    EXPECT_FALSE(b[37].enabled);
    EXPECT_TRUE(b[41].red && b[41].caption.empty()); // an empty Saturday stays red

    // Day 1 lands on button 3, 1 and 0, and the last enabled button is first + days - 1: 3 + 28 =
    // 31, 1 + 27 = 28, 0 + 27 = 27. The file still carries 31 characters, so only the month's own
    // days get enabled.
    const struct {
        const char *year, *month;
        int first, last;
    } months[] = {{"101", "2", 3, 31}, // February 2012: Wednesday, 29 days
                  {"189", "2", 1, 28}, // February 2100: Monday, 28 days
                  {"115", "2", 0, 27}};
    for (const auto &m : months) {
        queryAndDraw(m.year, m.month, std::string(31, '1'));
        EXPECT_EQ(firstEnabled(engine.buttons()), m.first) << m.year << "/" << m.month;
        EXPECT_EQ(lastEnabled(engine.buttons()), m.last) << m.year << "/" << m.month;
    }

    // Every day closed: every day red; weekend buttons without a day stay red and off.
    queryAndDraw("115", "8", std::string(31, '0'));
    EXPECT_EQ(picture(engine.buttons()), ".r . . . . . 1r|2r 3r 4r 5r 6r 7r 8r|"
                                         "9r 10r 11r 12r 13r 14r 15r|16r 17r 18r 19r 20r 21r 22r|"
                                         "23r 24r 25r 26r 27r 28r 29r|30r 31r . . . . .r|");
    // Button 0 is an empty Sunday and red; button 1, an empty Monday, is not.
    EXPECT_TRUE(engine.buttons()[0].red);
    EXPECT_FALSE(engine.buttons()[1].red);
}

TEST_F(OpenDateTest, AFileOfTheWrongLengthGivesTheLengthError)
{
    // The lines have 30, 32 and 0 characters, each padded with two spaces on both sides.
    for (const std::string &line : {std::string(30, '1'), std::string(32, '1'), std::string()}) {
        boxes.clear();
        queryAndDraw("115", "3", "  " + line + "  ");
        // Each bad file gives one box. The calendar is cleared, the panel emptied and the inputs
        // given back.
        ASSERT_EQ(boxes.count(), 1) << line.size();
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8("回覆檔案長度異常！"));
        EXPECT_EQ(firstEnabled(engine.buttons()), -1);
        EXPECT_EQ(engine.pnlInfomation(), "");
        EXPECT_TRUE(engine.inputsEnabled());
    }
}

TEST_F(OpenDateTest, RefusalsFailedTransfersAndTheLimit)
{
    queryAndDraw("115", "3", std::string(31, '1'));
    ASSERT_EQ(firstEnabled(engine.buttons()), 0);

    // This queries again with the texts left from the last query, 115 and 3.
    engine.btnQueryClick();
    // Error 0002 on the acknowledgement refuses the query: the calendar is cleared and the timer
    // stopped.
    engine.ProcessRecord(reply("0122", "0002"));
    EXPECT_EQ(engine.pnlInfomation(), big5("查詢條件錯誤，查無資料 !查詢失敗"));
    EXPECT_EQ(firstEnabled(engine.buttons()), -1);
    EXPECT_TRUE(engine.inputsEnabled());
    EXPECT_FALSE(engine.timer().running());

    engine.btnQueryClick();
    engine.ProcessRecord(reply("0115", "0000"));
    // Status 0002 in FileDone reports a failed transfer.
    engine.FileDone("0002073"
                    "0FileName");
    EXPECT_EQ(engine.pnlInfomation(), big5("檔案傳輸失敗 !"));
    EXPECT_TRUE(engine.inputsEnabled());

    // The limit of 30 passes on the 31st tick, once more for the download.
    queryAndDraw("115", "3", std::string(31, '1'));
    engine.btnQueryClick();
    // After 30 ticks the panel counts 30 seconds and no box has shown yet.
    for (int i = 0; i < 30; ++i)
        engine.TimerTimer();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(engine.pnlInfomation(),
              big5("電腦議價交易營業日 :  民國 115  年 3  月資料查詢中...30 秒"));
    engine.TimerTimer();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("Server 未在時間內回應結果！"));
    EXPECT_EQ(engine.pnlInfomation(), big5("TimeOut 查詢失敗"));
    EXPECT_EQ(firstEnabled(engine.buttons()), 0); // the calendar is not cleared
    EXPECT_TRUE(engine.inputsEnabled());
}
