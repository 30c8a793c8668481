/*
 * Queries the business-day calendar of one month and lays it out as a grid of 42 day buttons.
 * btnQueryClick checks the typed ROC year and month, sends a file request and starts the timer.
 * ProcessRecord receives the reply, asks for the download and restarts the timer. FileDone
 * acknowledges the download, and drawFile reads the file's first line into the buttons. The
 * timer's ticks show the elapsed seconds, and its expiry ends the query as a timeout.
 */
#include "admin/engine/OpenDateQueryEngine.h"

#include "admin/engine/FileQueryRecords.h"
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QDate>

namespace korz
{
namespace
{

const char *const kCalendarCode = "073";

// The buttons form six rows of seven starting on Sunday, so columns 0 and 6 are the weekend:
// button 13 falls in column 6.
bool weekendColumn(int button)
{
    const int column = button % 7;
    return column == 0 || column == 6;
}

} // namespace

OpenDateQueryEngine::OpenDateQueryEngine(DeskFrame &frame, OpenDateHooks hooks, int limitSeconds)
    : frame_(frame), hooks_(std::move(hooks)), limit_(limitSeconds)
{
    const QDate today = Clock::today();
    // The year box starts in the ROC era: 2014 shows as 103.
    yearText_ = std::to_string(today.year() - 1911);
    monthText_ = std::to_string(today.month());
    timer_.setOnTick([this](int count) {
        // Ticks past the limit leave the text alone, since startTimer runs one tick longer than
        // the limit.
        if (count > limit_)
            return;
        information_ = progressText() + std::to_string(count) + big5(" 秒");
        changed();
    });
    timer_.setOnExpired([this] { expired(); });
    ClearButtons(buttons_);
    // Network records and file completions are routed by command code to the two handlers.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
}

bool OpenDateQueryEngine::IsLeapYear(int year) const
{
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int OpenDateQueryEngine::DaysOfMonth(int year, int month) const
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1 to 12 give 0, which DrawLine then rejects.
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::string OpenDateQueryEngine::CalendarParameter(int year, int month, int typeIndex)
{
    // A four-digit year, a two-digit month, a type digit and 13 blanks make 20 characters: April
    // 2014 of type 0 gives "2014041" followed by the blanks.
    return PadLeft(std::to_string(year), 4, '0') + PadLeft(std::to_string(month), 2, '0') +
           (typeIndex == 1 ? "3" : "1") + std::string(13, ' ');
}

std::string OpenDateQueryEngine::TypeText(int typeIndex)
{
    return big5(typeIndex == 1 ? "電腦議價交割" : "電腦議價交易");
}

void OpenDateQueryEngine::ClearButtons(DayButtons &out)
{
    for (int b = 0; b < 42; ++b)
        out[size_t(b)] = DayButton{std::string(), false, weekendColumn(b)};
}

bool OpenDateQueryEngine::DrawLine(const std::string &line, int firstWeekday, int days,
                                   DayButtons &out)
{
    ClearButtons(out);
    // The line always holds 31 characters, one per possible day, and a '0' paints that day red. On
    // rejection, and for buttons outside the month, the buttons stay cleared and disabled.
    if (line.size() != 31 || firstWeekday < 0 || firstWeekday > 6 || days < 28 || days > 31)
        return false;
    for (int d = 1; d <= days; ++d) {
        // With the 1st on a Wednesday (3), day 1 lands on button 3 and day 30 on button 32.
        DayButton &b = out[size_t(firstWeekday + d - 1)];
        b.enabled = true;
        b.caption = std::to_string(d);
        b.red = line[size_t(d - 1)] == '0';
    }
    return true;
}

void OpenDateQueryEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

std::string OpenDateQueryEngine::monthTitle() const
{
    return big5("民國 ") + queryYear_ + big5("  年 ") + queryMonth_ + big5("  月") + big5("之") +
           TypeText(queryType_) + big5("營業日期表");
}

std::string OpenDateQueryEngine::progressText() const
{
    return TypeText(queryType_) + big5("營業日 :  ") + big5("民國 ") + queryYear_ + big5("  年 ") +
           queryMonth_ + big5("  月資料查詢中...");
}

void OpenDateQueryEngine::startTimer()
{
    // The limit passes on the tick after it: the 31st of a 30-second limit.
    timer_.start(limit_ + 1);
}

void OpenDateQueryEngine::btnQueryClick()
{
    information_.clear();
    const std::string yearText = trimText(yearText_);
    const std::string monthText = trimText(monthText_);
    // Out-of-range defaults make an unparsable box fail the check below.
    long long year = -1, month = 13;
    if (!parseIntText(yearText, year))
        year = -1;
    if (!parseIntText(monthText, month))
        month = 13;
    // At most three digits are typed; a longer year would not fit the parameter.
    if (year < 0 || year > 999 || month < 1 || month > 12) {
        information_ = big5("營業日期： 民國") + yearText + big5("  年") + monthText +
                       big5("  月") + big5("輸入錯誤!");
        changed();
        return;
    }
    // The inputs stay off until drawFile or fail turns them back on.
    inputs_ = false;
    const int gregorian = int(year) + 1911;
    days_ = DaysOfMonth(gregorian, int(month));
    // Qt numbers Sunday 7, so % 7 maps it to column 0: April 2014 begins on a Tuesday, giving 2.
    firstWeekday_ = QDate(gregorian, int(month), 1).dayOfWeek() % 7;
    // The texts are kept as typed, so the titles describe this query even if the boxes change in
    // the meantime.
    queryYear_ = yearText;
    queryMonth_ = monthText;
    queryType_ = typeIndex_;
    startTimer();
    SendFileRequest(frame_.FormID(), kCalendarCode,
                    CalendarParameter(gregorian, int(month), typeIndex_));
    panDate_ = big5("查詢") + monthTitle();
    information_ = progressText();
    changed();
}

void OpenDateQueryEngine::ProcessRecord(const std::string &rec)
{
    appLog(big5("Msg Chennl : ") + rec, 0);
    if (!CheckFileReply(rec)) {
        timer_.stop();
        fail(FileReplyErrorText(rec) + big5(" !查詢失敗"));
        ClearButtons(buttons_);
        changed();
        return;
    }
    // A record whose third and fourth characters are "22" is passed over, and the timer keeps
    // running.
    if (rec.substr(2, 2) == "22")
        return;
    timer_.stop();
    appLog(big5("向 Gateway 要求營業日期檔案"), 0);
    const FileQueryCode *code = findFileQueryCode(kCalendarCode, FileWindow::BusinessDays);
    // Without a matching code, the download path is empty and the type is a blank.
    const std::string path = code ? downloadPath(*code) : std::string();
    const std::string type = code ? downloadTypeChar(*code, Clock::today().dayOfWeek()) : " ";
    if (!RequestDownload(frame_.Key(), kCalendarCode, path, type)) {
        fail(big5("檔案傳輸失敗 !"));
        ClearButtons(buttons_);
        changed();
        return;
    }
    // The download gets its own full time limit.
    startTimer();
}

void OpenDateQueryEngine::FileDone(const std::string &text)
{
    appLog(big5("FT Chennl : ") + text, 0);
    timer_.stop();
    if (!CheckDownloadResult(text)) {
        fail(big5("檔案傳輸失敗 !"));
        ClearButtons(buttons_);
        changed();
        return;
    }
    SendDownloadDone(frame_.FormID(), kCalendarCode);
    drawFile();
}

void OpenDateQueryEngine::drawFile()
{
    const FileQueryCode *code = findFileQueryCode(kCalendarCode, FileWindow::BusinessDays);
    const std::string line = trimText(ReadFirstLine(code ? downloadPath(*code) : std::string()));
    if (!DrawLine(line, firstWeekday_, days_, buttons_)) {
        changed();
        MessageBox(MsgKind::Error, QString::fromUtf8("回覆檔案長度異常！"));
        fail(std::string());
        changed();
        return;
    }
    panDate_ = monthTitle();
    information_ = TypeText(queryType_) + big5("營業日 :  ") + big5("民國 ") + queryYear_ +
                   big5("  年 ") + queryMonth_ + big5("  月資料查詢成功");
    inputs_ = true;
    changed();
}

void OpenDateQueryEngine::fail(const std::string &status)
{
    // Does not refresh the view; each caller calls changed itself.
    panDate_ = monthTitle();
    inputs_ = true;
    information_ = status;
}

void OpenDateQueryEngine::expired()
{
    // Refreshes before the modal box, so the view shows the current state first.
    changed();
    MessageBox(MsgKind::Error, QString::fromUtf8("Server 未在時間內回應結果！"));
    fail(big5("TimeOut 查詢失敗"));
    changed();
}

} // namespace korz
