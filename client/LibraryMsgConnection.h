#pragma once
// The message channel over the library's msgCli* exports: what TFIXMSG uses
// by default.
#include "MsgConnection.h"

struct msgCliHdl_s;

namespace korz
{

class LibraryMsgConnection : public MsgConnection
{
  public:
    explicit LibraryMsgConnection(msgCliHdl_s *hdl) : hdl_(hdl) {}
    // A channel left open is released here.
    ~LibraryMsgConnection() override;

    int send(const std::string &msgName, const std::string &line) override;
    int recv(int bufSize, std::string &out) override;
    int disconnect() override;

  private:
    msgCliHdl_s *hdl_;
};

// Opens the message channel through the library, its connect code in
// ErrorCode; null when it cannot. The library takes no encryption key, so
// EncodeKey is not passed on.
std::shared_ptr<MsgConnection> libraryMsgConnector(const MsgConnectSettings &s, int &ErrorCode);

} // namespace korz
