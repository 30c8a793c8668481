/*
 * Builds, sends and checks the file query records exchanged with the host, and holds the table of
 * file codes each window exchanges. Outgoing records go through build, which writes the header and
 * file code at fixed positions, then through sendToMain, which logs them and passes them to the
 * main window as cmTCPData. An empty record, from a value that did not fit, is never sent.
 * Incoming replies are read with RecordReader and midField, and the code table decides the
 * download path and weekday type character.
 */
#include "admin/engine/FileQueryRecords.h"

#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "core/text/FileDoneText.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <QFile>
#include <algorithm>
#include <cctype>

namespace korz
{
namespace
{

// A record of the fixed layout, or empty (logged) when a value does not fit.
std::string build(int length, const std::string &funCode, const std::string &FormID,
                  const std::string &hhmmss, const std::string &ErrorCode,
                  const std::string &FileCode)
{
    RecordWriter w(length);
    w.text(HeaderField::FunCode, funCode);
    w.text(HeaderField::FormID, FormID);
    w.text(HeaderField::MsgTime, hhmmss);
    w.text(HeaderField::ErrorCode, ErrorCode);
    w.text(FileQueryField::FileCode, FileCode);
    // The writer may accept a shorter FormID or file code by padding it, so their exact widths of
    // 8 and 3 are checked here as well; the log names the writer's refused field, or
    // FormID/FileCode when only these width checks failed.
    if (!w.ok() || FormID.size() != 8 || FileCode.size() != 3) {
        appLog(big5("檔案查詢記錄欄位不符，不予送出[") + funCode + " " +
                   (w.ok() ? std::string("FormID/FileCode") : w.refused()) + "]",
               1);
        return std::string();
    }
    return w.record();
}

void sendToMain(const char *logPrefix, const std::string &rec)
{
    // An empty record was already logged by build, so it is dropped here without another line.
    if (rec.empty())
        return;
    appLog(big5(logPrefix) + rec, 0);
    const WindowHandle main = DeskFrame::mainWindow();
    // The record is logged before this check, so a missing or destroyed main window leaves a log
    // line for a record that never went out.
    if (main != 0 && IsWindow(main))
        SendMessage(main, WM_CHILDREQUEST, cmTCPData, rec);
}

bool lessNoCase(const std::string &a, const std::string &b)
{
    // Each char goes through unsigned char before tolower, since Big5 bytes above 0x7F may be
    // negative as plain char.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::string FileRequestRecord(const std::string &FormID, const std::string &FileCode,
                              const std::string &Parameter, const std::string &ErrorCode,
                              const std::string &hhmmss)
{
    std::string rec = build(kFileRequestLength, "0121", FormID, hhmmss, ErrorCode, FileCode);
    // The parameter is written after build, which knows nothing of it; the 1-based position 26
    // becomes offset 25, and its 100 bytes end exactly at byte 125, the record's length.
    if (!rec.empty())
        rec.replace(size_t(FileQueryField::Parameter.pos - 1),
                    size_t(FileQueryField::Parameter.width),
                    fitBig5(trimText(Parameter), FileQueryField::Parameter.width));
    return rec;
}

std::string DownloadDoneRecord(const std::string &FormID, const std::string &FileCode,
                               const std::string &hhmmss)
{
    return build(kFileNoticeLength, "0116", FormID, hhmmss, "0000", FileCode);
}

std::string UploadNoticeRecord(const std::string &FormID, const std::string &FileCode,
                               const std::string &ErrorCode, const std::string &hhmmss)
{
    return build(kFileNoticeLength, "0105", FormID, hhmmss, ErrorCode, FileCode);
}

bool ReadUploadResult(const std::string &Rec, UploadResult &out)
{
    RecordReader r(Rec);
    UploadResult u;
    if (!r.text(HeaderField::ErrorCode, u.ErrorCode) ||
        !r.text(FileQueryField::FileCode, u.FileCode) ||
        !r.text(FileQueryField::ErrorCount, u.ErrorCount)) {
        appLog(big5("收到 F06 長度不足[") + std::to_string(Rec.size()) + "] " + Rec, 1);
        return false;
    }
    // Read into a local first, so a short record leaves out unchanged.
    out = u;
    return true;
}

bool ReadReplyFileCode(const std::string &Rec, std::string &FileCode)
{
    if (!RecordReader(Rec).text(FileQueryField::FileCode, FileCode)) {
        appLog(big5("收到檔案通知但無檔案代碼[") + std::to_string(Rec.size()) + "] " + Rec, 1);
        return false;
    }
    return true;
}

void SendFileRequest(const std::string &FormID, const std::string &FileCode,
                     const std::string &Parameter)
{
    sendToMain("送出F21 := ",
               FileRequestRecord(FormID, FileCode, Parameter, "    ", Clock::hhmmss()));
}

void SendDownloadDone(const std::string &FormID, const std::string &FileCode)
{
    sendToMain("送出F16 := ", DownloadDoneRecord(FormID, FileCode, Clock::hhmmss()));
}

bool CheckFileReply(const std::string &Rec)
{
    if (int(Rec.size()) < kHeaderLength) {
        appLog(big5("檔案查詢回覆長度不足[") + std::to_string(Rec.size()) + "] " + Rec, 1);
        return false;
    }
    // The two bytes at offsets 2 and 3 choose the reply, while the full FunCode only appears in
    // the log; "22" and "15" pass only with ErrorCode "0000", and any other pair returns false
    // without a line.
    const std::string fn = Rec.substr(2, 2);
    const std::string code = midField(Rec, HeaderField::FunCode);
    const std::string error = midField(Rec, HeaderField::ErrorCode);
    if (fn == "22") {
        if (error == "0000") {
            appLog(big5("收到 F22 Ack"), 0);
            return true;
        }
        appLog(big5("收到 F22 Ack 但是有 Error : ") + code + error, 0);
        return false;
    }
    if (fn == "15") {
        if (error == "0000") {
            appLog(big5("收到 F15 下傳檔案通知 !"), 0);
            return true;
        }
        appLog(big5("收到 F15 Ack 但是有 Error : ") + code + error, 0);
        return false;
    }
    return false;
}

bool CheckDownloadResult(const std::string &Text)
{
    const FileDoneText done = FileDoneText::Parse(Text);
    if (!done.Complete()) {
        appLog(big5("下傳結果長度不足[") + std::to_string(Text.size()) + "] " + Text, 1);
        return false;
    }
    if (done.Ok()) {
        appLog(big5("下傳檔案完成"), 0);
        return true;
    }
    appLog(big5("下傳檔案失敗 ErrorCode : ") + done.FileCode + done.Status, 0);
    return false;
}

std::string ReadFirstLine(const std::string &Path)
{
    std::vector<std::string> lines;
    if (!readTextLines(Path, lines)) {
        MessageBox(MsgKind::Error, QString::fromUtf8("無法讀取檔案 ") + fromBig5(Path));
        return std::string();
    }
    if (lines.empty())
        return std::string();
    // min_element keeps the earliest of equal lines, so lines differing only in case yield the one
    // met first in the file.
    return *std::min_element(lines.begin(), lines.end(), lessNoCase);
}

std::string FileReplyErrorText(const std::string &Rec)
{
    // A short record is only logged; its codes are still read from it.
    if (int(Rec.size()) < kHeaderLength)
        appLog(big5("檔案查詢回覆長度不足[") + std::to_string(Rec.size()) + "] " + Rec, 1);
    const std::string fun = midField(Rec, HeaderField::FunCode);
    const std::string error = midField(Rec, HeaderField::ErrorCode);
    // Without the application object the two codes come back joined, e.g. FunCode "0122" with
    // ErrorCode "0000" gives "01220000".
    return plixAP ? plixAP->GetErrMsg(fun, error) : fun + error;
}

// ---- file codes

const std::vector<FileQueryCode> &fileQueryCodes()
{
    using D = FileDirection;
    using W = FileWindow;
    // Built once on first use; findFileQueryCode returns pointers into this vector, which is never
    // changed afterwards. "022" appears for both the quota and the main window, so a lookup must
    // give the window too.
    static const std::vector<FileQueryCode> codes = {
        {"073", D::Download, W::BusinessDays, "yyyy, mm, type digit, 13 blanks", FileDay::Today,
         nullptr},
        {"035", D::Download, W::BondQuery, "bond ID", FileDay::Any, nullptr},
        {"021", D::Download, W::Quota, "", FileDay::Any, nullptr},
        {"022", D::Download, W::Quota, "", FileDay::Any, nullptr},
        {"024", D::Download, W::Quota, "", FileDay::Any, nullptr},
        {"025", D::Download, W::Quota, "", FileDay::Any, nullptr},
        {"020", D::Upload, W::Quota, "", FileDay::Any, nullptr},
        {"023", D::Upload, W::Quota, "", FileDay::Any, nullptr},
        {"027", D::Download, W::DealerGroups, "", FileDay::Today, nullptr},
        {"029", D::Download, W::DealerGroups, "", FileDay::Today, nullptr},
        {"031", D::Download, W::DealerGroups, "", FileDay::Today, nullptr},
        {"033", D::Download, W::DealerGroups, "", FileDay::Today, nullptr},
        {"026", D::Upload, W::DealerGroups, "", FileDay::Any, nullptr},
        {"028", D::Upload, W::DealerGroups, "", FileDay::Any, nullptr},
        {"030", D::Upload, W::DealerGroups, "", FileDay::Any, nullptr},
        {"032", D::Upload, W::DealerGroups, "", FileDay::Any, nullptr},
        {"004", D::Download, W::Main, "", FileDay::Any, "Login.tbl"},
        {"022", D::Download, W::Main, "", FileDay::Any, "UserQuota.txt"},
    };
    return codes;
}

const FileQueryCode *findFileQueryCode(const std::string &code, FileWindow window)
{
    // The first row matching both code and window wins; no code and window pair appears twice.
    for (const FileQueryCode &c : fileQueryCodes())
        if (code == c.code && c.window == window)
            return &c;
    return nullptr;
}

std::string downloadTypeChar(const FileQueryCode &code, int dayOfWeek)
{
    // dayOfWeek runs 1 Monday to 7 Sunday; modulo 7 maps Sunday 7 to "0" and keeps Monday 1 as
    // "1", so a Today code on Sunday asks for type "0". Out-of-range days and Any codes give a
    // blank.
    if (code.day == FileDay::Any || dayOfWeek < 1 || dayOfWeek > 7)
        return " ";
    return std::string(1, char('0' + dayOfWeek % 7));
}

std::string downloadPath(const FileQueryCode &code)
{
    if (code.direction != FileDirection::Download || !plixAP)
        return std::string();
    // With a system data name, e.g. "004" for the main window, the file lands in the system data
    // folder as "Login.tbl"; otherwise the download folder gets the code itself, e.g. "021".
    // Folder and name are joined here without adding a separator.
    if (code.systemDataName)
        return plixAP->GetSystemDataDir() + code.systemDataName;
    return plixAP->GetDownLoadDir() + code.code;
}

LayoutRows FileQueryLayoutRows()
{
    using namespace FileQueryField;
    LayoutRows rows;
    // Lengths are registered for 0121, 0115, 0116, 0105 and 0106; 0122 only lists its file code.
    rows.fields("0121", {FileCode, Parameter})
        .length("0121", kFileRequestLength)
        .fields("0122", {FileCode})
        .fields("0115", {FileCode})
        .length("0115", kFileNoticeLength)
        .fields("0116", {FileCode})
        .length("0116", kFileNoticeLength)
        .fields("0105", {FileCode})
        .length("0105", kFileNoticeLength)
        .fields("0106", {FileCode, UploadDigits, ErrorCount})
        .length("0106", kUploadResultLength);
    return rows;
}

} // namespace korz
