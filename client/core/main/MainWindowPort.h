#pragma once
// What the record dispatcher needs of the main window beyond what the login
// does: the message channel, its child windows, the logout, the login timer,
// the print list and the deal notices. The main window implements it; tests
// give a recorder.
#include "core/login/LoginPort.h"

#include <array>
#include <string>

namespace korz
{

class Form;

class MainWindowPort : public LoginPort
{
  public:
    // The message channel: queue a line ("02" + record).
    virtual void QueueHostLine(const std::string &line) = 0;

    // The open MDI child window with that tag, searched from the last; null
    // when none.
    virtual Form *FindChildByTag(int tag) = 0;
    // False when closing a window failed.
    virtual bool CloseChildForms(bool keepQuotes) = 0;
    // The logout; forced when the forced-logout flag is set.
    virtual void Logout() = 0;

    virtual void StopLoginTimer() = 0;

    // The print list in the print preview.
    virtual void PrintPrintList() = 0;

    // The status bar's three deal panels (newest first), repainted.
    virtual void ShowDealPanels(const std::array<std::string, 3> &panels) = 0;
    // The deal sound, without waiting; a beep when it cannot play.
    virtual void PlayDealSound() = 0;
};

} // namespace korz
