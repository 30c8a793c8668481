/*
 * Reads and builds the fixed header of host records by position, turns function codes into the
 * message names handed to the message channel, and hides passwords before a record is logged.
 * Header builds a request head from the zero-padded key, and the field readers return empty text
 * for records too short to hold a field.
 */
#include "core/text/HostRecord.h"

#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"

#include <algorithm>
#include <cstring>

namespace korz
{

const char *const HostRecord::LoginFormID = "VQR     ";

std::string HostRecord::FormIDOf(const std::string &key)
{
    // Key "12" gives FormID "00000012".
    return PadLeft(key, FormIDLen, '0');
}

std::string HostRecord::FormID(const std::string &rec)
{
    return midText(rec, FormIDPos, FormIDLen);
}

std::string HostRecord::MsgTime(const std::string &rec)
{
    return midText(rec, MsgTimePos, MsgTimeLen);
}

std::string HostRecord::ErrorCode(const std::string &rec)
{
    return midText(rec, ErrorCodePos, ErrorCodeLen);
}

std::string HostRecord::MsgBody(const std::string &rec)
{
    return tailText(rec, MsgBodyPos);
}

namespace
{
// Password fields: their positions from 1 of the record, without SystemID.
struct PasswordField {
    const char *FunCode;
    int Pos;
};
const PasswordField kPasswordFields[] = {{FunCodes::Login, 31}, {FunCodes::UserMaintain, 36}};
} // namespace

std::string HostRecord::MaskPasswords(const std::string &rec)
{
    for (const PasswordField &f : kPasswordFields) {
        // The function code must lead the record and the record must reach the password's first
        // byte; otherwise the next entry is tried.
        if (rec.compare(0, 4, f.FunCode) != 0 || rec.size() < size_t(f.Pos))
            continue;
        std::string masked = rec;
        const size_t start = size_t(f.Pos - 1);
        // Up to eight bytes from the password's first byte are replaced; the first matching entry
        // returns, so a record is masked only once.
        masked.replace(start, std::min<size_t>(8, masked.size() - start), "********");
        return masked;
    }
    return rec;
}

std::string HostRecord::Header(const std::string &funCode, const std::string &key,
                               const std::string &hhmmss)
{
    // For example, funCode "0201", key "7" and time "093000" give "020100000007093000" followed by
    // the "0000" status: 22 bytes when the time has six.
    return funCode + FormIDOf(key) + hhmmss + "0000";
}

const std::array<HostRecord::MsgClass, 16> &HostRecord::MsgNameTable()
{
    static const std::array<MsgClass, 16> table = {{{"01", "F"},
                                                    {"02", "L"},
                                                    {"04", "Y"},
                                                    {"05", "C"},
                                                    {"10", "FQ"},
                                                    {"11", "FI"},
                                                    {"12", "FT"},
                                                    {"20", "IQ"},
                                                    {"21", "II"},
                                                    {"22", "IT"},
                                                    {"30", "WQ"},
                                                    {"31", "WI"},
                                                    {"32", "WT"},
                                                    {"40", "OQ"},
                                                    {"41", "OI"},
                                                    {"42", "OT"}}};
    return table;
}

std::string HostRecord::ClassLetters(const std::string &twoDigits)
{
    for (const MsgClass &c : MsgNameTable())
        if (twoDigits == c.Digits)
            return c.Letters;
    return std::string();
}

std::string HostRecord::MsgName(const std::string &rec)
{
    // A record of 15 bytes or fewer is named "XXX" even when its class is known.
    if (rec.size() <= 15)
        return "XXX";
    const std::string letters = ClassLetters(rec.substr(0, 2));
    if (letters.empty())
        return "XXX";
    // The name ends with bytes 3-4 of the function code: "2101" gives "II01".
    return letters + rec.substr(2, 2);
}

} // namespace korz
