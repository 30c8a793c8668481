#include "core/main/TMainSession.h"

#include "core/login/LoginSetup.h"
#include "core/login/LoginTable.h"
#include "core/main/MainWindowPort.h"
#include "core/main/RecordDispatcher.h"
#include "core/session/HostLineOut.h"

namespace korz
{

TMainSession::TMainSession(MainWindowPort &port) : TMainSession(port, *new MainLoginState)
{
    ownState_.reset(&State);
}

TMainSession::TMainSession(MainWindowPort &port, MainLoginState &state)
    : Port(port), State(state),
      lineOut_(std::make_unique<HostLineOut>(
          [&port](const std::string &line) { port.QueueHostLine(line); })),
      dispatcher_(std::make_unique<RecordDispatcher>(*this)),
      login_(std::make_unique<LoginSetup>(*this)), table_(std::make_unique<LoginTable>(*this))
{
}

TMainSession::~TMainSession() = default;

} // namespace korz
