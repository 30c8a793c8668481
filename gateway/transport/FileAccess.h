// Which file connections korzgw serves. The file channel has no logon of its
// own: a connection speaks for the terminal whose file sender ID its messages
// carry, and is served only while that terminal's message session is logged
// on from the same address, for the user logged in there, and not once a
// removal ended that user's login.
#ifndef KORZGW_FILEACCESS_H
#define KORZGW_FILEACCESS_H

#include "exchange/ExchangeLogic.h"
#include "transport/FileSession.h"

#include <functional>
#include <string>

namespace korzgw
{

// Whether the terminal's message session is logged on, and from where.
using LoggedOnFrom = std::function<bool(const std::string &terminal, std::string &peer)>;

FileSession::Access fileAccess(const ExchangeLogic &logic, const LoggedOnFrom &loggedOnFrom,
                               const std::string &fileSender, const std::string &peer);

} // namespace korzgw

#endif
