#pragma once
// The business-day query without widgets: the month asked for, the file
// query records around the calendar file "073", the 42 day buttons and the
// status lines, the reply limit counted in one-second ticks.
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <array>
#include <functional>
#include <string>

namespace korz
{

// One of the 42 day buttons (btn0 is Sunday of the first week).
struct DayButton {
    std::string caption; // the day, or empty
    bool enabled = false;
    bool red = false; // not a business day (or a weekend column without a day)
};
using DayButtons = std::array<DayButton, 42>;

struct OpenDateHooks {
    std::function<void()> changed;
};

class OpenDateQueryEngine
{
  public:
    OpenDateQueryEngine(DeskFrame &frame, OpenDateHooks hooks, int limitSeconds);
    virtual ~OpenDateQueryEngine() = default;

    virtual int DaysOfMonth(int year, int month) const;
    virtual bool IsLeapYear(int year) const;

    // The 0121 parameter: Gregorian year (4), month (2), "1" trading or "3"
    // settlement, 13 blanks.
    static std::string CalendarParameter(int year, int month, int typeIndex);
    // Draws a file line (trimmed) onto the buttons; false when it is not 31
    // characters long (the buttons then stay cleared).
    static bool DrawLine(const std::string &line, int firstWeekday, int days, DayButtons &out);
    static void ClearButtons(DayButtons &out);
    // "電腦議價交易" (0) or "電腦議價交割" (1), Big5.
    static std::string TypeText(int typeIndex);

    // The year and month as typed, the type chosen.
    void setYearText(const std::string &t) { yearText_ = t; }
    void setMonthText(const std::string &t) { monthText_ = t; }
    void setTypeIndex(int i) { typeIndex_ = i == 1 ? 1 : 0; }
    void btnQueryClick();
    void ProcessRecord(const std::string &rec); // cmTCPData
    void FileDone(const std::string &text);     // cmFileDone
    void TimerTimer() { timer_.tick(); }
    void StopTimers() { timer_.stop(); }

    const std::string &yearText() const { return yearText_; }
    const std::string &monthText() const { return monthText_; }
    int typeIndex() const { return typeIndex_; }
    const DayButtons &buttons() const { return buttons_; }
    const std::string &panDate() const { return panDate_; }           // Big5
    const std::string &pnlInfomation() const { return information_; } // Big5
    bool inputsEnabled() const { return inputs_; }
    int limit() const { return limit_; }
    int counter() const { return timer_.count(); }
    TickWait &timer() { return timer_; }
    static const char *caption() { return "營業日期資料查詢"; }

  private:
    std::string monthTitle() const;
    std::string progressText() const;
    void startTimer();
    void fail(const std::string &status);
    void drawFile();
    void expired();
    void changed();

    DeskFrame &frame_;
    OpenDateHooks hooks_;
    int limit_;
    TickWait timer_;
    std::string yearText_, monthText_;
    int typeIndex_ = 0;
    // Of the month asked for, kept for drawing its reply.
    int days_ = 0, firstWeekday_ = 0;
    std::string queryYear_, queryMonth_;
    int queryType_ = 0;
    DayButtons buttons_;
    std::string panDate_, information_;
    bool inputs_ = true;
    FrameCommands commands_{frame_};
};

} // namespace korz
