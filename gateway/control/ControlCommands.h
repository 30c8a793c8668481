// The commands with which tests and the demo steer korzgw, one line each,
// each answered by one line beginning with "OK" or "ERR":
//   help                         the usage of every command, in this order
//   push USER RECORD             send the host record to a logged-in user
//   fail FUNCODE ERRCODE         the next answer to FUNCODE carries ERRCODE
//   notice FUNCODE ERRCODE [USER] a header-only notice (0298, 0299 ...) to
//                                USER or to every logged-in user
//   hold FILECODE                transfers of the file wait ...
//   release FILECODE             ... until released; answers how many waited
//   waiting                      how many transfers wait for a release
//   users                        who is logged in on which terminal
//   reset [TERMINAL]             empty the session store of TERMINAL (or of
//                                every terminal): numbers start at 1 again
//   drop TERMINAL                lose the terminal's next application message
//   ...                          the verbs of the parts of the exchange that
//                                bring their own (the FRA market's "fra-")
//   nextday                      the users' next day starts: inserts, deletions,
//                                rights and status changes take effect (ERR
//                                naming the file that could not be written)
//   buffered                     the bytes korzgw holds for the peers of each
//                                port: their unread input and unsent answers
//   stop                         stop korzgw
// A line with more words than its command's usage names is refused with the
// usage before the command runs ("stop now" stops nothing).
#ifndef KORZGW_CONTROLCOMMANDS_H
#define KORZGW_CONTROLCOMMANDS_H

#include "exchange/ControlVerbs.h"
#include "exchange/ExchangeLogic.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class FileServer;
class FixMessageServer;
class UserAdmin;

class ControlCommands
{
  public:
    using Deliver = ControlVerbs::Deliver;

    ControlCommands(ExchangeLogic &logic, Deliver deliver)
        : logic_(logic), deliver_(std::move(deliver))
    {
    }

    // The file server of "hold", "release" and "waiting" (without it they
    // answer ERR); it must outlive this object.
    void setFileServer(FileServer &files) { files_ = &files; }
    // The message server of "reset" and "drop", likewise.
    void setMessageServer(FixMessageServer &server) { server_ = &server; }
    // The verbs a part of the exchange brings, likewise.
    void addVerbs(ControlVerbs &verbs) { verbs_.push_back(&verbs); }
    // The user table of "nextday", likewise.
    void setUserAdmin(UserAdmin &users) { users_ = &users; }
    // A port korzgw serves, named in the answer of "buffered" by its bytes
    // held for its peers (in the order added).
    void addPort(const std::string &name, std::function<size_t()> buffered)
    {
        ports_.push_back({name, std::move(buffered)});
    }

    std::string execute(const std::string &line);
    bool stopRequested() const { return stop_; }

    // Every command, in the order the list of commands names them.
    std::vector<std::string> commands() const;
    // A command's usage ("reset [TERMINAL]"); empty for an unknown one.
    std::string usage(const std::string &command) const;

  private:
    std::string run(const std::string &command, const std::string &line, std::istringstream &in);

    ExchangeLogic &logic_;
    Deliver deliver_;
    FileServer *files_ = nullptr;
    FixMessageServer *server_ = nullptr;
    std::vector<ControlVerbs *> verbs_;
    UserAdmin *users_ = nullptr;
    std::vector<std::pair<std::string, std::function<size_t()>>> ports_;
    bool stop_ = false;
};

} // namespace korzgw

#endif
