#pragma once
// The main window as the logout and the window groups see it: its flags,
// menus, timers, channels and child windows, and the windows a window group
// makes by their tags.
#include "core/main/LogoutHost.h"
#include "core/main/WindowGroupStore.h"
#include "core/windows/WaitNote.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>

namespace korz
{

class TfrmMain;

class MainWindowLogoutHost : public LogoutHost, public WindowGroupHost
{
  public:
    explicit MainWindowLogoutHost(TfrmMain &main);

    // The upload wait's clock in milliseconds; empty: a steady clock.
    std::function<std::int64_t()> Clock;

    bool LoggedIn() override;
    void ClearLoggedIn() override;
    bool MessageChannelConnected() override;
    ProfileTrip &Profile() override;
    bool StoreWindowSettings() override;
    void RequestProfileUpload(const std::string &path) override;
    std::int64_t UploadTimeOutMs() override;
    void WaitTurn() override;
    // A note over the work area: the profile upload and the seconds it may
    // still take, counted down at each turn.
    void BeginUploadWait(std::int64_t limitMs) override;
    void EndUploadWait() override;
    // The note, made at the first wait (null until then).
    WaitNote *UploadWaitNote() const { return note_; }
    std::int64_t NowMs() override;
    bool Terminating() override;
    void StopTimers() override;
    void SendHostRecord(const std::string &rec) override;
    void FlushMessageChannel(int ms) override;
    void DisconnectFix() override;
    bool ChildrenMayClose(const std::function<bool()> &thenAsk) override;
    QStringList ChildrenUnsavedWork() override;
    void CloseChildForms(bool keepQuotes) override;
    void CloseLoginWindows() override;
    void SetLoginMenu(const QString &caption, bool enabled) override;
    void SetMainCaption(const QString &caption) override;
    void ResetLoginState() override;
    void EnableMenusByState() override;
    void ClearStatusPanels() override;
    void DeleteRateIndexMenus() override;
    void FreeSharedObjects() override;
    void ReleaseMessageLog() override;

    QList<Form *> ChildForms() override;
    // The window of a window group's section: the quote windows per rate
    // index and the two bond quote windows are reused when open; the others
    // are made anew, set up as their menus do (a trade window's caption takes
    // the words of its title). Null for a tag that names no window here.
    Form *CreateWindowByTag(const std::string &tag, const std::string &rateName) override;

  private:
    void showUploadWait();

    TfrmMain &main_;
    QElapsedTimer clock_;
    QPointer<WaitNote> note_; // owned by the work area
    bool uploadWaitShown_ = false;
    std::int64_t uploadWaitEnd_ = 0;
};

} // namespace korz
