#pragma once
// Lines and messages of the file channel's transfer protocol: the request line
// queued for the transfer thread, the result line it hands back, the status
// texts, and the records sent to the file server.
#include <string>

namespace korz
{

struct FileRequest {
    bool Download = true;
    std::string FormID;   // 8 bytes
    std::string FileCode; // 3 bytes
    char TypeCh = ' ';
    std::string LocalPath;
};

std::string makeDownloadRequest(const std::string &FormID, const std::string &FileCode,
                                const std::string &LocalPath, char TypeCh);
std::string makeUploadRequest(const std::string &FormID, const std::string &FileCode,
                              const std::string &LocalPath);
// False for a line too short to hold the fixed fields.
bool parseFileRequest(const std::string &line, FileRequest &out);

struct FileResult {
    std::string FormID;
    std::string FileCode;
    std::string Status;
    std::string Description; // status text followed by the local path
};

// A status "0131" (the server's file is empty) is reported as "0001" with the
// text of "0131".
std::string makeFileResult(const FileRequest &request, const std::string &Status);
FileResult parseFileResult(const std::string &line);

std::string fileStatusText(const std::string &Status);

// The 24-byte header every client message starts with; Function is e.g. "0101".
std::string fileMessageHeader(const std::string &SystemID, const std::string &Function);
// Status (bytes 21-24) and function (bytes 3-6) of a server answer; empty when
// the record is too short.
std::string answerFunction(const std::string &record);
std::string answerStatus(const std::string &record);
// Whether an F04's status refuses the upload: four digits other than "0000".
bool refusedF04(const std::string &status);
// The file code an F02, F04 or F12 answer names (bytes 25-27, blanks cut);
// empty when it names none.
std::string answerFileCode(const std::string &record);
// Whether a transfer that ended with Status left the channel as the next
// one needs it: ended by the server's last answer, or before its first
// request. Any other end may leave answers of its own unread, or the
// connection broken.
bool leavesChannelClean(const std::string &Status);

constexpr int kUploadChunk = 1600;

} // namespace korz
