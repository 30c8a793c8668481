#pragma once
// The file query records of the administration and query windows: a window
// asks for a file the host prepares (0121), the host acknowledges (0122) and
// announces it ready (0115), the window downloads it and says so (0116); a
// window that uploads a file announces it (0105) and gets the host's result
// (0106). The six routines below build and check them; no state of their own.
// In log texts the records go by their message names F21, F22, F15, F16, F05
// and F06.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <string>
#include <vector>

namespace korz
{

namespace FileQueryField
{
constexpr RecordField FileCode{"FileCode", 23, 3};
constexpr RecordField Parameter{"FileParameter", 26, 100};
// 0106: five digits nobody reads, then the number of rejected lines.
constexpr RecordField UploadDigits{"UploadUnread", 26, 5};
constexpr RecordField ErrorCount{"RejectedLines", 31, 5};
} // namespace FileQueryField

constexpr int kFileRequestLength = 125; // 0121
constexpr int kFileNoticeLength = 25;   // 0116, 0105, and what 0115 must hold
constexpr int kUploadResultLength = 35; // 0106

// Every record field of the file queries, by function code.
LayoutRows FileQueryLayoutRows();

// A 0121: ErrorCode is four blanks or "0000" (the windows differ); the
// parameter trimmed, cut to 100 bytes at a character boundary and padded.
// Empty (with a level-1 log line) when the FormID or file code does not fit.
std::string FileRequestRecord(const std::string &FormID, const std::string &FileCode,
                              const std::string &Parameter, const std::string &ErrorCode,
                              const std::string &hhmmss);
// A 0116 (ErrorCode "0000") or a 0105 (ErrorCode "0000" or four blanks).
std::string DownloadDoneRecord(const std::string &FormID, const std::string &FileCode,
                               const std::string &hhmmss);
std::string UploadNoticeRecord(const std::string &FormID, const std::string &FileCode,
                               const std::string &ErrorCode, const std::string &hhmmss);

// A 0106 as the windows read it; false (a level-1 log line) for a record too
// short to hold the error count.
struct UploadResult {
    std::string ErrorCode;
    std::string FileCode;
    std::string ErrorCount;
    // The host took the file; a window that counts rejected lines also
    // wants ErrorCount "00000".
    bool accepted(bool countLines) const
    {
        return ErrorCode == "0000" && (!countLines || ErrorCount == "00000");
    }
};
bool ReadUploadResult(const std::string &Rec, UploadResult &out);

// The file code of a 0115 (or an echoing 0122); false with a level-1 log
// line when the record is too short to hold one.
bool ReadReplyFileCode(const std::string &Rec, std::string &FileCode);

// ---- the six routines
// Builds a 0121 with four blanks as ErrorCode, logs "送出F21 := " + record and
// hands it to the main window.
void SendFileRequest(const std::string &FormID, const std::string &FileCode,
                     const std::string &Parameter);
// Builds a 0116, logs "送出F16 := " + record and hands it to the main window.
void SendDownloadDone(const std::string &FormID, const std::string &FileCode);
// 0122 and 0115: true when accepted; log lines say which. Any other record:
// false without a line. A record shorter than its header: false, level 1.
bool CheckFileReply(const std::string &Rec);
// The cmFileDone text (Status 1-4, FileCode 5-7): true for "0000". A text too
// short to hold both: false, level 1.
bool CheckDownloadResult(const std::string &Text);
// The first line of the file in ascending case-insensitive order (a one-line
// file's only line); empty for an empty file, and for a file that cannot be
// read after a box with the reason.
std::string ReadFirstLine(const std::string &Path);
// The error text of a reply's FunCode and ErrorCode.
std::string FileReplyErrorText(const std::string &Rec);

// ---- the file codes of the file query records
enum class FileDirection { Download, Upload };
// Which weekday's copy a download asks for: none (a blank), or today's.
enum class FileDay { Any, Today };
// The windows that exchange them (the main window for two files of its own).
enum class FileWindow { BusinessDays, BondQuery, Quota, DealerGroups, Main };

struct FileQueryCode {
    const char *code;
    FileDirection direction;
    FileWindow window;
    const char *parameter; // what its 0121 carries ("" none)
    FileDay day;
    // Where a download lands: the system data folder under this name, or
    // (nullptr) the download folder under the code itself.
    const char *systemDataName;
};

const std::vector<FileQueryCode> &fileQueryCodes();
// The row of a window's code ("022" is the quota window's and the main
// window's); nullptr for a code the window does not exchange.
const FileQueryCode *findFileQueryCode(const std::string &code, FileWindow window);
// The type character of a download: a blank, or the weekday digit of the
// given day ("0" Sunday .. "6" Saturday, dayOfWeek 1 Monday .. 7 Sunday).
std::string downloadTypeChar(const FileQueryCode &code, int dayOfWeek);
// The local path of a download (the client's folders); empty for an upload.
std::string downloadPath(const FileQueryCode &code);

} // namespace korz
