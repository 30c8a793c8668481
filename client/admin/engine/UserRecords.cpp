/*
 * Builds and reads the fixed-width texts of user maintenance: a user-file line as a UserInfo and
 * back, the 0593 query, and the 0401 update in both directions. It also renders and parses the
 * ten-digit rights mask, runs the ordered checks on the user form and lists the record layouts.
 * Each field is placed by its RecordField position and width, where position 1 is the first byte.
 * Readers trim the texts they take out, and writers fit each value into its field.
 */
#include "admin/engine/UserRecords.h"

#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <cstdio>

namespace korz
{
namespace
{

// Reads a field and trims it, so padding blanks never reach a UserInfo.
std::string fieldText(const RecordReader &r, const RecordField &f)
{
    std::string s;
    r.text(f, s);
    return trimText(s);
}

void put(std::string &rec, const RecordField &f, const std::string &value)
{
    // Positions are 1-based. For example, UserUpdateField::UserID (pos 26, width 8) replaces the 8
    // bytes from index 25 with what fitBig5 makes of the value for that width.
    rec.replace(size_t(f.pos - 1), size_t(f.width), fitBig5(value, f.width));
}

// A text the record would cut: refused with its box's label and the width.
bool tooLong(const std::string &text, const RecordField &f, const char *label, UserFormFocus focus,
             UserFormCheck &check)
{
    // Counts bytes, not characters. A name of six Chinese characters is 12 Big5 bytes, so it fails
    // Name's width of 10, and the message gives the box's label and the number 10.
    if (trimText(text).size() <= size_t(f.width))
        return false;
    check = {std::string(label) + "不可超過" + std::to_string(f.width) +
                 "個位元組(一個中文字佔2個),請重新輸入!",
             focus};
    return true;
}

} // namespace

std::string RightsText(std::uint32_t mask)
{
    char buf[16];
    // Always gives ten digits, zero-padded. Fra|Irs = 3 becomes "0000000003", and Manager (1u <<
    // 31) becomes "2147483648".
    std::snprintf(buf, sizeof buf, "%010lu", static_cast<unsigned long>(mask));
    return buf;
}

bool ParseRights(const std::string &text, std::uint32_t &mask)
{
    const std::string t = trimText(text);
    if (t.empty() || t.size() > 10 || !IsAllDigits(t))
        return false;
    // The input has at most ten digits, so stoull cannot overflow. The 32-bit limit is checked
    // afterwards: "4294967295" passes and "4294967296" is refused.
    const unsigned long long v = std::stoull(t);
    if (v > 0xFFFFFFFFull)
        return false;
    mask = static_cast<std::uint32_t>(v);
    return true;
}

bool ReadUserLine(const std::string &line, UserInfo &out)
{
    RecordReader r(line);
    // StatusNext is the last field, at position 111, so this checks that the line reaches the end
    // of the layout.
    if (!r.has(UserFileField::StatusNext)) {
        appLog(big5("使用者檔案資料長度不足[") + std::to_string(line.size()) + "] " + line, 1);
        return false;
    }
    UserInfo u;
    u.dealer = fieldText(r, UserFileField::DealerCode);
    u.number = fieldText(r, UserFileField::UserNumber);
    u.id = fieldText(r, UserFileField::UserID);
    u.name = fieldText(r, UserFileField::Name);
    u.eLastName = fieldText(r, UserFileField::ELastName);
    u.eFirstName = fieldText(r, UserFileField::EFirstName);
    u.area = fieldText(r, UserFileField::TelArea);
    u.tel = fieldText(r, UserFileField::TelNumber);
    u.ext = fieldText(r, UserFileField::TelExt);
    std::string s;
    // Unlike ReadUserUpdate, a bad rights field here does not reject the line; it becomes an empty
    // mask.
    if (!ParseRights(fieldText(r, UserFileField::RightsToday), u.rightsToday))
        u.rightsToday = 0;
    if (!ParseRights(fieldText(r, UserFileField::RightsNext), u.rightsNext))
        u.rightsNext = 0;
    r.text(UserFileField::StatusToday, s);
    u.statusToday = s[0];
    r.text(UserFileField::StatusNext, s);
    u.statusNext = s[0];
    out = u;
    return true;
}

std::string UserLineText(const UserInfo &u)
{
    // Starts from kUserLineLength blanks, so any position that no field covers stays a space.
    std::string line(size_t(kUserLineLength), ' ');
    put(line, UserFileField::DealerCode, u.dealer);
    put(line, UserFileField::UserNumber, u.number);
    put(line, UserFileField::UserID, u.id);
    put(line, UserFileField::Name, u.name);
    put(line, UserFileField::ELastName, u.eLastName);
    put(line, UserFileField::EFirstName, u.eFirstName);
    put(line, UserFileField::TelArea, u.area);
    put(line, UserFileField::TelNumber, u.tel);
    put(line, UserFileField::TelExt, u.ext);
    put(line, UserFileField::RightsToday, RightsText(u.rightsToday));
    put(line, UserFileField::RightsNext, RightsText(u.rightsNext));
    put(line, UserFileField::StatusToday, std::string(1, u.statusToday));
    put(line, UserFileField::StatusNext, std::string(1, u.statusNext));
    return line;
}

std::string UserQueryRecord(const std::string &key, const std::string &hhmmss)
{
    return recordHeader("0593", key, hhmmss) + "0";
}

std::string UserUpdateRecord(const std::string &key, const std::string &hhmmss, const UserInfo &u,
                             const std::string &password, char action)
{
    // The header comes first, then the record is padded with spaces to kUserUpdateLength (113) so
    // every field position exists. Only the next-day rights travel in 0401, not today's.
    std::string rec = recordHeader("0401", key, hhmmss);
    rec.resize(size_t(kUserUpdateLength), ' ');
    put(rec, UserUpdateField::UserNumber, u.number);
    put(rec, UserUpdateField::UserID, u.id);
    put(rec, UserUpdateField::Password, password);
    put(rec, UserUpdateField::DealerCode, u.dealer);
    put(rec, UserUpdateField::Name, u.name);
    put(rec, UserUpdateField::ELastName, u.eLastName);
    put(rec, UserUpdateField::EFirstName, u.eFirstName);
    put(rec, UserUpdateField::TelArea, u.area);
    put(rec, UserUpdateField::TelNumber, u.tel);
    put(rec, UserUpdateField::TelExt, u.ext);
    put(rec, UserUpdateField::RightsNext, RightsText(u.rightsNext));
    put(rec, UserUpdateField::StatusToday, std::string(1, u.statusToday));
    put(rec, UserUpdateField::StatusNext, std::string(1, u.statusNext));
    put(rec, UserUpdateField::Filler, "00000");
    put(rec, UserUpdateField::Action, std::string(1, action));
    return rec;
}

bool ReadUserUpdate(const std::string &rec, UserInfo &u, std::string &password, char &action)
{
    RecordReader r(rec);
    // Action, at position 113, is the last field; a record that does not reach it is refused
    // before anything is read.
    if (!r.has(UserUpdateField::Action))
        return false;
    UserInfo v;
    v.number = fieldText(r, UserUpdateField::UserNumber);
    v.id = fieldText(r, UserUpdateField::UserID);
    v.dealer = fieldText(r, UserUpdateField::DealerCode);
    v.name = fieldText(r, UserUpdateField::Name);
    v.eLastName = fieldText(r, UserUpdateField::ELastName);
    v.eFirstName = fieldText(r, UserUpdateField::EFirstName);
    v.area = fieldText(r, UserUpdateField::TelArea);
    v.tel = fieldText(r, UserUpdateField::TelNumber);
    v.ext = fieldText(r, UserUpdateField::TelExt);
    // A rights field that is not a valid mask refuses the whole record, and u is left untouched.
    if (!ParseRights(fieldText(r, UserUpdateField::RightsNext), v.rightsNext))
        return false;
    std::string s;
    r.text(UserUpdateField::StatusToday, s);
    v.statusToday = s[0];
    r.text(UserUpdateField::StatusNext, s);
    v.statusNext = s[0];
    r.text(UserUpdateField::Password, s);
    password = trimText(s);
    r.text(UserUpdateField::Action, s);
    action = s[0];
    u = v;
    return true;
}

// Returns the first failing check, so the order here decides both the message and the focused box.
UserFormCheck CheckUserForm(const UserForm &f, bool ownFirstLogin, bool placeholder)
{
    using F = UserFormFocus;
    namespace R = UserUpdateField;
    UserFormCheck wide;
    // Fewer than four characters after trimming fails; DealerCode is 4 bytes wide.
    if (trimText(f.firm).size() < 4)
        return {"請輸入券商代號!", F::Firm};
    if (trimText(f.id).empty())
        return {"請輸入使用者代號!", F::UserID};
    if (tooLong(f.id, R::UserID, "使用者代號", F::UserID, wide))
        return wide;
    if (trimText(f.name).empty())
        return {"請輸入使用者中文名稱!", F::Name};
    if (tooLong(f.name, R::Name, "中文名稱", F::Name, wide))
        return wide;
    // The mismatch is tested before emptiness. Two differing boxes report a wrong password, while
    // two empty ones pass this test and then fail as blank.
    if (trimText(f.password) != trimText(f.confirm))
        return {"密碼錯誤,請重新輸入!", F::Password};
    if (trimText(f.password).empty())
        return {"密碼不可為空白,請重新輸入!", F::Password};
    if (tooLong(f.password, R::Password, "使用者密碼", F::Password, wide))
        return wide;
    // Digits only: a box's characters are its bytes.
    if (!f.area.empty() && !IsAllDigits(f.area))
        return {"電話號碼區碼應為數字!", F::None};
    if (!f.tel.empty() && !IsAllDigits(f.tel))
        return {"電話號碼應為數字!", F::None};
    if (!f.ext.empty() && !IsAllDigits(f.ext))
        return {"電話號碼分機應為數字!", F::Ext};
    if (tooLong(f.eLastName, R::ELastName, "英文姓氏", F::ELastName, wide) ||
        tooLong(f.eFirstName, R::EFirstName, "英文名字", F::EFirstName, wide))
        return wide;
    // A status of 'F' is allowed only when the logged-in user is himself in first-login status.
    if (f.statusToday == 'F' && !ownFirstLogin)
        return {"使用者狀態錯誤！應為 Active/Suspend", F::None};
    // Tested last: at first login, a form that is otherwise valid is still refused while the
    // password box holds the placeholder.
    if (ownFirstLogin && placeholder)
        return {"請修改密碼！", F::Password};
    return {};
}

// Lists the 0401 fields in their record order together with its length, and for 0594 only the file
// code.
LayoutRows UserRecordLayoutRows()
{
    using namespace UserUpdateField;
    LayoutRows rows;
    rows.fields("0401",
                {UserNumber, UserID, Password, DealerCode, Name, ELastName, EFirstName, TelArea,
                 TelNumber, TelExt, RightsNext, StatusToday, StatusNext, Filler, Action})
        .length("0401", kUserUpdateLength)
        .fields("0594", {kUserFileCode});
    return rows;
}

} // namespace korz
