#pragma once
// The main window's login and record work in one place: the shared login
// state, the way out for records, the record dispatcher, the login set-up and
// the login table. The main window owns one and hands it its port; the parts
// reach each other through it, the login's parts through its login side.
#include "core/login/LoginSession.h"

#include <memory>

namespace korz
{

class MainWindowPort;
class RecordDispatcher;

class TMainSession : public LoginSession
{
  public:
    // The state is the main window's own, or one of the session's.
    TMainSession(MainWindowPort &port, MainLoginState &state);
    explicit TMainSession(MainWindowPort &port);
    ~TMainSession() override;

    const HostLineOut &LineOut() const override { return *lineOut_; }
    RecordDispatcher &Dispatcher() { return *dispatcher_; }
    LoginSetup &Login() override { return *login_; }
    LoginTable &Table() override { return *table_; }
    MainDownloads &Downloads() override { return *downloads_; }
    // The main window's file channel is a new one: it serves none of the
    // requests the last one dropped.
    void FileChannelOpened();

  private:
    TMainSession(MainWindowPort &port, std::unique_ptr<MainLoginState> &&ownState);
    TMainSession(MainWindowPort &port, MainLoginState &state,
                 std::unique_ptr<MainLoginState> &&ownState);

    std::unique_ptr<MainLoginState> ownState_;
    std::unique_ptr<HostLineOut> lineOut_;
    std::unique_ptr<MainDownloads> downloads_;
    std::unique_ptr<RecordDispatcher> dispatcher_;
    std::unique_ptr<LoginSetup> login_;
    std::unique_ptr<LoginTable> table_;
};

} // namespace korz
