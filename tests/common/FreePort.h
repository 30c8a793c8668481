#pragma once
// A start on a free loopback port, for a server the test or bench cannot
// give a bound socket (QuickFIX's acceptor binds its port itself). A test that
// only needs a port nobody listens on holds one (RefusingPort.h); korzgw takes
// port 0 and names the one it got.
#include <arpa/inet.h>
#include <exception>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace freeport_detail
{

// A loopback port that nobody listens on, picked by the system and let go:
// another process may take it at once, so it is never used but by
// startOnAFreePort(), which tries another then.
inline int loopbackFreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr *)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr *)&a, &len);
    close(fd);
    return ntohs(a.sin_port);
}

} // namespace freeport_detail

// Runs start(port) on a free loopback port until it throws no more: a port
// picked free is let go, and another process may take it before start binds
// it; another is then tried, up to the attempts. False with the last reason.
template <typename Start>
bool startOnAFreePort(Start start, int &port, std::string &error, int attempts = 5)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        port = freeport_detail::loopbackFreePort();
        try {
            start(port);
            return true;
        } catch (const std::exception &e) {
            error = "port " + std::to_string(port) + ": " + e.what();
        }
    }
    return false;
}
