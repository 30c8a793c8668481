/*
 * Wraps a handle from the library's msgCli exports as a MsgConnection. While the handle is held,
 * send and recv pass through, and disconnect releases it once. After that, send and disconnect
 * return -2 and recv returns -1. The destructor calls disconnect, so an open channel is released.
 */
#include "LibraryMsgConnection.h"

#include "dllkorzclir.h"

#include <algorithm>
#include <vector>

namespace korz
{

LibraryMsgConnection::~LibraryMsgConnection()
{
    disconnect();
}

int LibraryMsgConnection::send(const std::string &msgName, const std::string &line)
{
    if (!hdl_)
        return -2;
    return msgCliSend(hdl_, msgName.c_str(), int(line.size()), line.c_str());
}

int LibraryMsgConnection::recv(int bufSize, std::string &out)
{
    out.clear();
    if (!hdl_)
        return -1;
    if (bufSize < 1)
        return -7;
    // One extra zero byte leaves room for a terminator. The copy is clamped to bufSize, and a
    // result of zero or less leaves out empty.
    std::vector<char> buf(size_t(bufSize) + 1, '\0');
    const int n = msgCliRecv(hdl_, bufSize, buf.data());
    if (n > 0)
        out.assign(buf.data(), size_t(std::min(n, bufSize)));
    return n;
}

int LibraryMsgConnection::disconnect()
{
    if (!hdl_)
        return -2;
    // The member is cleared first, so the destructor's call after an explicit disconnect returns
    // -2 instead of releasing again.
    msgCliHdl *h = hdl_;
    hdl_ = nullptr;
    return msgCliFixDisconn(h);
}

std::shared_ptr<MsgConnection> libraryMsgConnector(const MsgConnectSettings &s, int &ErrorCode)
{
    // The library writes its connect code into ErrorCode even when it returns no handle.
    msgCliHdl *h =
        msgCliFixConn(s.SenderID.c_str(), s.TargetID.c_str(), s.BasePath.c_str(), s.Host.c_str(),
                      s.Port, s.heartbeat, s.Profile.c_str(), &ErrorCode);
    if (!h)
        return nullptr;
    return std::make_shared<LibraryMsgConnection>(h);
}

} // namespace korz
