#include "core/session/LibraryMsgConnection.h"

#include "core/session/LibraryChannel.h"
#include "dllkorzclir.h"

namespace korz
{

using LibraryMsgConnection =
    LibraryChannel<MsgConnection, msgCliHdl, msgCliSend, msgCliRecv, msgCliFixDisconn>;

std::shared_ptr<MsgConnection> libraryMsgConnector(const MsgConnectSettings &s, int &ErrorCode)
{
    msgCliHdl *h =
        msgCliFixConn(s.SenderID.c_str(), s.TargetID.c_str(), s.BasePath.c_str(), s.Host.c_str(),
                      s.Port, s.heartbeat, s.Profile.c_str(), &ErrorCode);
    if (!h)
        return nullptr;
    return std::make_shared<LibraryMsgConnection>(h);
}

} // namespace korz
