#include "transport/FileAccess.h"

namespace korzgw
{

FileSession::Access fileAccess(const ExchangeLogic &logic, const LoggedOnFrom &loggedOnFrom,
                               const std::string &fileSender, const std::string &peer)
{
    FileSession::Access access;
    for (const GatewayTerminal &t : logic.data().terminals()) {
        std::string from;
        if (t.fileSenderID != fileSender || !loggedOnFrom(t.msgSenderID, from) || from != peer)
            continue;
        access.served = true;
        access.user = logic.userOn(t.msgSenderID);
    }
    return access;
}

} // namespace korzgw
