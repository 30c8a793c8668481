#pragma once
// What the logout and the main window's close need of the main window and of
// the session components. The main window implements it; tests script it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

namespace korz
{

class ProfileTrip;

class LogoutHost
{
  public:
    virtual ~LogoutHost() = default;

    virtual bool LoggedIn() = 0;
    virtual void ClearLoggedIn() = 0;
    virtual bool MessageChannelConnected() = 0;
    // The session's profile round trip, which the login began: it says
    // whether the folder goes up, packs it and takes the host's answer.
    virtual ProfileTrip &Profile() = 0;

    // Lets the open windows write what their close writes into the user
    // folder; true when that changed the folder's content, which is then
    // marked as changed.
    virtual bool StoreWindowSettings() = 0;
    // RequestUpload with key "0000" and file code "U01".
    virtual void RequestProfileUpload(const std::string &path) = 0;
    // The "Time Out" setting in milliseconds (the bound of the upload wait).
    virtual std::int64_t UploadTimeOutMs() = 0;
    // One turn of the upload wait: pending messages handled, then the next
    // one awaited, 50 ms at most.
    virtual void WaitTurn() = 0;
    // The upload wait shows on screen, without stopping anything, what it
    // waits for (limitMs at most) until it ends.
    virtual void BeginUploadWait(std::int64_t limitMs) { (void)limitMs; }
    virtual void EndUploadWait() {}
    // A steady clock in milliseconds.
    virtual std::int64_t NowMs() = 0;
    // The program is ending (its message loop has been told to quit).
    virtual bool Terminating() = 0;

    virtual void StopTimers() = 0;
    virtual void SendHostRecord(const std::string &rec) = 0;
    // Lets what is queued on the message channel reach the library, at most ms.
    virtual void FlushMessageChannel(int ms) = 0;
    virtual void DisconnectFix() = 0;

    // Asks the child windows that hold unsaved work whether they may close,
    // then thenAsk (the logout's or the exit's own question); false at the
    // first No, which leaves the keys where they were before the first
    // question.
    virtual bool ChildrenMayClose(const std::function<bool()> &thenAsk) = 0;
    // What the child windows would lose by closing now, one text a window.
    virtual QStringList ChildrenUnsavedWork() = 0;
    virtual void CloseChildForms(bool keepQuotes) = 0;
    // The top-level windows that belong to the login (confirmations and the like).
    virtual void CloseLoginWindows() = 0;

    virtual void SetLoginMenu(const QString &caption, bool enabled) = 0;
    virtual void SetMainCaption(const QString &caption) = 0;
    // Flags, counters, logged-in flag, login state, new empty rate-index lists.
    virtual void ResetLoginState() = 0;
    virtual void EnableMenusByState() = 0;
    virtual void ClearStatusPanels() = 0;
    // Empties the rate-index sub-menus and frees the rate-index records.
    virtual void DeleteRateIndexMenus() = 0;

    // Frees the shared objects in their order (closing the program).
    virtual void FreeSharedObjects() = 0;
    virtual void ReleaseMessageLog() = 0;
};

} // namespace korz
