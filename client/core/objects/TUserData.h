#pragma once
// The logged-in dealer: who he is, his rights, his running order number and
// his folder.
#include <string>

namespace korz
{

class TUserData
{
  public:
    bool RememberPassword = false;
    std::string UserID = "v02t2";
    std::string UserName;
    std::string UserType;
    std::string BrokerType;
    std::string Password;
    std::string BrokerID = "V02T";
    std::string BrokerName;
    std::string UserNumber;
    std::string BusinessEntity;

    bool IsManager = false;                                              // bit 31 of UserType
    bool IsAccountAdmin = false;                                         // bit 19
    bool IsRiskOfficer = false;                                          // bit 18
    bool IsDealReceiver = false;                                         // bit 17
    bool IsBackOffice = false;                                           // bit 16
    bool CanFra = false, CanIrs = false, CanFor = false, CanOpt = false; // bits 0-3
    // BrokerType bits 3, 2, 1, 0 (reversed order).
    bool FirmFra = false, FirmIrs = false, FirmFor = false, FirmOpt = false;
    bool EntityBit3 = false, EntityBit2 = false, EntityBit1 = false, EntityBit0 = false;

    int SeqNo = 0;
    std::string LoginKind; // "F": first login, the password must be changed

    // SeqNo + 1 as five digits ("00001" first); empty, with an error box and
    // a log line, once 99999 was given (RunningNumber.h).
    std::string NextSeqNo();
    void SetSeqNo(const std::string &S);
    void SetUserType(const std::string &S);
    void SetBrokerType(const std::string &S);
    void SetBusinessEntity(const std::string &S);

    // The user's folder under the environment's users folder, with a closing
    // "/"; empty when UserID is empty or blank (or without an environment).
    std::string GetUserDir() const;
    // The folder's own name: UserID trimmed, or its Base64 form (with "/"
    // made "A") when it holds double-byte characters or anything that could
    // name another folder ("/", "\", "..", ".", control bytes). Empty for an
    // empty or blank ID.
    static std::string UserFolderName(const std::string &UserID);
};

// The logged-in user (created by the main window).
extern TUserData *UserData;

} // namespace korz
