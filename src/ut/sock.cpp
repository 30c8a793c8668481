/*
 * Socket helpers over the POSIX API. set_address builds an IPv4 address from host and service
 * text. TCPConnect resolves through it, creates a stream socket and connects with connectSocket,
 * and readSome and writen move data on the connected socket. Waits are cut into short polls or
 * sleeps: a connect checks uWaitsStopped between slices, and a read with a limit measures the time
 * passed on the library's clock. Most errors go to the default log through dlogErr; a failed
 * socket creation prints to standard error instead.
 */
#include "ut/sock.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ut/log.h"
#include "ut/uclock.h"

namespace
{
// How often a connect under way looks whether its caller is ending.
const int kConnectSliceMs = 10;
} // namespace

// No setup is needed on this platform; the result is always 0.
int winInit(void)
{
    return 0;
}

int isDotAddr(const char *text, struct in_addr *addr)
{
    struct in_addr a;
    // inet_pton with AF_INET accepts only the four-part dotted IPv4 form; addr may be null to test
    // the text alone.
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return 0;
    if (addr)
        *addr = a;
    return 1;
}

static int serviceType(const char *protocol)
{
    // Only "udp" selects datagrams; null or any other text gives a stream.
    return protocol && strcmp(protocol, "udp") == 0 ? SOCK_DGRAM : SOCK_STREAM;
}

int set_address(const char *host, const char *service, struct sockaddr_in *addr,
                const char *protocol)
{
    if (!addr)
        return -1;
    memset(addr, 0, sizeof *addr);
    addr->sin_family = AF_INET;
    // A null host means any local address, as used for binding.
    if (!host) {
        addr->sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (!isDotAddr(host, &addr->sin_addr)) {
        struct addrinfo hints;
        memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        hints.ai_socktype = serviceType(protocol);
        struct addrinfo *res = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
            dlogErr("set_address, unknown host[%s]\n", host);
            return -1;
        }
        addr->sin_addr = ((struct sockaddr_in *)res->ai_addr)->sin_addr;
        freeaddrinfo(res);
    }
    if (!service || !*service) {
        dlogErr("set_address, invalid sname argument for service name or port number.\n");
        return -1;
    }
    char *end = nullptr;
    errno = 0;
    // Base 0 makes "8080" decimal, "0x1F90" hex and "010" octal (8). A leading '-' is not taken as
    // a number, because strtoul would wrap it; such text goes on to the service lookup.
    unsigned long port = strtoul(service, &end, 0);
    if (*service != '-' && end && *end == '\0' && errno == 0) {
        // E.g. "70000" parses as a number but is over 65535 and is refused.
        if (port > 65535) {
            dlogErr("unknown service[%s]\n", service);
            return -1;
        }
        addr->sin_port = htons((uint16_t)port);
        return 0;
    }
    // Non-numeric names such as "http" are looked up for the protocol's socket type.
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = serviceType(protocol);
    hints.ai_flags = AI_PASSIVE;
    struct addrinfo *res = nullptr;
    if (getaddrinfo(nullptr, service, &hints, &res) != 0 || !res) {
        dlogErr("unknown service[%s]\n", service);
        return -1;
    }
    addr->sin_port = ((struct sockaddr_in *)res->ai_addr)->sin_port;
    freeaddrinfo(res);
    return 0;
}

int connectSocket(int sock, const struct sockaddr_in *addr)
{
    // Begun without blocking and waited for in slices: a connect that is
    // never answered has no time-out of its own, but a caller that is ending
    // does not wait for it.
    int fl = fcntl(sock, F_GETFL, 0);
    // The socket is non-blocking only for the connect; the original flags are restored before
    // returning, whatever the outcome.
    if (fl < 0 || fcntl(sock, F_SETFL, fl | O_NONBLOCK) != 0)
        return -1;
    int rc = connect(sock, (const struct sockaddr *)addr, sizeof *addr);
    int err = rc == 0 ? 0 : errno;
    // EINTR is handled like EINPROGRESS: the connect goes on in the kernel and is waited for the
    // same way.
    if (rc != 0 && (err == EINPROGRESS || err == EINTR)) {
        for (;;) {
            if (uWaitsStopped()) {
                err = ECANCELED;
                break;
            }
            struct pollfd p = {sock, POLLOUT, 0};
            // poll returns once the socket is writable or has failed; SO_ERROR then gives the
            // connect's result, 0 on success.
            int n = poll(&p, 1, kConnectSliceMs);
            // An interrupted poll just goes round again.
            if (n < 0 && errno != EINTR) {
                err = errno;
                break;
            }
            if (n > 0) {
                socklen_t len = sizeof err;
                if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
                break;
            }
        }
    }
    fcntl(sock, F_SETFL, fl);
    // errno carries the cause to the caller, ECANCELED when waits were stopped.
    errno = err;
    return err == 0 ? 0 : -1;
}

int TCPConnect(const char *host, int port)
{
    char service[16];
    // The port is passed as decimal text, so set_address takes its numeric branch.
    snprintf(service, sizeof service, "%d", port);
    struct sockaddr_in addr;
    if (set_address(host, service, &addr, "tcp") != 0)
        return -1;
    // SOCK_CLOEXEC keeps the socket out of programs that are executed later.
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        fprintf(stderr, "Create socket error\n");
        return -1;
    }
    int rc = connectSocket(sock, &addr);
    // On failure the socket is closed here, and the caller only sees -1.
    if (rc != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

int setNoDelay(int sock)
{
    int on = 1;
    return setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int closeSocket(int sock)
{
    return close(sock);
}

static int readFailed(int rc, int err)
{
    // Both lines are logged, and the result is always -1.
    dlogErr("readSome, (%d)\n", rc);
    dlogErr("readSome, (%d) [%s]\n", err, logErrText(err));
    return -1;
}

static int peerClosed(int err)
{
    // A closed peer gives 0, the same result as a time-out.
    dlogErr("readSome, (%d) [%s]\n", err, logErrText(err));
    return 0;
}

namespace
{

// Both forms of readSome: seconds < 0 waits for data without a limit.
int readSomeFor(int sock, char *buf, int len, int seconds)
{
    // A negative len is an error; a len of 0 returns 0 at once without touching the socket.
    if (len < 0)
        return -1;
    if (len == 0)
        return 0;
    int64_t start = uNowMs();
    for (;;) {
        errno = 0;
        // recv never blocks here, because the loop does the waiting; EAGAIN only means there is no
        // data yet.
        ssize_t n = recv(sock, buf, (size_t)len, MSG_DONTWAIT);
        if (n > 0)
            return (int)n;
        if (n == 0)
            return peerClosed(errno);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return readFailed((int)n, errno);
        // Without a limit it polls 2 ms for input and tries again, ending only on data, a close or
        // an error.
        if (seconds < 0) {
            struct pollfd p = {sock, POLLIN, 0};
            poll(&p, 1, 2);
            continue;
        }
        // E.g. seconds 3 returns 0 once more than 3000 ms have passed without data; seconds 0
        // still retries, with 1 ms sleeps, until the clock has moved past the start.
        if (uNowMs() - start > (int64_t)seconds * 1000)
            return 0;
        uSleepMs(1);
    }
}

} // namespace

int readSome(int sock, char *buf, int len, int seconds)
{
    // A negative limit becomes 0 here, so only the three-argument form waits without end.
    return readSomeFor(sock, buf, len, seconds < 0 ? 0 : seconds);
}

int readSome(int sock, char *buf, int len)
{
    return readSomeFor(sock, buf, len, -1);
}

int writen(int sock, const char *buf, int len)
{
    int done = 0;
    while (done < len) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE.
        ssize_t n = send(sock, buf + done, (size_t)(len - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += (int)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // With the send buffer full it waits up to 1 ms for room before trying again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
            // Goes on as soon as the peer took some.
            struct pollfd p = {sock, POLLOUT, 0};
            poll(&p, 1, 1);
            continue;
        }
        // Another error returns -1 and a zero-byte send returns 0; in both cases the caller gets
        // no count of the bytes already sent.
        return (int)n;
    }
    // All len bytes were sent; a len of 0 or less returns len without sending.
    return len;
}
