// Small I/O helpers that korzgw's readers and servers share.
#ifndef KORZGW_GATEWAYIO_H
#define KORZGW_GATEWAYIO_H

#include <string>

namespace korzgw
{

// The file's bytes; false with a reason when it cannot be read.
bool readFileBytes(const std::string &path, std::string &bytes, std::string &error);

// A non-blocking TCP listener on host:port (port 0: any free port); the
// socket, or -1 with a reason. boundPort receives the port it listens on.
int listenTcp(const std::string &host, int port, int &boundPort, std::string &error);

} // namespace korzgw

#endif
