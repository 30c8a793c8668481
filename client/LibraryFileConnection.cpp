/*
 * Wraps a handle from the library's fileCli exports as a FileConnection. While the handle is held,
 * send and recv pass straight through to the library. disconnect releases the handle once, and
 * after that the other calls return their no-handle codes. The destructor calls disconnect, so a
 * handle still open at destruction is released.
 */
#include "LibraryFileConnection.h"

#include "dllkorzclir.h"

#include <algorithm>
#include <vector>

namespace korz
{

LibraryFileConnection::~LibraryFileConnection()
{
    disconnect();
}

int LibraryFileConnection::send(const std::string &msgName, const std::string &record)
{
    if (!hdl_)
        return -2;
    return fileCliSend(hdl_, msgName.c_str(), int(record.size()), record.c_str());
}

int LibraryFileConnection::recv(int bufSize, std::string &out)
{
    out.clear();
    if (!hdl_)
        return -1;
    if (bufSize < 1)
        return -7;
    // The buffer is one byte longer than bufSize and zero-filled, which leaves room for a
    // terminator. The copy is clamped to bufSize: if bufSize is 4 and the library reports 6, out
    // keeps 4 bytes. A result of zero or less leaves out empty and is returned unchanged.
    std::vector<char> buf(size_t(bufSize) + 1, '\0');
    const int n = fileCliRecv(hdl_, bufSize, buf.data());
    if (n > 0)
        out.assign(buf.data(), size_t(std::min(n, bufSize)));
    return n;
}

int LibraryFileConnection::disconnect()
{
    if (!hdl_)
        return -2;
    // The member is cleared before the release, so a second call returns -2 rather than releasing
    // the handle twice.
    fileCliHdl *h = hdl_;
    hdl_ = nullptr;
    return fileCliFixDisconn(h);
}

std::shared_ptr<FileConnection> libraryFileConnector(const FileConnectSettings &s)
{
    fileCliHdl *h = fileCliFixConn(s.SenderID.c_str(), s.TargetID.c_str(), s.BasePath.c_str(),
                                   s.Host.c_str(), s.Port, s.Heartbeat, s.Profile.c_str());
    // A null handle from the library gives a null connection.
    if (!h)
        return nullptr;
    return std::make_shared<LibraryFileConnection>(h);
}

} // namespace korz
