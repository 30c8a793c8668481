/*
 * Runs the quota window's exchanges with the host. Query queues both pages' download entries, and
 * SendQuotaQuery sends one file query record at a time, marked with the file code, "0" and the
 * frame key. Replies come in two kinds. Records are routed by function code to the
 * acknowledgement, file-ready and upload-verdict handlers. cmFileDone texts load a page, notify
 * the server of an upload or show a result file, and then send the next queued query. Declare
 * writes each changed page to an upload file; the verdict queues that page's result or download
 * entry. busy_, inFlight_, queue_ and downloading_ are shared by these steps, and endExchange
 * resets them together.
 */
#include "admin/engine/QuotaEngine.h"

#include "admin/engine/FileQueryRecords.h"
#include "core/objects/TUserData.h"
#include "core/objects/TUserQuota.h"
#include "core/objects/TplixAP.h"
#include "core/session/FileRequests.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>

namespace korz
{
namespace
{

// Empty unless the code is known for the quota window as a download, so callers treat empty as not
// a quota file.
std::string quotaDownloadPath(const std::string &code)
{
    const FileQueryCode *c = findFileQueryCode(code, FileWindow::Quota);
    return c && c->direction == FileDirection::Download ? downloadPath(*c) : std::string();
}

bool writeQuotaLines(ClientFiles::Written what, const std::string &path,
                     const std::vector<std::string> &lines)
{
    // Parent folders are created first; a path without a slash is written as given.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos)
        QDir().mkpath(QFile::decodeName(path.substr(0, slash).c_str()));
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    return ClientFiles::writeAtomically(what, path, bytes);
}

QString quotaText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Shown at once when an edit or import changes a page; the blink's first tick then replaces it
// with its own line.
const char *const kPendingLine = "額度已變更！尚未申報..";

} // namespace

QuotaEngine::QuotaEngine(DeskFrame &frame, QuotaHooks hooks, bool mayDeclare)
    : frame_(frame), hooks_(std::move(hooks)), mayDeclare_(mayDeclare)
{
    // Index 0 is the trader page and index 1 the dealer page; page() maps any value other than
    // kDealerPage to index 0.
    pages_[0] = std::make_unique<QuotaPage>(TraderQuotaPage());
    pages_[1] = std::make_unique<QuotaPage>(DealerQuotaPage());
    // Each tick of the query wait rewrites the information line with the count of seconds.
    tmrQuery_.setOnTick([this](int count) {
        info_ = big5("查詢資料中‥") + std::to_string(count) + big5(" 秒");
        changed();
    });
    tmrQuery_.setOnExpired([this] {
        info_ = big5("查詢資料逾時，請查明後再執行");
        // The exchange ends here, so the query can be asked again.
        endExchange();
        changed();
        MessageBox(MsgKind::Error, quotaText("查詢額度資料錯誤！"));
    });
    tmrUpload_.setOnTick([this](int count) {
        info_ = big5("申報額度資料中‥") + std::to_string(count) + big5(" 秒");
        changed();
    });
    // An upload time-out only frees the buttons; queue_ and inFlight_ keep their state.
    tmrUpload_.setOnExpired([this] {
        info_ = big5("申報資料逾時，請查明後再執行");
        busy_ = false;
        changed();
    });
    tmrApply_.setEnabled(false);
    // The declare button blinks every 500 ms once startBlink enables this timer.
    tmrApply_.setInterval(kBlinkMs);
    tmrApply_.setOnTimer([this] { tmrApplyTimer(); });
    // These registrations route the frame's records, file results and initial query command into
    // this engine.
    commands_.set(cmTCPData, [this](const std::string &rec) { ProcessRecord(rec); });
    commands_.set(cmFileDone, [this](const std::string &text) { FileDone(text); });
    commands_.set(cmInitQuery, [this](const std::string &) { Query(); });
}

QuotaEngine::~QuotaEngine()
{
    // Stops both waits and the blink timer before the members are destroyed, since their callbacks
    // capture this.
    StopTimers();
}

void QuotaEngine::changed()
{
    if (hooks_.changed)
        hooks_.changed();
}

void QuotaEngine::cellsChanged(int p)
{
    if (hooks_.cellsChanged)
        hooks_.cellsChanged(p);
}

void QuotaEngine::StopTimers()
{
    tmrQuery_.stop();
    tmrUpload_.stop();
    tmrApply_.setEnabled(false);
}

bool QuotaEngine::buttonEnabled(QuotaButton b) const
{
    // Query, export and print only need the engine idle; apply and import also need mayDeclare_.
    switch (b) {
    case QuotaButton::Query:
    case QuotaButton::Export:
    case QuotaButton::Print:
        return !busy_;
    case QuotaButton::Apply:
    case QuotaButton::Import:
        return mayDeclare_ && !busy_;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool QuotaEngine::gridEditable(int p) const
{
    // A page is read-only without the right. It is also read-only while busy when its profile
    // locks it then.
    return mayDeclare_ && !(busy_ && page(p).profile().lockedWhileBusy);
}

bool QuotaEngine::cellEditable(int p, int col, int row) const
{
    return gridEditable(p) && page(p).quotaCell(col, row);
}

// ---- the blink

void QuotaEngine::startBlink()
{
    // Left alone when already enabled.
    if (!tmrApply_.Enabled())
        tmrApply_.setEnabled(true);
}

void QuotaEngine::stopBlink()
{
    tmrApply_.setEnabled(false);
    // Clearing the tag and the line restores the button's normal picture and removes any pending
    // text.
    applyTag_ = 0;
    info_.clear();
}

void QuotaEngine::tmrApplyTimer()
{
    // applyTag_ flips between 0 and 1 on each tick. At 1 the button turns red (applyRed) and the
    // line is shown; at 0 both are cleared.
    if (applyTag_ == 0) {
        applyTag_ = 1;
        info_ = big5("額度已變更！尚未申報！");
    } else {
        applyTag_ = 0;
        info_.clear();
    }
    changed();
}

// ---- editing

void QuotaEngine::BeforeEdit(int p, int col, int row)
{
    // Any page other than kDealerPage uses slot 0, matching page().
    lastEditCol_[size_t(p == kDealerPage)] = col;
    lastEditRow_[size_t(p == kDealerPage)] = row;
}

void QuotaEngine::AfterEdit(int p, int col, int row, const std::string &text)
{
    // Edits to locked or non-quota cells are dropped, and so are edits the page itself rejects.
    if (!cellEditable(p, col, row))
        return;
    QuotaPage &pg = page(p);
    if (!pg.AfterEdit(col, row, text))
        return;
    // Only profiles that ask for it show the pending line at once; the blink starts either way.
    if (pg.profile().editShowsPending)
        info_ = big5(kPendingLine);
    startBlink();
    cellsChanged(p);
    changed();
}

void QuotaEngine::SelectCell(int p, int col, int row)
{
    // Header rows and negative columns leave the line as it is.
    if (row < kQuotaFirstRow || col < 0)
        return;
    info_ = page(p).ErrorTextOfRow(row);
    changed();
}

bool QuotaEngine::CanLeavePage() const
{
    // With nothing changed the page may be left; otherwise leaving is refused and the active page
    // is shown again.
    if (!anyChange())
        return true;
    // The page stays: shown again before its message, so the page asked for
    // never stands behind the box.
    if (hooks_.showPage)
        hooks_.showPage(active_);
    // The message appears only when the active page holds the changes; a change on the other page
    // refuses without a box.
    if (page(active_).changed())
        MessageBox(MsgKind::Warning, quotaText(page(active_).profile().leaveRefused),
                   defaultButtons(MsgKind::Information));
    return false;
}

void QuotaEngine::SetActivePage(int p)
{
    // Any value other than kDealerPage selects the trader page.
    active_ = p == kDealerPage ? kDealerPage : kTraderPage;
}

// ---- the query

void QuotaEngine::Query()
{
    // Ignored while a query or a declaration is running.
    if (busy_)
        return;
    stopBlink();
    busy_ = true;
    page(kTraderPage).ClearErrors();
    page(kDealerPage).ClearErrors();
    // The dealer file is asked for first, then the trader file.
    queue_.push_back(page(kDealerPage).profile().downloadEntry);
    queue_.push_back(page(kTraderPage).profile().downloadEntry);
    SendQuotaQuery();
}

// Resets all exchange state at once. Every failure path and the time-out use it, so the query can
// be asked again.
void QuotaEngine::endExchange()
{
    tmrQuery_.stop();
    queue_.clear();
    inFlight_ = false;
    downloading_.clear();
    busy_ = false;
}

void QuotaEngine::SendQuotaQuery()
{
    // An empty queue ends the exchange; this is where the chain of FileDone calls stops.
    if (queue_.empty()) {
        busy_ = false;
        inFlight_ = false;
        changed();
        return;
    }
    // Only one query runs at a time. fileReady clears inFlight_, and the next query is sent when
    // that file's FileDone returns here.
    if (inFlight_) {
        appLog("In Querying .. Wait", 0);
        return;
    }
    const QuotaQueueEntry *head = quotaQueueEntry(queue_.front());
    // An unknown queue entry gives an empty code.
    const std::string code = head ? head->code : std::string();
    // The window's mark: the file code and "0" before its key, read back
    // from the replies' FormID.
    const std::string rec =
        FileRequestRecord(code + "0" + frame_.Key(), code, std::string(), "0000", Clock::hhmmss());
    // A record that cannot be built or sent ends the exchange at once rather than waiting for the
    // time-out.
    if (rec.empty() || !frame_.SendChildTCPData(rec)) {
        appLog(big5("額度檔查詢無法送出 FileCode=") + code, 1);
        info_ = big5("查詢額度資料錯誤！");
        endExchange();
        changed();
        return;
    }
    inFlight_ = true;
    busy_ = true;
    // The wait gives up on its 31st tick and ends the exchange.
    tmrQuery_.start(kWaitTicks);
    changed();
}

void QuotaEngine::ProcessRecord(const std::string &rec)
{
    // Shorter records cannot hold the header fields read below.
    if (int(rec.size()) < kHeaderLength) {
        appLog(big5("交易額度：收到長度不足的記錄[") + std::to_string(rec.size()) + "] " + rec, 1);
        return;
    }
    const std::string fun = midField(rec, HeaderField::FunCode);
    // The function code decides the handler: 0106 is the upload verdict, 0115 file ready, 0122 the
    // acknowledgement of a query.
    if (fun == "0106")
        uploadResult(rec);
    else if (fun == "0115")
        fileReady(rec);
    else if (fun == "0122")
        acknowledgement(rec);
    else {
        info_ = big5("收到不明訊息->") + rec;
        changed();
    }
}

void QuotaEngine::acknowledgement(const std::string &rec)
{
    info_.clear();
    if (queue_.empty()) {
        appLog(big5("FQueryServerQueue 中沒有資料了！"), 0);
        changed();
        return;
    }
    const QuotaQueueEntry *head = quotaQueueEntry(queue_.front());
    // Characters 4 to 6 of the record hold the file code the host acknowledged.
    const std::string code = rec.substr(4, 3);
    if (!head || code != head->code) {
        appLog(big5("Quota 要求下載的檔案不符合？！"), 0);
        changed();
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    // On "0000" this only logs, and the query wait keeps running until the file-ready record
    // arrives.
    if (error == "0000") {
        appLog(big5(head->ready), 0);
        changed();
        return;
    }
    tmrQuery_.stop();
    const std::string text =
        (plixAP ? plixAP->GetErrMsg("0122", error) : "0122" + error) + big5(head->name);
    // "0005" ends the exchange with a retry hint on the line. Any other error shows a box and then
    // closes the window.
    if (error == "0005") {
        appLog(big5("F22 Busy中，重新查詢！FileCode=") + code, 0);
        // The host is busy: the exchange ends and the user queries again.
        endExchange();
        info_ = text + big5("，請稍後重新查詢");
        changed();
        return;
    }
    endExchange();
    changed();
    // The weak pointer to life_ shows whether the engine was destroyed while the modal box was
    // open, so close is not called on it then.
    const std::weak_ptr<int> alive = life_;
    MessageBox(MsgKind::Error, quotaText("查詢額度資料錯誤！\r\n") + fromBig5(text));
    if (!alive.expired() && hooks_.close)
        hooks_.close();
}

void QuotaEngine::fileReady(const std::string &rec)
{
    // A file-ready record outside an exchange, for instance after a time-out, is logged and
    // dropped.
    if (!inFlight_ || queue_.empty()) {
        appLog(big5("F15 不在查詢中，略過 ") + rec, 0);
        return;
    }
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (error != "0000") {
        appLog(big5("F15 狀態錯誤,請洽系統人員"), 0);
        // Looked up before endExchange clears the queue.
        const QuotaQueueEntry *head = quotaQueueEntry(queue_.front());
        // The exchange ends here, so the query can be asked again.
        endExchange();
        info_ = big5("查詢額度資料錯誤！") +
                (plixAP ? plixAP->GetErrMsg("0115", error) : "0115" + error) +
                big5(head ? head->name : "不明檔案？");
        changed();
        return;
    }
    std::string code;
    if (!ReadReplyFileCode(rec, code))
        return;
    const std::string path = quotaDownloadPath(code);
    // Only quota download codes that also pass SafeFileCode are fetched.
    if (path.empty() || !SafeFileCode(code)) {
        appLog(big5("F15 的檔案不是額度檔，略過 FileCode=") + code, 1);
        return;
    }
    if (!RequestDownload(frame_.FormID(), code, path, " ")) {
        endExchange();
        info_ = big5("檔案傳送錯誤 sFileCode =") + code;
        changed();
        return;
    }
    // Recording the code lets FileDone accept this file. Clearing inFlight_ lets FileDone's
    // SendQuotaQuery send the next head, while the query wait runs until FileDone.
    downloading_.insert(code);
    appLog(big5("下載檔案 ") + code, 0);
    queue_.pop_front();
    inFlight_ = false;
}

void QuotaEngine::FileDone(const std::string &text)
{
    const FileDoneText done = FileDoneText::Parse(text);
    if (!done.Complete()) {
        appLog(big5("交易額度：檔案傳送結果長度不足[") + text + "]", 1);
        return;
    }
    const std::string &status = done.Status;
    const std::string &code = done.FileCode;
    // An upload code matches neither lookup, so it skips the downloading_ check.
    const int download = pageOfDownload(code, false);
    const int result = pageOfDownload(code, true);
    if ((download >= 0 || result >= 0) && !downloading_.count(code)) {
        appLog(big5("額度檔下載已逾時，略過 FileCode=") + code, 0);
        return;
    }
    downloading_.erase(code);
    // Any accepted file result stops both waits.
    tmrQuery_.stop();
    tmrUpload_.stop();
    // A failed transfer is reported on the line, and the queue still advances.
    if (status != "0000") {
        const std::string line = big5("檔案傳送錯誤 sFileCode =") + code + " Status=" + status;
        appLog(line, 0);
        info_ = line;
    } else {
        info_.clear();
        const int uploaded = pageOfUpload(code);
        // When a code matches more than one kind, download comes first, then upload, then result.
        if (download >= 0) {
            loadPage(download, quotaDownloadPath(code));
        } else if (uploaded >= 0) {
            const std::string rec =
                UploadNoticeRecord(frame_.FormID(), code, "0000", Clock::hhmmss());
            if (!rec.empty())
                frame_.SendChildTCPData(rec);
            appLog(big5("通知 Server FileCode =") + code, 0);
        } else if (result >= 0) {
            showResult(result, quotaDownloadPath(code));
            // showResult calls SendQuotaQuery itself, before its box.
            return;
        }
    }
    SendQuotaQuery();
}

int QuotaEngine::pageOfUpload(const std::string &code) const
{
    // The trader page is checked first and the first match wins; the result is -1 when neither
    // page uploads this code.
    for (int p : {kTraderPage, kDealerPage})
        if (code == page(p).profile().uploadCode)
            return p;
    return -1;
}

int QuotaEngine::pageOfDownload(const std::string &code, bool result) const
{
    for (int p : {kTraderPage, kDealerPage}) {
        const QuotaPageProfile &pr = page(p).profile();
        // result selects the page's result entry instead of its download entry.
        const QuotaQueueEntry *e = quotaQueueEntry(result ? pr.resultEntry : pr.downloadEntry);
        if (e && code == e->code)
            return p;
    }
    return -1;
}

void QuotaEngine::loadPage(int p, const std::string &path)
{
    QuotaPage &pg = page(p);
    // The grid is refreshed and the loaded hook called even when the read fails; only a successful
    // read feeds UserQuota.
    const bool read = pg.Load(path);
    cellsChanged(p);
    if (hooks_.loaded)
        hooks_.loaded(p);
    if (read && pg.profile().feedsUserQuota && UserQuota)
        UserQuota->LoadFromFile(path);
    const size_t i = size_t(p == kDealerPage);
    // Goes back to the cell of this page's last edit when the profile asks for it and an edit has
    // begun.
    if (pg.profile().returnsToLastEdit && lastEditRow_[i] >= 0 && hooks_.gotoCell)
        hooks_.gotoCell(p, lastEditCol_[i], lastEditRow_[i]);
}

void QuotaEngine::showResult(int p, const std::string &path)
{
    QuotaPage &pg = page(p);
    QuotaPage::Result r;
    const bool shown = pg.ShowResult(path, r);
    // The exchange goes on (or ends) before the box waits for the user.
    SendQuotaQuery();
    if (!shown)
        return;
    cellsChanged(p);
    const std::weak_ptr<int> alive = life_;
    MessageBox(MsgKind::Information, fromBig5(r.message));
    // If the engine was destroyed during the box, nothing more is touched.
    if (alive.expired())
        return;
    active_ = p;
    if (hooks_.showPage)
        hooks_.showPage(p);
    // With errors, the cursor goes to the reported error row and its text is shown.
    if (!pg.errors().empty()) {
        if (r.errorRow >= 0 && hooks_.gotoCell)
            hooks_.gotoCell(p, 0, r.errorRow);
        info_ = r.errorText;
    }
    changed();
}

void QuotaEngine::uploadResult(const std::string &rec)
{
    UploadResult r;
    if (!ReadUploadResult(rec, r))
        return;
    tmrUpload_.stop();
    info_.clear();
    const int p = pageOfUpload(r.FileCode);
    // A rejected declaration queues the page's result file to show the verdict per line. An
    // accepted one queues the download file to reload the quotas.
    if (!r.accepted(true)) {
        long long count = 0;
        // An error count that cannot be parsed is logged as 0.
        if (!parseIntText(r.ErrorCount, count))
            count = 0;
        appLog(big5("額度變更資料錯誤！錯誤筆數=") + std::to_string(count) +
                   big5("請檢查後重新變更"),
               0);
        if (p >= 0)
            queue_.push_back(page(p).profile().resultEntry);
    } else {
        if (p >= 0)
            queue_.push_back(page(p).profile().downloadEntry);
        appLog(big5("修改成功，重新查詢額度資料"), 0);
    }
    SendQuotaQuery();
}

// ---- the declaration

void QuotaEngine::Declare(int col, int row, const std::string &text)
{
    if (!mayDeclare_ || busy_)
        return;
    QuotaPage &pg = page(active_);
    // The text still in the current cell counts. An invalid text cancels the declaration; a valid
    // one is rechecked into the page.
    if (pg.quotaCell(col, row)) {
        // What the grid refuses to end an edit with is not declared either.
        if (!pg.ValidEdit(text))
            return;
        pg.Recheck(col, row, text);
    }
    if (!anyChange())
        return;
    busy_ = true;
    stopBlink();
    // Counts the pages whose upload began; with none, busy_ is dropped so the buttons come back.
    int started = 0;
    for (int p : {kTraderPage, kDealerPage})
        if (page(p).changed() && upload(p))
            ++started;
    // Errors from an earlier verdict are cleared only after the change lines were taken.
    page(kTraderPage).ClearErrors();
    page(kDealerPage).ClearErrors();
    if (started == 0)
        busy_ = false;
    changed();
}

bool QuotaEngine::upload(int p)
{
    const QuotaPage &pg = page(p);
    const std::string code = pg.profile().uploadCode;
    std::vector<std::string> lines;
    std::string refused;
    // A page with any refused change line is not declared at all.
    if (!pg.ChangeLines(lines, refused)) {
        appLog(big5("額度變更資料不符，不予申報 ") + refused, 1);
        info_ = big5("額度變更資料不符，不予申報");
        return false;
    }
    if (lines.empty())
        return false;
    // The upload file is named after the upload code inside the upload directory. Without plixAP
    // the path is empty and nothing is written.
    const std::string path = plixAP ? plixAP->GetUpLoadDir() + code : std::string();
    if (path.empty() || !writeQuotaLines(ClientFiles::Written::QuotaUpload, path, lines)) {
        appLog(big5("額度變更檔無法寫入 ") + path, 1);
        info_ = big5("額度變更檔無法寫入");
        return false;
    }
    RequestUpload(frame_.FormID(), code, path);
    appLog(big5("上傳檔案 ") + path, 0);
    // The upload wait runs until uploadResult or a file result stops it.
    tmrUpload_.start(kWaitTicks);
    return true;
}

// ---- export, import, print

void QuotaEngine::btnExportClick()
{
    if (busy_)
        return;
    // Export and print are refused while either page has undeclared changes.
    if (anyChange()) {
        MessageBox(MsgKind::Warning, quotaText("請先完成額度修改申報！\r\n才能匯出資料"),
                   defaultButtons(MsgKind::Information));
        return;
    }
    // An empty name, or no hook at all, means cancelled.
    const std::string path = hooks_.saveName ? hooks_.saveName() : std::string();
    if (path.empty())
        return;
    const QString name = QFile::decodeName(path.c_str());
    if (!writeQuotaLines(ClientFiles::Written::QuotaExport, path, page(active_).ExportLines())) {
        MessageBox(MsgKind::Error, quotaText("無法寫入檔案 ") + name);
        return;
    }
    MessageBox(MsgKind::Information, quotaText("匯出資料已存檔 ") + name);
}

void QuotaEngine::btnImportClick()
{
    if (!mayDeclare_ || busy_)
        return;
    const std::string path = hooks_.openName ? hooks_.openName() : std::string();
    if (path.empty())
        return;
    std::vector<std::string> lines;
    if (!readTextLines(path, lines)) {
        MessageBox(MsgKind::Error, quotaText("無法讀取檔案 ") + QFile::decodeName(path.c_str()));
        return;
    }
    const int p = active_;
    QuotaPage &pg = page(p);
    bool any = false;
    for (const std::string &line : lines) {
        // Lines that do not fit the page are logged and skipped, and the remaining lines are still
        // imported.
        if (!pg.ImportLineFits(line)) {
            appLog(big5("不正常匯入資料略過 ") + line, 1);
            continue;
        }
        // ImportLine is called before the ||, so every fitting line is imported; any becomes true
        // once one line changes the page.
        any = pg.ImportLine(line) || any;
    }
    appLog(big5(pg.profile().importDone), 0);
    if (any) {
        info_ = big5(kPendingLine);
        startBlink();
        cellsChanged(p);
    }
    changed();
}

void QuotaEngine::btnPrintClick()
{
    if (busy_)
        return;
    if (anyChange()) {
        MessageBox(MsgKind::Warning, quotaText("請先完成額度修改申報！\r\n才能列印資料"),
                   defaultButtons(MsgKind::Information));
        return;
    }
    // The date is today's, in yyyy/MM/dd form; without user data the broker and user names are
    // empty.
    const std::vector<std::string> lines =
        page(active_).PrintLines(UserData ? UserData->BrokerName : std::string(),
                                 UserData ? UserData->UserName : std::string(),
                                 Clock::today().toString("yyyy/MM/dd").toStdString());
    if (hooks_.print)
        hooks_.print(lines);
}

// ---- what closing loses and the test items

std::string QuotaEngine::PendingHeadline() const
{
    return pending(kTraderPage) || pending(kDealerPage) ? big5("額度已變更！尚未申報")
                                                        : std::string();
}

bool QuotaEngine::pending(int p) const
{
    // A page counts only when it is changed and has at least one pending row.
    return page(p).changed() && !page(p).PendingRows().empty();
}

std::string QuotaEngine::PendingChanges() const
{
    std::string text;
    for (int p : {kTraderPage, kDealerPage}) {
        if (!page(p).changed())
            continue;
        const std::vector<std::string> rows = page(p).PendingRows();
        if (rows.empty())
            continue;
        // Pages are separated by a space, and rows within a page by the Big5 enumeration comma.
        text += (text.empty() ? "" : " ") + big5(page(p).profile().caption) + big5("：");
        for (size_t i = 0; i < rows.size(); ++i)
            text += (i ? big5("、") : std::string()) + rows[i];
    }
    return text;
}

const std::vector<QuotaTestItem> &QuotaEngine::TestItems()
{
    using F = QuotaTestFeed;
    // Fixed replies fed as records or file results to this engine's own handlers; the first item
    // is handled by the view.
    static const std::vector<QuotaTestItem> items = {
        {"PageControl Enable", "", F::PageControl},
        {"102-F22", "0122102 user1122330000", F::Record},
        {"101-F15", "0122userdefi1122330000101", F::Record},
        {"102-F15", "0115101 user1122330000102", F::Record},
        {"101 file", "0000101FileName", F::FileDone},
        {"102 file", "0000102FileName", F::FileDone},
        {"上傳 103 回應", "0000023FileName", F::FileDone},
        {"收到 F06 回應", "0106userdefi11223300000230000000000", F::Record},
        {"上傳 104 回應", "0000020FileName", F::FileDone},
        {"收到 F06 回應", "0106userdefi11223300000200000000000", F::Record},
    };
    return items;
}

void QuotaEngine::RunTestItem(size_t item)
{
    const std::vector<QuotaTestItem> &items = TestItems();
    // Out-of-range items and the page control item do nothing here.
    if (item >= items.size() || items[item].feed == QuotaTestFeed::PageControl)
        return;
    const QuotaTestItem &it = items[item];
    const std::weak_ptr<int> alive = life_;
    const int answer = MessageBox(MsgKind::Warning,
                                  quotaText("測試：以假資料「") + quotaText(it.caption) +
                                      quotaText("」代替主機回覆，確定執行？"),
                                  mbYes | mbNo);
    // Nothing is fed if the engine was destroyed during the question or the answer is not yes.
    if (alive.expired() || answer != mrYes)
        return;
    if (it.feed == QuotaTestFeed::Record)
        ProcessRecord(it.text);
    else
        FileDone(it.text);
}

} // namespace korz
