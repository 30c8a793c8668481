/*
 * Loads the FIX connection fields from the ini file's FIX section, keeps the linked fields in step
 * while the user edits them, checks them on OK and writes them back. FormCreate fills the fields
 * through FixIniSection and then runs the gateway and sender handlers, so that both channels share
 * one host and one sender base. btOKClick checks for empty fields first, then checks that the
 * ports and the heartbeat are numbers, and only then calls WriteSettings. WriteSettings builds a
 * new FixConnectionSettings from the fields. The target IDs are never read from the file and never
 * copied into the settings.
 */
#include "core/login/FixSetupModel.h"

#include "core/session/FixIniSection.h"
#include "core/text/CoreText.h"
#include "platform/FileLookup.h"
#include "platform/MessageBox.h"

#include <QString>

namespace korz
{
namespace
{

// Accepts whatever parseIntText takes as an integer, as long as it is not negative. No upper limit
// is checked, so a value such as "70000" passes.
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
    const FixIniSection section(pathForWriting(iniPath_));
    const FixConnectionSettings s = section.Read();
    // The stored text goes through intOrDefault with the section's default, and the field then
    // holds that number as decimal text.
    edHeartBeat = std::to_string(intOrDefault(s.HeartBeat, FixIniSection::DefaultHeartBeat));
    edMsgSenderID = s.msgSenderID;
    edMsgHost = s.msgHost;
    edMsgPort = s.msgPort;
    edFileSenderID = s.fileSenderID;
    edFileHost = s.FileHost;
    edFilePort = s.FilePort;
    edBasePath = s.BasePath;
    edProfile = s.Profile;
    // The default profile is the program folder plus a fixed file name. It is written to the file
    // at once, before OK is pressed, so it stays saved even if the dialog is cancelled.
    if (edProfile.empty()) {
        edProfile = programDir_ + "RazArav.ini";
        section.WriteKey(&FixConnectionSettings::Profile, edProfile);
    }
    detailShown = false;
    // Routes the message host through the gateway handler, so the file host read from the file is
    // replaced by the message host.
    edtGatewayIpAddressChange(edMsgHost);
    // An ID longer than 7 characters is cut to its first 7, which become the base. For example,
    // "ABCDEFG1" gives the base "ABCDEFG", the message ID "ABCDEFG1" and the file ID "ABCDEFG3".
    // Shorter IDs stay as read.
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
    // The channel IDs are the base plus a suffix: "1" for the message channel and "3" for the file
    // channel.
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
    // The checks run in order and stop at the first failure, showing only that check's box.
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
    // Fields not set below keep FixConnectionSettings' own defaults.
    FixConnectionSettings s;
    s.msgSenderID = edMsgSenderID;
    s.msgHost = edMsgHost;
    s.msgPort = edMsgPort;
    s.fileSenderID = edFileSenderID;
    s.FileHost = edFileHost;
    s.FilePort = edFilePort;
    s.BasePath = edBasePath;
    s.Profile = edProfile;
    s.HeartBeat = edHeartBeat;
    if (FixIniSection(pathForWriting(iniPath_)).Write(s))
        return true;
    MessageBox(MsgKind::Error, QString::fromUtf8("無法將 FIX 參數 寫入 Application.ini"));
    return false;
}

} // namespace korz
