#pragma once
// The login window without its window: the stored dealer and user, the
// dealer list, the checks of the login button, the 47-byte login record and
// what each answer of the main window does. Boxes go through the
// message-box function; requests to the main window through window messages.
#include "platform/WindowHandles.h"

#include <functional>
#include <string>
#include <vector>

namespace korz
{

class LoginModel
{
  public:
    static constexpr int kTag = 85;
    static constexpr int kRecordLength = 47;

    // iniPath: the program's ini file; brokerListFile: the dealer list
    // (looked up without regard to letter case); mainWindow: where cmLogin
    // and cmLoginCancel go.
    LoginModel(std::string iniPath, std::string brokerListFile, WindowHandle mainWindow);

    // FormCreate's reading: LoadSettings, LoadBrokerList and the log line.
    void FormCreate();
    void LoadSettings();
    void LoadBrokerList();

    // The login button. The server index digit + record is sent to the main
    // window; false when a check stopped it (its box shown).
    bool cmdLoginClick(const std::string &hhmmss);
    // The record for the current fields (time given as hhmmss).
    std::string BuildLoginRecord(const std::string &hhmmss) const;
    void cmdCancelClick();

    // The main window's answers (WM_DISPATCHDATA); the result is 0.
    void WMDispatchData(int code, const std::string &text);
    void ShowLoginFailure(int code);

    // Fields (Big5).
    std::vector<std::string> Servers; // "正式主機", "測試主機"
    int ServerIndex = 0;
    std::vector<std::string> BrokerItems; // code + " - " + name
    std::string BrokerText;               // the dealer box's text
    std::string UserID;
    std::string Password;
    std::string StoredBrokerID;

    // Control states.
    bool LoginEnabled = true;
    bool CancelEnabled = true;
    bool InputReadOnly = false;
    bool Busy = false; // hourglass on the main and the login window
    // Set when the user ID must take the focus (a retry after a wrong password).
    bool FocusUserID = false;
    // What a login under way waits for, shown in the window: the connect
    // (which may take seconds), then the gateway's answer.
    enum class Waiting { Nothing, Connection, Answer };
    Waiting WaitingFor = Waiting::Nothing;

    // The window closes (frees itself); set by the widget.
    std::function<void()> onClose;
    // The fields changed from inside (a retry, a cancel); set by the widget.
    std::function<void()> onChanged;

  private:
    void changed();

    std::string iniPath_;
    std::string brokerListFile_;
    WindowHandle mainWindow_;
};

} // namespace korz
