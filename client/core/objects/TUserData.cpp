/*
 * Holds the logged-in user's data and flags. Each setter stores the raw text and decodes its bits
 * into boolean flags. It also draws sequence numbers through NextRunningNumber and derives a
 * per-user folder name that is always a single path component.
 */
#include "core/objects/TUserData.h"

#include "core/objects/RunningNumber.h"
#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"

#include <QByteArray>

namespace korz
{
namespace
{
unsigned long long bitsOf(const std::string &s)
{
    long long v = 0;
    // Text that does not parse as a number sets every flag derived from it to false.
    if (!parseIntText(trimText(s), v))
        return 0;
    return static_cast<unsigned long long>(v);
}

bool bit(unsigned long long v, int n)
{
    return (v >> n) & 1u;
}
} // namespace

std::string TUserData::NextSeqNo()
{
    return NextRunningNumber(SeqNo, SequenceNumber);
}

void TUserData::SetSeqNo(const std::string &S)
{
    // A non-numeric value resets the counter to 0, so the next number issued is 00001.
    SeqNo = intOrDefault(S, 0);
}

void TUserData::SetUserType(const std::string &S)
{
    UserType = S;
    const unsigned long long v = bitsOf(S);
    // For example, "65536" sets only bit 16, which makes IsBackOffice the only true flag.
    IsManager = bit(v, 31);
    IsAccountAdmin = bit(v, 19);
    IsRiskOfficer = bit(v, 18);
    IsDealReceiver = bit(v, 17);
    IsBackOffice = bit(v, 16);
    CanFra = bit(v, 0);
    CanIrs = bit(v, 1);
    CanFor = bit(v, 2);
    CanOpt = bit(v, 3);
}

void TUserData::SetBrokerType(const std::string &S)
{
    BrokerType = S;
    const unsigned long long v = bitsOf(S);
    // The product bits run in the opposite order from SetUserType: FRA is bit 3 here but bit 0
    // there.
    FirmFra = bit(v, 3);
    FirmIrs = bit(v, 2);
    FirmFor = bit(v, 1);
    FirmOpt = bit(v, 0);
}

void TUserData::SetBusinessEntity(const std::string &S)
{
    BusinessEntity = S;
    const unsigned long long v = bitsOf(S);
    EntityBit3 = bit(v, 3);
    EntityBit2 = bit(v, 2);
    EntityBit1 = bit(v, 1);
    EntityBit0 = bit(v, 0);
}

// Global pointer to the current user; null until one is assigned.
TUserData *UserData = nullptr;

std::string TUserData::GetUserDir() const
{
    const std::string name = UserFolderName(UserID);
    // An unusable ID or a missing environment gives an empty folder, never the users directory
    // itself.
    if (name.empty() || !plixAP)
        return std::string();
    return plixAP->GetUsersDir() + name + "/";
}

std::string TUserData::UserFolderName(const std::string &UserID)
{
    const std::string trimmed = trimText(UserID);
    if (trimmed.empty())
        return std::string();
    // "." and any ".." are encoded, so the name can never point at or above the users directory.
    bool encode = trimmed == "." || trimmed.find("..") != std::string::npos;
    // The untrimmed ID is scanned: bytes at or above 0x81, control characters and slashes force
    // encoding.
    for (unsigned char c : UserID)
        if (c >= 0x81 || c < 0x20 || c == '/' || c == '\\')
            encode = true;
    if (!encode)
        return trimmed;
    // The encoded form is taken from the untrimmed ID.
    std::string enc =
        QByteArray(UserID.data(), static_cast<int>(UserID.size())).toBase64().toStdString();
    // Base64 may contain '/', which is replaced so the result stays a single folder name.
    for (char &c : enc)
        if (c == '/')
            c = 'A';
    return enc;
}

} // namespace korz
