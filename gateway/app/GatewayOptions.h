// korzgw's command line.
#ifndef KORZGW_GATEWAYOPTIONS_H
#define KORZGW_GATEWAYOPTIONS_H

#include "exchange/ExchangeAssembly.h"

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

struct GatewayOptions {
    // Holds ziravor.ini and the sample data folder gateway/.
    std::string dataDir;
    // The record-layout profile; empty: dataDir + "/ziravor.ini".
    std::string profile;
    std::string host = "127.0.0.1";
    // The client's default message port; 0: any free port (the ready line
    // names it).
    int port = 21188;
    // The client's default file port; 0: any free port (the ready line names it).
    int filePort = 21288;
    // -1: no control socket; 0: any free port (the ready line names it).
    int controlPort = -1;
    std::string storeDir = "korzgw-store";
    // Empty: standard error.
    std::string logFile;
    // The scripted inquiry counterparty of a desk, by the desk's control
    // prefix: this firm answers every inquiry of the desk sent to it after
    // the delay (--fra-auto FIRM[:SECONDS], --irs-auto ...: the prefix and
    // "auto").
    std::map<std::string, ScriptedDealer> scripted;
    // --set-aside-day-store: a day store that cannot be read is set aside,
    // one that ends short taken as it is (else korzgw does not start).
    bool setAsideUnreadDay = false;
    // --fault-control BASE: the store's fault points take commands on the
    // named pipes BASE-PID.in and .out (fiu-ctrl -f BASE); empty: none.
    std::string faultControl;
    bool help = false;

    // False with a reason for an unknown option or a bad value.
    bool parse(const std::vector<std::string> &args, std::string &error);
    std::string profilePath() const;
    std::string sampleDataDir() const;
    static std::string usage();
};

} // namespace korzgw

#endif
