#pragma once
// What the login set-up and the record dispatcher need of the main window:
// its menus by the items' names, its child windows, its timers and the two
// session components. The main window implements it; tests give a recorder.
#include "platform/WindowHandles.h"

#include <QString>
#include <array>
#include <string>

namespace korz
{

class Form;

class MainWindowPort
{
  public:
    virtual ~MainWindowPort() = default;

    virtual WindowHandle MainHandle() const = 0;

    // The message channel: queue a line ("02" + record) and switch the
    // delivery of received records (off: held in arrival order).
    virtual void QueueHostLine(const std::string &line) = 0;
    virtual void SetDispatch(bool on) = 0;

    // Menu items by their component names ("mnuFra", "mnuFraQuote", ...).
    virtual void EnableMenu(const std::string &name, bool enabled) = 0;
    virtual void SetMenuVisible(const std::string &name, bool visible) = 0;
    virtual void SetLoginMenu(bool enabled, const QString &caption) = 0;
    // Runs the item's command as a click does (opens its window, logs in or out).
    virtual void ClickMenu(const std::string &name) = 0;
    // One rate-index item under a rate-index sub-menu; a click runs the
    // parent item's command with this caption and tag.
    virtual void AddRateIndexItem(const std::string &parent, const std::string &caption,
                                  int tag) = 0;
    virtual void DisableMenus() = 0;
    virtual void EnableMenusByState() = 0;

    // The open MDI child window with that tag, searched from the last; null
    // when none.
    virtual Form *FindChildByTag(int tag) = 0;
    // False when closing a window failed.
    virtual bool CloseChildForms(bool keepQuotes) = 0;
    // The logout; forced when the forced-logout flag is set.
    virtual void Logout() = 0;
    // Closes the main window (the closing flag is already set when it must
    // not ask).
    virtual void CloseMainWindow() = 0;
    virtual void AppendCaption(const QString &text) = 0;
    virtual void HideSystemLog() = 0;
    virtual int ServerIndex() const = 0;
    virtual bool Terminating() const = 0;
    // The folder of the current login's library logs, sessions and resend
    // files (ending with "/"); empty when none.
    virtual std::string SessionFolder() const = 0;

    virtual void StopLoginTimer() = 0;
    // Interval in milliseconds; 0 or less stops the keep-alive timer.
    virtual void SetKeepAliveTimer(int intervalMs) = 0;
    virtual void SetDailyTradeTimer(bool run) = 0;

    // The window-group list of the user's setup file; the print list in the
    // print preview.
    virtual void LoadWindowGroups(const std::string &iniPath) = 0;
    virtual void PrintPrintList() = 0;

    // The status bar's three deal panels (newest first), repainted.
    virtual void ShowDealPanels(const std::array<std::string, 3> &panels) = 0;
    // The deal sound, without waiting; a beep when it cannot play.
    virtual void PlayDealSound() = 0;
};

} // namespace korz
