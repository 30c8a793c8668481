/*
 * Downloads one weekday's reports. btnQueryClick creates that weekday's folder and clears its
 * files, sends a 0591 request carrying the weekday, and starts a timeout. A 0592 reply with code 0
 * requests the report list; when FileDone receives it, readList requests one download per row.
 * Each later FileDone marks a row Done or Failed until checkEnded finds none pending and sets
 * enabled_ again. Opening a workbook or the folder goes through hooks, whose failure callbacks log
 * and show a box. weekday_, rows_ and paths_ are reset on each query.
 */
#include "admin/engine/ReportsEngine.h"

#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "core/text/TextHelpers.h"
#include "desks/common/frame/engine/RecordKit.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korz
{
namespace
{
// The report list's line: code 1-3, title 4-33, name 34-48.
constexpr RecordField kWeekdayField{"ReportWeekday", 23, 1};
constexpr int kTitlePos = 4, kTitleWidth = 30, kNamePos = 34, kNameWidth = 15;

// ShellExecute's results for a start that failed: no such file, and nothing
// that opens it.
constexpr int kNoFile = 2;
constexpr int kNoProgram = 31;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Paths are kept as 8-bit strings and turned into a QString only for Qt file calls and messages.
QString shownPath(const std::string &path)
{
    return QFile::decodeName(path.c_str());
}

// "KORZ" + yyyymmdd + ".xls" in the folder, else the first "KORZ*.xls".
std::string findWorkbook(const std::string &folder, const std::string &dated, bool anyKorz)
{
    // With anyKorz false, only the exact dated name is tried. Otherwise the first KORZ*.xls in
    // name order is taken, whatever its date; an empty result means none was found.
    const QDir dir(shownPath(folder));
    if (!anyKorz) {
        const QFileInfo f(dir.filePath(QString::fromStdString(dated)));
        return f.isFile() ? QFile::encodeName(f.filePath()).toStdString() : std::string();
    }
    const QStringList found = dir.entryList({QStringLiteral("KORZ*.xls")}, QDir::Files, QDir::Name);
    return found.isEmpty() ? std::string()
                           : QFile::encodeName(dir.filePath(found.front())).toStdString();
}
} // namespace

ReportsEngine::ReportsEngine(DeskFrame &frame, Hooks hooks)
    : frame_(frame), hooks_(std::move(hooks))
{
    // Each tick shows the running count after the waiting text.
    timer_.setOnTick([this](int count) {
        setInfo(u("今日報表查詢中,請稍候....") + QString::number(count));
        changed();
    });
    timer_.setOnExpired([this] { TimerTimer(); });
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessTcpData(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
    info_ = u("檔案下載後，轉檔至Excel，請於Excel中查詢");
}

LayoutRows ReportsEngine::layoutRows()
{
    LayoutRows rows;
    // The 0591 record ends where the weekday field ends.
    rows.fields("0591", {kWeekdayField}).length("0591", kWeekdayField.end());
    return rows;
}

const char *ReportsEngine::stateText(ReportRow::State s)
{
    // Any state other than Done or Failed shows as unfinished.
    return s == ReportRow::Done ? "完成" : s == ReportRow::Failed ? "失敗" : "未完成";
}

void ReportsEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void ReportsEngine::enable(bool on)
{
    enabled_ = on;
}

void ReportsEngine::setInfo(const QString &text)
{
    info_ = text;
}

std::string ReportsEngine::ReportFolder(int weekday)
{
    // Without plixAP, the folder is relative, for example "3/".
    return (plixAP ? plixAP->GetReportsDir() : std::string()) + std::to_string(weekday) + "/";
}

std::string ReportsEngine::ReportFolder() const
{
    return ReportFolder(weekday_);
}

void ReportsEngine::FormCreate()
{
    // Sunday 0 ... Saturday 6.
    btnQueryClick(Clock::today().dayOfWeek() % 7);
}

void ReportsEngine::emptyFolder() const
{
    // Only the regular files directly in the weekday's own folder: never a
    // folder, a link or anything it points to.
    const QDir dir(shownPath(ReportFolder()));
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &f : files)
        if (f.isFile() && !f.isSymLink() && !QFile::remove(f.filePath()))
            appLog(big5("報表檔刪除失敗: ") + QFile::encodeName(f.filePath()).toStdString(), 1);
}

void ReportsEngine::btnQueryClick(int weekday)
{
    // An out-of-range weekday changes nothing, and no request is sent.
    if (weekday < 0 || weekday > 6)
        return;
    weekday_ = weekday;
    QDir().mkpath(shownPath(ReportFolder()));
    // takeIn counts an existing file as received, so files left from an earlier query are removed
    // before new requests go out.
    emptyFolder();
    rows_.clear();
    paths_.clear();
    enable(false);
    setInfo(u("今日報表查詢中...."));
    RecordWriter w(kWeekdayField.end());
    w.text(kWeekdayField, std::to_string(weekday_));
    // The record is written with room for the header, and that part is cut off and replaced by the
    // frame's header.
    frame_.SendChildTCPData(frame_.Header("0591") + w.record().substr(size_t(kHeaderLength)));
    timer_.start(kTimeOutTicks);
    changed();
}

void ReportsEngine::TimerTimer()
{
    timer_.stop();
    const QString text = u("訊息傳送VQR未獲任何回應(TimeOut)！");
    setInfo(text);
    enable(true);
    changed();
    MessageBox(MsgKind::Error, text, mbOK);
}

void ReportsEngine::ProcessTcpData(const std::string &rec)
{
    // A short record is logged and dropped while the timeout keeps running.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("報表回覆長度不足[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    // Other function codes leave the timer running.
    if (GetFunCode(rec) != "0592")
        return;
    timer_.stop();
    const std::string err = midField(rec, HeaderField::ErrorCode);
    long long code = -1;
    // An unparsable error code counts as -1 and is handled by the general error branch.
    if (!parseIntText(err, code))
        code = -1;
    if (code == 0) {
        const std::string path = ReportFolder() + kListCode;
        // Only a failed request enables the form here; after a successful one, the form stays
        // disabled until FileDone.
        if (!RequestDownload(frame_.FormID(), kListCode, path, std::to_string(weekday_))) {
            enable(true);
            changed();
        }
        return;
    }
    enable(true);
    if (code == 1) {
        setInfo(u("尚無報表檔案"));
        changed();
        MessageBox(MsgKind::Warning, info_, mbOK);
        return;
    }
    // Without plixAP, the message is just "0592" followed by the code.
    const QString text = fromBig5(plixAP ? plixAP->GetErrMsg("0592", err) : "0592" + err);
    setInfo(text);
    changed();
    MessageBox(MsgKind::Error, u("錯誤:") + text, mbOK);
}

void ReportsEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    const std::string &status = done.Status;
    const std::string &code = done.FileCode;
    if (done.Ok()) {
        appLog(big5("收到下載檔案") + code + big5("通知->") + text, 0);
        setInfo(u("下載檔案中...") + fromBig5(code));
        if (code == kListCode)
            readList();
        else
            takeIn(code);
        changed();
        return;
    }
    // Status 0001 on the list means no file is ready yet and gets its own box.
    if (code == kListCode && status == "0001") {
        const QString t = u("目前尚未有檔案，請稍後再執行！");
        setInfo(t);
        enable(true);
        changed();
        MessageBox(MsgKind::Error, t, mbOK);
        return;
    }
    const std::string line = big5("下載檔案") + code + big5("錯誤[") + status + "]";
    appLog(line, 1);
    setInfo(fromBig5(line));
    // A failed list enables the form at once; a failed report only marks its row, and checkEnded
    // decides.
    if (code == kListCode)
        enable(true);
    else
        mark(code, ReportRow::Failed);
    changed();
}

void ReportsEngine::readList()
{
    const std::string path = ReportFolder() + kListCode;
    std::vector<std::string> lines;
    if (!QFileInfo::exists(shownPath(path)) || !readTextLines(path, lines)) {
        appLog(big5("找不到") + path + big5("檔，系統無法執行"), 0);
        enable(true);
        return;
    }
    rows_.clear();
    paths_.clear();
    int no = 0;
    // Told once every download is asked for: a box's wait delivers transfers
    // of the rows before it.
    std::vector<QString> noCode;
    for (const std::string &line : lines) {
        if (isBlankText(line))
            continue;
        // A line shorter than its layout is listed with what it has: a
        // missing name leaves nothing to download it into.
        ReportRow row;
        row.no = std::to_string(++no);
        const std::string title = midText(line, kTitlePos, kTitleWidth);
        row.title = trimText(title);
        row.code = trimText(midText(line, 1, 3));
        std::string name = trimText(midText(line, kNamePos, kNameWidth));
        // A four-character extension is cut off, so "RPT.txt" becomes "RPT" and "a.txt" becomes
        // "a", but ".txt" alone (size 4) stays as it is.
        if (name.size() > 4 && name[name.size() - 4] == '.')
            name.resize(name.size() - 4);
        if (row.code.empty()) {
            // Nothing to download it by: it has ended as failed.
            row.state = ReportRow::Failed;
            rows_.push_back(row);
            noCode.push_back(u("下載檔案有誤:該檔[") + fromBig5(title) + u("]無代碼,無法下載"));
            continue;
        }
        const std::string local = ReportFolder() + name + ".data";
        // A row failing any check is logged and marked Failed without a box, and no path is stored
        // for it.
        if (name.empty() || !PlainFileName(name + ".data") || !SafeFileCode(row.code) ||
            !RequestDownload(frame_.FormID(), row.code, local, std::to_string(weekday_))) {
            appLog(big5("報表檔名不正確，不予下載[") + row.code + "] " + name, 1);
            row.state = ReportRow::Failed;
            rows_.push_back(row);
            continue;
        }
        rows_.push_back(row);
        // Rows sharing a code share one entry, and the later path wins.
        paths_[row.code] = local;
        setInfo(u("下載檔案[") + shownPath(local) + u("]處理中..."));
        changed();
    }
    // If every row failed, checkEnded enables the form before the boxes are shown.
    checkEnded();
    for (const QString &text : noCode) {
        // The message goes into info_ only while rows are still pending, so it does not replace
        // checkEnded's closing text.
        if (!enabled_)
            setInfo(text);
        changed();
        MessageBox(MsgKind::Warning, text, mbOK);
    }
}

void ReportsEngine::takeIn(const std::string &code)
{
    const auto it = paths_.find(code);
    // A row counts as Done only if its code was requested and a file now sits at the path
    // requested for it.
    if (it != paths_.end() && QFileInfo(shownPath(it->second)).isFile()) {
        setInfo(u("收到檔案[") + fromBig5(code) + u("]處理中..."));
        mark(code, ReportRow::Done);
        return;
    }
    appLog(big5("找不到") + code + big5("檔，系統無法執行"), 0);
    mark(code, ReportRow::Failed);
}

void ReportsEngine::mark(const std::string &code, ReportRow::State state)
{
    for (ReportRow &r : rows_)
        if (r.code == trimText(code))
            r.state = state;
    checkEnded();
}

void ReportsEngine::checkEnded()
{
    // An empty rows_ counts as finished and enables the form.
    for (const ReportRow &r : rows_)
        if (r.state == ReportRow::Pending) {
            enable(false);
            return;
        }
    setInfo(u("開啟後，請執行「製作」使用Excel巨集進行轉檔！"));
    enable(true);
}

void ReportsEngine::openWorkbook(const std::string &path)
{
    // A missing file is reported with kNoFile, and the hook is never called.
    if (!QFileInfo(shownPath(path)).isFile()) {
        workbookFailed(path, kNoFile, std::string());
        return;
    }
    // The callback keeps its own copy of path, so it does not depend on the caller's string.
    const auto failed = [this, path](int status) {
        workbookFailed(path, kNoProgram,
                       " " + SpreadsheetCommand() + big5(" 結束碼 ") + std::to_string(status));
    };
    // A missing hook or one that refuses the start is reported as kNoProgram.
    if (!hooks_.openSpreadsheet || !hooks_.openSpreadsheet(path, failed))
        workbookFailed(path, kNoProgram, big5(" 無法執行 ") + SpreadsheetCommand());
}

void ReportsEngine::workbookFailed(const std::string &path, int result, const std::string &why)
{
    setInfo(u("以Excel開啟檔案[") + shownPath(path) + u("]失敗(ErrorCode=") +
            QString::number(result) + ").");
    // The log line is info_ in Big5 followed by why, which is empty when the file was missing.
    appLog(toBig5(info_) + why, 1);
    changed();
    MessageBox(MsgKind::Warning, info_, mbOK);
}

void ReportsEngine::folderFailed(const std::string &folder, const QString &why)
{
    const QString failed = u("無法開啟資料夾[") + shownPath(folder) + u("]：") + why;
    appLog(toBig5(failed), 1);
    MessageBox(MsgKind::Error, failed, mbOK);
}

void ReportsEngine::btnOpenClick(int dataRow)
{
    // A row is only checked to exist and have a code; the file opened is always KORZGen.xls from
    // the program folder, whatever the row.
    if (dataRow < 0 || dataRow >= int(rows_.size()) || rows_[size_t(dataRow)].code.empty())
        return;
    openWorkbook((plixAP ? plixAP->GetExeDir() : std::string()) + "KORZGen.xls");
}

void ReportsEngine::btnExcelClick()
{
    // The generator writes the dated workbook; the weekday's own folder and the
    // one above it (the folder numbered w + 1) are both looked in.
    const std::string dated = "KORZ" + Clock::today().toString("yyyyMMdd").toStdString() + ".xls";
    const std::string reports = plixAP ? plixAP->GetReportsDir() : std::string();
    // Weekday 6 also looks in folder "7/", which no query creates.
    const std::string folders[] = {ReportFolder(), reports + std::to_string(weekday_ + 1) + "/"};
    std::string found;
    // The search order is the dated name in the own folder, then the dated name in the next
    // folder, then any KORZ file in each; found.empty() stops it at the first hit.
    for (bool anyKorz : {false, true})
        for (const std::string &folder : folders)
            if (found.empty())
                found = findWorkbook(folder, dated, anyKorz);
    if (!found.empty()) {
        openWorkbook(found);
        return;
    }
    const QString text = u("請先執行「製作」功能，利用Excel巨集進行轉檔，再利用Excel查詢報表！") +
                         u("\r\r目前報表資料夾[") + shownPath(ReportFolder()) +
                         u("]中沒有報表活頁簿，是否開啟該資料夾？");
    if (MessageBox(MsgKind::Warning, text, mbYes | mbNo) != mrYes)
        return;
    const std::string folder = ReportFolder();
    const auto failed = [this, folder](int status) {
        folderFailed(folder, QString::fromLatin1(FolderCommand()) + u(" 結束碼 ") +
                                 QString::number(status));
    };
    // The folder hook gets a failure callback that reports the command's exit code; a missing or
    // refusing hook is reported as unable to run.
    if (!hooks_.openFolder || !hooks_.openFolder(folder, failed))
        folderFailed(folder, u("無法執行 ") + QString::fromLatin1(FolderCommand()));
}

} // namespace korz
