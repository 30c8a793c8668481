// korzgw-ctl against a running korzgw's control socket.
#include "control/ControlClient.h"
#include "GatewayProcess.h"
#include "RefusingPort.h"
#include "transport/Listener.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

struct Outcome {
    std::string out;
    int status;
};

// Runs the shell line with CTL standing for korzgw-ctl; its standard output
// and standard error and its exit status.
Outcome run(const std::string &line)
{
    const std::string script = "CTL=" KORZ_BIN_DIR "/korzgw-ctl; " + line + " 2>&1";
    Outcome r{"", -1};
    FILE *p = ::popen(script.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int w = ::pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

std::string controlPort(const std::string &ready)
{
    const std::string key = "control-port=";
    const size_t at = ready.find(key);
    return at == std::string::npos ? std::string() : ready.substr(at + key.size());
}

TEST(ControlClientTest, KorzgwCtlSendsCommandsAndReportsTheAnswers)
{
    char dir[] = "/tmp/korzgw-ctl-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    korztest::GatewayProcess gw;
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--control-port", "0", "--store",
                          std::string(dir) + "/store", "--log", std::string(dir) + "/korzgw.log"}))
        << gw.error();
    const std::string port = controlPort(gw.readyLine());
    ASSERT_FALSE(port.empty()) << gw.readyLine();
    const korztest::RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::string nobody = std::to_string(refusing.port());

    struct Case {
        std::string line;
        std::string out; // the start of the output
        int status;
    };
    const Case cases[] = {
        {"$CTL " + port + " hold 003", "OK\n", 0},
        {"$CTL --host 127.0.0.1 " + port + " waiting", "OK 0\n", 0},
        {"$CTL " + port + " fail 201 1001", "ERR usage: fail FUNCODE ERRCODE", 1},
        // Standard input, one command a line, blank lines skipped.
        {"printf 'release 003\\r\\n\\nbogus\\nusers\\n' | $CTL " + port,
         "OK 0\nERR unknown command", 1},
        {"$CTL " + port + " </dev/null", "", 0}, // no command and no input
        // A line break would slip in a second command: refused, korzgw runs on.
        {"$CTL " + port + " \"$(printf 'users\\nstop')\"", "korzgw-ctl: a command is one line", 2},
        {"$CTL " + nobody + " users", "korzgw-ctl: cannot connect to korzgw's control at", 2},
        {"$CTL", "korzgw-ctl: no port", 2},
        {"$CTL 70000 users", "korzgw-ctl: bad port: 70000", 2},
        {"$CTL --help", "usage: korzgw-ctl", 0},
        // The list of commands from korzgw's own table, with their usages.
        {"$CTL " + port + " help", "OK help; push USER RECORD...; burst USER COUNT RECORD", 0},
        {"$CTL " + port + " users", "OK", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome r = run(c.line);
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
        EXPECT_EQ(r.status, c.status) << r.out;
    }
    EXPECT_EQ(gw.command("waiting"), "OK 0");
    const Outcome stop = run("$CTL " + port + " stop");
    EXPECT_EQ(stop.out, "OK\n");
    EXPECT_EQ(gw.stop(), 0);
    run(std::string("rm -rf ") + dir);
}

// korzgw ends a control connection that stays quiet past its idle time: the
// client connects again for its next command, which runs once. The
// stand-in control ends the first connection unread and answers on the next.
TEST(ControlClientTest, AConnectionKorzgwEndedWhileQuietIsMadeAgain)
{
    korzgw::Listener listener;
    std::string error;
    ASSERT_TRUE(listener.listen("127.0.0.1", 0, error)) << error;
    const auto acceptOne = [&listener] {
        pollfd p{listener.fd(), POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return -1;
        int fd = -1;
        listener.acceptReady(0, [&fd](int accepted, const std::string &) { fd = accepted; });
        return fd;
    };
    korzgw::ControlClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), error)) << error;
    const int quiet = acceptOne();
    ASSERT_GE(quiet, 0);
    ::close(quiet);
    std::string lines;
    std::thread control([&] {
        const int fd = acceptOne();
        char buf[256];
        pollfd p{fd, POLLIN, 0};
        while (fd >= 0 && lines.find('\n') == std::string::npos && ::poll(&p, 1, 5000) == 1) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            lines.append(buf, size_t(n));
        }
        ::send(fd, "OK\n", 3, MSG_NOSIGNAL);
        ::close(fd);
    });
    // On loopback the end has reached the client once close() returns.
    std::string answer;
    EXPECT_TRUE(client.command("users", answer, error, 5000)) << error;
    control.join();
    EXPECT_EQ(answer, "OK");
    EXPECT_EQ(lines, "users\n");
}

// The control takes no password and can stop korzgw: whatever address its
// other ports listen on (all of them here), its own listens on the loopback
// address alone. Read from the system's table of listening sockets; nothing
// connects from outside.
TEST(ControlClientTest, TheControlPortListensOnLoopbackWhateverTheHost)
{
    char dir[] = "/tmp/korzgw-ctl-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    korztest::GatewayProcess gw;
    ASSERT_TRUE(gw.start({"--data", KORZ_SOURCE_DIR "/data", "--host", "0.0.0.0", "--control-port",
                          "0", "--store", std::string(dir) + "/store", "--log",
                          std::string(dir) + "/korzgw.log"}))
        << gw.error();
    // The address each port listens on, as /proc/net/tcp gives it (hex).
    const auto listensOn = [](int port) {
        char wanted[8];
        std::snprintf(wanted, sizeof wanted, ":%04X", port);
        std::ifstream tcp("/proc/net/tcp");
        std::string line, found;
        std::getline(tcp, line);
        while (std::getline(tcp, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A" && local.size() == 13 && local.substr(8) == wanted)
                found += (found.empty() ? "" : " ") + local.substr(0, 8);
        }
        return found;
    };
    EXPECT_EQ(listensOn(gw.port()), "00000000");
    EXPECT_EQ(listensOn(gw.controlPort()), "0100007F");
    const Outcome users = run("$CTL " + std::to_string(gw.controlPort()) + " users");
    EXPECT_EQ(users.status, 0) << users.out;
    EXPECT_EQ(gw.stop(), 0);
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

} // namespace
