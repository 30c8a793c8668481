/*
 * Forwards the requests of the session components to the main window through main_, so that they
 * reach its menus, child windows, timers, status bar and FixMsg without using TfrmMain directly.
 * Menu calls go by item name through MenuItem and SetMenuEnabled, and a name MenuItem does not
 * find is skipped. Host lines and dispatch changes go to FixMsg and are dropped while it is null.
 */
#include "core/main/TfrmMainPort.h"

#include "core/main/MdiChildWindows.h"
#include "core/main/StartupConfig.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/session/FixChannels.h"
#include "core/session/TFIXMSG.h"
#include "core/windows/TSystemLog.h"
#include "platform/Application.h"
#include "platform/Big5Text.h"
#include "platform/Timer.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>

namespace korz
{

WindowHandle TfrmMainPort::MainHandle() const
{
    return main_.Handle();
}

void TfrmMainPort::QueueHostLine(const std::string &line)
{
    // While FixMsg is null the line is neither sent nor kept for later.
    if (main_.FixMsg)
        main_.FixMsg->Send(line);
}

void TfrmMainPort::SetDispatch(bool on)
{
    if (main_.FixMsg)
        main_.FixMsg->SetDispatch(on);
}

void TfrmMainPort::EnableMenu(const std::string &name, bool enabled)
{
    main_.SetMenuEnabled(name, enabled);
}

void TfrmMainPort::SetMenuVisible(const std::string &name, bool visible)
{
    if (QAction *a = main_.MenuItem(name))
        a->setVisible(visible);
}

void TfrmMainPort::SetLoginMenu(bool enabled, const QString &caption)
{
    // The caption changes before the enabled state, and the state is set even when no item by that
    // name exists.
    if (QAction *a = main_.MenuItem("mnuLogin"))
        a->setText(caption);
    main_.SetMenuEnabled("mnuLogin", enabled);
}

void TfrmMainPort::ClickMenu(const std::string &name)
{
    if (name == "mnuLogin") {
        // A click: nothing while the item is disabled (a login under way).
        if (QAction *a = main_.MenuItem(name))
            a->trigger();
        return;
    }
    // The item's handler itself, also while its menu is shut (first login).
    main_.OpenChildWindow(name);
}

void TfrmMainPort::AddRateIndexItem(const std::string &parent, const std::string &caption, int tag)
{
    main_.Menu().addRateIndexItem(parent, fromBig5(caption), tag);
}

void TfrmMainPort::DisableMenus()
{
    main_.DisableMenus();
}

void TfrmMainPort::EnableMenusByState()
{
    main_.EnableMenusByState();
}

Form *TfrmMainPort::FindChildByTag(int tag)
{
    const QList<Form *> children = Form::mdiChildren();
    // Walks from the back, so with two children of one tag the last in mdiChildren order is
    // returned.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->Tag() == tag)
            return *it;
    return nullptr;
}

bool TfrmMainPort::CloseChildForms(bool keepQuotes)
{
    // Any exception while closing becomes false, so the caller sees only success or failure.
    try {
        MdiChildWindows::CloseChildForms(keepQuotes);
        return true;
    } catch (...) {
        return false;
    }
}

void TfrmMainPort::Logout()
{
    main_.Logout();
}

void TfrmMainPort::CloseMainWindow()
{
    main_.Close();
}

void TfrmMainPort::AppendCaption(const QString &text)
{
    // Appends to the current caption, so each call adds the text again; two calls with " A" leave
    // "… A A".
    main_.setCaption(main_.Caption() + text);
}

void TfrmMainPort::HideSystemLog()
{
    if (!SystemLog)
        return;
    SystemLog->setWindowState(Form::State::Minimized);
    SystemLog->Hide();
}

int TfrmMainPort::ServerIndex() const
{
    return main_.ServerIndex;
}

bool TfrmMainPort::Terminating() const
{
    return Application::Terminated();
}

std::string TfrmMainPort::SessionFolder() const
{
    // For example, a connection folder "data/s1" gives "data/s1/"; an empty string when there are
    // no channels yet.
    return main_.Channels() ? main_.Channels()->ConnectionFolder(main_.ServerIndex) + "/"
                            : std::string();
}

void TfrmMainPort::StopLoginTimer()
{
    main_.tmrLogin->setEnabled(false);
}

void TfrmMainPort::SetKeepAliveTimer(int intervalMs)
{
    // An interval of zero or less stops the keep-alive; 5000 sets it to run every 5 seconds.
    main_.Timer999->setInterval(intervalMs);
    main_.Timer999->setEnabled(intervalMs > 0);
}

void TfrmMainPort::SetDailyTradeTimer(bool run)
{
    main_.tmrDailyTrade->setEnabled(run);
}

void TfrmMainPort::LoadWindowGroups(const std::string &iniPath)
{
    main_.WindowGroups().GetMDIFrmBox1(iniPath);
}

void TfrmMainPort::PrintPrintList()
{
    main_.PrintPrintList();
}

void TfrmMainPort::ShowDealPanels(const std::array<std::string, 3> &panels)
{
    // Only panels 0 to 2 are set, each converted from Big5; panel 3 keeps its text.
    for (int i = 0; i < 3; ++i)
        main_.SetPanelText(i, fromBig5(panels[size_t(i)]));
    main_.stBarDealInfo()->update();
}

void TfrmMainPort::PlayDealSound()
{
    // Without plixAP an empty sound file name goes to DealSoundPath.
    const QString path = QString::fromStdString(
        DealSoundPath(plixAP ? plixAP->SoundFile : std::string(), main_.Folders().dataDir(),
                      main_.Folders().programDir()));
    // A sound that cannot be played is the system beep.
    dealSound_.play(path, [] { QApplication::beep(); });
}

} // namespace korz
