#pragma once
// What the login set-up and the login table need of the main window: its
// menus by the items' names, its timers, its caption and the folder of the
// login's session files. The main window's port implements it; the login
// reaches the main window through nothing else.
#include "platform/WindowHandles.h"

#include <QString>
#include <string>

namespace korz
{

class LoginPort
{
  public:
    virtual ~LoginPort() = default;

    virtual WindowHandle MainHandle() const = 0;

    // Switches the delivery of received records (off: held in arrival order).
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

    // Interval in milliseconds; 0 or less stops the keep-alive timer.
    virtual void SetKeepAliveTimer(int intervalMs) = 0;
    virtual void SetDailyTradeTimer(bool run) = 0;

    // The window-group list of the user's setup file.
    virtual void LoadWindowGroups(const std::string &iniPath) = 0;
};

} // namespace korz
