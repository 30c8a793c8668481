#pragma once
// The records of user maintenance: the user file request 0593 and its reply
// 0594, the user update 0401 and its reply 0402, the lines of the firm's
// user file, the rights mask and the checks of the user form, in their order.
#include "desks/common/frame/engine/LayoutRows.h"
#include "desks/common/frame/engine/RecordKit.h"

#include <cstdint>
#include <string>

namespace korz
{

// The rights mask: ten decimal digits in the user file and in 0401.
namespace UserRight
{
constexpr std::uint32_t Manager = 1u << 31;
constexpr std::uint32_t AccountAdmin = 1u << 19;
constexpr std::uint32_t Risk = 1u << 18;
constexpr std::uint32_t DealReceiver = 1u << 17;
constexpr std::uint32_t BackOffice = 1u << 16;
constexpr std::uint32_t Opt = 1u << 3;
constexpr std::uint32_t For = 1u << 2;
constexpr std::uint32_t Irs = 1u << 1;
constexpr std::uint32_t Fra = 1u << 0;
} // namespace UserRight

std::string RightsText(std::uint32_t mask);
// Blank or not a number of at most ten digits within 32 bits: false.
bool ParseRights(const std::string &text, std::uint32_t &mask);

namespace UserFileField
{
constexpr RecordField DealerCode{"DealerCode", 1, 4};
constexpr RecordField UserNumber{"UserNumber", 21, 5};
constexpr RecordField UserID{"UserID", 26, 8};
constexpr RecordField Name{"Name", 42, 10};
constexpr RecordField ELastName{"ELastName", 52, 8};
constexpr RecordField EFirstName{"EFirstName", 60, 12};
constexpr RecordField TelArea{"TelArea", 72, 3};
constexpr RecordField TelNumber{"TelNumber", 75, 10};
constexpr RecordField TelExt{"TelExt", 85, 5};
constexpr RecordField RightsToday{"RightsToday", 90, 10};
constexpr RecordField RightsNext{"RightsNext", 100, 10};
constexpr RecordField StatusToday{"StatusToday", 110, 1};
constexpr RecordField StatusNext{"StatusNext", 111, 1};
} // namespace UserFileField
constexpr int kUserLineLength = 111;

// A user as the window shows and edits him; texts trimmed, statuses a
// letter or a blank.
struct UserInfo {
    std::string dealer, number, id, name, eLastName, eFirstName, area, tel, ext;
    std::uint32_t rightsToday = 0, rightsNext = 0;
    char statusToday = ' ', statusNext = ' ';
};

// A line of the user file; false (a level-1 log line, nothing changed) for a
// line shorter than its layout. Rights that are no number count as none.
bool ReadUserLine(const std::string &line, UserInfo &out);
// The line korzgw writes for a user (the positions nobody reads blank).
std::string UserLineText(const UserInfo &u);

namespace UserUpdateField
{
constexpr RecordField UserNumber{"UserNumber", 23, 5};
constexpr RecordField UserID{"UserID", 28, 8};
constexpr RecordField Password{"NewPassword", 36, 8};
constexpr RecordField DealerCode{"UserFirm", 44, 4};
constexpr RecordField Name{"UserChineseName", 48, 10};
constexpr RecordField ELastName{"UserLastName", 58, 8};
constexpr RecordField EFirstName{"UserFirstName", 66, 12};
constexpr RecordField TelArea{"TelArea", 78, 3};
constexpr RecordField TelNumber{"TelNumber", 81, 10};
constexpr RecordField TelExt{"TelExt", 91, 5};
constexpr RecordField RightsNext{"UserRights", 96, 10};
constexpr RecordField StatusToday{"UserStatus", 106, 1};
constexpr RecordField StatusNext{"UserNextStatus", 107, 1};
constexpr RecordField Filler{"UpdateFiller", 108, 5};
constexpr RecordField Action{"UpdateAction", 113, 1};
} // namespace UserUpdateField
constexpr int kUserUpdateLength = 113;
// The user file's code in 0594.
constexpr RecordField kUserFileCode{"FileCode", 23, 3};
constexpr int kUserQueryLength = 23;
const char *const kNewUserNumber = "99999";

// 0593: header and the body "0".
std::string UserQueryRecord(const std::string &key, const std::string &hhmmss);
// 0401 with action 'I', 'M' or 'D'; password blank when unchanged. Texts are
// cut to their fields at a character boundary (the form's checks refuse a
// longer one).
std::string UserUpdateRecord(const std::string &key, const std::string &hhmmss, const UserInfo &u,
                             const std::string &password, char action);
// 0401 as korzgw reads it; false for a record shorter than its layout.
bool ReadUserUpdate(const std::string &rec, UserInfo &u, std::string &password, char &action);

// Every record field of user maintenance, by function code.
LayoutRows UserRecordLayoutRows();

// What the window's form holds when it is sent (Big5).
struct UserForm {
    std::string firm, id, password, confirm, name, area, tel, ext;
    char statusToday = ' ';
    std::string eLastName, eFirstName;
};
enum class UserFormFocus { None, Firm, UserID, Name, Password, Ext, ELastName, EFirstName };
struct UserFormCheck {
    std::string message; // UTF-8; empty: the form passes
    UserFormFocus focus = UserFormFocus::None;
};
// The checks in their order; the first failing one wins. A text longer than
// its field in 0401 has bytes (a Chinese character takes two) is refused
// after that field's own check, never cut. ownFirstLogin: the logged-in
// user's status is "F"; placeholder: the password box still shows its eight
// asterisks.
UserFormCheck CheckUserForm(const UserForm &f, bool ownFirstLogin, bool placeholder);

} // namespace korz
