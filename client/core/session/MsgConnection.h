#pragma once
// An open message channel as the polling thread sees it; the library-backed
// connection comes from a connector, tests bring their own.
#include <functional>
#include <memory>
#include <string>

namespace korz
{

class MsgConnection
{
  public:
    virtual ~MsgConnection() = default;
    // The library's answers: 0 or a length, negative on failure.
    virtual int send(const std::string &msgName, const std::string &line) = 0;
    virtual int recv(int bufSize, std::string &out) = 0;
    // A descriptor that, once recv has answered 0, turns readable when recv
    // has something again (the next record or the channel's end); -1 when
    // the channel has none and is polled on a timer. Watched, never read.
    virtual int readyFd() { return -1; }
    // Releases the channel once; the library's answer (0 done).
    virtual int disconnect() = 0;
};

struct MsgConnectSettings {
    std::string SenderID, TargetID, BasePath, Host, Profile, EncodeKey;
    int Port = 0;
    int heartbeat = 0;
};

// Sets ErrorCode as the library does; null when no channel was opened.
using MsgConnector =
    std::function<std::shared_ptr<MsgConnection>(const MsgConnectSettings &, int &ErrorCode)>;

} // namespace korz
