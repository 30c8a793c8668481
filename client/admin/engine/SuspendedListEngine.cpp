/*
 * Drives the suspended counterparty tab through three states: Idle, Querying and Modifying. A
 * query sends the file request; a "22" answer that passes CheckFileReply is only logged, a "15"
 * answer starts the download, and FileDone for the download code loads the list into selected.
 * Declaring writes the sorted, once-each dealer codes to the upload file and requests the upload;
 * FileDone for the upload code sends the notice, and its "06" answer ends the change. One TickWait
 * covers each wait, its expiry shows a box and returns to Idle, and each visible change reaches
 * the view through changed().
 */
#include "admin/engine/SuspendedListEngine.h"

#include "admin/engine/FileQueryRecords.h"
#include "core/objects/TplixAP.h"
#include "core/products/TTradeObj.h"
#include "core/session/FileRequests.h"
#include "core/text/CoreText.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cctype>

namespace korz
{
namespace
{

// Big5 form of a UTF-8 literal, the encoding that status and the lists hold.
std::string s5(const char *utf8)
{
    return big5(utf8);
}

// The dealer codes of list entries as an upload holds them: sorted, once each.
std::vector<std::string> uploadCodes(const std::vector<std::string> &entries)
{
    // Only the first four characters count, e.g. {"B002 - x", "A001 - y", "A001 - z"} gives
    // {"A001", "B002"}, so two lists that differ only in order or names compare equal.
    std::vector<std::string> codes;
    for (const std::string &e : entries)
        codes.push_back(e.substr(0, 4));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// A dealer code as the list files hold them.
bool dealerCode(const std::string &s)
{
    // Exactly four letters or digits; the cast keeps Big5 high bytes from reaching isalnum as
    // negative values.
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

} // namespace

int ReadConnectTimeOut(const std::string &path)
{
    IniFile ini(path);
    const std::string v = trimText(ini.readString("Connect", "Time Out", ""));
    if (v.empty()) {
        // Only a missing or blank value is written back; a bad value stays in the file and is
        // logged again on each read.
        ini.writeString("Connect", "Time Out", "30");
        return 30;
    }
    long long n = 0;
    // Values above 86400 fall back too: "0", "-5", "abc" and "90000" all give 30, while "45" gives
    // 45.
    if (!parseIntText(v, n) || n <= 0 || n > 86400) {
        appLog(s5("Connect.ini 的 Time Out 不是大於 0 的整數，以 30 秒計[") + v + "]", 1);
        return 30;
    }
    return int(n);
}

SuspendedListEngine::SuspendedListEngine(DeskFrame &frame, GroupShared &shared, int timeOut)
    : groupText(SuspendedListName()), frame_(frame), shared_(shared), timeOut_(timeOut)
{
    // Each tick is 1050 ms, so a limit of 30 waits a little over 31 seconds.
    timer_.setInterval(kTickMs);
    timer_.setOnTick([this](int count) {
        // The line shows the ticks counted before this one.
        const size_t dot = status.find('.');
        // The text is cut at its first '.' before the counter goes on, so suffixes never pile up:
        // "X..." at count 5 becomes "X...... 4 秒", and the next tick starts again from "X".
        status = (dot == std::string::npos ? status : status.substr(0, dot)) + "...... " +
                 std::to_string(count - 1) + s5(" 秒");
        changed();
    });
    timer_.setOnExpired([this] { expired(); });
}

void SuspendedListEngine::changed() const
{
    if (shared_.changed)
        shared_.changed();
}

void SuspendedListEngine::SetCodes(const std::string &download, const std::string &upload)
{
    download_ = download;
    upload_ = upload;
}

bool SuspendedListEngine::buttonEnabled(GroupButton b) const
{
    // Idle offers Query and Modify, editing offers Send and Cancel; a query or an upload leaves
    // every button off.
    if (state_ == SuspendedState::Idle)
        return b == GroupButton::Query || b == GroupButton::Modify;
    if (state_ == SuspendedState::Modifying && !uploading_)
        return b == GroupButton::Send || b == GroupButton::Cancel;
    return false;
}

bool SuspendedListEngine::buttonDown(GroupButton b) const
{
    // The button of the running action looks pressed: Query while querying, Modify while editing,
    // Send while uploading.
    if (state_ == SuspendedState::Querying)
        return b == GroupButton::Query;
    if (state_ == SuspendedState::Modifying)
        return b == (uploading_ ? GroupButton::Send : GroupButton::Modify);
    return false;
}

void SuspendedListEngine::toIdle()
{
    state_ = SuspendedState::Idle;
    // Clearing uploading_ here means every way back to Idle also reopens the moves for the next
    // Modify.
    uploading_ = false;
    changed();
}

void SuspendedListEngine::startTimer()
{
    // The wait ends on the tick after the limit's: the 31st for "30".
    timer_.start(timeOut_ + 1);
}

std::string SuspendedListEngine::downloadPath() const
{
    // Empty when the download code has no entry for the dealer group window; download() and
    // loadList treat an empty path as a failure.
    const FileQueryCode *c = findFileQueryCode(download_, FileWindow::DealerGroups);
    return c ? korz::downloadPath(*c) : std::string();
}

std::string SuspendedListEngine::uploadPath() const
{
    // Empty without plixAP or an upload code, which makes writeUpload fail and Declare report the
    // failure.
    return plixAP && !upload_.empty() ? plixAP->GetUpLoadDir() + upload_ + ".tmp" : std::string();
}

void SuspendedListEngine::Query()
{
    // Ignored unless Idle, so a click during a wait or an edit starts nothing.
    if (state_ != SuspendedState::Idle)
        return;
    if (shared_.actedOn)
        shared_.actedOn(kTab);
    state_ = SuspendedState::Querying;
    // The old list is cleared before the request, so nothing stale shows while the host answers.
    selected.clear();
    status = s5("查詢「") + groupText + s5("」組合資料中...");
    SendFileRequest(frame_.FormID(), download_, std::string());
    startTimer();
    // mark_ stays up for the whole exchange and is cleared by loadList; the view reads it through
    // transferMark.
    mark_ = true;
    changed();
}

bool SuspendedListEngine::editingNow(const char *what)
{
    // Only an answer that arrives while the user edits (Modifying, not uploading) is dropped;
    // during a query or an upload the caller handles it.
    if (state_ != SuspendedState::Modifying || uploading_)
        return false;
    appLog(s5("暫停交易對象名單修改中，略過") + what, 0);
    // The wait it answers is over: its time-out must not break into the edit.
    timer_.stop();
    return true;
}

void SuspendedListEngine::ProcessRecord(const std::string &rec)
{
    if (int(rec.size()) < kHeaderLength) {
        appLog(s5("暫停交易對象名單：收到長度不足的記錄[") + std::to_string(rec.size()) + "] " +
                   rec,
               1);
        return;
    }
    // The function code is the two characters at offsets 2 and 3 of the record.
    const std::string fn = rec.substr(2, 2);
    const std::string error = midField(rec, HeaderField::ErrorCode);
    if (fn == "22") {
        if (editingNow("F22"))
            return;
        // A passing "22" only confirms the request: the timer keeps running for the "15" that
        // follows. A failing one shows the 0122 error text, or "0122" plus the code without
        // plixAP.
        if (CheckFileReply(rec)) {
            appLog(s5("收到 Server 回覆F22"), 0);
            return;
        }
        timer_.stop();
        status = plixAP ? plixAP->GetErrMsg("0122", error) : "0122" + error;
        toIdle();
    } else if (fn == "15") {
        if (editingNow("F15"))
            return;
        timer_.stop();
        if (!CheckFileReply(rec)) {
            status = s5("查詢失敗");
            toIdle();
            return;
        }
        appLog(s5("收到 Server 回覆F15"), 0);
        download();
    } else if (fn == "06") {
        UploadResult result;
        // An "06" that cannot be read is dropped without stopping the timer, so the wait goes on
        // until a readable one or the time-out.
        if (editingNow("F06") || !ReadUploadResult(rec, result))
            return;
        timer_.stop();
        if (result.ErrorCode != "0000") {
            toIdle();
            status = s5("修改「暫停交易對象名單」失敗 ") + result.ErrorCode;
            // toIdle already called changed with the old text, so changed runs again to show the
            // failure.
            changed();
            return;
        }
        appLog(s5("收到 Server 回覆F06"), 0);
        toIdle();
        // The list is reloaded from the upload file just written, so selected shows what was
        // declared, sorted and named; loadList's own toIdle leaves the state Idle, which lets the
        // optional re-query below start.
        loadList(uploadPath());
        const std::string done = s5("修改「") + groupText + s5("」成功！");
        status = done;
        changed();
        if (MessageBox(MsgKind::Warning, fromBig5(done + s5(" 是否重新查詢 ")), mbOK | mbCancel) ==
            mrOk)
            Query();
    }
}

void SuspendedListEngine::download()
{
    const FileQueryCode *c = findFileQueryCode(download_, FileWindow::DealerGroups);
    const std::string path = downloadPath();
    appLog(s5("向 GateWay 要求下傳檔案 ") + download_, 0);
    if (!c || path.empty() ||
        !RequestDownload(frame_.Key(), download_, path,
                         downloadTypeChar(*c, Clock::today().dayOfWeek()))) {
        status = s5("檔案傳輸失敗!");
        toIdle();
        return;
    }
    startTimer();
    changed();
}

void SuspendedListEngine::FileDone(const std::string &fileStatus, const std::string &code)
{
    // Codes other than this tab's two belong to other transfers and must not end this wait.
    if (code.empty() || (code != download_ && code != upload_))
        return;
    if (editingNow(code.c_str()))
        return;
    timer_.stop();
    if (fileStatus != "0000") {
        status = s5("檔案傳輸失敗!");
        toIdle();
        return;
    }
    if (code == download_) {
        appLog(s5("下傳 ") + code + " ok", 0);
        toIdle();
        loadList(downloadPath());
        return;
    }
    appLog(s5("上傳 ") + code + " ok", 0);
    // After the upload the host is told through a notice record; the timer restarts for its "06"
    // answer.
    const std::string rec = UploadNoticeRecord(frame_.FormID(), upload_, "    ", Clock::hhmmss());
    if (rec.empty() || !frame_.SendChildTCPData(rec)) {
        status = s5("修改「暫停交易對象名單」失敗 ");
        toIdle();
        return;
    }
    startTimer();
    mark_ = true;
    appLog(s5("通知Server ") + code + " ok", 0);
    changed();
}

void SuspendedListEngine::loadList(const std::string &path)
{
    std::vector<std::string> lines;
    timer_.stop();
    // The exchange is over whichever way the file reads.
    mark_ = false;
    if (path.empty() || !readTextLines(path, lines)) {
        selected.clear();
        status = s5("查詢 「") + groupText + s5("」主機回復錯誤！ ");
        toIdle();
        return;
    }
    std::vector<std::string> codes;
    // Lines are trimmed, blank ones skipped, and anything that is not a dealer code is logged and
    // skipped. The rest is sorted and shown as "code - name", e.g. lines "B002", "A001", "", "x!"
    // give "A001 - …" then "B002 - …"; the name is empty without a product, and duplicate lines
    // stay.
    for (const std::string &line : lines) {
        const std::string code = trimText(line);
        if (code.empty())
            continue;
        if (!dealerCode(code)) {
            appLog(s5("暫停交易對象名單略過不是交易商代號的一行[") + line + "]", 1);
            continue;
        }
        codes.push_back(code);
    }
    std::sort(codes.begin(), codes.end());
    selected.clear();
    for (const std::string &code : codes)
        selected.push_back(code + " - " +
                           (shared_.product ? shared_.product->BrokerNameOf(code) : std::string()));
    status = s5("查詢 「") + groupText + s5("」 成功");
    // Stamped only when a list loaded.
    changeTime = RocDateTime(Clock::now());
    toIdle();
}

void SuspendedListEngine::Modify()
{
    if (state_ != SuspendedState::Idle)
        return;
    if (shared_.actedOn)
        shared_.actedOn(kTab);
    state_ = SuspendedState::Modifying;
    uploading_ = false;
    // start_ is the copy that listChanged compares against.
    start_ = selected;
    status = s5("修改 「") + groupText + s5("」 資料中...");
    changed();
}

void SuspendedListEngine::Cancel()
{
    if (!movesEnabled())
        return;
    // Cancel discards the edits by going Idle and asking the host again.
    toIdle();
    Query();
}

bool SuspendedListEngine::listChanged() const
{
    // Only the set of codes counts: reordering, renaming or adding a dealer twice does not make
    // the list changed.
    return state_ == SuspendedState::Modifying && !uploading_ &&
           uploadCodes(selected) != uploadCodes(start_);
}

bool SuspendedListEngine::writeUpload(const std::string &path) const
{
    std::string bytes;
    const std::vector<std::string> codes = uploadCodes(selected);
    // One code per line with CRLF, sorted and each once, whatever order selected has.
    for (const std::string &c : codes)
        bytes += c + "\r\n";
    if (path.empty())
        return false;
    QDir().mkpath(QString::fromStdString(path.substr(0, path.find_last_of('/') + 1)));
    return ClientFiles::writeAtomically(ClientFiles::Written::SuspendedUpload, path, bytes);
}

void SuspendedListEngine::Declare()
{
    if (!movesEnabled())
        return;
    // uploading_ goes up first so the moves and Send/Cancel are off during the transfer.
    uploading_ = true;
    status = s5("上傳更新資料中...");
    changed();
    const std::string path = uploadPath();
    if (!writeUpload(path)) {
        appLog(s5("暫停交易對象名單上傳檔無法寫入[") + path + "]", 1);
        status = s5("修改「暫停交易對象名單」失敗 ");
        toIdle();
        return;
    }
    appLog(s5("向 GateWay 上傳檔案 ") + upload_, 0);
    mark_ = true;
    // The wait that follows ends through FileDone for the upload code or through the time-out.
    RequestUpload(frame_.Key(), upload_, path);
    startTimer();
    changed();
}

void SuspendedListEngine::AddSelected(const std::vector<int> &allIndices)
{
    if (!movesEnabled())
        return;
    std::vector<int> rows = allIndices;
    // Sorted so entries go in the order of all; out-of-range indices and entries already in
    // selected (same whole text) are skipped.
    std::sort(rows.begin(), rows.end());
    for (int r : rows)
        if (r >= 0 && r < int(all.size()) &&
            std::find(selected.begin(), selected.end(), all[size_t(r)]) == selected.end())
            selected.push_back(all[size_t(r)]);
    changed();
}

void SuspendedListEngine::AddAll()
{
    if (!movesEnabled())
        return;
    // Replaces the list, so a selected entry that is not in all is dropped.
    selected = all;
    changed();
}

void SuspendedListEngine::RemoveSelected(const std::vector<int> &selectedIndices)
{
    if (!movesEnabled())
        return;
    std::vector<int> rows = selectedIndices;
    // Descending and once each, so erasing a high index never shifts a lower one still to come:
    // {1, 3, 1} becomes {3, 1}.
    std::sort(rows.rbegin(), rows.rend());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        if (r >= 0 && r < int(selected.size()))
            selected.erase(selected.begin() + r);
    changed();
}

void SuspendedListEngine::RemoveAll()
{
    if (!movesEnabled())
        return;
    selected.clear();
    changed();
}

void SuspendedListEngine::expired()
{
    // changed runs before the modal box and again through toIdle once status reads "TimeOut".
    changed();
    MessageBox(MsgKind::Error, QString::fromUtf8("Server 未在時間內回應結果！"));
    status = "TimeOut";
    toIdle();
}

} // namespace korz
