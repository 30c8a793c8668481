// korzgw's control channel on a loopback port: the answers of a pass wait
// until korzgw's loop has the pass's day on disk (sendHeld()), since an
// answer may tell a deal number.
#include "control/ControlChannel.h"
#include "GatewayTestSupport.h"
#include "LoopbackConnect.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korzgw;

namespace
{

TEST(ControlChannelTest, AnswersWaitForThePass)
{
    GatewayData data;
    data.addFirm("0001");
    ExchangeLogic logic(data, korztest::layouts(), &korztest::nineThirty);
    ControlCommands commands(logic, [](const std::vector<Envelope> &) { return true; });
    ControlChannel channel(commands, [](const std::string &) {});
    std::string error;
    ASSERT_TRUE(channel.listen(0, error)) << error;
    const int client = loopbackConnect(channel.port());
    ASSERT_GE(client, 0);
    const std::string line = "users\n";
    ASSERT_EQ(::send(client, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    for (int i = 0; i < 50 && !channel.holdsAnswers(); ++i) {
        std::vector<pollfd> fds;
        channel.collect(fds);
        if (::poll(fds.data(), fds.size(), 5) > 0)
            channel.handle(fds);
    }
    ASSERT_TRUE(channel.holdsAnswers());
    char buf[256];
    EXPECT_LT(::recv(client, buf, sizeof buf, MSG_DONTWAIT), 0);

    channel.sendHeld();
    EXPECT_FALSE(channel.holdsAnswers());
    pollfd p{client, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, size_t(n)), "OK\n");
    ::close(client);
}

} // namespace
