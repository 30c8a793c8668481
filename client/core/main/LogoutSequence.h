#pragma once
// Ending a login and ending the program: the logout in its order (the child
// windows' unsaved work, then the question, profile upload and its bounded
// wait, logout record let out before the channel closes, disconnect, the
// login's top-level windows (a confirmation as a cancel) and then the child
// windows closed, product quote books emptied, password wiped, reset) and the
// main window's close handler. Its flags are the main window's logout state.
#include "platform/widgets/Form.h"

#include <string>

namespace korz
{

class LogoutHost;

// The main window's logout state, which the login set-up shares.
struct LogoutFlags {
    // Set by the caller before a logout that must not ask, upload or send the
    // logout record; cleared by the reset at the end of a logout.
    bool &ForcedLogout;
    // Set by the login time-out: the close handler then skips its question.
    bool &ClosingWithoutAsking;
    // While set, a completion of file code "U01" ends an upload (it is not a
    // downloaded profile to restore); that completion stores its status.
    bool &UploadMarker;
    // -1 while an upload is awaited; then the transfer's status.
    int &ProfileStatus;
};

class LogoutSequence
{
  public:
    LogoutSequence(LogoutHost &host, const LogoutFlags &flags)
        : ForcedLogout(flags.ForcedLogout), ClosingWithoutAsking(flags.ClosingWithoutAsking),
          UploadMarker(flags.UploadMarker), ProfileStatus(flags.ProfileStatus), host_(host)
    {
    }

    bool &ForcedLogout;
    bool &ClosingWithoutAsking;
    bool &UploadMarker;
    int &ProfileStatus;

    // How long the logout record may take to leave before the disconnect.
    static constexpr int FlushMs = 2000;

    void Logout();
    // The main window's close handler.
    void FormClose(Form::CloseAction &action, Form &mainForm);

    // Packs, uploads and waits as the logout does. False when the wait was
    // cut short by the program ending or by another logout, which then does
    // the rest.
    bool UploadProfileAndWait();

    static std::string LogoutRecord(const std::string &hhmmss);
    // Overwrites the password's bytes before letting it go.
    static void WipeText(std::string &s);

  private:
    LogoutHost &host_;
    // Counts logouts that got past the question, so a wait sees one that ran
    // (and was reset) while it waited.
    unsigned logouts_ = 0;
};

} // namespace korz
