// korzgw as a program: holds its store folder, loads the data, starts the
// message server, reads control commands from standard input and the
// control socket, and stops cleanly on SIGINT, SIGTERM or the stop command;
// at once, telling nothing more, when what a pass told cannot be kept.
#ifndef KORZGW_GATEWAYAPP_H
#define KORZGW_GATEWAYAPP_H

#include "app/GatewayOptions.h"
#include "stores/GatewayLog.h"

namespace korzgw
{

class GatewayApp
{
  public:
    // The exit code: 0 after a clean stop, 1 when korzgw cannot start, 3
    // when it stopped because its day store or FIX session store could not
    // be written.
    static int run(const GatewayOptions &options);

  private:
    // Starts korzgw and serves until it stops; started is set once it is
    // ready.
    static int serve(const GatewayOptions &options, GatewayLog &log, bool &started);
};

} // namespace korzgw

#endif
