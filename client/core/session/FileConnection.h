#pragma once
// An open file channel: what the transfer thread uses plus the close. The
// library-backed connection comes from a connector; tests bring their own.
#include "core/session/FileChannel.h"

#include <functional>
#include <memory>
#include <string>

namespace korz
{

class FileConnection : public FileChannel
{
  public:
    // Releases the channel once; the library's answer (0 done). A connection
    // destroyed unreleased releases itself.
    virtual int disconnect() = 0;
};

struct FileConnectSettings {
    std::string SenderID, TargetID, BasePath, Host, Profile;
    int Port = 0;
    int Heartbeat = 0;
};

// Null when the channel cannot be opened.
using FileConnector = std::function<std::shared_ptr<FileConnection>(const FileConnectSettings &)>;

} // namespace korz
