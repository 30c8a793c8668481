// The other end of korzgw's control socket: one connection, each command
// line answered by korzgw's one answer line.
#ifndef KORZGW_CONTROLCLIENT_H
#define KORZGW_CONTROLCLIENT_H

#include <string>

namespace korzgw
{

class ControlClient
{
  public:
    ControlClient() = default;
    ~ControlClient();
    ControlClient(const ControlClient &) = delete;
    ControlClient &operator=(const ControlClient &) = delete;

    // False with a reason when nothing listens there.
    bool connect(const std::string &host, int port, std::string &error);
    // Sends one command (no line breaks in it) and reads its answer line;
    // false with a reason when the line is refused, the connection is lost
    // or no answer comes within timeoutMs. A connection korzgw ended while
    // it was quiet (every answer read) is made again first.
    bool command(const std::string &line, std::string &answer, std::string &error,
                 int timeoutMs = 10000);

  private:
    // korzgw has ended the connection.
    bool ended() const;

    int fd_ = -1;
    std::string host_;
    int port_ = 0;
    std::string buffer_;
};

} // namespace korzgw

#endif
