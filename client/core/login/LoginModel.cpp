/*
 * Runs the login dialog's logic without its widgets. It reads the stored dealer code and user ID
 * from the COMMON section and builds the dealer list. On login it checks the fields, saves them
 * and sends the server index digit plus the login record to the main window, then reacts to the
 * codes the main window dispatches back. Control states (Busy, LoginEnabled, InputReadOnly,
 * WaitingFor) live in public fields for the widget to show. onChanged asks the widget to refresh
 * and onClose asks it to close. FormCreate must run first, because it sets BrokerText.
 */
#include "core/login/LoginModel.h"

#include "core/objects/TUserData.h"
#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/FileLookup.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <QString>

namespace korz
{
namespace
{
const char *const kCommon = "COMMON";
} // namespace

// Servers has two entries, and ServerIndex picks one of them.
LoginModel::LoginModel(std::string iniPath, std::string brokerListFile, WindowHandle mainWindow)
    : Servers{big5("正式主機"), big5("測試主機")}, iniPath_(std::move(iniPath)),
      brokerListFile_(std::move(brokerListFile)), mainWindow_(mainWindow)
{
}

void LoginModel::changed()
{
    // Does nothing until the widget sets a callback.
    if (onChanged)
        onChanged();
}

void LoginModel::FormCreate()
{
    LoadSettings();
    LoadBrokerList();
    appLog("msBroker_ID=" + StoredBrokerID, 0);
}

void LoginModel::LoadSettings()
{
    IniFile ini(pathForWriting(iniPath_));
    StoredBrokerID = ini.readString(kCommon, "Broker ID", "0000");
    // The value read, or "0000" when the key is missing, is written back at once, so the key
    // exists after the first run.
    ini.writeString(kCommon, "Broker ID", StoredBrokerID);
    UserID = ini.readString(kCommon, "User ID", "");
    // The password is never read from or written to the ini file, so it starts empty on every
    // load.
    Password.clear();
    ServerIndex = 0;
}

void LoginModel::LoadBrokerList()
{
    BrokerItems.clear();
    const std::string path = findExistingPath(brokerListFile_);
    std::vector<std::string> lines;
    if (!path.empty() && readTextLines(path, lines)) {
        for (const std::string &line : lines) {
            // Lines shorter than four characters are skipped.
            if (line.size() < 4)
                continue;
            // The item is the first four characters, then " - ", then characters 5 to 20 trimmed
            // (midText counts from 1). A line "1234 Name" becomes "1234 - Name".
            BrokerItems.push_back(line.substr(0, 4) + " - " + trimText(midText(line, 5, 16)));
        }
    }
    // The dealer box shows the stored code only, not the matching list item.
    if (!StoredBrokerID.empty())
        BrokerText = StoredBrokerID;
}

bool LoginModel::cmdLoginClick(const std::string &hhmmss)
{
    // Only the length is checked. The first four characters are taken whatever they are.
    if (BrokerText.size() < 4) {
        MessageBox(MsgKind::Error, QString::fromUtf8("券商代號不足4位！"));
        return false;
    }
    IniFile ini(pathForWriting(iniPath_));
    const std::string broker = BrokerText.substr(0, 4);
    // The dealer code is saved before the user ID check, so it is stored even when that check
    // fails.
    ini.writeString(kCommon, "Broker ID", broker);
    if (UserID.empty()) {
        MessageBox(MsgKind::Error, QString::fromUtf8("請填入 帳號 資料"));
        return false;
    }
    ini.writeString(kCommon, "User ID", UserID);
    Busy = true;
    LoginEnabled = false;
    InputReadOnly = true;
    if (UserData) {
        UserData->UserID = UserID;
        UserData->Password = Password;
        UserData->BrokerID = broker;
    }
    // ServerIndex is written in decimal, so index 0 or 1 gives a single leading digit before the
    // record.
    const std::string text = std::to_string(ServerIndex) + BuildLoginRecord(hhmmss);
    // Before the request: channels that are up already answer at once.
    WaitingFor = Waiting::Connection;
    SendMessage(mainWindow_, WM_CHILDREQUEST, cmLogin, text);
    return true;
}

std::string LoginModel::BuildLoginRecord(const std::string &hhmmss) const
{
    // The record is the function code, the form ID, the time padded with '0' to 6 characters, the
    // OK status, the user ID and password each padded with spaces to 8, the dealer code padded to
    // 4 and the client version.
    return std::string(FunCodes::Login) + HostRecord::LoginFormID + PadRight(hhmmss, 6, '0') +
           Statuses::Ok + PadRight(UserID, 8, ' ') + PadRight(Password, 8, ' ') +
           PadRight(BrokerText.substr(0, 4), 4, ' ') + TplixAP::ClientVersion;
}

void LoginModel::cmdCancelClick()
{
    // The cancel request is sent whether or not a login is under way, then the window is asked to
    // close.
    SendMessage(mainWindow_, WM_CHILDREQUEST, cmLoginCancel);
    Busy = false;
    if (onClose)
        onClose();
}

void LoginModel::WMDispatchData(int code, const std::string &text)
{
    // Each answer ends the busy state. A connect success moves the wait on to the gateway's
    // answer, while a connect failure or any answer ends it.
    Busy = false;
    if (code == cmConnectOK)
        WaitingFor = Waiting::Answer;
    else if (code == cmConnectFail || code == cmTCPData)
        WaitingFor = Waiting::Nothing;
    changed(); // before any box
    switch (code) {
    case cmLoginSent:
        CancelEnabled = false;
        break;
    case cmTCPData: {
        // The result is the first four characters as a number. Shorter or non-numeric text gives
        // -1, which reaches the general failure box.
        long long result = -1;
        if (text.size() < 4 || !parseIntText(text.substr(0, 4), result))
            result = -1;
        if (result == 0) {
            if (UserData)
                UserData->UserID = UserID;
            if (onClose)
                onClose();
        } else {
            ShowLoginFailure(int(result));
        }
        break;
    }
    case cmConnectFail: {
        // A ServerIndex outside Servers gives an empty server name instead of an out-of-range
        // read.
        const std::string server = ServerIndex >= 0 && ServerIndex < int(Servers.size())
                                       ? Servers[size_t(ServerIndex)]
                                       : std::string();
        // The text is why the channels did not connect (Big5), on a line
        // of its own: a code alone in the log told the dealer nothing.
        QString box =
            QString::fromUtf8("無法與 Gateway 連線[") + fromBig5(server) + QStringLiteral("]");
        if (!text.empty())
            box += QStringLiteral("\r\n") + fromBig5(text);
        MessageBox(MsgKind::Error, box);
        // After the box, the login is cancelled and the window closes.
        cmdCancelClick();
        break;
    }
    default:
        break;
    }
    // A second refresh shows the states changed by the switch, such as a retry re-enabling the
    // fields.
    changed();
}

void LoginModel::ShowLoginFailure(int code)
{
    switch (code) {
    case 2:
        MessageBox(MsgKind::Warning, QString::fromUtf8("Broker ID 無效"), mbOK);
        cmdCancelClick();
        break;
    case 3:
        // Any answer other than Yes cancels and closes the window. Yes re-opens the fields,
        // enables both buttons and asks for the focus on the user ID, without sending anything.
        if (MessageBox(MsgKind::Warning, QString::fromUtf8("密碼錯誤!,重試?"), mbYes | mbNo) !=
            mrYes) {
            cmdCancelClick();
            break;
        }
        InputReadOnly = false;
        FocusUserID = true;
        LoginEnabled = true;
        CancelEnabled = true;
        break;
    case 4:
        MessageBox(MsgKind::Error, QString::fromUtf8("帳號已被停用！請檢查帳號"));
        cmdCancelClick();
        break;
    // Every code other than 2, 3 and 4 ends here, including -1 from an unreadable answer.
    default:
        MessageBox(MsgKind::Error, QString::fromUtf8("登入失敗！"));
        cmdCancelClick();
        break;
    }
}

} // namespace korz
