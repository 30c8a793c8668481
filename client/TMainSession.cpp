/*
 * Builds the session around the main window's port; its record dispatcher, login setup and login
 * table each receive this session.
 */
#include "TMainSession.h"

#include "LoginSetup.h"
#include "LoginTable.h"
#include "RecordDispatcher.h"

namespace korz
{

TMainSession::TMainSession(MainWindowPort &port)
    : Port(port), dispatcher_(std::make_unique<RecordDispatcher>(*this)),
      login_(std::make_unique<LoginSetup>(*this)), table_(std::make_unique<LoginTable>(*this))
{
}

TMainSession::~TMainSession() = default;

} // namespace korz
