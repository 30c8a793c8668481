#pragma once
// The main window's login and record work in one place: the shared login
// state, the way out for records, the record dispatcher, the login set-up and
// the login table. The main window owns one and hands it its port; the parts
// reach each other through it.
#include "core/login/MainLoginState.h"

#include <memory>

namespace korz
{

class HostLineOut;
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

    // Every record sent goes out here (queued through the port).
    const HostLineOut &LineOut() const { return *lineOut_; }
    RecordDispatcher &Dispatcher() { return *dispatcher_; }
    LoginSetup &Login() { return *login_; }
    LoginTable &Table() { return *table_; }

  private:
    std::unique_ptr<MainLoginState> ownState_;
    std::unique_ptr<HostLineOut> lineOut_;
    std::unique_ptr<RecordDispatcher> dispatcher_;
    std::unique_ptr<LoginSetup> login_;
    std::unique_ptr<LoginTable> table_;
};

} // namespace korz
