// A set of control commands that a part of the exchange brings with it (the
// FRA market's "fra-" commands): the control channel hands it the lines of
// its verbs and sends what they make through the deliverer it is given.
#ifndef KORZGW_CONTROLVERBS_H
#define KORZGW_CONTROLVERBS_H

#include "exchange/ExchangeLogic.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korzgw
{

class ControlVerbs
{
  public:
    // Sends records to the terminals; false when they could not go out.
    using Deliver = std::function<bool(const std::vector<Envelope> &)>;

    virtual ~ControlVerbs() = default;

    // Its verbs, in the order in which the list of commands names them.
    virtual std::vector<std::string> verbs() const = 0;
    // Whether the verb is one of its own (a mistyped one among them).
    virtual bool owns(const std::string &verb) const = 0;
    // The answer line ("OK ..." or "ERR ...") of a verb it owns; args holds
    // the rest of the line.
    virtual std::string run(const std::string &verb, std::istringstream &args,
                            const Deliver &deliver) = 0;
};

} // namespace korzgw

#endif
