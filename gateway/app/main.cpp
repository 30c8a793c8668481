// korzgw: the project's stand-in for the exchange's gateway.
#include "app/GatewayApp.h"
#include "app/GatewayOptions.h"

#include <iostream>

// Starts from the built-in data folder and parses the arguments after the program name. A bad
// argument exits 2 with the error and the usage on standard error, even when --help was also
// given. --help or -h exits 0 after printing the usage; otherwise the exit code is
// GatewayApp::run's.
int main(int argc, char **argv)
{
    korzgw::GatewayOptions options;
    options.dataDir = KORZGW_DEFAULT_DATA_DIR;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::cerr << "korzgw: " << error << "\n" << korzgw::GatewayOptions::usage();
        return 2;
    }
    if (options.help) {
        std::cout << korzgw::GatewayOptions::usage();
        return 0;
    }
    return korzgw::GatewayApp::run(options);
}
