/*
 * Tests the socket helpers over loopback connections. A Listener is bound to a port the kernel
 * picks, and a Connection's client end comes from TCPConnect. set_address turns host and service
 * texts into a sockaddr_in, writen sends a whole buffer, and readSome reads what is available with
 * an optional timeout in seconds measured on the library's clock. The error cases cover refused
 * connects, closed peers and bad descriptors.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "UtTestSupport.h"
#include "ut/sock.h"

using namespace uttest;

namespace
{

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, (sockaddr *)&a, sizeof a) == 0 && listen(fd, 4) == 0 &&
            getsockname(fd, (sockaddr *)&a, &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    int acceptOne() { return accept(fd, nullptr, nullptr); }
};

// Both ends of one loopback connection made by TCPConnect.
struct Connection {
    Listener l;
    // Members are built in order, so the listener and its port exist before TCPConnect runs, and
    // the backlog of 4 holds the connection until accept.
    int client = TCPConnect("127.0.0.1", l.port);
    int server = l.acceptOne();
    ~Connection()
    {
        closeSocket(client);
        closeSocket(server);
    }
};

TEST(SetAddress, ServicesAndHosts)
{
    // Numeric services are read with C prefixes, so 0x50 is 80 and 010 is octal 8, and names go
    // through the services database. A null host gives the any address. An empty, null, over-range
    // or unknown service gives -1.
    struct Case {
        const char *host;
        const char *service;
        int rc;
        int port;
        const char *addr;
    } cases[] = {
        {"127.0.0.1", "0x50", 0, 80, "127.0.0.1"},
        {"127.0.0.1", "010", 0, 8, "127.0.0.1"},
        {"127.0.0.1", "8080", 0, 8080, "127.0.0.1"},
        {"127.0.0.1", "http", 0, 80, "127.0.0.1"},
        {"255.255.255.255", "1", 0, 1, "255.255.255.255"},
        {"localhost", "1", 0, 1, "127.0.0.1"},
        {nullptr, "1", 0, 1, "0.0.0.0"},
        {"127.0.0.1", "", -1, 0, nullptr},
        {"127.0.0.1", nullptr, -1, 0, nullptr},
        {"127.0.0.1", "70000", -1, 0, nullptr},
        {"127.0.0.1", "no-such-service-here", -1, 0, nullptr},
    };
    for (const Case &c : cases) {
        sockaddr_in a;
        SCOPED_TRACE(std::string(c.host ? c.host : "(null)") + " " +
                     (c.service ? c.service : "(null)"));
        ASSERT_EQ(set_address(c.host, c.service, &a, "tcp"), c.rc);
        if (c.rc != 0)
            continue;
        EXPECT_EQ(a.sin_family, AF_INET);
        EXPECT_EQ(ntohs(a.sin_port), c.port);
        char text[INET_ADDRSTRLEN];
        EXPECT_STREQ(inet_ntop(AF_INET, &a.sin_addr, text, sizeof text), c.addr);
    }
    EXPECT_EQ(isDotAddr("10.1.2.3", nullptr), 1);
    // An address of three parts is not taken as dotted.
    EXPECT_EQ(isDotAddr("10.1.2", nullptr), 0);
    EXPECT_EQ(isDotAddr("host.example", nullptr), 0);
    EXPECT_EQ(winInit(), 0);
}

TEST(Sockets, RoundTripOverLoopback)
{
    Connection conn;
    int c = conn.client, s = conn.server;
    ASSERT_GE(c, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(fcntl(c, F_GETFL) & O_NONBLOCK, 0); // handed over blocking

    // More than the socket buffers hold, so writen must loop while the
    // reader drains.
    std::string data(4 * 1024 * 1024, '\0');
    // The varying pattern i*7 lets a lost or reordered chunk show up in the final comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (char)(i * 7);
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        while (got.size() < data.size()) {
            // Without a timeout readSome returns up to the buffer size, and a result of 0 or less
            // ends the loop.
            int n = readSome(s, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, (size_t)n);
        }
    });
    EXPECT_EQ(writen(c, data.data(), (int)data.size()), (int)data.size());
    reader.join();
    EXPECT_TRUE(got == data);

    char buf[8];
    // A negative length gives -1 and a zero length gives 0; the fourth argument is a timeout in
    // seconds.
    EXPECT_EQ(readSome(s, buf, -1, 1), -1);
    EXPECT_EQ(readSome(s, buf, 0, 1), 0);
    EXPECT_EQ(writen(s, "pong", 4), 4);
    // A buffer of 8 receives the 4 bytes that were sent.
    EXPECT_EQ(readSome(c, buf, sizeof buf, 5), 4);
}

TEST(Sockets, TimedReadEndsByTheLibraryClock)
{
    Connection conn;
    ASSERT_GE(conn.server, 0);
    ManualClock clock(1000000);
    char buf[8];
    // The 5-second timeout passes in library time, so the manual clock ends up more than 5000 ms
    // ahead.
    EXPECT_EQ(readSome(conn.client, buf, sizeof buf, 5), 0); // no real 5 s wait
    EXPECT_GT(uNowMs() - 1000000, 5000);
}

TEST(Sockets, PeerThatClosesNeverKillsTheProcess)
{
    Connection conn;
    int c = conn.client;
    ASSERT_GE(conn.server, 0);
    closeSocket(conn.server);
    // Setting server to -1 keeps the Connection destructor from closing it a second time.
    conn.server = -1;
    char buf[8];
    // The closed peer reads as 0, both with and without a timeout.
    EXPECT_EQ(readSome(c, buf, sizeof buf, 5), 0);
    EXPECT_EQ(readSome(c, buf, sizeof buf), 0);
    // The first sends may still be buffered; a later one meets the reset and
    // reports it (without MSG_NOSIGNAL SIGPIPE would end this test binary).
    int rc = 0;
    std::string block(65536, 'x');
    // Up to 100 blocks of 64 KiB give the reset time to arrive, and the loop stops at the first
    // negative result.
    for (int i = 0; i < 100 && rc >= 0; ++i)
        rc = writen(c, block.data(), (int)block.size());
    EXPECT_EQ(rc, -1);
}

TEST(Sockets, RefusedConnectAndBadSocket)
{
    int port;
    {
        Listener l;
        // The listener closes at the end of this block, which leaves nothing listening on the
        // port.
        port = l.port;
    }
    EXPECT_EQ(TCPConnect("127.0.0.1", port), -1);
    char buf[4];
    // A descriptor of -1 gives -1 from both readSome and writen.
    EXPECT_EQ(readSome(-1, buf, sizeof buf, 1), -1);
    EXPECT_EQ(writen(-1, "x", 1), -1);
}

} // namespace
