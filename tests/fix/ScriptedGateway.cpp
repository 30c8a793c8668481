/*
 * Opens a loopback TCP listener on a port the kernel picks, accepts one client and plays the
 * server side of a FIX exchange for a test. The constructor must run first, and acceptOne must
 * succeed before send, sendLater or readMessage use the client connection. readMessage keeps
 * received bytes in in_ and cuts out one message at a time from its BodyLength field, leaving
 * later bytes for the next call. sendLater threads write on their own and are joined only in the
 * destructor.
 */
#include "ScriptedGateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

ScriptedGateway::ScriptedGateway()
{
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back into port_.
    a.sin_port = 0;
    bind(listenFd_, (sockaddr *)&a, sizeof a);
    listen(listenFd_, 4);
    socklen_t len = sizeof a;
    getsockname(listenFd_, (sockaddr *)&a, &len);
    port_ = ntohs(a.sin_port);
}

ScriptedGateway::~ScriptedGateway()
{
    // Joining every sender before closeClient keeps a delayed send from writing to a descriptor
    // that is already closed.
    for (std::thread &t : senders_)
        t.join();
    closeClient();
    close(listenFd_);
}

bool ScriptedGateway::acceptOne(int waitMs)
{
    pollfd p = {listenFd_, POLLIN, 0};
    // A timeout (0) or an error (-1) both count as no client.
    if (poll(&p, 1, waitMs) != 1)
        return false;
    conn_ = accept(listenFd_, nullptr, nullptr);
    return conn_ >= 0;
}

void ScriptedGateway::send(const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE. On
        // an error or 0 the rest of the bytes are dropped without notice. A partial write resumes
        // from done.
        ssize_t n = ::send(conn_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += (size_t)n;
    }
}

void ScriptedGateway::sendLater(const std::string &bytes, int delayMs)
{
    // bytes is captured by value, so the caller's string may go away. this is captured too, so the
    // gateway must outlive the thread, which the destructor's join ensures.
    senders_.emplace_back([this, bytes, delayMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        send(bytes);
    });
}

std::string ScriptedGateway::readMessage()
{
    for (;;) {
        // "8=...<SOH>9=n<SOH>" + n body bytes + "10=ccc<SOH>"
        size_t l = in_.find("\x01"
                            "9=");
        size_t s = l == std::string::npos ? l : in_.find('\x01', l + 1);
        if (s != std::string::npos) {
            // atol reads the BodyLength digits after "9=" and stops at the SOH. The 7 is "10=ccc"
            // plus its SOH. For "8=FIX.4.3<SOH>9=5<SOH>", s is 13, so the message ends at 13+1+5+7
            // = 26.
            size_t end = s + 1 + atol(in_.c_str() + l + 3) + 7;
            if (in_.size() >= end) {
                std::string m = in_.substr(0, end);
                in_.erase(0, end);
                return m;
            }
        }
        pollfd p = {conn_, POLLIN, 0};
        // The 5 s limit is per wait for more bytes. Incomplete bytes stay in in_.
        if (poll(&p, 1, 5000) != 1)
            return "";
        char buf[4096];
        ssize_t n = recv(conn_, buf, sizeof buf, 0);
        if (n <= 0)
            return "";
        in_.append(buf, (size_t)n);
    }
}

void ScriptedGateway::closeClient()
{
    // Setting -1 makes a second call, such as the destructor's after a test's own closeClient, do
    // nothing.
    if (conn_ >= 0)
        close(conn_);
    conn_ = -1;
}
