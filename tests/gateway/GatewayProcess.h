// Runs korzgw as a child process for a test: on loopback ports that korzgw
// picks itself and names in its ready line (so no test races another for a
// port), commands on its standard input, answers and the ready line from its
// standard output. korzgw's day runs from local midnight: from the
// moment a GatewayProcess is made until it ends, the test and every korzgw it
// starts are in the noon zone (NoonTimeZone.h).
#ifndef KORZTEST_GATEWAYPROCESS_H
#define KORZTEST_GATEWAYPROCESS_H

#include "NoonTimeZone.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace korztest
{

class GatewayProcess
{
  public:
    GatewayProcess() = default;
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess &) = delete;
    GatewayProcess &operator=(const GatewayProcess &) = delete;

    // korzgw is started with at most this many open files (0: as inherited),
    // its hard limit hard (0: the same).
    void setFileLimit(int files, int hard = 0)
    {
        fileLimit_ = files;
        hardFileLimit_ = hard;
    }
    // korzgw's standard error goes to this file (empty: as inherited).
    void setErrorFile(const std::string &path) { errorFile_ = path; }
    // korzgw runs in this folder (empty: the test's own).
    void setWorkingDir(const std::string &path) { workingDir_ = path; }
    // Starts korzgw with these arguments and waits for its ready line; false
    // (with the reason in error()) when it does not come within seconds.
    // Without --port or --file-port korzgw takes any free port for them.
    bool start(std::vector<std::string> args);
    // Sends one control command and returns korzgw's one-line answer.
    std::string command(const std::string &line);
    // SIGTERM and the exit code (-1 when it did not end by itself).
    int stop();
    // The exit code once korzgw ends by itself within the time (-1: it did
    // not, and runs on).
    int exited(int timeoutMs);
    // SIGKILL: korzgw ends at once, wherever it is.
    void kill();

    const std::string &readyLine() const { return ready_; }
    // korzgw's process while it runs (-1 otherwise).
    pid_t pid() const { return pid_; }
    // The ports from the ready line (0 when it names none).
    int port() const;
    int filePort() const;
    int controlPort() const;
    const std::string &error() const { return error_; }

  private:
    bool readLine(std::string &line, int timeoutMs);
    // Whether korzgw ended (reaped, its status given) within the time.
    bool ended(int timeoutMs, int &status);
    int readyPort(const std::string &key) const;

    NoonTimeZone noon_;
    int fileLimit_ = 0;
    int hardFileLimit_ = 0;
    std::string errorFile_;
    std::string workingDir_;
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::string ready_;
    std::string error_;
};

} // namespace korztest

#endif
