#pragma once
// The fixed-width record every window exchanges with the gateway. Positions
// count bytes from 1; the message channel's two-byte SystemID is not part of it.
#include <array>
#include <string>

namespace korz
{

struct HostRecord {
    // What the message channel carries in front of every record.
    static constexpr const char *SystemID = "02";
    static constexpr int SystemIDLen = 2;
    static constexpr int FunCodePos = 1, FunCodeLen = 4;
    static constexpr int FormIDPos = 5, FormIDLen = 8;
    static constexpr int MsgTimePos = 13, MsgTimeLen = 6;
    static constexpr int ErrorCodePos = 19, ErrorCodeLen = 4;
    static constexpr int MsgBodyPos = 23;
    static constexpr int HeaderLen = 22;
    // Longest received line, SystemID included.
    static constexpr int MaxReceivedLen = 1501;

    // The key of the main window's own requests, and their FormID.
    static constexpr const char *MainWindowKey = "0000";
    static constexpr const char *MainFormID = "00000000";
    // The FormID of the login window and of its replies.
    static const char *const LoginFormID;

    // FormID of a registered window: its key zero-padded on the left to 8.
    static std::string FormIDOf(const std::string &key);

    // Header fields of a record, empty when the record is too short for them.
    static std::string FormID(const std::string &rec);
    static std::string MsgTime(const std::string &rec);
    static std::string ErrorCode(const std::string &rec);
    static std::string MsgBody(const std::string &rec);

    // Request header: FunCode + FormIDOf(key) + time + "0000".
    static std::string Header(const std::string &funCode, const std::string &key,
                              const std::string &hhmmss);

    // The message-name table: the class letters of a function code's first
    // two digits, in the order the main window hands them to its message
    // channel.
    struct MsgClass {
        const char *Digits, *Letters;
    };
    static const std::array<MsgClass, 16> &MsgNameTable();
    // Message name the library is handed: class letters of the first two
    // digits + the last two ("1001" -> "FQ01"); "XXX" for a record of 15 bytes
    // or fewer or of an unknown class.
    static std::string MsgName(const std::string &rec);
    // Class letters of a two-digit class, empty when the class is unknown.
    static std::string ClassLetters(const std::string &twoDigits);

    // The record as a log may show it: the password of a login (0201) or a
    // user update (0401) replaced by eight asterisks; other records unchanged.
    static std::string MaskPasswords(const std::string &rec);
};

} // namespace korz
