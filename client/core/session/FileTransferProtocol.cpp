/*
 * Builds and splits the fixed-width text lines of file transfers: the request line (kind byte,
 * 8-byte FormID, 3-byte FileCode, type byte, local path), the result line that reports a request's
 * outcome, the status texts, and the header and answer fields of server records.
 * makeDownloadRequest and makeUploadRequest produce what parseFileRequest reads back, and
 * makeFileResult uses fileStatusText to produce what parseFileResult splits. padLeft keeps every
 * fixed field at its width, so the offsets used by the parsers hold.
 */
#include "core/session/FileTransferProtocol.h"

#include "core/text/CoreCodes.h"
#include "platform/Clock.h"

namespace korz
{

namespace
{

// Zero-fills on the left up to width; a longer text keeps only its last width characters. Example:
// padLeft("42", 8) gives "00000042", and padLeft("123456789", 8) gives "23456789".
std::string padLeft(const std::string &text, std::size_t width)
{
    if (text.size() >= width)
        return text.substr(text.size() - width);
    return std::string(width - text.size(), '0') + text;
}

std::string requestLine(char kind, const std::string &FormID, const std::string &FileCode,
                        char TypeCh, const std::string &LocalPath)
{
    // Byte 0 is the kind, bytes 1-8 FormID, 9-11 FileCode, 12 the type, and 13 onward the path:
    // the offsets parseFileRequest reads.
    return std::string(1, kind) + padLeft(FormID, 8) + padLeft(FileCode, 3) +
           std::string(1, TypeCh) + LocalPath;
}

} // namespace

std::string makeDownloadRequest(const std::string &FormID, const std::string &FileCode,
                                const std::string &LocalPath, char TypeCh)
{
    return requestLine('0', FormID, FileCode, TypeCh, LocalPath);
}

std::string makeUploadRequest(const std::string &FormID, const std::string &FileCode,
                              const std::string &LocalPath)
{
    return requestLine('1', FormID, FileCode, ' ', LocalPath);
}

bool parseFileRequest(const std::string &line, FileRequest &out)
{
    // 13 is 1 + 8 + 3 + 1, the fixed fields; a line of exactly 13 bytes parses with an empty
    // LocalPath.
    if (line.size() < 13)
        return false;
    // Any kind byte other than '1' counts as a download, not only '0'.
    out.Download = line[0] != '1';
    out.FormID = line.substr(1, 8);
    out.FileCode = line.substr(9, 3);
    out.TypeCh = line[12];
    out.LocalPath = line.substr(13);
    return true;
}

std::string makeFileResult(const FileRequest &request, const std::string &Status)
{
    // The text comes from the real status, while the reported code replaces Empty, so an empty
    // server file reads as Reported with Empty's description.
    const std::string text = fileStatusText(Status);
    const std::string reported =
        Status == TransferStatus::Empty ? std::string(TransferStatus::Reported) : Status;
    // parseFileResult takes the status as the 4 bytes at offset 11 and everything from offset 15
    // as Description, which is the text followed by the path.
    return padLeft(request.FormID, 8) + padLeft(request.FileCode, 3) + reported + text +
           request.LocalPath;
}

FileResult parseFileResult(const std::string &line)
{
    FileResult r;
    // Short lines are tolerated: fields past the end stay empty, and a field cut by the end is
    // kept partly. Example: a 10-byte line gives an 8-byte FormID, a 2-byte FileCode and no
    // Status.
    r.FormID = line.substr(0, std::min<std::size_t>(8, line.size()));
    if (line.size() > 8)
        r.FileCode = line.substr(8, 3);
    if (line.size() > 11)
        r.Status = line.substr(11, 4);
    if (line.size() > 15)
        r.Description = line.substr(15);
    return r;
}

std::string fileStatusText(const std::string &Status)
{
    if (Status == TransferStatus::Ok)
        return "Successful";
    // A refusal is a three-byte head naming F02, F04, F12 or F13 plus a digit 1-9, which goes into
    // "[000d]". Example: the F04 head with '3' gives "F04 response error [0003]". A fourth byte
    // '0' falls through to the table.
    if (Status.size() == 4 && Status[3] >= '1' && Status[3] <= '9') {
        const std::string digit(1, Status[3]);
        const std::string head = Status.substr(0, 3);
        if (head == TransferStatus::F02Refused)
            return "F02 Response Error[000" + digit + "]";
        if (head == TransferStatus::F04Refused)
            return "F04 response error [000" + digit + "]";
        if (head == TransferStatus::F12Refused)
            return "F12 response error [000" + digit + "]";
        if (head == TransferStatus::F13Refused)
            return "F13 response error [000" + digit + "]";
    }
    // First match wins; a status in neither the refusal check nor this table comes back as
    // "unknown: " followed by the status itself.
    static const struct {
        const char *status;
        const char *text;
    } texts[] = {
        {TransferStatus::UploadUnreadable, "Upload File Can not Load"},
        {TransferStatus::UploadMissing, "Upload File does not exist"},
        {TransferStatus::SendF01Failed, "Send F01 error "},
        {TransferStatus::ReceiveF02Failed, "receive F02 error"},
        {TransferStatus::ReceiveFailed, "fileCliRecv Error！"},
        {TransferStatus::SendF03Failed, "send F03 error"},
        {TransferStatus::F04Unknown, "Wait F04, receive unknown error"},
        {TransferStatus::ReceiveF04Failed, "Wait F04, fileCliRecv Error！"},
        {TransferStatus::SendFailed, "fileCliSend Error "},
        {TransferStatus::SendF11Failed, "Send F11 error "},
        {TransferStatus::ReceiveF12Failed, "Wait F12 , fileCliRecv error "},
        {TransferStatus::NotF12, "Wait F12 , but not F12 received "},
        {TransferStatus::F12Negative, "Wait F12 , fileCliRecv negative "},
        {TransferStatus::F13Status, "F13 Status Error"},
        {TransferStatus::SaveFailed, "Can not save file "},
        {TransferStatus::SendF14Failed, "Can not send F14 "},
        {TransferStatus::ReceiveF13Failed, "Wait F13 , Recv Error "},
    };
    for (const auto &t : texts)
        if (Status == t.status)
            return t.text;
    return "unknown: " + Status;
}

std::string fileMessageHeader(const std::string &SystemID, const std::string &Function)
{
    // SystemID is cut or zero-filled to 2 bytes and Function cut to 4, so answerFunction and
    // answerStatus can read bytes 2-5 and 20-23 of records in the same layout.
    return padLeft(SystemID, 2) + Function.substr(0, 4) + "userdefi" + Clock::hhmmss() +
           TransferStatus::Ok;
}

std::string answerFunction(const std::string &record)
{
    // Empty unless the record reaches byte 5, the end of the function field.
    return record.size() >= 6 ? record.substr(2, 4) : std::string();
}

std::string answerStatus(const std::string &record)
{
    return record.size() >= 24 ? record.substr(20, 4) : std::string();
}

bool refusedF04(const std::string &status)
{
    // True only for exactly four digits that are not Ok. Example: "0012" gives true, "00A1" false,
    // and a 5-byte status false.
    if (status.size() != 4 || status == TransferStatus::Ok)
        return false;
    for (char c : status)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string answerFileCode(const std::string &record)
{
    if (record.size() < 27)
        return std::string();
    // Bytes 24-26, with blanks cut at both ends; three blanks give the empty string that means no
    // code.
    std::string code = record.substr(24, 3);
    while (!code.empty() && code.back() == ' ')
        code.pop_back();
    while (!code.empty() && code.front() == ' ')
        code.erase(0, 1);
    return code;
}

bool leavesChannelClean(const std::string &Status)
{
    // Success, the empty file, the server's refusals, and the local failures
    // before the first request or after the last answer.
    for (const char *clean :
         {TransferStatus::Ok, TransferStatus::Empty, TransferStatus::UploadUnreadable,
          TransferStatus::UploadMissing, TransferStatus::SaveFailed})
        if (Status == clean)
            return true;
    // Beyond the fixed list, only F02, F04 and F12 refusals with any digit 0-9 count as clean; F13
    // refusals and all other statuses do not.
    if (Status.size() != 4 || Status[3] < '0' || Status[3] > '9')
        return false;
    const std::string head = Status.substr(0, 3);
    return head == TransferStatus::F02Refused || head == TransferStatus::F04Refused ||
           head == TransferStatus::F12Refused;
}

} // namespace korz
