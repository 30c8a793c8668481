#pragma once
// korzgw on loopback ports it picks itself, with its own copy of the sample
// data, for tests that run the client's components against it.
#include "FaultPoints.h"
#include "GatewayProcess.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace korztest
{

class Gateway
{
  public:
    // Starts korzgw; ok() tells whether it came up (error() why not).
    // prepare may change the copy of the sample data (its folder is given)
    // before korzgw reads it. korzgw keeps its session numbers and stored
    // profiles in store, which belongs with the client's data folder of the
    // test (fresh together, kept together; as ./run.sh keeps it in
    // <data folder>/korzgw/store); empty: in the test's own folder, for tests
    // whose client keeps its session files there too.
    explicit Gateway(const std::function<void(const std::string &)> &prepare = {},
                     const std::string &store = std::string())
        : store_(store.empty() ? root() + "store" : store)
    {
        const std::string cmd = "cp -r '" + sourceData() + "' '" + root() + "data' && mkdir -p '" +
                                root() + "data/gateway/files'";
        if (std::system(cmd.c_str()) != 0) {
            error_ = "cannot copy the sample data";
            return;
        }
        if (prepare)
            prepare(root() + "data/gateway/");
        args_ = {"--data", root() + "data",       "--store",         store_,
                 "--log",  root() + "korzgw.log", "--fault-control", root() + "faults"};
        start();
    }
    // Stops korzgw and starts it again on the same data and store (on new
    // ports); false when it does not come up again.
    bool restart()
    {
        gw.stop();
        return start();
    }
    // The store's fault point fails (or kills) the next time korzgw comes to
    // it (FaultPoints.h).
    bool failOnce(const std::string &point, int failure)
    {
        return faults_.failOnce(point, failure);
    }
    // The point off again (one a step did not reach must not stay).
    bool disable(const std::string &point) { return faults_.disable(point); }
    ~Gateway() { gw.stop(); }

    static std::string sourceData() { return std::string(KORZ_SOURCE_DIR) + "/data"; }
    std::string root() const { return dir.path().toStdString() + "/"; }
    // A file that korzgw serves under its own code.
    void serve(const std::string &code, const std::string &bytes)
    {
        writeFileBytes(root() + "data/gateway/files/" + code, bytes);
    }
    bool ok() const { return ok_; }
    const std::string &store() const { return store_; }
    const std::string &error() const { return error_; }
    int msgPort() const { return gw.port(); }
    int filePort() const { return gw.filePort(); }

    QTemporaryDir dir;
    GatewayProcess gw;

  private:
    bool start()
    {
        ok_ = gw.start(args_);
        if (!ok_)
            error_ = gw.error();
        else
            faults_.attach(root() + "faults", gw.pid());
        return ok_;
    }

    std::vector<std::string> args_;
    FaultControl faults_;
    std::string store_;
    bool ok_ = false;
    std::string error_;
};

} // namespace korztest
