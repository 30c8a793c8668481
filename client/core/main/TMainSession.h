#pragma once
// The main window's login and record work in one place: the shared login
// state, the record dispatcher, the login set-up and the login table. The main
// window owns one and hands it its port; the three parts reach each other
// through it.
#include "core/login/MainLoginState.h"

#include <memory>

namespace korz
{

class MainWindowPort;
class RecordDispatcher;
class LoginSetup;
class LoginTable;

class TMainSession
{
  public:
    // The state is the main window's own, or one of the session's.
    TMainSession(MainWindowPort &port, MainLoginState &state);
    explicit TMainSession(MainWindowPort &port);
    ~TMainSession();
    TMainSession(const TMainSession &) = delete;
    TMainSession &operator=(const TMainSession &) = delete;

    MainWindowPort &Port;
    MainLoginState &State;

    RecordDispatcher &Dispatcher() { return *dispatcher_; }
    LoginSetup &Login() { return *login_; }
    LoginTable &Table() { return *table_; }

  private:
    std::unique_ptr<MainLoginState> ownState_;
    std::unique_ptr<RecordDispatcher> dispatcher_;
    std::unique_ptr<LoginSetup> login_;
    std::unique_ptr<LoginTable> table_;
};

} // namespace korz
