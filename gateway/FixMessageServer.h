// korzgw's message server: QuickFIX/C++ sessions, one per terminal, that
// accept the client's FIX 4.3 logon on a loopback listener of our own (so the
// listener binds to the given address), convert application messages to
// records and back, and put the exchange logic behind them. Everything runs
// on the thread that calls handleReady() and tick().
#ifndef KORZGW_FIXMESSAGESERVER_H
#define KORZGW_FIXMESSAGESERVER_H

#include "ExchangeLogic.h"
#include "GatewayLog.h"
#include "RecordConverter.h"

#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace korzgw
{

struct MessageServerSettings {
    std::string host = "127.0.0.1";
    int port = 21188;
    // Folder of QuickFIX's session store.
    std::string storeDir;
    // The gateway's own identifier, as the client names its target.
    std::string compID = "korzMsgSvr";
};

class FixMessageServer
{
  public:
    FixMessageServer(ExchangeLogic &logic, const RecordConverter &converter, GatewayLog &log);
    ~FixMessageServer();
    FixMessageServer(const FixMessageServer &) = delete;
    FixMessageServer &operator=(const FixMessageServer &) = delete;

    // Makes a session per terminal of the logic's data and starts listening.
    bool start(const MessageServerSettings &settings, std::string &error);
    // Logs every session out and closes every connection.
    void stop();
    int port() const;

    void collectPollFds(std::vector<pollfd> &fds) const;
    // Serves the descriptors that poll() reported ready.
    void handleReady(const std::vector<pollfd> &fds);
    // Heartbeats, test requests and time-outs of the connected sessions.
    void tick();
    // Sends each record to its terminal; false when one could not be sent.
    bool deliver(const std::vector<Envelope> &envelopes);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace korzgw

#endif
