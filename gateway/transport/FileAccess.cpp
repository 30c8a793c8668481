#include "transport/FileAccess.h"

namespace korzgw
{

FileSession::Access fileAccess(const ExchangeLogic &logic, const LoggedOnFrom &loggedOnFrom,
                               const std::string &fileSender, const std::string &peer)
{
    FileSession::Access access;
    for (const GatewayTerminal &t : logic.data().terminals()) {
        std::string from;
        // A terminal whose user was removed is not served, as one whose
        // session has ended: his upload after it is refused (0004).
        if (t.fileSenderID != fileSender || !loggedOnFrom(t.msgSenderID, from) || from != peer ||
            logic.loginEnded(t.msgSenderID))
            continue;
        access.served = true;
        access.user = logic.userOn(t.msgSenderID);
    }
    return access;
}

} // namespace korzgw
