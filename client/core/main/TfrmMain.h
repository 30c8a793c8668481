#pragma once
// The main window: the MDI frame of every function window, its menus, the
// start-up sequence and the way between the windows and the session
// components.
#include "core/login/MainLoginState.h"
#include "core/main/LogoutSequence.h"
#include "core/main/MainMenu.h"
#include "core/main/StartupConfig.h"
#include "core/main/WindowGroupStore.h"
#include "platform/AppFolders.h"
#include "platform/widgets/Form.h"

#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QColor;
class QLabel;
class QMdiArea;
class QMenuBar;
class QStatusBar;

namespace korz
{

class DealInfoBar;
class FixChannels;
class FolderLock;
class MainWindowLogoutHost;
class SingleInstance;
class TFIXFILE;
class TFIXMSG;
class TMainSession;
class TfrmMainPort;
class Timer;

class TfrmMain : public Form
{
    Q_OBJECT
  public:
    // Runs FormCreate. When start-up ends the program (settings missing, a
    // second instance), StartupEnded() is true and Application::Terminated().
    explicit TfrmMain(const AppFolders &folders, QWidget *parent = nullptr);
    const AppFolders &Folders() const { return folders_; }
    ~TfrmMain() override;

    QMdiArea *MDIArea() const { return mdiArea_; }
    QStatusBar *stBarDealInfo() const { return stBarDealInfo_; }
    // The status bar's panels 0 to 3 (kept up to date while hidden).
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString &text);

    std::intptr_t handleMessage(const WindowMessage &m) override;

    // Start-up, in FormCreate's order.
    bool ReadConfig();
    bool EnsureAppIni();
    bool CheckSingleInstance();
    // Before anything is read or written in the data folder: true (after a
    // box that names it) when another running program keeps the folder.
    bool DataFolderInUse();
    void InizVQRMainForm();
    void ResetLoginState();
    bool StartupEnded() const { return startupEnded_; }
    StartupConfig &Config() { return config_; }
    // The MSGPTime setting: the polling thread's pause, set at connect.
    int MsgPTime() const { return config_.Common.MSGPTime; }

    // Menus.
    MainMenu &Menu() { return *menu_; }
    QAction *MenuItem(const std::string &name) const { return menu_->item(name); }
    void SetMenuEnabled(const std::string &name, bool enabled);
    void DisableMenus();
    void EnableMenusByState();
    QString VersionCaption() const;

    // Child windows.
    bool ActivateChildByTag(int tag);
    // Opens the window of a menu item as the open-window table says.
    // rateItem: the clicked rate-index item for the rate-index menus. The
    // window made, or nullptr when an open one was brought forward or the
    // window class does not exist yet.
    Form *OpenChildWindow(const std::string &menuItem, QAction *rateItem = nullptr);
    // Background and font colour of a rate index from ColorTable; white on
    // white for an index it does not hold.
    void GetRateIndexColors(const std::string &name, QColor &background, QColor &font) const;
    // The handlers that other parts call as well.
    Form *mnuFraInquiryCClick() { return OpenChildWindow("mnuFraInquiryC"); }
    Form *mnuIRSInquiryCClick() { return OpenChildWindow("mnuIRSInquiryC"); }
    Form *mnuForInquiryCClick() { return OpenChildWindow("mnuForInquiryC"); }
    Form *mnuOptInquiryCClick() { return OpenChildWindow("mnuOptInquiryC"); }
    Form *mnuUserMaintainClick() { return OpenChildWindow("mnuUserMaintain"); }
    Form *mnuAnnouncementClick() { return OpenChildWindow("mnuAnnouncement0"); }
    void mnuSystemlogClick();
    void mnuExitClick();
    void mnuLoginClick();
    // A further settings dialog, without looking for an open one.
    void FIXSetupClick();

    // Connection and login.
    bool ReadFixSettings();
    bool ConnectFix(int serverIndex);
    // A login's connect is under way (it runs off this thread).
    bool Connecting() const;
    bool WriteSessionIni(const std::string &folder);
    bool DisconnectFix();
    FixChannels *Channels() const { return channels_.get(); }
    // One tick of the login reply wait; the 31st without a reply closes the
    // program.
    void tmrLoginTimer();
    // The session's line out: SystemID in front, queued on FixMsg, logged
    // with the login's password masked.
    void SendHostRecord(const std::string &rec);
    // Bound to the components at connect.
    void FixReceiveData(const std::string &sData);
    void FixReceiveError(const std::string &Description);
    void FileTransferAck(const std::string &FormID, const std::string &FileCode,
                         const std::string &Status, const std::string &Description);
    // Routes a received record (SystemID removed).
    void DispatchHostRecord(const std::string &rec);
    void Logout();
    // cmPrint: the shared print list in pages, in the print preview.
    void PrintPrintList();
    // The logout and the close in their order; the window groups with their menu.
    LogoutSequence &Logouts() { return *logout_; }
    MainWindowLogoutHost &LogoutPort() { return *logoutHost_; }
    WindowGroupStore &WindowGroups() { return groups_; }
    // "視窗" menu and the hidden test items.
    void mnuCloseAllClick();
    void Help1Click();
    void mnuBSTestClick();
    void mnuUploadLogFileClick();
    void OpenTestWindow(const char *className, int tag);
    void FreeSharedObjects();
    void SetUpChildWindow(Form &form, const struct ChildWindowEntry &entry, const QString &name);
    // A stay-on-top window without a place of its own: over the client area.
    void PlaceOverClientArea(Form &form) const;
    // The pause between connecting and sending the login record.
    int LoginSendDelayMs = 300;

    // Login state (reset by ResetLoginState), shared with the login set-up
    // and the record dispatcher.
    MainLoginState State;
    bool &LoggedIn = State.LoggedIn;
    int &LoginState =
        State.LoginState; // 0 none, 1 accepted, 2 base data loaded, 3 login table read
    bool &ForcedLogout = State.ForcedLogout;
    bool &Closing = State.Closing;
    bool &ProfileUploading = State.ProfileUploading;
    int &ProfileStatus = State.ProfileStatus; // -1 while a profile upload is awaited
    size_t &AnnouncementLength = State.AnnouncementLength;
    int LoginTick = 0;
    int ServerIndex = 0; // of the current login
    // Rate-index name (Big5) -> "background,font" colours.
    std::map<std::string, std::string> &ColorTable = State.ColorTable;
    // The login reply and set-up, the record dispatch and the login table.
    TMainSession &Session() { return *session_; }

    // Owned by the main window once InizVQRMainForm has run.
    TFIXMSG *FixMsg = nullptr;
    TFIXFILE *FixFile = nullptr;
    Timer *tmrLogin;
    Timer *tmrDailyTrade;
    Timer *Timer999;

  protected:
    void FormClose(CloseAction &action) override;

  private:
    void FormCreate();
    void BuildMenuHandlers();
    void WMChildRequest(int code, const std::string &text);
    void ShowSystemLog();
    void LoginRequest(const std::string &text);
    // ConnectFix's end: the components' events bound, the settings item shut.
    void ChannelsConnected();
    // The connect of a login request has ended (the channels bound when it
    // connected them); the request still waiting (none when the login window
    // was cancelled meanwhile) goes on.
    void LoginConnectDone(bool ok);
    void LoginCancelled();

    AppFolders folders_;
    StartupConfig config_;
    QMenuBar *mainMenu_;
    std::unique_ptr<MainMenu> menu_;
    QMdiArea *mdiArea_;
    QStatusBar *stBarDealInfo_;
    DealInfoBar *panels_ = nullptr;
    SingleInstance *instance_ = nullptr;
    std::unique_ptr<FolderLock> folderLock_; // kept for the whole run
    std::unique_ptr<FixChannels> channels_;
    bool startupEnded_ = false;
    // The login record that waits for the connect (server index digit first).
    std::optional<std::string> pendingLogin_;
    std::unique_ptr<TfrmMainPort> port_;
    std::unique_ptr<TMainSession> session_;
    WindowGroupStore groups_;
    std::unique_ptr<MainWindowLogoutHost> logoutHost_;
    std::unique_ptr<LogoutSequence> logout_;
};

// Colours as the form descriptions write them: "$00BBGGRR" or a name such as
// clWhite (any letter case). Black for anything else.
QColor colourFromText(const std::string &text);

} // namespace korz
