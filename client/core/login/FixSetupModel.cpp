#include "core/login/FixSetupModel.h"

#include "core/text/CoreText.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QString>

namespace korz
{
namespace
{

const char *const kFix = "FIX";

bool isPort(const std::string &s)
{
    long long n = 0;
    return parseIntText(s, n) && n >= 0;
}

} // namespace

FixSetupModel::FixSetupModel(std::string iniPath, std::string programDir)
    : iniPath_(std::move(iniPath)), programDir_(std::move(programDir))
{
}

void FixSetupModel::FormCreate()
{
    IniFile ini(pathForWriting(iniPath_));
    edHeartBeat = std::to_string(intOrDefault(ini.readString(kFix, "HeartBeat", "6"), 6));
    edMsgSenderID = ini.readString(kFix, "msgSenderID", "");
    edMsgHost = ini.readString(kFix, "msgHost", "");
    edMsgPort = ini.readString(kFix, "msgPort", "21188");
    edFileSenderID = ini.readString(kFix, "fileSenderID", "");
    edFileHost = ini.readString(kFix, "FileHost", "");
    edFilePort = ini.readString(kFix, "FilePort", "21288");
    edBasePath = ini.readString(kFix, "BasePath", "");
    edProfile = ini.readString(kFix, "Profile", "");
    if (edProfile.empty()) {
        edProfile = programDir_ + "RazArav.ini";
        ini.writeString(kFix, "Profile", edProfile);
    }
    detailShown = false;
    edtGatewayIpAddressChange(edMsgHost);
    if (edMsgSenderID.size() > 7)
        edtFIXSenderIDChange(edMsgSenderID.substr(0, 7));
}

void FixSetupModel::edtGatewayIpAddressChange(const std::string &value)
{
    edtGatewayIpAddress = value;
    edMsgHost = value;
    edFileHost = value;
}

void FixSetupModel::edtFIXSenderIDChange(const std::string &value)
{
    edtFIXSenderID = value;
    edMsgSenderID = value + "1";
    edFileSenderID = value + "3";
}

void FixSetupModel::edMsgHostChange(const std::string &value)
{
    edMsgHost = value;
    edFileHost = value;
}

bool FixSetupModel::btOKClick()
{
    const auto box = [](const char *utf8) {
        MessageBox(MsgKind::Error, QString::fromUtf8(utf8));
        return false;
    };
    if (edMsgSenderID.empty() || edMsgTargetID.empty() || edMsgHost.empty() || edMsgPort.empty())
        return box("請填寫正確 Message Channel 參數");
    if (edFileSenderID.empty() || edFileTargetID.empty() || edFileHost.empty() ||
        edFilePort.empty())
        return box("請填寫正確 File Channel 參數");
    if (!isPort(edMsgPort))
        return box("Message Channel Port 應為數字");
    if (!isPort(edFilePort))
        return box("File Channel Port 應為數字");
    if (!isPort(edHeartBeat))
        return box("HeartBeat 應為數字");
    WriteSettings();
    return true;
}

bool FixSetupModel::WriteSettings()
{
    IniFile ini(pathForWriting(iniPath_));
    const std::pair<const char *, const std::string *> keys[] = {
        {"msgSenderID", &edMsgSenderID},   {"msgHost", &edMsgHost},   {"msgPort", &edMsgPort},
        {"FileSenderID", &edFileSenderID}, {"FileHost", &edFileHost}, {"FilePort", &edFilePort},
        {"BasePath", &edBasePath},         {"Profile", &edProfile},   {"HeartBeat", &edHeartBeat}};
    for (const auto &[key, value] : keys) {
        if (!ini.writeString(kFix, key, *value)) {
            MessageBox(MsgKind::Error, QString::fromUtf8("無法將 FIX 參數 寫入 Application.ini"));
            return false;
        }
    }
    return true;
}

} // namespace korz
