#pragma once
// The message channel over the library's msgCli* exports: what TFIXMSG uses
// by default.
#include "core/session/MsgConnection.h"

namespace korz
{

// Opens the message channel through the library, its connect code in
// ErrorCode; null when it cannot. The library takes no encryption key, so
// EncodeKey is not passed on.
std::shared_ptr<MsgConnection> libraryMsgConnector(const MsgConnectSettings &s, int &ErrorCode);

} // namespace korz
