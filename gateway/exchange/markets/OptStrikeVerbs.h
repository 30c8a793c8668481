// The bond option desk's control command for its strike lists:
//   opt-strikes BOND Y|N STRIKE...
//                   the bond's strike list becomes the strike rates (1.5 or
//                   001.50; kept ascending, each once), tradable with Y:
//                   every quote of the bond leaves the books first (its
//                   owner told as of a gone quote), then every logged-in
//                   user gets the list (0585) and the option bonds' file
//                   has it; answers the quotes withdrawn and the users told;
//                   ERR for a list without a strike the bond was dealt at
//                   today (the board shows its deals by their strikes)
#ifndef KORZGW_OPTSTRIKEVERBS_H
#define KORZGW_OPTSTRIKEVERBS_H

#include "exchange/ControlVerbs.h"

#include <string>
#include <vector>

namespace korzgw
{

class OptMarket;

class OptStrikeVerbs : public ControlVerbs
{
  public:
    explicit OptStrikeVerbs(std::string prefix) : verb_(std::move(prefix) + "strikes") {}

    // The books the command acts on (without them it answers ERR); they
    // must outlive this object.
    void setMarket(OptMarket &market) { market_ = &market; }

    std::vector<std::string> verbs() const override { return {verb_}; }
    bool owns(const std::string &verb) const override { return verb == verb_; }
    std::string usage(const std::string &verb) const override
    {
        return owns(verb) ? verb_ + " BOND Y|N STRIKE... (strikes as 1.50)" : std::string();
    }
    std::string run(const std::string &verb, std::istringstream &args,
                    const Deliver &deliver) override;

  private:
    std::string verb_;
    OptMarket *market_ = nullptr;
};

} // namespace korzgw

#endif
