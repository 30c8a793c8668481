// korzgw as a program: loads the data, starts the message server, reads
// control commands from standard input and the control socket, and stops
// cleanly on SIGINT, SIGTERM or the stop command.
#ifndef KORZGW_GATEWAYAPP_H
#define KORZGW_GATEWAYAPP_H

#include "app/GatewayOptions.h"

namespace korzgw
{

class GatewayApp
{
  public:
    // The exit code: 0 after a clean stop, 1 when korzgw cannot start.
    static int run(const GatewayOptions &options);
};

} // namespace korzgw

#endif
