/*
 * Binds the library's fileCli exports into LibraryChannel and opens the file channel, wrapping the
 * returned handle so that send, receive and release go through it.
 */
#include "core/session/LibraryFileConnection.h"

#include "core/session/LibraryChannel.h"
#include "dllkorzclir.h"

namespace korz
{

using LibraryFileConnection =
    LibraryChannel<FileConnection, fileCliHdl, fileCliSend, fileCliRecv, fileCliFixDisconn>;

std::shared_ptr<FileConnection> libraryFileConnector(const FileConnectSettings &s)
{
    fileCliHdl *h = fileCliFixConn(s.SenderID.c_str(), s.TargetID.c_str(), s.BasePath.c_str(),
                                   s.Host.c_str(), s.Port, s.Heartbeat, s.Profile.c_str());
    // A failed connect gives null with no reason; OpenBoth then asks LibraryRefusedFile why.
    if (!h)
        return nullptr;
    return std::make_shared<LibraryFileConnection>(h);
}

} // namespace korz
