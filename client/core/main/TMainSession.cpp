/*
 * Builds the session through delegating constructors. With only a port, the session makes its own
 * login state and keeps it in ownState_; given a state, it borrows that state and owns none. The
 * base receives the state reference before ownState_ takes the pointer, and the heap object does
 * not move, so the reference stays valid. Members are built in declaration order, and the
 * dispatcher, login set-up and login table each receive the partly built *this. The line out's
 * lambda keeps a reference to the port, so the port must outlive the session.
 */
#include "core/main/TMainSession.h"

#include "core/login/LoginSetup.h"
#include "core/login/LoginTable.h"
#include "core/main/MainWindowPort.h"
#include "core/main/RecordDispatcher.h"
#include "core/session/HostLineOut.h"
#include "core/session/MainDownloads.h"

namespace korz
{

TMainSession::TMainSession(MainWindowPort &port)
    : TMainSession(port, std::make_unique<MainLoginState>())
{
}

TMainSession::TMainSession(MainWindowPort &port, MainLoginState &state)
    : TMainSession(port, state, nullptr)
{
}

TMainSession::TMainSession(MainWindowPort &port, std::unique_ptr<MainLoginState> &&ownState)
    : TMainSession(port, *ownState, std::move(ownState))
{
}

TMainSession::TMainSession(MainWindowPort &port, MainLoginState &state,
                           std::unique_ptr<MainLoginState> &&ownState)
    : LoginSession(port, state), ownState_(std::move(ownState)),
      lineOut_(std::make_unique<HostLineOut>(
          [&port](const std::string &line) { port.QueueHostLine(line); })),
      downloads_(std::make_unique<MainDownloads>()),
      dispatcher_(std::make_unique<RecordDispatcher>(*this, port)),
      login_(std::make_unique<LoginSetup>(*this)), table_(std::make_unique<LoginTable>(*this))
{
}

TMainSession::~TMainSession() = default;

void TMainSession::FileChannelOpened()
{
    // Pending-download records are dropped, so replies expected on the old channel are not waited
    // for.
    downloads_->Forget();
}

} // namespace korz
