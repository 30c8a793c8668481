#pragma once
// The report window without widgets: the report list of a weekday (0591,
// 0592, file "099"), the download of each listed report file into the
// weekday's folder with its row state, the reply counter and its time-out,
// and the two spreadsheet commands "製作" (the generator workbook) and
// "開啟" (the dated report workbook).
//
// A weekday's folder is the reports folder + the weekday digit; "下載"
// empties only the regular files directly in it. A listed name becomes a
// local name only when it is a plain file name.
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/ReplyWait.h"

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korz
{

struct ReportRow {
    std::string no, title, code; // as the grid shows them (Big5)
    enum State { Pending, Done, Failed } state = Pending;
};

class ReportsEngine
{
  public:
    static constexpr int kTimeOutTicks = 31;
    static constexpr const char *kListCode = "099";

    struct Hooks {
        std::function<void()> changed;
        // Starts the spreadsheet program on the file; false when it could
        // not. One that started and then failed calls failed with its status.
        std::function<bool(const std::string &path, std::function<void(int status)> failed)>
            openSpreadsheet;
        // Shows a folder to the user; false when it could not; failed as above.
        std::function<bool(const std::string &folder, std::function<void(int status)> failed)>
            openFolder;
    };

    ReportsEngine(DeskFrame &frame, Hooks hooks);

    // Creation: today's weekday, its folder made, "下載".
    void FormCreate();
    void FormClose() { timer_.stop(); }

    // "下載" for the weekday (0 Sunday ... 6 Saturday); also the choice in cboWeek.
    void btnQueryClick(int weekday);
    // "製作" on a data row (from 0); a row without code does nothing.
    void btnOpenClick(int dataRow);
    // "開啟".
    void btnExcelClick();

    void ProcessTcpData(const std::string &rec);
    void FileDone(const std::string &text);
    TickWait &timer() { return timer_; }
    void TimerTimer();

    int weekday() const { return weekday_; }
    // The weekday's folder, ending in "/".
    std::string ReportFolder() const;
    static std::string ReportFolder(int weekday);
    const std::vector<ReportRow> &rows() const { return rows_; }
    bool controlsEnabled() const { return enabled_; }
    const QString &info() const { return info_; }

    static const char *stateText(ReportRow::State s);
    // The fields of the list request 0591 (the layouts' test).
    static LayoutRows layoutRows();

  private:
    void changed();
    void enable(bool on);
    void setInfo(const QString &text);
    void readList();
    void takeIn(const std::string &code);
    void mark(const std::string &code, ReportRow::State state);
    void checkEnded();
    void emptyFolder() const;
    // Starts the spreadsheet program on the workbook; the failure's box.
    void openWorkbook(const std::string &path);
    // The box of a workbook that did not open (result: ShellExecute's), and
    // why in the log.
    void workbookFailed(const std::string &path, int result, const std::string &why);
    void folderFailed(const std::string &folder, const QString &why);

    DeskFrame &frame_;
    Hooks hooks_;
    TickWait timer_;
    int weekday_ = 0;
    std::vector<ReportRow> rows_;
    std::map<std::string, std::string> paths_; // file code -> local path
    bool enabled_ = true;
    QString info_;
    FrameCommands commands_{frame_};
};

} // namespace korz
