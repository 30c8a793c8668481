#pragma once
// The login's view of the main window's session: the main window through its
// login port, the shared login state, the way out for records, the main
// window's downloads, and the login set-up and login table, which reach each
// other through it. The main window's session implements it.
#include "core/login/LoginPort.h"
#include "core/login/MainLoginState.h"

namespace korz
{

class HostLineOut;
class LoginSetup;
class MainDownloads;
class LoginTable;

class LoginSession
{
  public:
    LoginSession(LoginPort &port, MainLoginState &state) : Port(port), State(state) {}
    virtual ~LoginSession() = default;
    LoginSession(const LoginSession &) = delete;
    LoginSession &operator=(const LoginSession &) = delete;

    LoginPort &Port;
    MainLoginState &State;

    // Every record sent goes out here.
    virtual const HostLineOut &LineOut() const = 0;
    virtual LoginSetup &Login() = 0;
    virtual LoginTable &Table() = 0;
    // Every file the main window fetches is asked for here.
    virtual MainDownloads &Downloads() = 0;
};

} // namespace korz
