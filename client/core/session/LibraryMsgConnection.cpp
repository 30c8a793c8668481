/*
 * Binds the library's msgCli exports into LibraryChannel and opens the message channel. readyFd
 * gives the library's receive descriptor, or -1 once the handle has been released.
 */
#include "core/session/LibraryMsgConnection.h"

#include "core/session/LibraryChannel.h"
#include "dllkorzclir.h"

namespace korz
{

namespace
{

class LibraryMsgConnection
    : public LibraryChannel<MsgConnection, msgCliHdl, msgCliSend, msgCliRecv, msgCliFixDisconn>
{
  public:
    using LibraryChannel::LibraryChannel;
    int readyFd() override
    {
        msgCliHdl *h = handle();
        return h ? msgCliRecvFd(h) : -1;
    }
};

} // namespace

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
