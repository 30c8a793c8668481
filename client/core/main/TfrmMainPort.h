/*
 * Binds the MainWindowPort interface to one TfrmMain, so that code written against the port can
 * queue host lines, switch and fill menus, find and close child windows, drive timers, load window
 * groups and print without depending on the window class. The port holds the window by reference
 * and does not own it, so the TfrmMain must outlive the port. Besides that reference, its only
 * state is a SoundPlayer member of its own.
 */
#pragma once
// The main window as the login set-up and the record dispatcher see it.
#include "core/main/MainWindowPort.h"
#include "platform/SoundPlayer.h"

namespace korz
{

class TfrmMain;

class TfrmMainPort : public MainWindowPort
{
  public:
    // Explicit, so a TfrmMain is never turned into a port by an implicit conversion.
    explicit TfrmMainPort(TfrmMain &main) : main_(main) {}

    WindowHandle MainHandle() const override;
    void QueueHostLine(const std::string &line) override;
    void SetDispatch(bool on) override;
    void EnableMenu(const std::string &name, bool enabled) override;
    void SetMenuVisible(const std::string &name, bool visible) override;
    void SetLoginMenu(bool enabled, const QString &caption) override;
    void ClickMenu(const std::string &name) override;
    void AddRateIndexItem(const std::string &parent, const std::string &caption, int tag) override;
    void DisableMenus() override;
    void EnableMenusByState() override;
    Form *FindChildByTag(int tag) override;
    bool CloseChildForms(bool keepQuotes) override;
    void Logout() override;
    void CloseMainWindow() override;
    void AppendCaption(const QString &text) override;
    void HideSystemLog() override;
    int ServerIndex() const override;
    bool Terminating() const override;
    std::string SessionFolder() const override;
    void StopLoginTimer() override;
    void SetKeepAliveTimer(int intervalMs) override;
    void SetDailyTradeTimer(bool run) override;
    void LoadWindowGroups(const std::string &iniPath) override;
    void PrintPrintList() override;
    void ShowDealPanels(const std::array<std::string, 3> &panels) override;
    void PlayDealSound() override;

  private:
    // A reference binds the port to the one window it was built with for its whole life; it cannot
    // be pointed at another.
    TfrmMain &main_;
    SoundPlayer dealSound_;
};

} // namespace korz
